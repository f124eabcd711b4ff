#!/usr/bin/env bash
# The program folder that scripts/run.sh installs into: the executable is replaced by a rename and
# nothing else in the folder is touched, a link under the program's name is not written through,
# and the desktop entry starts the folder's program, quoted as desktop entries quote.
set -uo pipefail
install=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=
mkdir -p "$HOME"
# shellcheck source=checks.sh
source "$(dirname -- "$0")/checks.sh"

build=$work/build
mkdir -p "$build"
printf '#!/bin/sh\necho first\n' >"$build/quorvel"
chmod 755 "$build/quorvel"

# A first run creates the folder, the program and the entry.
folder=$work/Quorvel
"$install" "$build/quorvel" "$folder" || fail "first install exited $?"
[ -f "$folder/quorvel" ] && [ -x "$folder/quorvel" ] || fail "no executable program in the folder"
cmp -s "$build/quorvel" "$folder/quorvel" || fail "the program is not the built one"
entry=$HOME/.local/share/applications/quorvel.desktop
expected_entry="[Desktop Entry]
Type=Application
Version=1.4
Name=Quorvel
Comment=Личный органайзер заметок
Exec=\"$folder/quorvel\" %f
TryExec=$folder/quorvel
Terminal=false
Categories=Office;"
expect_same "desktop entry" "$expected_entry" "$(cat "$entry")"

# The distribution's own check, where it is installed: the menu tools refuse an entry it rejects.
# Hints count too: they name entries that the menu shows wrongly.
validate() { # entry
    command -v desktop-file-validate >/dev/null || return 0
    local out
    if ! out=$(desktop-file-validate "$1" 2>&1); then
        fail "desktop-file-validate rejects $1: $out"
    elif [ -n "$out" ]; then
        fail "desktop-file-validate on $1: $out"
    fi
}
command -v desktop-file-validate >/dev/null || echo "desktop-file-validate not installed: entries not validated"
validate "$entry"

# Notes and settings written by the program beside it are left as they are by a rebuild's install.
printf 'notes' >"$folder/quorvel.qvl"
printf '[Settings]\r\n' >"$folder/quorvel.ini"
printf 'journal' >"$folder/quorvel.qvl-journal"
touch -d '2020-01-01 00:00' "$folder/quorvel.qvl" "$folder/quorvel.ini" "$folder/quorvel.qvl-journal"
before=$(for f in quorvel.qvl quorvel.ini quorvel.qvl-journal; do stamp "$folder/$f"; done)
printf '#!/bin/sh\necho second\n' >"$build/quorvel"
"$install" "$build/quorvel" "$folder" || fail "second install exited $?"
cmp -s "$build/quorvel" "$folder/quorvel" || fail "a rebuild did not update the program"
after=$(for f in quorvel.qvl quorvel.ini quorvel.qvl-journal; do stamp "$folder/$f"; done)
expect_same "the notes and settings beside the program" "$before" "$after"
expect_same "files in the folder" "quorvel quorvel.ini quorvel.qvl quorvel.qvl-journal" \
    "$(cd "$folder" && ls -A | tr '\n' ' ' | sed 's/ $//')"

# A link standing under the program's name is replaced, and what it points at stays as it was.
printf 'not the program' >"$work/elsewhere"
ln -sf "$work/elsewhere" "$folder/quorvel"
ln -sf "$work/elsewhere" "$entry"
"$install" "$build/quorvel" "$folder" || fail "install over links exited $?"
expect_same "the file behind the links" "not the program" "$(cat "$work/elsewhere")"
[ ! -L "$folder/quorvel" ] && cmp -s "$build/quorvel" "$folder/quorvel" || fail "the link to the program stayed"
[ ! -L "$entry" ] && grep -q '^Name=Quorvel$' "$entry" || fail "the link to the desktop entry stayed"

# A folder whose name needs the entry's quoting, in a data folder of the user's own choice.
odd=$work/'Мои "заметки" $HOME `x` 100% \ конец'
export XDG_DATA_HOME=$work/data
"$install" "$build/quorvel" "$odd" || fail "install into an odd folder exited $?"
cmp -s "$build/quorvel" "$odd/quorvel" || fail "no program in the odd folder"
odd_entry=$XDG_DATA_HOME/applications/quorvel.desktop
expect_same "quoted Exec" \
    "Exec=\"$work/Мои \\\\\"заметки\\\\\" \\\\\$HOME \\\\\`x\\\\\` 100%% \\\\\\\\ конец/quorvel\" %f" \
    "$(grep '^Exec=' "$odd_entry")"
expect_same "TryExec" "TryExec=$work/Мои \"заметки\" \$HOME \`x\` 100% \\\\ конец/quorvel" \
    "$(grep '^TryExec=' "$odd_entry")"
validate "$odd_entry"

# Told not to, an install leaves the entry as it was, and the program still goes in.
before=$(stamp "$odd_entry")
other=$work/other
"$install" --no-desktop-entry "$build/quorvel" "$other" || fail "install without an entry exited $?"
cmp -s "$build/quorvel" "$other/quorvel" || fail "no program in the folder installed without an entry"
expect_same "the entry after an install without one" "$before" "$(stamp "$odd_entry")"

# A folder standing where the program would go stops the install and is left as it was.
blocked=$work/blocked
mkdir -p "$blocked/quorvel"
printf 'keep' >"$blocked/quorvel/inside"
if "$install" "$build/quorvel" "$blocked" 2>/dev/null; then fail "install over a folder succeeded"; fi
expect_same "the folder in the program's place" "keep" "$(cat "$blocked/quorvel/inside")"
expect_same "leftovers beside it" "quorvel" "$(cd "$blocked" && ls -A)"

report
