#!/usr/bin/env bash
# Builds and runs every benchmark under bench/ from the normal build, one
# after the other, and prints each verdict; exits 1 when any misses its
# budget. A few minutes in all; --long adds the cases that take longer
# (the 200 MB transfer's memory). The start-up benchmark runs under
# xvfb-run. Each benchmark judges the program against a floor timed in the
# same run, so run it on a machine that is otherwise quiet for figures to
# compare with the budgets in the sources.
set -uo pipefail
cd "$(dirname "$0")/.."
LONG=0
for a in "$@"; do
  case "$a" in
    --long) LONG=1 ;;
    *) echo "usage: bash scripts/bench.sh [--long]" >&2; exit 2 ;;
  esac
done
BUILD_DIR="${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" || exit 1
B="$BUILD_DIR/bench"
download=("$B/download/tagwright_download_bench")
[ "$LONG" = 1 ] && download+=(--memory)
failed=()
run() {
  local name="$1"
  shift
  echo "== $name"
  if "$@" 2> >(grep -v -e '^QStandardPaths' -e 'does not support' >&2); then
    echo "== $name: within budget"
  else
    echo "== $name: MISSED (exit $?)"
    failed+=("$name")
  fi
}
run settings "$B/settings/tagwright_settings_bench"
run port "$B/port/tagwright_port_bench"
run preview "$B/preview/tagwright_preview_bench"
run render "$B/render/tagwright_render_bench"
run tester "$B/tester/tagwright_tester_bench"
run download "${download[@]}"
run virtual-printer "$B/virtual-printer/virtual_printer_bench"
run cli "$B/cli/tagwright_cli_bench"
run fleet "$B/fleet/tagwright_fleet_bench"
if command -v xvfb-run >/dev/null; then
  run startup xvfb-run -a "$B/startup/tagwright_startup_bench"
else
  echo "== startup: skipped, xvfb-run is missing (apt-get install xvfb)"
  failed+=(startup)
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "missed: ${failed[*]}"
  exit 1
fi
echo "every benchmark within budget"
