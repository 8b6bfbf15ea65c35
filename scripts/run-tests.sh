#!/usr/bin/env bash
# Set-up, build and every test: the command CI runs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_BUILD_DIR:-$root/build/release}"

"$root/scripts/install-deps.sh"

# Building the LV2 bundle runs the plug-in once to write its manifest; keep whatever it
# creates in a scratch folder, not in the user's data folder.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data"

"$root/scripts/build.sh"

"$root/scripts/check-lv2.sh" "$build_dir"

cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 900
