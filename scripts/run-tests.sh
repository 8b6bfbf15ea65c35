#!/usr/bin/env bash
# Set-up, build and every test: the command CI runs. Besides the release build's suite, the
# unit tests run under AddressSanitizer + UndefinedBehaviorSanitizer and the threaded tests
# under ThreadSanitizer (scripts/run-sanitizers.sh; VESSMOR_SKIP_SANITIZERS=1 leaves them out).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_BUILD_DIR:-$root/build/release}"

"$root/scripts/install-deps.sh"

"$root/scripts/build.sh"

"$root/scripts/check-lv2.sh" "$build_dir"

if [ "${VESSMOR_SKIP_SANITIZERS:-0}" != 1 ]; then
    "$root/scripts/run-sanitizers.sh"
fi

cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 900
