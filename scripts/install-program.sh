#!/usr/bin/env bash
# Puts the built program into its program folder and, unless told not to, writes the desktop entry
# that starts it from there. Only the executable is replaced: the notes and the settings file beside
# it are never touched.
#
# Usage: scripts/install-program.sh [--no-desktop-entry] EXECUTABLE FOLDER
set -euo pipefail

entry=1
if [ "${1-}" = --no-desktop-entry ]; then
    entry=0
    shift
fi
if [ $# -ne 2 ]; then
    echo "usage: $0 [--no-desktop-entry] EXECUTABLE FOLDER" >&2
    exit 2
fi
source_exe=$1
folder=$2
name=$(basename -- "$source_exe")

mkdir -p -- "$folder"
# The desktop entry needs the folder as an absolute path.
folder=$(cd -- "$folder" && pwd -P)
target=$folder/$name

# Writes stdin into a new file beside dest and renames it over dest: a link standing under that
# name is replaced rather than written through, and a copy of the program that is running keeps
# the file it runs from.
replace_file() {
    local dest=$1 mode=$2 tmp
    tmp=$(mktemp -- "$(dirname -- "$dest")/.$(basename -- "$dest").XXXXXX")
    if ! { cat >"$tmp" && chmod "$mode" -- "$tmp" && mv -fT -- "$tmp" "$dest"; }; then
        rm -f -- "$tmp"
        return 1
    fi
}

if [ -L "$target" ] || [ ! -f "$target" ] || ! cmp -s -- "$source_exe" "$target"; then
    replace_file "$target" 755 <"$source_exe"
fi

# A value of a desktop entry: its own escapes for the backslash and the control characters.
desktop_string() {
    local s=$1
    s=${s//\\/\\\\}
    s=${s//$'\t'/\\t}
    s=${s//$'\n'/\\n}
    s=${s//$'\r'/\\r}
    printf '%s' "$s"
}

# One argument of an Exec line: quoted, with the quoting's own escapes and literal percent signs
# doubled, then escaped as a value.
desktop_exec_argument() {
    local s=$1
    s=${s//\\/\\\\}
    s=${s//\"/\\\"}
    s=${s//\`/\\\`}
    s=${s//\$/\\\$}
    s=${s//%/%%}
    desktop_string "\"$s\""
}

[ "$entry" -eq 1 ] || exit 0

applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p -- "$applications"
replace_file "$applications/quorvel.desktop" 644 <<EOF
[Desktop Entry]
Type=Application
Version=1.4
Name=Quorvel
Comment=Личный органайзер заметок
Exec=$(desktop_exec_argument "$target") %f
TryExec=$(desktop_string "$target")
Terminal=false
Categories=Office;
EOF
