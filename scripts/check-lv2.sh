#!/usr/bin/env bash
# Checks the built LV2 bundle the way a lilv host sees it: the URI in the manifest and the
# binary, the names, the class (a chorus) and the author. (Instantiating and running it is the hosting test's job: lilv's own
# command-line tools lack the options feature JUCE plug-ins require.)
set -euo pipefail

build_dir="$(cd "$1" && pwd)"
uri="https://brevane.audio/plugins/vessmor"
bundle="$(find "$build_dir" -type d -name 'Vessmor.lv2' -path '*LV2*' | head -n 1)"

fail() { echo "check-lv2: $*" >&2; exit 1; }

[ -n "$bundle" ] || fail "no Vessmor.lv2 bundle under $build_dir"
grep -q "<$uri>" "$bundle/manifest.ttl" || fail "manifest.ttl does not name <$uri>"
grep -qa "$uri" "$bundle"/*.so || fail "the binary does not carry $uri"

# With the system's LV2 specifications (lv2-dev), so lilv knows the plug-in classes.
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2:/usr/lib/$(uname -m)-linux-gnu/lv2"
lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info="$(lv2info "$uri")"
grep -q "Name:.*Vessmor" <<<"$info" || fail "lv2info shows no name Vessmor"
grep -q "Author:.*Brevane" <<<"$info" || fail "lv2info shows no author Brevane"
grep -q "Class:[[:space:]]*Chorus Plugin$" <<<"$info" || fail "lv2info does not file it as a chorus"
if grep -q "Author Email:" <<<"$info"; then fail "the author's mailbox is set (an empty one resolves to a file of the bundle)"; fi
echo "check-lv2: $uri OK"
