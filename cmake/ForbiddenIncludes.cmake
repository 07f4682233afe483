# kbc_fail_on_includes(<regex> <what> <glob>...): fails when any file matching the globs has an
# #include whose target matches the regex (the part after the opening < or ").
function(kbc_fail_on_includes regex what)
    file(GLOB_RECURSE files ${ARGN})
    foreach(f IN LISTS files)
        file(STRINGS "${f}" hits REGEX "#[ \t]*include[ \t]*[<\"](${regex})")
        if(hits)
            message(FATAL_ERROR "${f} includes ${what}: ${hits}")
        endif()
    endforeach()
endfunction()
