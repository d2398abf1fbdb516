#!/usr/bin/env bash
# Sets up this machine, builds the plugin and runs the main job: a simulated game session of
# several players, each running the built plugin. The arguments go to valdra-sim; without a
# scenario among them it runs scenarios/default.json.
#
#   ./run.sh                          the default session
#   ./run.sh scenarios/long_range.json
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

# A scenario is an argument that is neither an option nor the file after --plugin.
args=("$@")
has_scenario=0
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    --plugin) i=$((i + 1)) ;;
    -*) ;;
    *) has_scenario=1 ;;
  esac
done
[ "$has_scenario" = 1 ] || args+=("$root/scenarios/default.json")

start=$(now)
"$root/build/valdra-sim" "${args[@]}"
status=$?
printf '%-6s %s (valdra-sim exit %s)\n' run "$(took "$start")" "$status" >&2
exit "$status"
