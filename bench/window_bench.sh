#!/usr/bin/env bash
# Builds the programs and prints the window figures measured under Xvfb: first those that have a
# floor (the least SDL2 does for the same work) beside it, then the others.
#   bench/window_bench.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
cmake --preset test >/dev/null
cmake --build --preset test --parallel 4 --target window_floor_bench window_bench >/dev/null
build/test/bin/window_floor_bench "$@"
echo
exec build/test/bin/window_bench "$@"
