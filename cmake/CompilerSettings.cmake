# Language level and the flags every target of ours shares.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)   # the core is linked into shared plug-in modules
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_program(KBC_CCACHE ccache)
if(KBC_CCACHE)
    # Precompiled headers are cacheable only with this sloppiness.
    set(KBC_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${KBC_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${KBC_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KBC_CCACHE_LAUNCHER})
endif()

# Sanitizers apply to everything in the tree, framework included, so reports have no blind spots.
if(KBC_SANITIZE)
    add_compile_options(-fsanitize=${KBC_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${KBC_SANITIZE})
endif()

# Fuzz trees: coverage instrumentation, AddressSanitizer and UBSan for every target, so the
# fuzzers see into the core; only the fuzz targets themselves link libFuzzer's main.
if(KBC_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KBC_BUILD_FUZZ needs clang and clang++ (libFuzzer)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

# kbc_project_options: warnings and float rules for our own code (not for framework sources).
# Floats: the engine relies on NaN checks and reproducible results, so no fast-math and no
# contraction of a*b+c into fused multiply-adds.
add_library(kbc_project_options INTERFACE)
target_compile_options(kbc_project_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -ffp-contract=off -fno-fast-math)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(kbc_project_options INTERFACE -fno-finite-math-only)
endif()
if(KBC_WARNINGS_AS_ERRORS)
    target_compile_options(kbc_project_options INTERFACE -Werror)
endif()
