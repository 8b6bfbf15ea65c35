#!/usr/bin/env bash
# Builds the plug-ins and installs them for the current user: VST3 into ~/.vst3, LV2 into
# ~/.lv2, the Standalone app into ~/.local/bin, and the factory presets into the presets folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_BUILD_DIR:-$root/build/release}"
artefacts="$build_dir/Vessmor_artefacts/Release"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" Vessmor_VST3 Vessmor_LV2 Vessmor_Standalone >/dev/null

mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Vessmor.vst3" "$HOME/.lv2/Vessmor.lv2"
cp -R "$artefacts/VST3/Vessmor.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Vessmor.lv2" "$HOME/.lv2/"
install -m 755 "$artefacts/Standalone/Vessmor" "$HOME/.local/bin/Vessmor"

if [ -x "$root/scripts/install-presets.sh" ]; then
    "$root/scripts/install-presets.sh"
fi

echo "Installed Vessmor: ~/.vst3/Vessmor.vst3, ~/.lv2/Vessmor.lv2, ~/.local/bin/Vessmor"
