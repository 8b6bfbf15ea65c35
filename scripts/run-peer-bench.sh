#!/usr/bin/env bash
# Vessmor's cost beside peer chorus plug-ins (Debian's calf-plugins and guitarix-lv2), each
# through its wrapper in one process. Installs the peers, builds and runs; extra arguments go to
# the program: a VST3 bundle to measure instead of the built one, seconds of audio, and another
# build's bundle to measure in the same turns (before and after a change).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_BUILD_DIR:-$root/build/release}"

"$root/scripts/install-deps.sh"

missing=()
for p in calf-plugins guitarix-lv2; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

"$root/scripts/build.sh" vessmor-peer-bench
"$build_dir/bench/peers/vessmor-peer-bench_artefacts/Release/vessmor-peer-bench" "$@" 2>/dev/null
