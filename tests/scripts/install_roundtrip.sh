#!/usr/bin/env bash
# Installs the built plug-ins into a throw-away home, checks what a desktop sees, then
# uninstalls and checks that only the user's presets and settings are left.
#   install_roundtrip.sh <build dir>
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
export VESSMOR_BUILD_DIR="$build_dir"

fail() { echo "install test: $*" >&2; exit 1; }

bash "$root/scripts/install-plugins.sh" --no-build >/dev/null

desktop="$XDG_DATA_HOME/applications/audio.brevane.Vessmor.desktop"
for f in "$HOME/.vst3/Vessmor.vst3/Contents/$(uname -m)-linux/Vessmor.so" "$HOME/.lv2/Vessmor.lv2/manifest.ttl" \
         "$HOME/.local/bin/Vessmor" "$desktop" "$XDG_DATA_HOME/icons/hicolor/256x256/apps/audio.brevane.Vessmor.png"; do
    [ -e "$f" ] || fail "missing $f"
done
[ -x "$HOME/.local/bin/Vessmor" ] || fail "the app is not executable"
grep -qx "Exec=\"$HOME/.local/bin/Vessmor\"" "$desktop" || fail "the desktop entry does not start the installed app"
grep -qx "Icon=audio.brevane.Vessmor" "$desktop" || fail "the desktop entry names another icon"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the entry"
fi

# The user's own files: the factory bank install-presets put in, a preset and the settings.
presets_before="$(find "$HOME" -name '*.bvp' | sort)"
[ -n "$presets_before" ] || fail "no factory presets were installed"
mkdir -p "$XDG_DATA_HOME/Brevane/Settings"
echo '<mine/>' > "$XDG_DATA_HOME/Brevane/Settings/Vessmor.bvs"

bash "$root/scripts/uninstall-plugins.sh" >/dev/null

for f in "$HOME/.vst3/Vessmor.vst3" "$HOME/.lv2/Vessmor.lv2" "$HOME/.local/bin/Vessmor" "$desktop" \
         "$XDG_DATA_HOME/icons/hicolor/256x256/apps/audio.brevane.Vessmor.png"; do
    [ ! -e "$f" ] || fail "left behind: $f"
done
[ "$(find "$HOME" -name '*.bvp' | sort)" = "$presets_before" ] || fail "presets changed"
grep -q '<mine/>' "$XDG_DATA_HOME/Brevane/Settings/Vessmor.bvs" || fail "settings changed"
echo "install test: OK"
