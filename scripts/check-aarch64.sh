#!/usr/bin/env bash
# Checks the aarch64 cross build (scripts/build-aarch64.sh) against this machine's build:
#   - the engine's tests, run under qemu (also as on a processor without the crypto extension);
#   - the aarch64 vessmor-render against the x86-64 one, sample by sample, on the built-in demo
#     and on a second case that pushes the sweep (RATE, DEPTH and their maxima up, SPREAD, HQ);
#     they must agree within 1e-4 (the dither is seeded, so any difference is the two
#     processors' arithmetic: libm and SLEEF may round a last bit apart, and the chip's
#     quantiser can turn that into a step);
#   - the aarch64 LV2 bundle: its ttl files equal the x86-64 ones.
#
#   scripts/check-aarch64.sh [NATIVE_BUILD_DIR] [AARCH64_BUILD_DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native_dir="$(cd "${1:-$root/build/release}" && pwd)"
arm_dir="$(cd "${2:-$root/build/aarch64}" && pwd)"
tolerance=1e-4
emulator=(qemu-aarch64-static -L /)

fail() { echo "check-aarch64: $*" >&2; exit 1; }

echo "== aarch64: the engine's tests under qemu" >&2
# One process for the whole suite (an emulator per test costs more than the tests), then the
# run as on a processor without the crypto extension, which ctest knows how to set up.
"${emulator[@]}" "$arm_dir/tests/dsp/vessmor-dsp-tests" --gtest_brief=1
ctest --test-dir "$arm_dir" -R '^vessmor-dsp-tests-without-crypto$' --output-on-failure --timeout 600

# Renders write only into a throw-away home.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"

cases=(
    "demo|--seed 11"
    "sweep-hq|--seed 12 --set HQ=On --set RATE=100 --set DEPTH=100 --set RMAX=200 --set DMAX=200 --set SPREAD=100 --block 301"
)

echo "== aarch64: vessmor-render against x86-64, within $tolerance" >&2
status=0
for entry in "${cases[@]}"; do
    name="${entry%%|*}"
    read -r -a options <<<"${entry#*|}"
    # Without an input file the renderer writes the demo to vessmor-demo.wav where it runs.
    mkdir -p "$work/$name/x86-64" "$work/$name/aarch64"
    (cd "$work/$name/x86-64" && "$native_dir/tools/vessmor-render" "${options[@]}" >/dev/null)
    (cd "$work/$name/aarch64" && "${emulator[@]}" "$arm_dir/tools/vessmor-render" "${options[@]}" >/dev/null)
    python3 "$root/tests/scripts/compare_wav.py" --tolerance "$tolerance" --label "$name" \
        "$work/$name/x86-64/vessmor-demo.wav" "$work/$name/aarch64/vessmor-demo.wav" || status=1
done
[ "$status" = 0 ] || fail "the aarch64 renders differ from the x86-64 ones"

echo "== aarch64: the LV2 bundle's ttl files" >&2
arm_bundle="$arm_dir/Vessmor_artefacts/Release/LV2/Vessmor.lv2"
native_bundle="$native_dir/Vessmor_artefacts/Release/LV2/Vessmor.lv2"
for ttl in manifest.ttl dsp.ttl ui.ttl; do
    [ -s "$arm_bundle/$ttl" ] || fail "the aarch64 bundle has no $ttl"
    if [ -f "$native_bundle/$ttl" ]; then
        cmp -s "$arm_bundle/$ttl" "$native_bundle/$ttl" || fail "$ttl differs from the x86-64 bundle's"
    fi
done
# ELF machine 183 is aarch64.
[ "$(od -An -tu2 -j18 -N2 "$arm_bundle/libVessmor.so" | tr -d ' ')" = 183 ] || fail "the bundle's binary is not aarch64"
echo "check-aarch64: engine tests, renders and LV2 bundle OK"
