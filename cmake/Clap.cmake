# The CLAP 1.1 C headers come from Debian's dpf-source package; they are used where they are
# installed, never copied. kbc_clap_headers puts their parent directory on the include path, so
# code writes #include <clap/entry.h>.
find_path(KBC_CLAP_INCLUDE_DIR
    NAMES clap/entry.h clap/ext/params.h
    PATHS /usr/share/dpf/distrho/src
    NO_DEFAULT_PATH
    REQUIRED)

add_library(kbc_clap_headers INTERFACE)
target_include_directories(kbc_clap_headers SYSTEM INTERFACE ${KBC_CLAP_INCLUDE_DIR})

# kbc_add_clap_module(<target> OUTPUT_NAME <name> [SOURCES ...] [LIBRARIES ...])
# A loadable CLAP module <name>.clap built from the wrapper (kbc_clap_wrapper) and the given
# sources and libraries, which must supply createPluginFilter and the module's identity. Only
# clap_entry is exported; every other symbol, JUCE's included, stays inside the module, so two
# modules in one host never bind to each other's code.
function(kbc_add_clap_module target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_NAME" "SOURCES;LIBRARIES")
    add_library(${target} MODULE ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE kbc_clap_wrapper ${ARG_LIBRARIES} kbc_project_options)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        PREFIX ""
        SUFFIX ".clap"
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE
        "LINKER:--no-undefined"
        "LINKER:--exclude-libs,ALL"
        "LINKER:--version-script=${KBC_CLAP_EXPORTS_FILE}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${KBC_CLAP_EXPORTS_FILE})
endfunction()

set(KBC_CLAP_EXPORTS_FILE ${CMAKE_CURRENT_LIST_DIR}/ClapExports.map)
