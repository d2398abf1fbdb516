#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in their own build folder and runs each from its committed seed corpus.
#
#   fuzz/run.sh                      every target for FUZZ_SECONDS (default 60) seconds
#   FUZZ_RUNS=10000000 fuzz/run.sh   every target for that many inputs, over FUZZ_JOBS processes
#   fuzz/run.sh command              one target only
#   FUZZ_STEP=build fuzz/run.sh      only build the targets (BUILD_JOBS compilers at once)
#   FUZZ_STEP=run fuzz/run.sh        only run them, as built before
#
# Timed runs go side by side, one target per processor (FUZZ_PARALLEL, default: the
# processors, at most the targets): each target gets its FUZZ_SECONDS whatever the machine,
# and the wall time shrinks as processors are added.
#
# The targets: clipboard and command drive the interface-8 module's code, clipboard26 and
# command26 the same scripts on the interface-26 module's (with its voice callbacks); a target
# and its interface-26 twin share the dictionary. readers feeds the same bytes to the plain
# C++ record and command readers and to the Qt ones, and stops at the first disagreement.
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
step=${FUZZ_STEP:-all}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(clipboard command clipboard26 command26 readers)
parallel=${FUZZ_PARALLEL:-$(nproc)}
[ "$parallel" -le ${#targets[@]} ] || parallel=${#targets[@]}
# FUZZ_JOBS processes per target already share the processors.
[ -z "$runs" ] || parallel=1

if [ "$step" != run ]; then
  CXX=${CXX:-clang++} cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRA_FUZZ=ON \
    -DVALDRA_BENCHMARKS=OFF >/dev/null
  cmake --build "$build_dir" -j "${BUILD_JOBS:-$(nproc)}" --target "${targets[@]/%/_fuzzer}"
fi
[ "$step" != build ] || exit 0

export QT_QPA_PLATFORM=offscreen

# fuzz TARGET: runs one target; its findings and logs go to its own folders.
fuzz() {
  local target=$1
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
  local status=0
  if ! (cd "$logs" && nice "$build_dir/fuzz/${target}_fuzzer" "${options[@]}" "$scratch" "$root/fuzz/corpus/$target" \
          >"$logs/run.log" 2>&1); then
    status=1
  fi
  if ls "$artifacts"/* >/dev/null 2>&1; then
    status=1
  fi
  return $status
}

# tell TARGET STATUS: what a finished target found.
tell() {
  local target=$1 artifacts="$build_dir/fuzz-artifacts/$1"
  echo "== $target: ${runs:-$seconds s}, $([ "$2" = 0 ] && echo passed || echo FAILED)"
  cat "$build_dir/fuzz-logs/$target"/*.log | grep -E "stat::number_of_executed_units|ERROR|invariant violated" || true
  if ls "$artifacts"/* >/dev/null 2>&1; then
    echo "$target: failing inputs in $artifacts" >&2
  fi
}

status=0
declare -A running=()  # pid -> target
echo "fuzzing ${targets[*]}, $parallel at a time"
for target in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$parallel" ]; do
    if wait -n -p done_pid; then result=0; else result=$?; fi
    tell "${running[$done_pid]}" "$result"
    [ "$result" = 0 ] || status=1
    unset "running[$done_pid]"
  done
  fuzz "$target" &
  running[$!]=$target
done
for pid in "${!running[@]}"; do
  if wait "$pid"; then result=0; else result=$?; fi
  tell "${running[$pid]}" "$result"
  [ "$result" = 0 ] || status=1
done
exit $status
