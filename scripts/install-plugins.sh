#!/usr/bin/env bash
# Builds the plug-ins and installs them for the current user: VST3 into ~/.vst3, LV2 into
# ~/.lv2, the Standalone app into ~/.local/bin with a desktop entry and an icon, and the factory
# presets into the presets folder. scripts/uninstall-plugins.sh takes it all away again.
#
#   scripts/install-plugins.sh [--no-build]     (--no-build installs what is already built)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VESSMOR_BUILD_DIR:-$root/build/release}"
artefacts="$build_dir/Vessmor_artefacts/Release"
source "$root/scripts/installed-files.sh"

if [ "${1:-}" != "--no-build" ]; then
    "$root/scripts/install-deps.sh"
    "$root/scripts/build.sh" Vessmor_VST3 Vessmor_LV2 Vessmor_Standalone >/dev/null
fi

mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir" "$applications_dir" "$icon_dir"
rm -rf "$vst3_dir/Vessmor.vst3" "$lv2_dir/Vessmor.lv2"
cp -R "$artefacts/VST3/Vessmor.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Vessmor.lv2" "$lv2_dir/"
install -m 755 "$artefacts/Standalone/Vessmor" "$bin_dir/Vessmor"
install -m 644 "$root/resources/images/icon.png" "$icon_dir/$app_id.png"

# Exec names the installed binary by its full path: ~/.local/bin is not on every desktop's PATH.
cat > "$applications_dir/$app_id.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Version=1.0
Name=Vessmor
GenericName=Chorus
Comment=Stereo bucket-brigade chorus pedal
Exec="$bin_dir/Vessmor"
Icon=$app_id
Terminal=false
Categories=AudioVideo;Audio;
Keywords=chorus;guitar;effect;pedal;
DESKTOP

command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$applications_dir" || true
command -v gtk-update-icon-cache >/dev/null 2>&1 && gtk-update-icon-cache -q -t "$icon_theme_dir" 2>/dev/null || true

if [ -x "$root/scripts/install-presets.sh" ]; then
    "$root/scripts/install-presets.sh"
fi

echo "Installed Vessmor: $vst3_dir/Vessmor.vst3, $lv2_dir/Vessmor.lv2, $bin_dir/Vessmor and its desktop entry"
