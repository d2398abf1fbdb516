#!/usr/bin/env bash
# Sets up this machine, builds everything and runs the whole test suite, stage by stage: the
# normal build and its tests, the same built with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer, the default simulated session under valgrind, each fuzz target for a while.
#
#   VALDRA_SKIP_SANITIZERS=1  VALDRA_SKIP_VALGRIND=1  VALDRA_SKIP_FUZZ=1   leave those stages out
#   VALDRA_SKIP_TSAN=1                                                  leave out the ThreadSanitizer stages
#   FUZZ_SECONDS=N                                                      fuzzing time per target (60)
#
# Each stage's output goes to build/test-logs/STAGE.log and is shown in full when the stage
# fails. The closing line counts tests: every test ctest ran, plus one for each other stage.
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
logs=$root/build/test-logs
mkdir -p "$logs"

if [ -t 1 ]; then
  green=$'\e[32m' red=$'\e[31m' bold=$'\e[1m' plain=$'\e[0m'
else
  green='' red='' bold='' plain=''
fi

summary=()
passed=0
failed=0

# Seconds since the epoch with a fraction.
now() { echo "${EPOCHREALTIME/,/.}"; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.0f", b - a }'; }

# stage NAME EXPECTED COMMAND...: runs COMMAND with its output in the stage's log, a line at
# least every 15 s while it runs, and counts the result. Returns the command's status.
stage() {
  local name=$1 expected=$2
  shift 2
  local log="$logs/${name// /_}.log" start status last_shown=0 elapsed
  echo "${bold}== $name${plain} (about $expected)"
  start=$(now)
  ("$@") >"$log" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    elapsed=$(seconds_since "$start")
    if [ $((elapsed - last_shown)) -ge 10 ] && kill -0 "$pid" 2>/dev/null; then
      last_shown=$elapsed
      printf '   %s: %s s so far; latest: %s\n' "$name" "$elapsed" \
        "$(tail -n 1 "$log" | tr -d '\r' | sed 's/\.\{4,\}/ ... /' | cut -c1-90)"
    fi
  done
  wait "$pid"
  status=$?
  elapsed=$(seconds_since "$start")

  # ctest's closing line gives the stage's count of tests; any other stage counts as one.
  local counted stage_passed stage_failed
  counted=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log" | tail -n 1)
  if [ -n "$counted" ]; then
    stage_failed=${counted% *}
    stage_passed=$((${counted#* } - stage_failed))
    [ "$status" = 0 ] || [ "$stage_failed" != 0 ] || stage_failed=1
  elif [ "$status" = 0 ]; then
    stage_passed=1 stage_failed=0
  else
    stage_passed=0 stage_failed=1
  fi
  passed=$((passed + stage_passed))
  failed=$((failed + stage_failed))

  local verdict="${green}passed${plain}"
  if [ "$status" != 0 ]; then
    verdict="${red}FAILED${plain} (exit $status)"
    echo "---- $name failed; its log ($log):"
    cat "$log"
    echo "---- end of the $name log"
  fi
  local line
  line=$(printf '%-18s %s in %s s' "$name" "$verdict" "$elapsed")
  [ -n "$counted" ] && line+=" ($stage_passed passed, $stage_failed failed)"
  echo "   $line"
  summary+=("$line")
  return "$status"
}

# skipped NAME VARIABLE: a stage left out by its VALDRA_SKIP_* variable.
skipped() {
  summary+=("$(printf '%-18s skipped (%s=1)' "$1" "$2")")
}

finish() {
  echo
  echo "${bold}== Summary${plain}"
  printf '%s\n' "${summary[@]}"
  local colour=$green
  [ "$failed" = 0 ] || colour=$red
  echo "${colour}${passed} passed, ${failed} failed${plain}"
  [ "$failed" = 0 ]
  exit
}

run_ctest() { cd "$1" && ctest --output-on-failure -j "$jobs"; }

# Qt's offscreen platform never frees its screen; only those Qt frames are suppressed. The
# options are needed from the build on, since test discovery runs the test programs.
sanitized() {
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  "$@"
}
build_sanitized() {
  BUILD_DIR="$root/build-sanitize" BUILD_TYPE=Debug "$root/tools/build.sh" -DVALDRA_SANITIZE=ON -DVALDRA_BENCHMARKS=OFF
}

# The stages, one line each (stage NAME EXPECTED_TIME COMMAND...; "|| finish" stops the run when
# the stage fails). Expected times are those measured on a busy 16-core machine, from scratch.
stage setup "5 s" "$root/tools/setup.sh" || finish
stage build "5 min" "$root/tools/build.sh" || finish
stage tests "4 min" run_ctest "$root/build"
if [ "${VALDRA_SKIP_SANITIZERS:-0}" != 1 ]; then
  stage "sanitized build" "5 min" sanitized build_sanitized &&
    stage "sanitized tests" "6 min" sanitized run_ctest "$root/build-sanitize"
else
  skipped "sanitized tests" VALDRA_SKIP_SANITIZERS
fi
if [ "${VALDRA_SKIP_TSAN:-0}" != 1 ]; then
  # The interface-26 suites and the mixer's, whose audio callbacks run on a thread of their own.
  stage "tsan build" "3 min" "$root/tools/tsan_build.sh" && stage "tsan tests" "20 s" "$root/tools/tsan_build.sh" test
else
  skipped "tsan tests" VALDRA_SKIP_TSAN
fi
if [ "${VALDRA_SKIP_VALGRIND:-0}" != 1 ]; then
  # The default game session, every process under memcheck: no error, nothing definitely lost.
  stage valgrind "1 min" env BUILD_DIR="$root/build" "$root/tools/valgrind_sim.sh"
  stage "valgrind api26" "2 min" env BUILD_DIR="$root/build" "$root/tools/valgrind_sim.sh" \
    "$root/scenarios/default.json" --api26
else
  skipped valgrind VALDRA_SKIP_VALGRIND
fi
if [ "${VALDRA_SKIP_FUZZ:-0}" != 1 ]; then
  # The four fuzz targets (two per interface), each for a bounded time from its committed seed corpus.
  fuzz_seconds=${FUZZ_SECONDS:-60}
  stage fuzz "$(((90 + fuzz_seconds * 4 + 59) / 60)) min" env FUZZ_SECONDS="$fuzz_seconds" "$root/fuzz/run.sh"
else
  skipped fuzz VALDRA_SKIP_FUZZ
fi
finish
