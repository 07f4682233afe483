# Fails when a folder of the plug-in includes one it must not: the editor includes the processor,
# never the other way round; the format glue and the editor's bindings include neither.
include(${CMAKE_CURRENT_LIST_DIR}/ForbiddenIncludes.cmake)
set(plugin "${ROOT}/plugin")
file(GLOB shared_headers "${plugin}/*.h")
kbc_fail_on_includes("plugin/[A-Za-z0-9_]+/" "a folder of the plug-in" ${shared_headers})
kbc_fail_on_includes("plugin/(editor|clap)/" "the editor or the CLAP wrapper" "${plugin}/processor/*")
kbc_fail_on_includes("plugin/(processor|editor|clap)/" "the processor, the editor or the CLAP wrapper"
    "${plugin}/vst3/*")
kbc_fail_on_includes("plugin/(processor|editor|vst3)/" "the processor, the editor or the VST3 glue"
    "${plugin}/clap/*")
kbc_fail_on_includes("plugin/(vst3|clap)/" "format glue" "${plugin}/editor/*")
kbc_fail_on_includes("plugin/(processor|vst3|clap)/|plugin/editor/[A-Za-z0-9_]+\\.h"
    "the processor, format glue or the editor itself" "${plugin}/editor/bindings/*")
