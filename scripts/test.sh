#!/usr/bin/env bash
# Runs every test: installs what is missing, then configures, builds and runs each test
# tree through CTest. Works on a fresh clone. Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh

kbc_install_packages --only-missing
kbc_ensure_locale
jobs="$(kbc_jobs)"

# phase NAME: prints how long the phase before it took, so a slow tree shows in CI's log.
phase_started=$SECONDS
phase() {
    echo "== $1 (the step before took $((SECONDS - phase_started)) s, $SECONDS s in all)"
    phase_started=$SECONDS
}

# configure_tree DIR [cmake options...]: configure one tree.
configure_tree() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
}

# build_tree DIR [cmake options...]: configure and build one tree.
build_tree() {
    configure_tree "$@"
    cmake --build "$1" -j "$jobs"
}

# Test trees are optimised like the release but carry no debug information (it only slows the
# build); sanitizer trees keep line tables for readable reports.
optimised=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
sanitized=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

phase "main tree: build"
# The main tree: everything, warnings as errors, UI tests under a virtual X server.
# Tests may pump the message loop here; shipped builds never allow modal loops.
build_tree build "${optimised[@]}" -DKBC_WARNINGS_AS_ERRORS=ON -DKBC_WITH_JUCE=ON -DKBC_JUCE_MODAL_LOOPS=ON
phase "main tree: tests"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build --output-on-failure -j "$jobs" --no-tests=error

phase "ThreadSanitizer tree: build"
# ThreadSanitizer tree: the framework, the core and the plug-in built with TSan, but only the
# concurrency tests are built and run: the core's (snapshot hand-over, telemetry, meter
# snapshot), the processor's, the CLAP wrapper's (through both CLAP message-loop modes) and the
# editor's refresh against the audio thread, which opens windows on a virtual X server; and the
# VST3 module driven through the raw VST3 interfaces by a host with a UI thread, an audio thread
# and a run loop of its own (the module's own threads against the host's).
configure_tree build-tsan "${sanitized[@]}" -DKBC_SANITIZE=thread \
    -DKBC_WITH_JUCE=ON -DKBC_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" \
    --target kbc_concurrency_tests kbc_plugin_concurrency_tests kbc_clap_concurrency_tests \
    kbc_plugin_editor_concurrency_tests kbc_vst3_raw_host_tests
phase "ThreadSanitizer tree: tests"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L "concurrency|vst3_raw_host" --no-tests=error

phase "fuzz tree: build"
# Fuzz tree: the state reader under libFuzzer with AddressSanitizer and UBSan for about a
# minute, seeded with the default and the factory preset states (written by the build). Any
# crash, sanitizer report or failed check stops the script.
build_tree build-fuzz "${sanitized[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKBC_BUILD_FUZZ=ON -DKBC_WITH_JUCE=OFF -DKBC_BUILD_TESTS=OFF -DKBC_BUILD_BENCH=OFF
fuzz_dir=build-fuzz/fuzz
rm -rf "$fuzz_dir/corpus" "$fuzz_dir/artifacts"
mkdir -p "$fuzz_dir/corpus" "$fuzz_dir/artifacts"
phase "fuzz tree: fuzzing"
"$fuzz_dir/kbc_state_reader_fuzz" -max_total_time=60 -print_final_stats=1 \
    -dict=fuzz/vrel_state.dict -artifact_prefix="$fuzz_dir/artifacts/" \
    "$fuzz_dir/corpus" "$fuzz_dir/seeds"

phase "AddressSanitizer tree: build"
# AddressSanitizer tree, with UBSan too: only the executables of the tests that run here are
# built (with the core, the plug-in and JUCE once more, nothing else), and only the tests labelled
# "asan" run, under a virtual X server: the core's tests (parameters, DSP, the engine and its
# vector kernels at every width), the processor's (audio through the engine), the VST3 module in
# the raw VST3 host (teardown with reports pending, handlers withdrawn), and the UI's whose
# components delete themselves from inside their own event handlers, or are deleted while their
# pop-up is open. The first sanitizer report fails its test.
configure_tree build-asan "${sanitized[@]}" -DKBC_SANITIZE=address,undefined \
    -DKBC_JUCE_MODAL_LOOPS=ON -DKBC_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs" \
    --target kbc_core_tests kbc_narrow_vector_tests kbc_plugin_tests kbc_ui_asan_tests kbc_vst3_raw_host_tests
phase "AddressSanitizer tree: tests"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -L asan --no-tests=error

phase "done"
echo "All tests passed."
