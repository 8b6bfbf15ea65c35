#!/usr/bin/env bash
# Installs what building and testing Vessmor needs from Debian's archive; skips what is present.
#
#   scripts/install-deps.sh             for a build on this machine, whatever its processor
#   scripts/install-deps.sh --aarch64   also, on an amd64 machine, what the aarch64 cross build
#                                       needs: the cross compiler, qemu, and the libraries below
#                                       for arm64 (scripts/build-aarch64.sh runs this)
set -euo pipefail

# Programs and data that run or are read on the building machine.
tools=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source
    lilv-utils lv2-dev xvfb xauth python3 desktop-file-utils
    ardour jackd2
    fonts-open-sans fonts-font-awesome
)

# What the plug-in, vessmor-render and the engine's tests compile against and link; a cross
# build needs each of these for arm64 as well. (png, jpeg, zlib and GL come with JUCE's package
# on the building machine, not for the other processor.)
libraries=(
    libasound2-dev libcurl4-openssl-dev libflac-dev libvorbis-dev libogg-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libpng-dev libjpeg-dev zlib1g-dev libgl-dev libjack-jackd2-dev
    libsleef-dev libhwy-dev libgtest-dev
)

# Only the tests and benchmarks of the building machine's own build link these.
test_libraries=(libbenchmark-dev)

cross_tools=(g++-aarch64-linux-gnu qemu-user-static)

cross=0
case "${1:-}" in
    "") ;;
    --aarch64) cross=1 ;;
    *) echo "usage: $0 [--aarch64]" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${tools[@]}" "${libraries[@]}" "${test_libraries[@]}"; do
    installed "$p" || missing+=("$p")
done

if [ "$cross" = 1 ]; then
    if [ "$(dpkg --print-architecture)" != amd64 ]; then
        echo "install-deps: the aarch64 cross build runs on amd64; on $(dpkg --print-architecture) build natively (scripts/build.sh)" >&2
        exit 1
    fi
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "install-deps: adding arm64 as a second package architecture (dpkg --add-architecture arm64)" >&2
        $SUDO dpkg --add-architecture arm64
    fi
    for p in "${cross_tools[@]}"; do
        installed "$p" || missing+=("$p")
    done
    # "Multi-Arch: same" twins must be the same version: naming the amd64 package beside its
    # arm64 twin lets apt upgrade it to the version it installs for arm64.
    for p in "${libraries[@]}"; do
        installed "$p:arm64" || missing+=("$p:arm64" "$p")
    done
fi

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
