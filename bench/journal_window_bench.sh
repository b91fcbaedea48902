#!/usr/bin/env bash
# Builds the programs and prints the journal's key-to-caption figures under Xvfb.
#   bench/journal_window_bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
cmake --preset test >/dev/null
cmake --build --preset test --parallel "$(nproc)" --target journal_window_bench >/dev/null
exec build/test/bin/journal_window_bench "$@"
