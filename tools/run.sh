#!/usr/bin/env bash
# Builds the three programs and starts the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh run
cmake --preset release >/dev/null
cmake --build --preset release --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cd build/release/bin
exec ./start
