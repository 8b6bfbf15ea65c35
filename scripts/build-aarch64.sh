#!/usr/bin/env bash
# Cross-builds Vessmor for 64-bit ARM Linux (Debian 12 arm64: Raspberry Pi OS, Zynthian) into
# build/aarch64 on an amd64 Debian 12 machine: the LV2 bundle, the VST3, the Standalone app,
# vessmor-render and the engine's tests. Extra arguments name the targets to build (default:
# all of those). On an arm64 machine build natively instead: scripts/build.sh.
#
# First it installs, from Debian's archive, what it lacks (scripts/install-deps.sh --aarch64):
# arm64 as a second package architecture, Debian's g++-aarch64-linux-gnu, qemu-user-static (to
# run the arm64 programs the build and the tests run) and the arm64 twins of the libraries.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_AARCH64_BUILD_DIR:-$root/build/aarch64}"

echo "build-aarch64: packages (cross compiler, qemu, arm64 libraries)" >&2
"$root/scripts/install-deps.sh" --aarch64

echo "build-aarch64: building into $build_dir" >&2
# CMake takes the toolchain from the environment when it configures a new folder; a cross
# build's tests are the engine's and the renderer only (VESSMOR_ENGINE_TESTS_ONLY).
CMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" VESSMOR_BUILD_DIR="$build_dir" \
    "$root/scripts/build.sh" "$@"
