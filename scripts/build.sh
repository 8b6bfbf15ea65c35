#!/usr/bin/env bash
# Configures and builds Vessmor into build/release. Extra arguments name the targets to build
# (default: everything).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_BUILD_DIR:-$root/build/release}"

# Lets ccache share compiled JUCE modules between build folders and fresh clones.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

# VESSMOR_SANITIZE (e.g. "address,undefined" or "thread") makes a sanitizer build, with
# debug information for readable reports.
build_type=Release
if [ -n "${VESSMOR_SANITIZE:-}" ]; then
    build_type=RelWithDebInfo
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="$build_type" \
          -DVESSMOR_SANITIZE="${VESSMOR_SANITIZE:-}" >/dev/null
fi

# Building the LV2 bundle runs the plug-in once to write its manifest: keep the settings
# folders that creates inside the build folder, never in the user's data folder.
export XDG_DATA_HOME="$build_dir/.build-data"

targets=()
for t in "$@"; do
    targets+=(--target "$t")
done

# One compiler per core unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise (a board short of memory).
cmake --build "$build_dir" "${targets[@]}" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
