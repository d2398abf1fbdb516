#!/usr/bin/env bash
# Sets up this machine, builds the plugin and runs the main job: a simulated game session
# of several players, each running the built plugin (scenario: first argument, or the default).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
scenario=${1:-$root/scenarios/default.json}
[ $# -gt 0 ] && shift
exec "$root/build/valdra-sim" "$scenario" "$@"
