#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build (unit, whole-program,
# real-window tests, and the page in headless Chromium, which this build makes with
# `cmake --preset web`), once more with AddressSanitizer and UndefinedBehaviorSanitizer (unit
# and whole-program tests on the headless host).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
jobs="$(nproc)"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOPLAB_BUILD_PAGE=ON >/dev/null
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DPOPLAB_SANITIZE=ON -DPOPLAB_BENCH=OFF -DPOPLAB_BUILD_PAGE=OFF >/dev/null
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan --output-on-failure -j"$jobs" -L headless
