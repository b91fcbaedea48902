#!/usr/bin/env bash
# Builds poplab.html and the class's journals, and prints the page's journal figures.
#   bench/journal_bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
cmake --preset test >/dev/null
cmake --build --preset test --parallel "$(nproc)" --target classjournal >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web --parallel >/dev/null
POPLAB_PAGE="$PWD/build/web/poplab.html" POPLAB_CLASSJOURNAL="$PWD/build/test/bin/classjournal" \
  exec node bench/journal_bench.mjs "$@"
