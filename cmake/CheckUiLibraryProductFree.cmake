# Fails when any file of the UI library includes a product header: ui_pro knows nothing of the
# product and is fed through setters and callbacks.
include(${CMAKE_CURRENT_LIST_DIR}/ForbiddenIncludes.cmake)
kbc_fail_on_includes("parameters/|dsp/|engine/|plugin/" "the product" "${ROOT}/ui_pro/*")
