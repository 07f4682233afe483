# kbc_juce: the JUCE modules this product uses, compiled once per build tree into one static
# library with one set of module options. The UI library, the plug-in targets and the UI tests
# all link it, so no JUCE source is compiled twice and every part sees the same options.
#
# Consumers get the headers and options through kbc_juce_headers; the module sources are
# linked privately so they are not compiled again by whoever links kbc_juce.
option(KBC_JUCE_MODAL_LOOPS "Let tests pump the message loop (never in shipped builds)" OFF)

# kbc_add_juce_library(<name> [definition...]): the modules as the static library <name> with
# the shared module options plus the given ones, and <name>_headers carrying its headers and
# options. Built only when something that is built links it.
function(kbc_add_juce_library name)
    add_library(${name} STATIC EXCLUDE_FROM_ALL)
    target_link_libraries(${name} PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_processors
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS) # Debian's JUCE uses the system libpng and libjpeg
    target_compile_definitions(${name} PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_XRANDR=1
        JUCE_MODAL_LOOPS_PERMITTED=$<BOOL:${KBC_JUCE_MODAL_LOOPS}>
        JUCE_VST3_CAN_REPLACE_VST2=0
        ${ARGN})
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)

    # Headers and module options of the library, without its sources.
    add_library(${name}_headers INTERFACE)
    target_include_directories(${name}_headers SYSTEM INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name}_headers INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_link_libraries(${name}_headers INTERFACE ${name})
endfunction()

# What the product links.
kbc_add_juce_library(kbc_juce)

# The same modules able to host VST3 plug-ins: only the host-level test of the plug-in module
# links it (a second JUCE compile, so nothing else may).
kbc_add_juce_library(kbc_juce_vst3_host JUCE_PLUGINHOST_VST3=1)
