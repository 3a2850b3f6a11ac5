#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need.
# Only missing packages are installed; sudo is used when not root.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev            # the windows (Qt 6 Widgets)
  libudev-dev                       # USB printer discovery
  libgtest-dev libgmock-dev         # tests
  libbenchmark-dev                  # benchmarks under bench/
  libxcb1-dev                       # the start-up benchmark watches the X server
  libzint-dev                       # barcodes in the label preview
  zxing-cpp-tools                   # tests decode the preview's barcodes with ZXingReader
  nlohmann-json3-dev                # the virtual printer's state, dump and log files
  umockdev libumockdev-dev          # USB discovery tests without hardware
  cups cups-filters libcups2-dev    # the spooler guard (libcups); a private scheduler and its serial/parallel backends in tests
  fonts-dejavu-core                 # readable text in the windows
  desktop-file-utils appstream      # checks of the desktop entry and metainfo
  groff-base                        # checks of the manual pages
  dpkg-dev file                     # the Debian package (dpkg-shlibdeps) and its test
  clang-format                      # the layout check of the sources (TAGWRIGHT_CHECK_FORMAT)
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
