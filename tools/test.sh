#!/usr/bin/env bash
# Builds everything and runs every test, in two halves that both run and report even when the
# first fails: a normal build (unit, whole-program and real-window tests, and the page, which
# this build makes in build/test/page, in Chromium, Firefox and WebKit), then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (unit and whole-program tests on the
# headless host). Fails at the end if either half did.
# Jobs: $CMAKE_BUILD_PARALLEL_LEVEL for building, $CTEST_PARALLEL_LEVEL for the tests (the
# number of cores unless set).
set -uo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test || exit 1
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
test_jobs="${CTEST_PARALLEL_LEVEL:-$jobs}"

# Each half is its preset (CMakePresets.json): configured, built and tested as `--preset` says.
half() {
  cmake --preset "$1" >/dev/null &&
    cmake --build --preset "$1" --parallel "$jobs" &&
    ctest --preset "$1" --parallel "$test_jobs"
}

failed=()
half test || failed+=("обычная сборка / normal build (build/test)")
half asan || failed+=("сборка с ASan и UBSan / sanitizer build (build/asan)")

echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "Все проверки прошли / All tests passed"
  exit 0
fi
echo "Не прошли / Failed:"
printf '  %s\n' "${failed[@]}"
exit 1
