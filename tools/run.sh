#!/usr/bin/env bash
# Builds the three programs and starts the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPOPLAB_TESTS=OFF -DPOPLAB_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)"
cd build/release/bin
exec ./start
