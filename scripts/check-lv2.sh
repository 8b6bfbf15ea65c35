#!/usr/bin/env bash
# Checks the built LV2 bundle the way a lilv host sees it: the URI in the manifest and the
# binary, and the names. (Instantiating and running it is the hosting test's job: lilv's own
# command-line tools lack the options feature JUCE plug-ins require.)
set -euo pipefail

build_dir="$(cd "$1" && pwd)"
uri="https://brevane.audio/plugins/vessmor"
bundle="$(find "$build_dir" -type d -name 'Vessmor.lv2' -path '*LV2*' | head -n 1)"

fail() { echo "check-lv2: $*" >&2; exit 1; }

[ -n "$bundle" ] || fail "no Vessmor.lv2 bundle under $build_dir"
grep -q "<$uri>" "$bundle/manifest.ttl" || fail "manifest.ttl does not name <$uri>"
grep -qa "$uri" "$bundle"/*.so || fail "the binary does not carry $uri"

export LV2_PATH="$(dirname "$bundle")"
lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info="$(lv2info "$uri")"
grep -q "Name:.*Vessmor" <<<"$info" || fail "lv2info shows no name Vessmor"
grep -q "Author:.*Brevane" <<<"$info" || fail "lv2info shows no author Brevane"
echo "check-lv2: $uri OK"
