#!/usr/bin/env bash
# Runs every test: installs what is missing, then configures, builds and runs each test
# tree through CTest. Works on a fresh clone. Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh

kbc_install_packages --only-missing
kbc_ensure_locale
jobs="$(kbc_jobs)"

# build_tree DIR [cmake options...]: configure and build one tree.
build_tree() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
}

# The main tree: everything, warnings as errors, UI tests under a virtual X server.
# Tests may pump the message loop here; shipped builds never allow modal loops.
build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKBC_WARNINGS_AS_ERRORS=ON -DKBC_JUCE_MODAL_LOOPS=ON
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build --output-on-failure -j "$jobs" --no-tests=error

# ThreadSanitizer tree: the concurrency tests of the framework-free core.
build_tree build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKBC_SANITIZE=thread \
    -DKBC_WITH_JUCE=OFF -DKBC_BUILD_BENCH=OFF
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L concurrency --no-tests=ignore

echo "All tests passed."
