#!/usr/bin/env bash
# Makes the README's screenshots anew from the real code, on the headless host.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPOPLAB_TESTS=OFF -DPOPLAB_BUILD_PAGE=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target screenshots >/dev/null
mkdir -p docs/screenshots
build/release/bin/screenshots docs/screenshots
ls docs/screenshots
