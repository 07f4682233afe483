#!/bin/sh
# Checks the object code of the core library (argument: the .a) so that the plug-in still loads
# and runs alike on every x86-64:
# - AVX instructions (any "v" mnemonic) only in functions whose names contain "wide" (in any
#   case): the kernels of the wider regions, called only after the run-time processor check;
# - AVX-512 (EVEX-encoded) instructions only in functions whose names contain "wide512";
# - no 512-bit zmm register (it would lower the clock of the whole core on some processors);
# - no fused multiply-add (it would round differently from the baseline kernels).
set -eu
library=$1
objdump -d -C "$library" | awk -F '\t' '
    /^[0-9a-f]+ <.*>:$/ { name = $0; next }
    NF < 3 { next }
    {
        bytes = $2; insn = $3
        if (insn ~ /zmm/) { print "512-bit register in " name ": " insn; bad = 1 }
        if (insn ~ /^vf(n)?m(add|sub)/) { print "fused multiply-add in " name ": " insn; bad = 1 }
        if (insn ~ /^v/ && index(tolower(name), "wide") == 0) { print "AVX code outside a wide kernel in " name ": " insn; bad = 1 }
        if (bytes ~ /^(6[4567] |f[23] |2e |3e )*62 / && index(tolower(name), "wide512") == 0) {
            print "AVX-512 code outside a wide512 kernel in " name ": " insn; bad = 1
        }
    }
    END { exit bad }' | head -n 20
# head ends the pipe with its own status: ask awk's through the pipe status of a second run.
objdump -d -C "$library" | awk -F '\t' '
    /^[0-9a-f]+ <.*>:$/ { name = $0; next }
    NF < 3 { next }
    $3 ~ /zmm/ || $3 ~ /^vf(n)?m(add|sub)/ { exit 1 }
    $3 ~ /^v/ && index(tolower(name), "wide") == 0 { exit 1 }
    $2 ~ /^(6[4567] |f[23] |2e |3e )*62 / && index(tolower(name), "wide512") == 0 { exit 1 }'
