#!/usr/bin/env bash
# The unit tests under AddressSanitizer + UndefinedBehaviorSanitizer, and the tests that run
# threads under ThreadSanitizer. Each has its own build folder; ccache is shared with the
# release build, so after the first run only what changed is compiled again.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
asan_dir="$root/build/asan"
tsan_dir="$root/build/tsan"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: unit tests and the engine's own" >&2
VESSMOR_SANITIZE=address,undefined VESSMOR_BUILD_DIR="$asan_dir" "$root/scripts/build.sh" vessmor-tests vessmor-dsp-tests
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:suppressions=$root/tests/sanitizers/lsan.supp"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$asan_dir/tests/dsp/vessmor-dsp-tests" --gtest_brief=1
"$asan_dir/tests/vessmor-tests" --gtest_brief=1

echo "== ThreadSanitizer: tests that run threads" >&2
VESSMOR_SANITIZE=thread VESSMOR_BUILD_DIR="$tsan_dir" "$root/scripts/build.sh" vessmor-tests vessmor-realtime-tests
threaded='*Thread*:*Concurrent*:News*:*Newsfeed*:Settings*:StateDocument*:ProcessorPrepare*:*Teardown*'
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp"
"$tsan_dir/tests/vessmor-tests" --gtest_brief=1 --gtest_filter="$threaded"
"$tsan_dir/tests/vessmor-realtime-tests" --gtest_brief=1
