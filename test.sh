#!/usr/bin/env bash
# Sets up this machine, builds everything and runs the whole test suite, stage by stage. It takes
# no arguments; --help (or -h) prints this text. From a fresh clone it takes some 14 minutes on
# 13 cores and 38 on 2, and about 4.5 GB of disk.
#
# The stages, in order (a stage that fails stops the run):
#   setup                 tools/setup.sh: the Debian packages, when missing
#   build                 tools/build.sh into build/, with both Windows cross builds
#   tests                 every suite through CTest in build/
#   windows tests         the Windows builds' suites under Wine (build/win64, build/win32)
#   sanitized build       build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer,
#                         beside the tests
#   sanitized tests       every suite again in that build, with LeakSanitizer too
#   tsan build, tsan tests  the interface-26 and mixer suites under ThreadSanitizer (build-tsan/)
#   valgrind api8, valgrind api26  the default session on each module under valgrind's memcheck
#   fuzz build, fuzz      each libFuzzer target for FUZZ_SECONDS from its seed corpus (build-fuzz/)
#   windows benchmarks    the Windows benchmarks under Wine against their floors, last and alone
#
# Environment:
#   VALDRA_SKIP_SANITIZERS=1  VALDRA_SKIP_VALGRIND=1  VALDRA_SKIP_FUZZ=1   leave those stages out
#   VALDRA_SKIP_TSAN=1                                                  leave out the ThreadSanitizer stages
#   VALDRA_SKIP_WINDOWS=1                                               leave out the Windows suites and benchmarks
#   FUZZ_SECONDS=N                                                      fuzzing time per target (60)
#
# Builds of later stages run beside the tests of earlier ones, at the lowest priority, and the
# memcheck sessions and fuzz targets side by side as the processors allow. Each stage's
# output goes to build/test-logs/STAGE.log and is shown in full when the stage fails; the
# summary gives each stage's own time. The closing line counts tests: every test ctest ran,
# plus one for each other stage. The exit status is 0 when everything passed.
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)

# usage: the lines above, from this script's own head.
usage() { sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; }
if [ $# = 1 ] && { [ "$1" = --help ] || [ "$1" = -h ]; }; then
  usage
  exit 0
elif [ $# -gt 0 ]; then
  echo "test.sh: takes no arguments, not: $*" >&2
  usage >&2
  exit 2
fi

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
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }
seconds_since() { seconds_between "$1" "$(now)"; }
run_began=$(now)

declare -A stage_pid=() stage_began=() stage_log=()

# begin NAME EXPECTED COMMAND...: starts COMMAND in the background, its output in the stage's
# log. Stages begun one after the other run side by side until each one's end.
begin() {
  local name=$1 expected=$2
  shift 2
  echo "${bold}== $name${plain} (about $expected)"
  stage_log[$name]="$logs/${name// /_}.log"
  stage_began[$name]=$(now)
  local ended="${stage_log[$name]}.ended"
  rm -f "$ended"
  # The stage's own time ends when its command does, whenever its end is awaited.
  ("$@"; status=$?; now >"$ended"; exit "$status") >"${stage_log[$name]}" 2>&1 &
  stage_pid[$name]=$!
}

# end NAME: waits for the stage, with a line at least every 15 s for each stage still running,
# and counts its result. Returns the command's status.
end() {
  local name=$1 status last_shown elapsed other
  local pid=${stage_pid[$name]} log=${stage_log[$name]}
  last_shown=$(seconds_since "${stage_began[$name]}")
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    elapsed=$(seconds_since "${stage_began[$name]}")
    if [ $((elapsed - last_shown)) -ge 10 ]; then
      last_shown=$elapsed
      for other in "${!stage_pid[@]}"; do
        kill -0 "${stage_pid[$other]}" 2>/dev/null || continue
        printf '   %s: %s s so far; latest: %s\n' "$other" "$(seconds_since "${stage_began[$other]}")" \
          "$(tail -n 1 "${stage_log[$other]}" | tr -d '\r' | sed 's/\.\{4,\}/ ... /' | cut -c1-90)"
      done
    fi
  done
  wait "$pid"
  status=$?
  elapsed=$(seconds_between "${stage_began[$name]}" "$(cat "$log.ended" 2>/dev/null || now)")
  rm -f "$log.ended"
  unset "stage_pid[$name]"

  # ctest's closing lines give the stage's count of tests (a stage may run ctest more than
  # once); any other stage counts as one.
  local counted stage_passed stage_failed
  counted=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log" |
    awk '{ failed += $1; total += $2 } END { if (NR) print failed, total }')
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

# stage NAME EXPECTED COMMAND...: one stage, alone.
stage() {
  begin "$@"
  end "$1"
}

# skipped NAME VARIABLE: a stage left out by its VALDRA_SKIP_* variable.
skipped() {
  summary+=("$(printf '%-18s skipped (%s=1)' "$1" "$2")")
}

finish() {
  echo
  echo "${bold}== Summary${plain}"
  printf '%s\n' "${summary[@]}"
  printf '%-18s %s s\n' "the whole run" "$(seconds_since "$run_began")"
  local colour=$green
  [ "$failed" = 0 ] || colour=$red
  echo "${colour}${passed} passed, ${failed} failed${plain}"
  [ "$failed" = 0 ]
  exit
}

# run_ctest BUILD_DIR JOBS
run_ctest() { cd "$1" && ctest --output-on-failure -j "$2"; }

# Both Windows builds' tests at once; the prefix's processes are stopped after.
run_windows_ctest() {
  local status=0
  (run_ctest "$root/build/win64" "$jobs") &
  local win64=$!
  (run_ctest "$root/build/win32" "$jobs") || status=$?
  wait "$win64" || status=$?
  WINEPREFIX="$root/build/wine/prefix" wineserver -k 2>/dev/null || true
  return "$status"
}
run_windows_bench() {
  "$root/tools/wine_bench.sh" "$root/build/win64" && "$root/tools/wine_bench.sh" "$root/build/win32"
}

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

# niced COMMAND...: runs COMMAND (a function too) at the lowest priority.
niced() {
  renice -n 19 -p "$BASHPID" >/dev/null
  "$@"
}

# wanted VARIABLE: the stage is not left out by VALDRA_SKIP_<VARIABLE>=1.
wanted() {
  local skip="VALDRA_SKIP_$1"
  [ "${!skip:-0}" != 1 ]
}

# The simulated sessions run in real time and mostly wait, so the tests run several to a
# processor; sanitized, each player process is several times heavier and larger, so fewer.
test_jobs=$((jobs * 2 + 2))
sanitized_test_jobs=$((jobs < 4 ? 4 : jobs))
# A build beside a test stage gives way to it (nice) and takes a share of the processors, so
# that the sessions keep their timing and the machine its memory.
side_jobs=$jobs
if wanted SANITIZERS; then
  side_jobs=$((jobs / 4 > 0 ? jobs / 4 : 1))
fi

# The stages ("|| finish" stops the run when the stage fails). Stages begun together run side
# by side: the builds of the later stages beside the tests of the earlier ones, the two memcheck
# sessions on four processors or more, the fuzz targets one per processor. Expected times are
# those measured on 11 cores of a busy machine, from scratch (11 minutes in all); on 2 cores
# the whole run takes some 38 minutes.
stage setup "5 s" "$root/tools/setup.sh" || finish
stage build "1 min" "$root/tools/build.sh" || finish
wanted SANITIZERS && begin "sanitized build" "1 min" niced sanitized build_sanitized
stage tests "2 min" run_ctest "$root/build" "$test_jobs"
if wanted WINDOWS && [ -d "$root/build/win64" ] && [ -d "$root/build/win32" ]; then
  # The Windows modules' own suites under Wine, both bitnesses side by side, in the build's
  # shared prefix (made by the first program that needs it).
  stage "windows tests" "2 min" run_windows_ctest
else
  skipped "windows tests" VALDRA_SKIP_WINDOWS
fi
sanitized_built=0
if wanted SANITIZERS; then
  end "sanitized build" && sanitized_built=1
fi
wanted TSAN && begin "tsan build" "1.5 min" niced env BUILD_JOBS="$side_jobs" "$root/tools/tsan_build.sh"
wanted FUZZ && begin "fuzz build" "1 min" niced env BUILD_JOBS="$side_jobs" FUZZ_STEP=build "$root/fuzz/run.sh"
if ! wanted SANITIZERS; then
  skipped "sanitized tests" VALDRA_SKIP_SANITIZERS
elif [ "$sanitized_built" = 1 ]; then
  stage "sanitized tests" "5.5 min" sanitized run_ctest "$root/build-sanitize" "$sanitized_test_jobs"
fi
if wanted TSAN; then
  # The interface-26 suites and the mixer's, whose audio callbacks run on a thread of their own.
  end "tsan build" && stage "tsan tests" "20 s" "$root/tools/tsan_build.sh" test
else
  skipped "tsan tests" VALDRA_SKIP_TSAN
fi
if wanted VALGRIND; then
  # The default game session on each module, every process under memcheck: no error, nothing
  # definitely lost.
  begin "valgrind api8" "1 min" env BUILD_DIR="$root/build" "$root/tools/valgrind_sim.sh" \
    "$root/scenarios/default.json" --api8
  [ "$jobs" -ge 4 ] || end "valgrind api8"
  begin "valgrind api26" "2 min" env BUILD_DIR="$root/build" "$root/tools/valgrind_sim.sh" \
    "$root/scenarios/default.json" --api26
  [ "$jobs" -lt 4 ] || end "valgrind api8"
  end "valgrind api26"
else
  skipped valgrind VALDRA_SKIP_VALGRIND
fi
if wanted FUZZ; then
  # The five fuzz targets (two per interface, and the plain readers against the Qt ones), each
  # for a bounded time from its committed seed corpus, side by side.
  fuzz_seconds=${FUZZ_SECONDS:-60}
  fuzz_rounds=$(((5 + jobs - 1) / jobs))
  end "fuzz build" &&
    stage fuzz "$(((fuzz_seconds * fuzz_rounds + 59) / 60)) min" env FUZZ_SECONDS="$fuzz_seconds" FUZZ_STEP=run \
      "$root/fuzz/run.sh"
else
  skipped fuzz VALDRA_SKIP_FUZZ
fi
if wanted WINDOWS && [ -d "$root/build/win64" ] && [ -d "$root/build/win32" ]; then
  # The audio callbacks and the game record under Wine against their floors, last, when
  # nothing else runs, on the machine's idlest processor, one bitness after the other.
  stage "windows benchmarks" "1 min" run_windows_bench
else
  skipped "windows benchmarks" VALDRA_SKIP_WINDOWS
fi
finish
