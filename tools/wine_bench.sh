#!/usr/bin/env bash
# Runs the Windows benchmarks of a cross-built tree under Wine and checks their targets:
#   tools/wine_bench.sh BUILD_DIR [BENCHMARK OPTIONS...]
# BUILD_DIR is a MinGW build (cmake/toolchains) with bench/windows in it; the program built
# there, bench/valdra_bench_win64.exe or _win32.exe, is run once. Each benchmark is measured
# against its floor in the same run (docs/benchmarks.md); the exit status is non-zero when a
# target is missed or an audio callback allocates. The record event is the whole event, as
# tools/bench.sh measures it: the Windows clipboard read by the plugin's interface-26 code.
# REPETITIONS (default 30, as tools/bench.sh) sets the runs of each benchmark. Wine runs in the
# prefix of tools/wine_run.sh (VALDRA_WINE_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [BENCHMARK OPTIONS...]" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
shift
repetitions=${REPETITIONS:-30}

program=
for platform in win64 win32; do
  if [ -x "$build_dir/bench/valdra_bench_$platform.exe" ]; then
    program=$build_dir/bench/valdra_bench_$platform.exe
  fi
done
if [ -z "$program" ]; then
  echo "$0: no bench/valdra_bench_win64.exe or _win32.exe in $build_dir (build target valdra_windows_bench)" >&2
  exit 2
fi

# One core, the idlest now, as tools/bench.sh does: neither the scheduler nor other work moves the figures.
pin=()
if command -v taskset >/dev/null && [ -r /proc/stat ]; then
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 0.5
  after=$(grep '^cpu[0-9]' /proc/stat)
  cpu=$(paste <(echo "$before") <(echo "$after") |
    awk '{ idle = $16 + $17 - $5 - $6; if (!seen || idle > best) { best = idle; cpu = substr($1, 4); seen = 1 } }
         END { print cpu }')
  pin=(taskset -c "$cpu")
fi

output=$(mktemp)
trap 'rm -f "$output"' EXIT
echo "$(basename "$program") under Wine, $repetitions repetitions"
set +e
"${pin[@]}" "$root/tools/wine_run.sh" "$program" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.03 --benchmark_counters_tabular=true "$@" 2>&1 | tr -d '\r' | tee "$output"
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  echo "the benchmark program failed (status $status)"
  exit 1
fi

# The targets, read off the table (allocations) and the summary (figures against floors).
awk '
  function ns(value, unit) {
    return value * (unit == "ms" ? 1e6 : unit == "us" ? 1e3 : unit == "s" ? 1e9 : 1)
  }
  function check(what, met, figure) {
    printf "  %-60s %-22s %s\n", what, figure, met ? "met" : "NOT MET"
    checked++
    if (!met) missed++
  }
  # The table: "audio_voice/plugin_min   1059 ns   952 ns   15   0", allocations last.
  /^audio_[a-z_]+\/(plugin|floor)_min / {
    if (!($1 in allocs)) names[++rows] = $1
    allocs[$1] = $NF
  }
  # The summary: "radio voice: ...  fixed  914.3 ns  742.0 ns  1.23", the ratio last.
  /^radio voice: /               { voice = $NF }
  /^hiss: /                      { hiss = $NF }
  /^hiss in one ear: /           { one_ear = $NF }
  /^32 radio voices \+ 2 hisses/ { busy = ns($(NF - 4), $(NF - 3)) }
  /^read one game record /       { record = $NF }
  # The whole record event: "apply one game record  fixed  ... 1.23", then "per peer ... 1.10 <= 3 x floor: met".
  /^apply one game record / { record_fixed = $NF; record_event = 1; next }
  record_event && /per peer/ { record_per_peer = $7; record_event = 0 }
  /^record\/plugin\/peers:[0-9]+\/manual_time_min / {
    split($1, parts, "[:/]"); record_allocs = record_allocs " " parts[4] ":" $(NF - 1)
  }
  /^near-miss clipboard text, read / { clipboard_read = 1; next }
  clipboard_read && /per KiB/ {
    clipboard_ratio = $7; clipboard_linear = ($NF == "met"); clipboard_read = 0
  }
  END {
    print "\nTargets"
    for (i = 1; i <= rows; i++) {
      check(names[i] " allocations per callback", allocs[names[i]] + 0 == 0, allocs[names[i]])
    }
    check("radio voice: at most 2 x its floor", voice != "" && voice <= 2, "x" voice)
    check("hiss: at most 2 x its floor", hiss != "" && hiss <= 2, "x" hiss)
    check("hiss in one ear: at most 2 x its floor", one_ear != "" && one_ear <= 2, "x" one_ear)
    check("32 radio voices + 2 hisses: below 1 % of 10 ms", busy > 0 && busy < 100000, busy / 1e3 " us")
    check("near-miss clipboard, read: at most 3 x its floor per KiB", clipboard_ratio != "" && clipboard_ratio <= 3,
          "x" clipboard_ratio)
    check("near-miss clipboard, read: linear in its size", clipboard_linear, "")
    check("apply one game record: fixed part at most 3 x its floor", record_fixed != "" && record_fixed <= 3,
          "x" record_fixed)
    check("apply one game record: per peer at most 3 x its floor", record_per_peer != "" && record_per_peer <= 3,
          "x" record_per_peer)
    printf "  %-60s %-22s %s\n", "apply one game record: heap blocks per event, by peers", record_allocs, "shown"
    # The 3 x of a record is the whole event above; the reading alone is shown only.
    printf "  %-60s %-22s %s\n", "a game record, read", "x" record, "no target"
    if (checked < 16) {
      print "  some figures are missing from the output"
      missed++
    }
    printf "%d of %d targets met\n", checked - missed, checked
    exit missed > 0
  }
' "$output"
