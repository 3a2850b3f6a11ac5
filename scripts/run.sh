#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tagwright and the virtual
# printer, starts the virtual printer and opens Tagwright preset to it
# (press Connect): on a free loopback port (Ethernet), or with --serial as
# the first argument on the printer's pseudo-terminal mapped to COM1:.
# Further arguments go to Tagwright.
set -euo pipefail
cd "$(dirname "$0")/.."
# Parallel build and test jobs: JOBS, by default one for each processor.
JOBS="${JOBS:-$(nproc)}"
case $JOBS in *[!0-9]*|''|0) echo "JOBS must be a whole number above 0" >&2; exit 2 ;; esac
SERIAL=0
if [ "${1:-}" = "--serial" ]; then
  SERIAL=1
  shift
fi
bash scripts/install-deps.sh run
BUILD_DIR="${BUILD_DIR:-build}"
# The tests and benchmarks are configured too when their packages are there
# (scripts/test.sh installs them), so that one build folder serves both.
EXTRAS=OFF
if bash scripts/install-deps.sh --check test; then EXTRAS=ON; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAGWRIGHT_BUILD_TESTS="$EXTRAS" -DTAGWRIGHT_BUILD_BENCH="$EXTRAS"
cmake --build "$BUILD_DIR" -j"$JOBS" --target tagwright tagwright-virtual-printer

PRINTER="$BUILD_DIR/tools/virtual-printer/tagwright-virtual-printer"
OUT="$(mktemp)"
if [ "$SERIAL" = 1 ]; then
  "$PRINTER" --listen 127.0.0.1:0 --pty >"$OUT" &
else
  "$PRINTER" --listen 127.0.0.1:0 >"$OUT" &
fi
PRINTER_PID=$!
trap 'kill $PRINTER_PID 2>/dev/null || true; rm -f "$OUT"' EXIT
# The printer prints the port it listens on as its first line, and with
# --pty the pty's path as its second.
LINES_WANTED=$((1 + SERIAL))
for _ in $(seq 100); do
  [ "$(wc -l <"$OUT")" -ge "$LINES_WANTED" ] && break
  sleep 0.1
done
FIRST="$(head -n 1 "$OUT")"
PORT="${FIRST##*:}"
PORT="${PORT//[^0-9]/}"
if [ -z "$PORT" ]; then echo "The virtual printer did not start." >&2; exit 1; fi
if [ "$SERIAL" = 1 ]; then
  PTY="$(sed -n 2p "$OUT")"
  PTY="${PTY##* }"
  if [ ! -e "$PTY" ]; then echo "The virtual printer opened no pseudo-terminal." >&2; exit 1; fi
  echo "Virtual printer on $PTY, as COM1:"
  "$BUILD_DIR/src/app/tagwright" --port "COM1:=$PTY" --serial COM1: "$@"
else
  echo "Virtual printer listening on 127.0.0.1:$PORT"
  "$BUILD_DIR/src/app/tagwright" --ethernet "127.0.0.1:$PORT" "$@"
fi
