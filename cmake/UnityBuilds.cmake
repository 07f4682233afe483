# Unity builds: the largest targets compile their sources in batches, so each batch parses the
# framework's headers and instantiates its templates once instead of once per file (a batch of
# eight UI sources costs about an eighth of the eight alone). They change how the sources are
# compiled, not what they mean: names with internal linkage are unique within a target (a source
# that keeps one under a name others use too is marked SKIP_UNITY_BUILD_INCLUSION), and every
# source includes what it uses.
option(KBC_UNITY_BUILD "Compile the largest targets' sources in batches (faster builds)" ON)
set(KBC_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build (0: one batch per target)")

# kbc_unity_build(<target>): compile <target>'s sources in batches when KBC_UNITY_BUILD is on.
function(kbc_unity_build target)
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ${KBC_UNITY_BUILD}
        UNITY_BUILD_BATCH_SIZE ${KBC_UNITY_BUILD_BATCH_SIZE})
endfunction()
