#!/usr/bin/env bash
# Builds poplab.html and prints the page's figures, measured in headless Chromium.
#   bench/page_bench.sh [runs] [open]   (see bench/page_bench.mjs)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
cmake --preset web >/dev/null
cmake --build --preset web --parallel >/dev/null
POPLAB_PAGE="$PWD/build/web/poplab.html" exec node bench/page_bench.mjs "$@"
