#!/usr/bin/env bash
# Installs every dependency, builds the release plug-ins and installs them into ~/.vst3
# and ~/.clap. Usage: scripts/setup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/dependencies.sh

kbc_install_packages
kbc_ensure_locale

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKBC_WITH_JUCE=ON -DKBC_BUILD_TESTS=OFF -DKBC_BUILD_BENCH=ON
cmake --build build-release -j "$(kbc_jobs)"
cmake --install build-release
