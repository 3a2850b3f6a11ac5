#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs all tests:
# first the normal build, then the same tests built with AddressSanitizer
# and UndefinedBehaviorSanitizer (SANITIZE=0 skips that second pass).
set -euo pipefail
cd "$(dirname "$0")/.."
# Parallel build and test jobs: JOBS, by default one for each processor.
JOBS="${JOBS:-$(nproc)}"
case $JOBS in *[!0-9]*|''|0) echo "JOBS must be a whole number above 0" >&2; exit 2 ;; esac
bash scripts/install-deps.sh test
BUILD_DIR="${BUILD_DIR:-build}"
ASAN_BUILD_DIR="${ASAN_BUILD_DIR:-build-asan}"
export QT_QPA_PLATFORM=offscreen

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAGWRIGHT_BUILD_TESTS=ON -DTAGWRIGHT_BUILD_BENCH=ON
cmake --build "$BUILD_DIR" -j"$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" --timeout 300

# Start-up is the figure users feel: its benchmark runs here, after the
# tests and alone (about 5 s). It judges the CPU time until the main window
# is asked for, and the memory then, against a hello-world measured in turn
# on the same processor (the middle half of 61 rounds); a miss is measured
# once more, so that one disturbed run on a small machine does not fail the
# check. STARTUP_BENCH=0 leaves it out.
if [ "${STARTUP_BENCH:-1}" != 0 ]; then
  startup=(xvfb-run -a "$BUILD_DIR/bench/startup/tagwright_startup_bench")
  "${startup[@]}" || { echo "start-up over budget; measuring again"; "${startup[@]}"; }
fi

if [ "${SANITIZE:-1}" != 0 ]; then
  # Kept short: no benchmarks (they are run by hand from the normal build),
  # no optimisation and line tables only, which halves the compile time
  # under the sanitizers; assertions are on.
  cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
    -DTAGWRIGHT_SANITIZE=ON -DTAGWRIGHT_BUILD_TESTS=ON -DTAGWRIGHT_BUILD_BENCH=OFF
  cmake --build "$ASAN_BUILD_DIR" -j"$JOBS"
  # One throughput test is left to the normal pass: it drives 100000 queries
  # through the printer emulator within 20 s, which the instrumented
  # emulator cannot do.
  ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure -j"$JOBS" --timeout 300 \
      -E '^RobustnessTest\.RepliesToAReaderThatNeverReadsAreDroppedAndOthersAreServed$'
fi
