#!/usr/bin/env bash
# Builds the programs and prints the journal's key-to-caption figures under Xvfb.
#   bench/journal_window_bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$(nproc)" --target journal_window_bench >/dev/null
exec build/test/bin/journal_window_bench "$@"
