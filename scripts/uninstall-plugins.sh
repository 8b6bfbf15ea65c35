#!/usr/bin/env bash
# Removes what scripts/install-plugins.sh installed: the VST3 and LV2 bundles, the Standalone
# app, its desktop entry and icon. The user's presets (factory ones included) and settings stay.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/installed-files.sh"

rm -rf "$vst3_dir/Vessmor.vst3" "$lv2_dir/Vessmor.lv2"
rm -f "$bin_dir/Vessmor" "$applications_dir/$app_id.desktop" "$icon_dir/$app_id.png"

command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$applications_dir" 2>/dev/null || true
command -v gtk-update-icon-cache >/dev/null 2>&1 && gtk-update-icon-cache -q -t "$icon_theme_dir" 2>/dev/null || true

echo "Removed Vessmor's plug-ins, app, desktop entry and icon; presets and settings are kept"
