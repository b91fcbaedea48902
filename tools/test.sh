#!/usr/bin/env bash
# Builds everything and runs every test, in two halves that both run and report even when the
# first fails: a normal build (unit, whole-program and real-window tests, and the page in
# headless Chromium, which this build makes in build/test/page), then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (unit and whole-program tests on the
# headless host). Fails at the end if either half did.
# Jobs: $CMAKE_BUILD_PARALLEL_LEVEL for building, $CTEST_PARALLEL_LEVEL for the tests (the
# number of cores unless set).
set -uo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test || exit 1
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
test_jobs="${CTEST_PARALLEL_LEVEL:-$jobs}"

normal() {
  cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOPLAB_BUILD_PAGE=ON >/dev/null &&
    cmake --build build/test -j"$jobs" &&
    ctest --test-dir build/test --output-on-failure -j"$test_jobs"
}

sanitized() {
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DPOPLAB_SANITIZE=ON -DPOPLAB_BENCH=OFF \
    -DPOPLAB_BUILD_PAGE=OFF >/dev/null &&
    cmake --build build/asan -j"$jobs" &&
    ctest --test-dir build/asan --output-on-failure -j"$test_jobs" -L headless
}

failed=()
normal || failed+=("обычная сборка / normal build (build/test)")
sanitized || failed+=("сборка с ASan и UBSan / sanitizer build (build/asan)")

echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "Все проверки прошли / All tests passed"
  exit 0
fi
echo "Не прошли / Failed:"
printf '  %s\n' "${failed[@]}"
exit 1
