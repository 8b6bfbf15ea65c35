#!/usr/bin/env bash
# Installs the factory presets into the user's Vessmor presets folder, under "Factory/".
#
#   scripts/install-presets.sh [--source DIR] [--dest DIR]
#
# --source  folder holding the factory .bvp files (default: resources/presets/Factory here)
# --dest    folder to install into (default: "Factory/" inside the presets folder named by
#           the Vessmor settings file, else the standard presets folder)
#
# A file the user added is never touched. A factory file is replaced by a newer version only
# while it still holds exactly what this script installed (its checksum is kept in
# ".factory-manifest" beside it); one the user edited is kept, and one the user deleted stays
# deleted.

set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir="$script_dir/../resources/presets/Factory"
dest_dir=""

usage() {
    sed -n '2,14s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
}

while [ $# -gt 0 ]; do
    case "$1" in
        --source) [ $# -ge 2 ] || { usage >&2; exit 2; }; source_dir=$2; shift 2 ;;
        --dest)   [ $# -ge 2 ] || { usage >&2; exit 2; }; dest_dir=$2; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
done

# The folder the plug-in keeps the maker's tree in.
shared_root() {
    if [ "$(uname -s)" = "Darwin" ]; then
        printf '%s\n' "/Users/Shared"
    elif [ -n "${XDG_DATA_HOME:-}" ] && [ "${XDG_DATA_HOME#/}" != "$XDG_DATA_HOME" ]; then
        printf '%s\n' "$XDG_DATA_HOME"
    else
        printf '%s\n' "$HOME/.local/share"
    fi
}

# presetsPath from the settings file, when it is Vessmor's and the value is a plain path.
configured_presets_folder() {
    local file="$1/Brevane/Settings/Vessmor.bvs" flat value
    [ -f "$file" ] || return 1
    flat=$(tr '\r\n' '  ' < "$file")
    case "$flat" in *"<BVPLG_1473829056_Plugin_Settings "*) ;; *) return 1 ;; esac
    case "$flat" in *'pluginName="Vessmor"'*) ;; *) return 1 ;; esac
    value=$(printf '%s' "$flat" | sed -n 's/.*[[:space:]]presetsPath="\([^"]*\)".*/\1/p')
    case "$value" in ''|*'&#'*) return 1 ;; esac
    value=$(printf '%s' "$value" | sed -e 's/&quot;/"/g' -e "s/&apos;/'/g" -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\&/g')
    case "$value" in /*) printf '%s\n' "${value%/}" ;; *) return 1 ;; esac
}

checksum() {
    if command -v sha256sum > /dev/null 2>&1; then
        sha256sum < "$1" | cut -c1-64
    else
        shasum -a 256 < "$1" | cut -c1-64
    fi
}

if [ -z "$dest_dir" ]; then
    root=$(shared_root)
    presets=$(configured_presets_folder "$root") || presets="$root/Brevane/Presets/Vessmor"
    dest_dir="$presets/Factory"
fi

if [ ! -d "$source_dir" ]; then
    echo "install-presets: no factory presets in $source_dir" >&2
    exit 1
fi

mkdir -p "$dest_dir"
# mktemp makes private files; installed ones get the mode a plain copy would.
file_mode=$(printf '%o' $(( 0666 & ~0$(umask) )))
manifest="$dest_dir/.factory-manifest"
new_manifest=$(mktemp "$dest_dir/.factory-manifest.XXXXXX")
trap 'rm -f "$new_manifest"' EXIT

# Lines are "<64 hex digits><two spaces><file name>".
recorded_checksum() {
    [ -f "$manifest" ] || return 0
    awk -v name="$1" 'substr($0, 67) == name { print substr($0, 1, 64); exit }' "$manifest"
}

record() {
    printf '%s  %s\n' "$1" "$2" >> "$new_manifest"
}

installed=0 updated=0 kept=0
for source in "$source_dir"/*.bvp; do
    [ -f "$source" ] || continue
    name=$(basename "$source")
    target="$dest_dir/$name"
    wanted=$(checksum "$source")
    recorded=$(recorded_checksum "$name")

    if [ ! -e "$target" ]; then
        if [ -n "$recorded" ]; then
            echo "kept deleted: $name"
            record "$recorded" "$name"
            kept=$((kept + 1))
            continue
        fi
        action=installed
    else
        current=$(checksum "$target")
        if [ "$current" = "$wanted" ]; then
            record "$wanted" "$name"
            continue
        fi
        if [ "$current" != "$recorded" ]; then
            echo "kept your version: $name"
            [ -z "$recorded" ] || record "$recorded" "$name"
            kept=$((kept + 1))
            continue
        fi
        action=updated
    fi

    # Copied beside the target and renamed over it, so an interrupted copy leaves no torn file.
    temporary=$(mktemp "$dest_dir/.install.XXXXXX")
    cp "$source" "$temporary"
    chmod "$file_mode" "$temporary"
    mv -f "$temporary" "$target"
    record "$wanted" "$name"
    if [ "$action" = installed ]; then installed=$((installed + 1)); else updated=$((updated + 1)); fi
done

chmod "$file_mode" "$new_manifest"
mv -f "$new_manifest" "$manifest"
trap - EXIT

echo "Factory presets in $dest_dir: $installed installed, $updated updated, $kept kept."
