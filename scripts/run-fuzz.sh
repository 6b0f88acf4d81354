#!/usr/bin/env bash
# Runs one libFuzzer target for a fixed time from its seed corpus; fails when
# the fuzzer finds a crash, a sanitizer report, a leak or a time-out.
# Usage: run-fuzz.sh <target binary> <seed corpus> <work folder> <seconds>
# Exits 77 (reported as skipped) when the target was not built: scripts/test.sh
# builds the targets with clang before the main build.
set -euo pipefail
target=$1 seeds=$2 work=$3 seconds=$4
[ -x "$target" ] || { echo "fuzz target $target not built (run scripts/test.sh)"; exit 77; }
# Leaks that other libraries keep for the process's life are suppressed; ours
# never are.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# New inputs go to the work folder, never into the committed seeds.
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
# An input that takes over 10 s is a finding: code that crawls on what a
# peer may send. The limit is on the wall clock, so a busy machine stretches
# it as the suites' waits are, by the load per core (the one-minute average
# or the tasks runnable now, whichever is higher) up to 16: beside six memory
# walkers a core a seed input of the views' target took over 10 s.
unit_limit=$(awk -v cores="$(nproc)" '{
  split($4, tasks, "/"); load = $1 > tasks[1] - 1 ? $1 : tasks[1] - 1; stretch = load / cores
  stretch = stretch < 1 ? 1 : (stretch > 16 ? 16 : stretch); printf "%d", 10 * stretch + 0.999
}' /proc/loadavg)
exec "$target" -max_total_time="$seconds" -timeout="$unit_limit" -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
