#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and offscreen widget tests, the smoke run under Xvfb,
# then the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer. Run as root (as
# CI does), the tests that skip themselves because file permissions do not bind root run once more
# under a throw-away unprivileged account.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

# Runs the tests of build dir $1 that ctest reported as skipped in log $2 again as an unprivileged
# user, from a copy of the test programs that the user can read wherever the tree lies.
rerun_skipped_unprivileged() {
    local build=$1 log=$2 user=qvl-tests
    [ "$(id -u)" -eq 0 ] || return 0 # the tests ran unprivileged already
    local filter
    filter=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" | paste -sd: -)
    [ -n "$filter" ] || return 0
    local created=0
    if ! id -u "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
        created=1
    fi
    local uid gid work
    uid=$(id -u "$user")
    gid=$(id -g "$user")
    work=$(mktemp -d)
    mkdir -p "$work/bin" "$work/home" "$work/tmp" "$work/run"
    find "$build/tests" -maxdepth 2 -type f -name 'test_*' -perm -u+x -exec cp {} "$work/bin/" \;
    chmod 755 "$work" "$work/bin"
    chmod 755 "$work"/bin/*
    chown "$uid:$gid" "$work/home" "$work/tmp" "$work/run"
    chmod 700 "$work/run"
    echo "Again as unprivileged user $user: ${filter//:/ }"
    local program status=0
    for program in "$work"/bin/*; do
        env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" \
            QT_QPA_PLATFORM=offscreen \
            setpriv --reuid="$uid" --regid="$gid" --clear-groups --inh-caps=-all \
            "$program" --gtest_filter="$filter" --gtest_brief=1 || status=1
    done
    rm -rf "$work"
    [ "$created" -eq 0 ] || userdel "$user"
    return $status
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Every option is named: build/ is shared with scripts/run.sh, which turns the tests off, and a
# cache keeps what an earlier configure left. A ctest that finds no tests fails.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVL_BUILD_TESTS=ON -DQVL_BUILD_BENCH=ON \
    -DQVL_SANITIZE=OFF >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" | tee "$log"
rerun_skipped_unprivileged build "$log"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQVL_BUILD_TESTS=ON -DQVL_BUILD_BENCH=OFF \
    -DQVL_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs" | tee "$log"
rerun_skipped_unprivileged build-asan "$log"
