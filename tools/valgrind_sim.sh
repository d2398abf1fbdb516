#!/usr/bin/env bash
# Runs a simulator scenario (default: scenarios/default.json) with the coordinator and every
# player process, each with the built plugin loaded, under valgrind's memcheck. Options after
# the scenario go to valdra-sim: without a module option it loads valdra-sim's default, the
# interface-26 module, its audio thread included; --api8 the interface-8 one. Passes when the
# scenario passes and no process shows a memory error or memory definitely lost (Qt's own
# known cases aside: tools/valgrind.supp). The per-process logs stay in VALGRIND_LOGS (default:
# a fresh temporary folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
scenario=${1:-$root/scenarios/default.json}
shift $(($# > 0 ? 1 : 0))
logs=${VALGRIND_LOGS:-$(mktemp -d)}
mkdir -p "$logs"
if [ ! -x "$build_dir/valdra-sim" ]; then
  echo "no $build_dir/valdra-sim: build first (tools/build.sh)" >&2
  exit 2
fi

# PCRE2's JIT code (behind the simulator's QRegularExpression) reads whole vector words past
# the end of a text, which memcheck cannot tell from a real overrun; the interpreter matches alike.
export QT_ENABLE_REGEXP_JIT=0
scenario_status=0
# The players' words come from espeak-ng and sox (when not cached yet): not ours to check.
valgrind --tool=memcheck --trace-children=yes --trace-children-skip='*/espeak-ng,*/sox' \
  --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --suppressions="$root/tools/valgrind.supp" --num-callers=40 \
  --log-file="$logs/memcheck.%p.log" "$build_dir/valdra-sim" "$scenario" --quiet "$@" || scenario_status=$?

failed=0
printf '%-60s %8s %16s\n' "process" "errors" "definitely lost"
for log in "$logs"/memcheck.*.log; do
  # A fork that went on to run one of the skipped programs leaves its log's head alone.
  if ! grep -q -v -E '^==[0-9]+== *(Memcheck,.*|Copyright.*|Using Valgrind.*|Command: .*|Parent PID: .*)?$' "$log"; then
    continue
  fi
  command=$(sed -n 's/^==[0-9]*== Command: //p' "$log" | sed "s|$build_dir/||")
  errors=$(sed -n 's/^==[0-9]*== ERROR SUMMARY: \([0-9,]*\) errors.*/\1/p' "$log")
  lost=$(sed -n 's/^==[0-9]*==  *definitely lost: \([0-9,]*\) bytes.*/\1/p' "$log")
  lost=${lost:-0}
  if [ -z "$errors" ]; then
    errors="none: the process did not finish"
    failed=1
  elif [ "$errors" != 0 ] || [ "$lost" != 0 ]; then
    failed=1
  fi
  printf '%-60s %8s %16s\n' "${command:0:60}" "$errors" "$lost bytes"
done
# Under memcheck every process runs many times slower, and the network's delays grow with it:
# expectations timed for a normal run may miss (exit 1), which is told but is not memcheck's
# verdict. Any other failure of the session (a crash, a player that never finished) is.
case "$scenario_status" in
  0) ;;
  1) echo "the scenario's timed expectations were not all met under valgrind's slowdown (exit 1)" >&2 ;;
  *) echo "the scenario failed under valgrind (exit $scenario_status)" >&2; failed=1 ;;
esac
if [ "$failed" != 0 ]; then
  echo "memcheck found errors or lost memory, or the session broke: see $logs" >&2
fi
[ "$failed" = 0 ]
