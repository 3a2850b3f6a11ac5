#!/usr/bin/env bash
# Builds the Debian package tagwright_<version>_<arch>.deb on a fresh Debian 12
# machine: installs what building needs, configures a release build and runs
# CPack. The package lands in the build folder (BUILD_DIR, default build-release).
set -euo pipefail
cd "$(dirname "$0")/.."
# Parallel build and test jobs: JOBS, by default one for each processor.
JOBS="${JOBS:-$(nproc)}"
case $JOBS in *[!0-9]*|''|0) echo "JOBS must be a whole number above 0" >&2; exit 2 ;; esac
bash scripts/install-deps.sh package
BUILD_DIR="${BUILD_DIR:-build-release}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAGWRIGHT_BUILD_TESTS=OFF -DTAGWRIGHT_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j"$JOBS"
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$BUILD_DIR"
ls -1 "$BUILD_DIR"/tagwright_*.deb
