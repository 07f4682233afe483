# Fails when a family of the UI controls includes one it does not build on: inputs, header and
# presets stand alone; meters build on inputs, the chart on meters, the footer on inputs and meters,
# the panels on inputs; the shared helpers include no family.
include(${CMAKE_CURRENT_LIST_DIR}/ForbiddenIncludes.cmake)
set(controls "${ROOT}/ui_pro/controls")
file(GLOB shared_helpers "${controls}/*.h" "${controls}/*.cpp")
kbc_fail_on_includes("ui_pro/controls/[a-z_]+/" "a family" ${shared_helpers})
kbc_fail_on_includes("ui_pro/controls/(header|presets|meters|chart|footer|panels)/" "another family"
    "${controls}/inputs/*")
kbc_fail_on_includes("ui_pro/controls/(inputs|presets|meters|chart|footer|panels)/" "another family"
    "${controls}/header/*")
kbc_fail_on_includes("ui_pro/controls/(inputs|header|meters|chart|footer|panels)/" "another family"
    "${controls}/presets/*")
kbc_fail_on_includes("ui_pro/controls/(header|presets|chart|footer|panels)/" "a family above it"
    "${controls}/meters/*")
kbc_fail_on_includes("ui_pro/controls/(inputs|header|presets|footer|panels)/" "a family it does not build on"
    "${controls}/chart/*")
kbc_fail_on_includes("ui_pro/controls/(header|presets|chart|panels)/" "a family it does not build on"
    "${controls}/footer/*")
kbc_fail_on_includes("ui_pro/controls/(header|presets|meters|chart|footer)/" "a family it does not build on"
    "${controls}/panels/*")
