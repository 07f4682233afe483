# Fails when any file below ROOT includes a JUCE header: the core must build without it.
file(GLOB_RECURSE files "${ROOT}/parameters/*" "${ROOT}/dsp/*" "${ROOT}/engine/*")
foreach(f IN LISTS files)
    file(STRINGS "${f}" hits REGEX "#[ \t]*include[ \t]*[<\"](juce_|JuceHeader)")
    if(hits)
        message(FATAL_ERROR "${f} includes the framework: ${hits}")
    endif()
endforeach()
