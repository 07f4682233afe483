#!/usr/bin/env bash
# Debian 12 packages the project needs, and helpers that install them. Sourced by the
# other scripts; nothing is downloaded at build time and nothing is vendored.

KBC_PACKAGES=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config git
    # framework and plug-in format headers
    juce-modules-source dpf-source
    libasound2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxrender-dev
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # fuzzing and sanitizers
    clang libclang-rt-14-dev
    # headless UI tests: virtual X server and the default sans font
    xvfb xauth fonts-dejavu-core
    # a comma-decimal locale for the locale-independence tests
    locales
)

kbc_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

kbc_missing_packages() {
    local pkg
    for pkg in "${KBC_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
    done
}

# Installs every package; with "--only-missing" it does nothing when all are present.
kbc_install_packages() {
    local wanted=("${KBC_PACKAGES[@]}")
    if [ "${1:-}" = "--only-missing" ]; then
        mapfile -t wanted < <(kbc_missing_packages)
        [ ${#wanted[@]} -eq 0 ] && return 0
    fi
    kbc_sudo apt-get update
    DEBIAN_FRONTEND=noninteractive kbc_sudo apt-get install -y "${wanted[@]}"
}

kbc_ensure_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
    kbc_sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | kbc_sudo tee -a /etc/locale.gen >/dev/null
    kbc_sudo locale-gen
}

# Parallel jobs: KBC_JOBS when set, else one per core.
kbc_jobs() {
    echo "${KBC_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}
