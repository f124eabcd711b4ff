#!/usr/bin/env bash
# The README's two commands, one after the other, on a copy of the scripts with stand-ins for the
# set-up, cmake and ctest: the stand-in cmake keeps every -D option in its build folder's cache as
# cmake does, and the stand-in ctest finds tests only in a folder configured with them. The program
# command installs and starts the program, writing the desktop entry only for the default folder;
# the test command that follows runs the tests of both build folders whatever the first one left,
# and fails when a ctest finds none.
set -uo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=checks.sh
source "$(dirname -- "$0")/checks.sh"

tree=$work/tree
mkdir -p "$tree/scripts" "$work/bin" "$work/home"
cp "$scripts/run.sh" "$scripts/test.sh" "$scripts/install-program.sh" "$tree/scripts/"
printf '#!/bin/sh\n' >"$tree/scripts/setup.sh"
chmod 755 "$tree/scripts/setup.sh"
log=$work/log

cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
# configure: -S SRC -B DIR [-G GEN] [-DKEY=VALUE]...; build: --build DIR [options]
if [ "$1" = --build ]; then
    mkdir -p "$2/src/app"
    printf '#!/bin/sh\necho "program $0 $*" >>"%s"\n' "$FAKE_LOG" >"$2/src/app/quorvel"
    chmod 755 "$2/src/app/quorvel"
    exit 0
fi
dir=
options=()
while [ $# -gt 0 ]; do
    case $1 in
        -B) dir=$2; shift 2 ;;
        -D*) options+=("${1#-D}"); shift ;;
        *) shift ;;
    esac
done
mkdir -p "$dir"
# Later values win, as in cmake's cache.
printf '%s\n' "${options[@]}" >>"$dir/cache"
EOF
cat >"$work/bin/ctest" <<'EOF'
#!/usr/bin/env bash
dir= no_tests=ignore
while [ $# -gt 0 ]; do
    case $1 in
        --test-dir) dir=$2; shift 2 ;;
        --no-tests=*) no_tests=${1#--no-tests=}; shift ;;
        *) shift ;;
    esac
done
tests=$(sed -n 's/^QVL_BUILD_TESTS\(:BOOL\)\?=//p' "$dir/cache" 2>/dev/null | tail -n 1)
if [ "${tests:-ON}" = ON ] && [ -z "${FAKE_NO_TESTS-}" ]; then
    echo "tests in $(basename "$dir")" >>"$FAKE_LOG"
    echo "100% tests passed, 0 tests failed out of 3"
    exit 0
fi
echo "No tests were found!!!"
[ "$no_tests" = error ] && exit 8
exit 0
EOF
chmod 755 "$work/bin/cmake" "$work/bin/ctest"

run() { # command...
    env -u QUORVEL_HOME -u XDG_DATA_HOME HOME="$work/home" PATH="$work/bin:$PATH" FAKE_LOG="$log" "$@" >/dev/null 2>&1
}

# The program command: the default folder gets the program and the desktop entry.
run "$tree/scripts/run.sh" || fail "run.sh exited $?"
entry=$work/home/.local/share/applications/quorvel.desktop
expect_same "the program started" "program $work/home/Quorvel/quorvel " "$(tail -n 1 "$log" 2>/dev/null)"
expect_same "the entry's program" "Exec=\"$work/home/Quorvel/quorvel\" %f" "$(grep '^Exec=' "$entry" 2>/dev/null)"

# Another folder starts its own program and leaves the entry as it was.
before=$(stamp "$entry")
for option in "--home $work/try" "--home=$work/try2"; do
    # shellcheck disable=SC2086
    run "$tree/scripts/run.sh" $option || fail "run.sh $option exited $?"
    expect_same "run.sh $option started" "program ${option#--home[ =]}/quorvel " "$(tail -n 1 "$log")"
    expect_same "the entry after run.sh $option" "$before" "$(stamp "$entry")"
done

# The test command after it runs the tests of both folders.
: >"$log"
run "$tree/scripts/test.sh" || fail "test.sh after run.sh exited $?"
expect_same "the ctest runs that found tests" "tests in build
tests in build-asan" "$(cat "$log")"

# A ctest that finds no tests fails the command.
if run env FAKE_NO_TESTS=1 "$tree/scripts/test.sh"; then fail "test.sh passed with no tests found"; fi

report
