#!/usr/bin/env bash
# Smoke run: the program starts under a real X server, shows its main window and ends cleanly
# on SIGTERM, both in an empty folder and beside a note database.
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_case() {
    local dir=$1 expect_title=$2
    cp "$binary" "$dir/quorvel"
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        set -u
        dir=$1; title=$2
        cd "$dir"
        QT_QPA_PLATFORM=xcb ./quorvel >"$dir/out.log" 2>&1 &
        pid=$!
        for _ in $(seq 1 100); do
            if xwininfo -root -tree 2>/dev/null | grep -q "\"$title\""; then break; fi
            sleep 0.2
        done
        if ! xwininfo -root -tree | grep -q "\"$title\""; then
            echo "no window captioned $title"; cat "$dir/out.log"; kill $pid; exit 1
        fi
        kill -TERM $pid
        wait $pid; rc=$?
        if [ $rc -ne 0 ]; then echo "exit code $rc"; cat "$dir/out.log"; exit 1; fi
    ' smoke "$dir" "$expect_title"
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
run_case "$work/withdb" "Quorvel"
echo "smoke ok"
