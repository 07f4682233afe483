# Precompiled headers for the targets whose sources all parse the same heavy headers (the
# framework's, GoogleTest). They only speed up the build; no source relies on them.

# kbc_precompile(<target> <header>...): precompile the given system headers for <target>.
function(kbc_precompile target)
    list(TRANSFORM ARGN PREPEND "<")
    list(TRANSFORM ARGN APPEND ">")
    target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()
