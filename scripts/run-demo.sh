#!/usr/bin/env bash
# Set-up, build and the main job: renders the built-in demo phrase through the plug-in's own
# processor into ./vessmor-demo.wav. Extra arguments go to vessmor-render.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_BUILD_DIR:-$root/build/release}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" vessmor-render >/dev/null
"$build_dir/tools/vessmor-render" "$@"
