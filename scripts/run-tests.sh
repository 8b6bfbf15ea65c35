#!/usr/bin/env bash
# Set-up, build and every test: the command CI runs. Besides the release build's suite, the
# unit tests run under AddressSanitizer + UndefinedBehaviorSanitizer and the threaded tests
# under ThreadSanitizer (scripts/run-sanitizers.sh; VESSMOR_SKIP_SANITIZERS=1 leaves them out),
# and on amd64 the aarch64 cross build is checked under qemu (scripts/check-aarch64.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_BUILD_DIR:-$root/build/release}"

"$root/scripts/install-deps.sh"

"$root/scripts/build.sh"

"$root/scripts/check-lv2.sh" "$build_dir"

# On amd64, the same project cross-built for aarch64 and held to this build's renders
# (VESSMOR_SKIP_AARCH64=1 leaves it out; an arm64 machine's own build is the one above).
if [ "${VESSMOR_SKIP_AARCH64:-0}" != 1 ] && [ "$(dpkg --print-architecture)" = amd64 ]; then
    "$root/scripts/build-aarch64.sh"
    "$root/scripts/check-aarch64.sh" "$build_dir"
fi

if [ "${VESSMOR_SKIP_SANITIZERS:-0}" != 1 ]; then
    "$root/scripts/run-sanitizers.sh"
fi

cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 900
