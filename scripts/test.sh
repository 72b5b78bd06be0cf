#!/usr/bin/env bash
# Builds every configuration once and runs the test suites: the normal build
# (and the property sheets in a real browser on it),
# AddressSanitizer + UndefinedBehaviorSanitizer, ThreadSanitizer for the
# concurrency tests (both sanitizer builds are debug builds, so the module's
# assertions run), and a Release build as a packager makes it (default
# compiler, no preset) for the unit tests; the normal build's unit tests run
# a second time with PSUI_SCALAR=1 (portable kernels). Fails when the
# layer check or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
status=0
scripts/check-layers.sh || status=1
jobs=$(nproc)
# The ThreadSanitizer build only needs the threads tests.
for preset in default asan tsan; do
  cmake --preset "$preset" >/dev/null
  targets=()
  [ "$preset" = tsan ] && targets=(--target psui_tests_threads)
  cmake --build --preset "$preset" -j"$jobs" "${targets[@]}"
done
# Warnings are errors here as in every CI build; a packager runs the same
# command without PSUI_WERROR. The benchmarks are built once, in the normal
# build.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPSUI_WERROR=ON -DPSUI_BENCH=OFF >/dev/null
cmake --build build/release -j"$jobs"
ctest --test-dir build/default -j"$jobs" --output-on-failure || status=1
# The same unit tests with every vector kernel on its portable path, so that
# both paths are tested on a machine that has the vector one.
PSUI_SCALAR=1 ctest --test-dir build/default -L unit -j"$jobs" --output-on-failure || status=1
# The sheets in chromium, on the normal build's command; screenshots go to
# build/default/browser-tests.
tests/browser/run.sh build/default/cli/psui build/default/browser-tests || status=1
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j"$jobs" --output-on-failure || status=1
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -L threads -j"$jobs" --output-on-failure || status=1
ctest --test-dir build/release -L unit -j"$jobs" --output-on-failure || status=1
if [ -x scripts/fuzz.sh ] && [ "${PSUI_SKIP_FUZZ:-0}" != 1 ]; then
  scripts/fuzz.sh || status=1
fi
exit $status
