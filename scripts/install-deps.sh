#!/usr/bin/env bash
# Installs what building and testing Vessmor needs from Debian's archive; skips what is present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source
    libasound2-dev libcurl4-openssl-dev libflac-dev libvorbis-dev libogg-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libgtest-dev libbenchmark-dev libsleef-dev libhwy-dev
    lilv-utils lv2-dev xvfb xauth python3 desktop-file-utils
    ardour jackd2 libjack-jackd2-dev
    fonts-open-sans fonts-font-awesome
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
