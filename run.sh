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
#   ./run.sh --platform win64         every player on the 64-bit Windows module, under Wine
#   ./run.sh --help                   this text and valdra-sim's options, without setup or build
#
# Setup and build print one line each (to standard error, so that --json output stays clean),
# and their whole log only when they fail. The exit status is valdra-sim's (0: every check
# held), or the failed step's.
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/sim_args.sh
source "$root/tools/sim_args.sh"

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

# usage: this script's own lines above, then valdra-sim's options when it is built.
usage() {
  sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"
  echo
  if [ -x "$root/build/valdra-sim" ]; then
    "$root/build/valdra-sim" --help
  else
    echo "valdra-sim is not built yet: tools/build.sh builds it, and build/valdra-sim --help lists its options."
  fi
}

sim_args_read "$@"
if [ "$sim_wants_help" = 1 ]; then
  usage
  exit
fi

step setup "$root/tools/setup.sh"
step build "$root/tools/build.sh"

args=("$@")
[ "$sim_has_scenario" = 1 ] || args+=("$root/scenarios/default.json")
report=$sim_render_dir
if [ "$sim_has_render" = 0 ]; then
  report=$root/build/report
  args=(--render "$report" "${args[@]}")
  # What an earlier run wrote (the page, the pictures, every player's sound file) goes before
  # the session: a run that fails leaves nothing that looks like its own. Nothing else is removed.
  rm -f "$report/index.html" "$report/map.png" "$report/timeline.png" "$report"/*.wav
fi

start=$(now)
"$root/build/valdra-sim" "${args[@]}"
status=$?
printf '%-6s %s (valdra-sim exit %s)\n' run "$(took "$start")" "$status" >&2
if [ -f "$report/index.html" ]; then
  printf 'report %s\n' "$(cd "$report" && pwd)/index.html" >&2
fi
exit "$status"
