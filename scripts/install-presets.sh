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

# Appends the UTF-8 bytes of a code point to $decoded; fails for NUL, a surrogate or a value
# past Unicode's last, which no XML may hold.
append_code_point() {
    local c=$1 byte
    local -a bytes
    if [ "$c" -lt 1 ] || [ "$c" -gt 1114111 ] || { [ "$c" -ge 55296 ] && [ "$c" -le 57343 ]; }; then
        return 1
    elif [ "$c" -lt 128 ]; then
        bytes=("$c")
    elif [ "$c" -lt 2048 ]; then
        bytes=($((0xC0 | c >> 6)) $((0x80 | (c & 0x3F))))
    elif [ "$c" -lt 65536 ]; then
        bytes=($((0xE0 | c >> 12)) $((0x80 | (c >> 6 & 0x3F))) $((0x80 | (c & 0x3F))))
    else
        bytes=($((0xF0 | c >> 18)) $((0x80 | (c >> 12 & 0x3F))) $((0x80 | (c >> 6 & 0x3F))) $((0x80 | (c & 0x3F))))
    fi
    for byte in "${bytes[@]}"; do
        printf -v byte '%03o' "$byte"
        printf -v byte "\\$byte"
        decoded=$decoded$byte
    done
}

# An XML attribute value as plain text. JUCE writes every character outside ASCII as "&#N;";
# anything the plug-in's parser would reject fails here too. Byte-wise, whatever the locale.
xml_unescape() {
    local LC_ALL=C rest=$1 entity code decoded=""
    while :; do
        case "$rest" in *'&'*) ;; *) break ;; esac
        decoded=$decoded${rest%%&*}
        rest=${rest#*&}
        case "$rest" in *';'*) ;; *) return 1 ;; esac
        entity=${rest%%;*}
        rest=${rest#*;}
        case "$entity" in
            amp) decoded=$decoded'&' ;;
            lt) decoded=$decoded'<' ;;
            gt) decoded=$decoded'>' ;;
            quot) decoded=$decoded'"' ;;
            apos) decoded=$decoded"'" ;;
            '#x'*)
                code=${entity#??}
                case "$code" in ''|*[!0-9a-fA-F]*|???????*) return 1 ;; esac
                append_code_point $((16#$code)) || return 1 ;;
            '#'*)
                code=${entity#?}
                case "$code" in ''|*[!0-9]*|????????*) return 1 ;; esac
                append_code_point $((10#$code)) || return 1 ;;
            *) return 1 ;;
        esac
    done
    printf '%s\n' "$decoded$rest"
}

# One attribute of a settings file, decoded, when the file is Vessmor's.
settings_value() {
    local file=$1 name=$2 flat
    [ -f "$file" ] || return 1
    flat=$(tr '\r\n' '  ' < "$file")
    case "$flat" in *"<BVPLG_1473829056_Plugin_Settings "*) ;; *) return 1 ;; esac
    case "$flat" in *'pluginName="Vessmor"'*) ;; *) return 1 ;; esac
    xml_unescape "$(printf '%s' "$flat" | sed -n "s/.*[[:space:]]$name=\"\([^\"]*\)\".*/\1/p")"
}

# presetsPath as the plug-in reads it: from the file in the settings folder that the default
# settings file names, else from the default file itself. Only a plain absolute path counts.
configured_presets_folder() {
    local start="$1/Brevane/Settings/Vessmor.bvs" folder value=""
    folder=$(settings_value "$start" settingsPath) || folder=""
    case "$folder" in /*) value=$(settings_value "${folder}Vessmor.bvs" presetsPath) || value="" ;; esac
    [ -n "$value" ] || value=$(settings_value "$start" presetsPath) || return 1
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
