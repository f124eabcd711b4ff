#!/usr/bin/env bash
# Smoke run: the program starts under a real X server, shows its main window and ends cleanly
# on SIGTERM, both in an empty folder and beside a note database, where the note list shows the
# database's note as a screen reader reads it through the accessibility bus. Beside the database
# a chord goes through the keyboard: with the "Моя команда" switches on, Ctrl+N opens the add-note
# window only when the program's key state saw the N held; without it the command would be
# recorded instead.
set -euo pipefail
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_case DIR CAPTION [LISTED_TITLE [CHORD]]
run_case() {
    local dir=$1 expect_title=$2 expect_item=${3:-} chord=${4:-}
    cp "$binary" "$dir/quorvel"
    # A display number of its own: two runs at once would race for the same first free one.
    xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" bash -c '
        set -u
        dir=$1; title=$2; item=$3; here=$4; chord=$5
        cd "$dir"
        # A session bus and the accessibility bus of this X display only, ended with it.
        eval "$(dbus-launch --sh-syntax)"
        /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/a11y.log" 2>&1 &
        a11y=$!
        finish() { kill $a11y 2>/dev/null; kill $DBUS_SESSION_BUS_PID 2>/dev/null; exit $1; }
        # The program asks the session bus for the accessibility bus once, at its start.
        for _ in $(seq 1 100); do
            dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
                string:org.a11y.Bus 2>/dev/null | grep -q "boolean true" && break
            sleep 0.1
        done
        QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ./quorvel >"$dir/out.log" 2>&1 &
        pid=$!
        for _ in $(seq 1 100); do
            if xwininfo -root -tree 2>/dev/null | grep -q "\"$title\""; then break; fi
            sleep 0.2
        done
        if ! xwininfo -root -tree | grep -q "\"$title\""; then
            echo "no window captioned $title"; cat "$dir/out.log"; kill $pid; finish 1
        fi
        if [ -n "$item" ] && ! /usr/bin/python3 "$here/list_items.py" Quorvel "$item" 30; then
            cat "$dir/out.log" "$dir/a11y.log"; kill $pid; finish 1
        fi
        if [ -n "$chord" ]; then
            shown() { xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\""; }
            win=$(xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1)
            xdotool windowfocus --sync "$win"
            xdotool key --clearmodifiers "$chord"
            for _ in $(seq 1 50); do
                if shown "Добавление новой записи" || shown "Кнопка \"Моя команда\""; then break; fi
                sleep 0.2
            done
            if shown "Кнопка \"Моя команда\""; then
                echo "$chord was recorded for the button \"Моя команда\": the key state missed its letter"; kill $pid; finish 1
            fi
            if ! shown "Добавление новой записи"; then
                echo "$chord opened no add-note window"; xwininfo -root -tree; cat "$dir/out.log"; kill $pid; finish 1
            fi
        fi
        kill -TERM $pid
        wait $pid; rc=$?
        if [ $rc -ne 0 ]; then echo "exit code $rc"; cat "$dir/out.log"; finish 1; fi
        finish 0
    ' smoke "$dir" "$expect_title" "$expect_item" "$here" "$chord"
}

mkdir "$work/empty"
run_case "$work/empty" "Quorvel"
# Nothing but the program itself and what it wrote on exit: no database was created.
if ls "$work/empty" | grep -q '\.qvl$'; then echo "a database was created"; exit 1; fi

mkdir "$work/withdb"
sqlite3 "$work/withdb/quorvel.qvl" <<'SQL'
CREATE TABLE Data1 (id INTEGER PRIMARY KEY AUTOINCREMENT, ProgramLanguage TEXT, TitleFunction TEXT, TextFunction TEXT);
CREATE INDEX Index1 ON Data1 (id);
CREATE TABLE QvlProperties (ObjectName TEXT, Name TEXT, Value TEXT, PRIMARY KEY (ObjectName, Name));
INSERT INTO Data1 (ProgramLanguage, TitleFunction, TextFunction) VALUES ('Работа', 'План', 'Текст заметки');
SQL
# The recorder's switches on, so that a chord whose letter goes unseen would be recorded.
printf '[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreRemappingButton=True\r\n' >"$work/withdb/quorvel.ini"
run_case "$work/withdb" "Quorvel" "План" ctrl+n
echo "smoke ok"
