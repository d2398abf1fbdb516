#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in their own build folder and runs each from its committed seed corpus.
#
#   fuzz/run.sh                      every target for FUZZ_SECONDS (default 60) seconds
#   FUZZ_RUNS=10000000 fuzz/run.sh   every target for that many inputs, over FUZZ_JOBS processes
#   fuzz/run.sh command              one target only
#
# The targets: clipboard and command drive the interface-8 module's code, clipboard26 and
# command26 the same scripts on the interface-26 module's (with its voice callbacks); a target
# and its interface-26 twin share the dictionary.
#
# New inputs go to a scratch corpus in the build folder (kept between runs), never into
# fuzz/corpus; a failing input is written to <build>/fuzz-artifacts/<target>/ and the script
# exits non-zero. Memory is bounded per process (FUZZ_RSS_LIMIT_MB, default 2048).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-}
jobs=${FUZZ_JOBS:-4}
memory_mb=${FUZZ_RSS_LIMIT_MB:-2048}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(clipboard command clipboard26 command26)

CXX=${CXX:-clang++} cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRA_FUZZ=ON \
  -DVALDRA_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]/%/_fuzzer}"

export QT_QPA_PLATFORM=offscreen
status=0
for target in "${targets[@]}"; do
  scratch="$build_dir/fuzz-corpus/$target"
  artifacts="$build_dir/fuzz-artifacts/$target"
  logs="$build_dir/fuzz-logs/$target"
  # Each run is judged on its own: the failing inputs and logs of an earlier run go.
  rm -rf "$artifacts" "$logs"
  mkdir -p "$scratch" "$artifacts" "$logs"
  options=(-rss_limit_mb="$memory_mb" -malloc_limit_mb="$memory_mb" -timeout=30 -print_final_stats=1
           -dict="$root/fuzz/${target%26}.dict" -artifact_prefix="$artifacts/")
  if [ -n "$runs" ]; then
    options+=(-runs=$(( (runs + jobs - 1) / jobs )) -jobs="$jobs" -workers="$jobs")
  else
    options+=(-max_total_time="$seconds")
  fi
  echo "== $target: ${runs:-$seconds s}"
  if ! (cd "$logs" && nice "$build_dir/fuzz/${target}_fuzzer" "${options[@]}" "$scratch" "$root/fuzz/corpus/$target" \
          >"$logs/run.log" 2>&1); then
    status=1
  fi
  cat "$logs"/*.log | grep -E "stat::number_of_executed_units|ERROR|invariant violated" || true
  if ls "$artifacts"/* >/dev/null 2>&1; then
    echo "$target: failing inputs in $artifacts" >&2
    status=1
  fi
done
exit $status
