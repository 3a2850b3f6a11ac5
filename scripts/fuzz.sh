#!/bin/sh
# Builds one fuzz target with clang and libFuzzer and runs it for a while.
#   scripts/fuzz.sh TARGET MINUTES        e.g. scripts/fuzz.sh virtual-printer 10
# The run works on a copy of the target's seed corpus (in the build folder),
# so the repository's corpus only changes when you copy a finding into it.
# Crashes and invariant violations are written as crash-* files in the
# build folder's fuzz-TARGET/ folder; add one to the seed corpus to keep it
# as a regression input (ctest runs every corpus file).
set -eu
# Parallel build and test jobs: JOBS, by default one for each processor.
JOBS="${JOBS:-$(nproc)}"
case $JOBS in *[!0-9]*|''|0) echo "JOBS must be a whole number above 0" >&2; exit 2 ;; esac

# TARGET  libFuzzer binary  seed corpus (one line each)
targets() {
  cat <<'LIST'
virtual-printer virtual_printer_fuzz tests/fuzz/corpus/virtual-printer
settings-replies settings_replies_fuzz tests/fuzz/corpus/settings-replies
strict-query strict_query_fuzz tests/fuzz/corpus/strict-query
calibration-status calibration_status_fuzz tests/fuzz/corpus/calibration-status
rfid-replies rfid_replies_fuzz tests/fuzz/corpus/rfid-replies
pcx-decoder pcx_decoder_fuzz tests/fuzz/corpus/pcx-decoder
LIST
}

if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET MINUTES   (targets: $(targets | cut -d' ' -f1 | tr '\n' ' '))" >&2
  exit 2
fi
name=$1
minutes=$2
case $minutes in *[!0-9]*|'') echo "MINUTES must be a whole number" >&2; exit 2 ;; esac
line=$(targets | awk -v n="$name" '$1 == n')
if [ -z "$line" ]; then
  echo "unknown target $name (targets: $(targets | cut -d' ' -f1 | tr '\n' ' '))" >&2
  exit 2
fi
binary=$(echo "$line" | cut -d' ' -f2)
corpus=$(echo "$line" | cut -d' ' -f3)

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTAGWRIGHT_FUZZ=ON -DTAGWRIGHT_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" -j"$JOBS" "$binary"

work=$build/fuzz-$name
mkdir -p "$work/corpus"
cp -n "$root/$corpus"/* "$work/corpus/" 2>/dev/null || true
# A target may have a dictionary of its input's words (tests/fuzz/TARGET.dict)
# and takes inputs as long as its seeds reach (at least 4096 bytes; libFuzzer
# would otherwise stay near the longest seed it started from).
set --
if [ -f "$root/tests/fuzz/$name.dict" ]; then set -- "-dict=$root/tests/fuzz/$name.dict"; fi
longest=$(find "$work/corpus" -type f -printf '%s\n' | sort -n | tail -1)
max_len=$(( ${longest:-0} > 4096 ? ${longest:-0} : 4096 ))
cd "$work"
exec "$build/tests/fuzz/$binary" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
  -max_len="$max_len" -print_final_stats=1 "$@" corpus
