#!/usr/bin/env bash
# Sets up this machine, builds the plugin and runs the main job: a simulated game session of
# several players, each running the built plugin: valdra-sim's default, the interface-26 module
# that every current client installs. The arguments go to valdra-sim; without a scenario among
# them it runs scenarios/default.json. The session's report, what every player heard as sound
# files, the map, the timeline and the page that shows them, goes to build/report/ (unless
# --render names another folder); its page's path is the last line.
#
#   ./run.sh                          the default session
#   ./run.sh scenarios/long_range.json
#   ./run.sh --api8                   the default session on the interface-8 module
#   ./run.sh --quiet                  valdra-sim's options, with or without a scenario
#   ./run.sh --json scenarios/tune_in.json > report.json
#
# Setup and build print one line each (to standard error, so that --json output stays clean),
# and their whole log only when they fail.
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)

now() { echo "${EPOCHREALTIME/,/.}"; }
took() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

# step NAME COMMAND...: runs COMMAND quietly; its log is shown only when it fails.
step() {
  local name=$1 log start status
  shift
  log=$(mktemp)
  start=$(now)
  "$@" >"$log" 2>&1
  status=$?
  if [ "$status" != 0 ]; then
    cat "$log" >&2
    printf '%-6s failed after %s (exit %s); its log is above\n' "$name" "$(took "$start")" "$status" >&2
    rm -f "$log"
    exit "$status"
  fi
  printf '%-6s %s\n' "$name" "$(took "$start")" >&2
  rm -f "$log"
}

step setup "$root/tools/setup.sh"
step build "$root/tools/build.sh"

# A scenario is an argument that is neither an option nor the value after one that takes it.
args=("$@")
has_scenario=0
report=$root/build/report
has_render=0
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    --render) has_render=1; i=$((i + 1)); report=${args[i]:-} ;;
    --plugin | --seed | --at) i=$((i + 1)) ;;
    -*) ;;
    *) has_scenario=1 ;;
  esac
done
[ "$has_scenario" = 1 ] || args+=("$root/scenarios/default.json")
if [ "$has_render" = 0 ]; then
  args=(--render "$report" "${args[@]}")
  rm -f "$report/index.html"  # no page from an earlier run is shown for this one
fi

start=$(now)
"$root/build/valdra-sim" "${args[@]}"
status=$?
printf '%-6s %s (valdra-sim exit %s)\n' run "$(took "$start")" "$status" >&2
if [ -f "$report/index.html" ]; then
  printf 'report %s\n' "$(cd "$report" && pwd)/index.html" >&2
fi
exit "$status"
