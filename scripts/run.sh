#!/usr/bin/env bash
# Sets up and builds Quorvel, puts the program into its program folder (~/Quorvel, or $QUORVEL_HOME,
# or the folder given with --home) and starts it from there. The notes and settings lie beside the
# program in that folder, outside the build tree, so that no rebuild or clean touches them. Only the
# default folder (~/Quorvel or $QUORVEL_HOME) gets the desktop entry: a run with --home leaves the
# menu starting the notes it started before.
#
# Usage: scripts/run.sh [--home FOLDER] [FILE]   (FILE, a database or a settings file, goes to the program)
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd -P)

folder=${QUORVEL_HOME:-$HOME/Quorvel}
install_options=()
while [ $# -gt 0 ]; do
    case $1 in
        --home)
            [ $# -ge 2 ] || { echo "$0: --home needs a folder" >&2; exit 2; }
            folder=$2
            install_options=(--no-desktop-entry)
            shift 2
            ;;
        --home=*)
            folder=${1#--home=}
            install_options=(--no-desktop-entry)
            shift
            ;;
        --)
            shift
            break
            ;;
        *) break ;;
    esac
done
[ -n "$folder" ] || { echo "$0: the program folder is empty" >&2; exit 2; }

"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVL_BUILD_TESTS=OFF \
    -DQVL_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build" --target quorvel
"$root/scripts/install-program.sh" "${install_options[@]}" "$root/build/src/app/quorvel" "$folder"

# Notes kept by earlier runs of this script beside the built program stay where they are.
if [ -e "$root/build/src/app/quorvel.qvl" ] && [ ! -e "$folder/quorvel.qvl" ]; then
    echo "Notes of earlier runs are in $root/build/src/app/ (quorvel.qvl, quorvel.ini);" \
        "move them into $folder to keep using them." >&2
fi

exec "$folder/quorvel" "$@"
