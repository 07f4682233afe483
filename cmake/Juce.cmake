# kbc_juce: the JUCE modules this product uses, compiled once per build tree into one static
# library with one set of module options. The UI library, the plug-in targets and the UI tests
# all link it, so no JUCE source is compiled twice and every part sees the same options.
#
# Consumers get the headers and options through kbc_juce_headers; the module sources are
# linked privately so they are not compiled again by whoever links kbc_juce.
option(KBC_JUCE_MODAL_LOOPS "Let tests pump the message loop (never in shipped builds)" OFF)

add_library(kbc_juce STATIC EXCLUDE_FROM_ALL)
target_link_libraries(kbc_juce PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_processors
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS) # Debian's JUCE uses the system libpng and libjpeg
target_compile_definitions(kbc_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_XRANDR=1
    JUCE_MODAL_LOOPS_PERMITTED=$<BOOL:${KBC_JUCE_MODAL_LOOPS}>
    JUCE_VST3_CAN_REPLACE_VST2=0)
set_target_properties(kbc_juce PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# Headers and module options of kbc_juce, without its sources.
add_library(kbc_juce_headers INTERFACE)
target_include_directories(kbc_juce_headers SYSTEM INTERFACE
    $<TARGET_PROPERTY:kbc_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(kbc_juce_headers INTERFACE
    $<TARGET_PROPERTY:kbc_juce,COMPILE_DEFINITIONS>)
target_link_libraries(kbc_juce_headers INTERFACE kbc_juce)
