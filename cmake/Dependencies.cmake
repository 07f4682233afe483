# Every dependency comes from Debian packages installed by scripts/setup.sh; nothing is fetched.

if(KBC_WITH_JUCE)
    find_package(JUCE 7.0.5 CONFIG REQUIRED)
    include(${CMAKE_CURRENT_LIST_DIR}/Juce.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/Clap.cmake)
endif()

if(KBC_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

if(KBC_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
