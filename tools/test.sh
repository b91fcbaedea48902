#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build (unit, whole-program and
# real-window tests), once more with AddressSanitizer and UndefinedBehaviorSanitizer (unit and
# whole-program tests on the headless host).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
jobs="$(nproc)"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DPOPLAB_SANITIZE=ON -DPOPLAB_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan --output-on-failure -j"$jobs" -L headless
