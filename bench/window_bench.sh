#!/usr/bin/env bash
# Builds the programs and prints the window figures measured under Xvfb.
#   bench/window_bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
cmake --preset test >/dev/null
cmake --build --preset test --parallel "$(nproc)" --target window_bench >/dev/null
exec build/test/bin/window_bench "$@"
