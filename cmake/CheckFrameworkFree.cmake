# Fails when any file below ROOT includes a JUCE header: the core must build without it.
include(${CMAKE_CURRENT_LIST_DIR}/ForbiddenIncludes.cmake)
kbc_fail_on_includes("juce_|JuceHeader" "the framework"
    "${ROOT}/parameters/*" "${ROOT}/dsp/*" "${ROOT}/engine/*")
