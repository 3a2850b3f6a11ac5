#!/usr/bin/env bash
# Installs the Debian packages a task needs; only missing ones, through sudo
# when not root.
#   install-deps.sh run       building and running the programs (scripts/run.sh)
#   install-deps.sh package   that and making the Debian package (scripts/package.sh)
#   install-deps.sh test      everything: tests, benchmarks, checks (scripts/test.sh; the default)
# With --check first, installs nothing and exits 1 when a package is missing.
set -euo pipefail

CHECK=0
if [ "${1:-}" = "--check" ]; then
  CHECK=1
  shift
fi
TASK="${1:-test}"

# Building and running.
RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev            # the windows (Qt 6 Widgets)
  libudev-dev                       # USB printer discovery
  libzint-dev                       # barcodes in the label preview
  zlib1g-dev                        # the one-bit PNG files of --render
  nlohmann-json3-dev                # the virtual printer's state, dump and log files; the spooler guard's journal
  libcups2-dev                      # the spooler guard (libcups)
  fonts-dejavu-core                 # readable text in the windows
)
# Making the Debian package.
PACKAGE_PACKAGES=(
  dpkg-dev file                     # the Debian package (dpkg-shlibdeps) and its test
)
# Tests, benchmarks and checks.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev         # tests
  libbenchmark-dev                  # benchmarks under bench/
  libxcb1-dev                       # the start-up benchmark watches the X server
  xvfb xauth                        # an X server for the start-up benchmark (xvfb-run)
  zxing-cpp-tools                   # tests decode the preview's barcodes with ZXingReader
  umockdev libumockdev-dev          # USB discovery tests without hardware
  cups cups-filters                 # a private scheduler and its serial/parallel backends in tests
  desktop-file-utils appstream      # checks of the desktop entry and metainfo
  groff-base                        # checks of the manual pages
  lintian                           # the package test's check of the Debian package
  clang-format                      # the layout check of the sources (TAGWRIGHT_CHECK_FORMAT)
)

case "$TASK" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  package) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [--check] [run|package|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$CHECK" = 1 ]; then
  exit 1
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
