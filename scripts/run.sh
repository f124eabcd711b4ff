#!/usr/bin/env bash
# Sets up, builds and starts Quorvel; arguments go to the program (a database or a settings file).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVL_BUILD_TESTS=OFF -DQVL_BUILD_BENCH=OFF >/dev/null
cmake --build build --target quorvel
exec build/src/app/quorvel "$@"
