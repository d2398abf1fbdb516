#!/usr/bin/env bash
# Builds the benchmark suite (Release, into BUILD_DIR, default build-bench/) and runs it:
# Google Benchmark's table, then every event against its floor and the plugin's share of one
# core at 128 players. Extra arguments go to the suite, e.g. --benchmark_filter=record.
# REPETITIONS (default 30) runs of each benchmark, interleaved with those of the others so that
# a busy spell of the machine touches them all alike; the fastest run counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build-bench}
repetitions=${REPETITIONS:-30}

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVALDRA_BENCHMARKS=ON >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target valdra_bench >/dev/null

# The whole run on one core, the one idlest right now, so that neither the scheduler moving the
# program nor other work sharing its core shows in the figures.
idlest_cpu() {
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 0.5
  after=$(grep '^cpu[0-9]' /proc/stat)
  paste <(echo "$before") <(echo "$after") |
    awk '{ idle = $16 + $17 - $5 - $6; if (!seen || idle > best) { best = idle; cpu = substr($1, 4); seen = 1 } }
         END { print cpu }'
}
pin=()
if command -v taskset >/dev/null && [ -r /proc/stat ]; then
  pin=(taskset -c "$(idlest_cpu)")
fi
QT_QPA_PLATFORM=offscreen exec "${pin[@]}" "$build_dir/bench/valdra_bench" \
  --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.03 --benchmark_counters_tabular=true "$@"
