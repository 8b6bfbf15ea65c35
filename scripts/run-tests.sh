#!/usr/bin/env bash
# Set-up, build and every test: the command CI runs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_BUILD_DIR:-$root/build/release}"

"$root/scripts/install-deps.sh"

"$root/scripts/build.sh"

"$root/scripts/check-lv2.sh" "$build_dir"

cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 900
