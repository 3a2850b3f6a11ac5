#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tagwright and the virtual
# printer, starts the virtual printer on a free loopback port and opens
# Tagwright preset to it (press Connect). Extra arguments go to Tagwright.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j"$(nproc)" --target tagwright tagwright-virtual-printer

PRINTER="$BUILD_DIR/tools/virtual-printer/tagwright-virtual-printer"
OUT="$(mktemp)"
"$PRINTER" --listen 127.0.0.1:0 >"$OUT" &
PRINTER_PID=$!
trap 'kill $PRINTER_PID 2>/dev/null || true; rm -f "$OUT"' EXIT
# The printer prints the port it listens on as its first line.
for _ in $(seq 100); do
  [ -s "$OUT" ] && break
  sleep 0.1
done
FIRST="$(head -n 1 "$OUT")"
PORT="${FIRST##*:}"
PORT="${PORT//[^0-9]/}"
if [ -z "$PORT" ]; then echo "The virtual printer did not start." >&2; exit 1; fi
echo "Virtual printer listening on 127.0.0.1:$PORT"
"$BUILD_DIR/src/app/tagwright" --ethernet "127.0.0.1:$PORT" "$@"
