#!/usr/bin/env bash
# Measures what the plugin sends through the voice server as the channel grows: for each size
# (8, 16, 32, 64 and 128 players unless given), a crowd session written by crowd_scenario.py
# (squads of eight walking with a record every 100 ms, talking in turns and calling over the
# radios, as scenarios/crowd_32.json) is played by valdra-sim, every player a process of its
# own with the built module and its audio thread. Prints a Markdown table of the server's
# commands in, deliveries out and bytes out a second (the mean over the 20 s of play and the
# busiest second), and what each player sends, beside the estimate of docs/server-admin.md.
#
#   tools/traffic_series.sh                 the whole series on build/
#   tools/traffic_series.sh 8 16            some sizes only
#   VALDRA_SIM=build-x/valdra-sim tools/traffic_series.sh
#   VALDRA_SIM_ARGS=--api8 tools/traffic_series.sh
#
# 64 and 128 players need more than two processors: 128 kept up on 15 (docs/server-admin.md).
# A session that cannot keep up (valdra-sim exit 4) is marked in the table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sim=${VALDRA_SIM:-$root/build/valdra-sim}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(8 16 32 64 128)
[ -x "$sim" ] || { echo "no valdra-sim at $sim: build first (tools/build.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

reports=()
for size in "${sizes[@]}"; do
  "$root/tools/crowd_scenario.py" "$size" >"$work/crowd_$size.json"
  status=0
  # shellcheck disable=SC2086  # the extra arguments are words of their own
  "$sim" --json --quiet ${VALDRA_SIM_ARGS:-} "$work/crowd_$size.json" >"$work/report_$size.json" 2>"$work/err_$size.txt" ||
    status=$?
  if [ "$status" != 0 ] && [ "$status" != 1 ] && [ "$status" != 4 ]; then
    cat "$work/err_$size.txt" >&2
    echo "valdra-sim failed on $size players (exit $status)" >&2
    exit 1
  fi
  echo "$size players: valdra-sim exit $status" >&2
  reports+=("$size=$status=$work/report_$size.json")
done

python3 - "$root/tools" "${reports[@]}" <<'EOF'
import json
import sys

sys.path.insert(0, sys.argv.pop(1))
from crowd_scenario import RECORDS_UNTIL_MS, estimated_commands_per_second

PLAY_SECONDS = RECORDS_UNTIL_MS // 1000


def estimate(players):
    commands = estimated_commands_per_second(players)
    return commands, commands * players


print("| players | commands in /s, mean | busiest second | estimate | deliveries out /s, mean | busiest second"
      " | estimate | bytes out /s, mean | busiest second | per player /s, mean | a player's busiest second |"
      " session |")
print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|")
for item in sys.argv[1:]:
    size, status, path = item.split("=", 2)
    players = int(size)
    traffic = json.load(open(path))["traffic"]
    server = traffic["server"]

    def mean(series):
        return sum(traffic[series][:PLAY_SECONDS]) / PLAY_SECONDS

    commands, deliveries = estimate(players)
    busiest_player = max(p["peakCommandsPerSecond"] for p in traffic["players"].values())
    verdict = {"0": "passed", "1": "a check failed", "4": "could not keep up"}[status]
    print(f"| {players} | {mean('commandsPerSecond'):.0f} | {server['peakCommandsInPerSecond']} | {commands:.0f}"
          f" | {mean('deliveriesPerSecond'):.0f} | {server['peakDeliveriesPerSecond']} | {deliveries:.0f}"
          f" | {mean('bytesOutPerSecond') / 1000:.0f} kB | {server['peakBytesOutPerSecond'] / 1000:.0f} kB"
          f" | {mean('commandsPerSecond') / players:.2f} | {busiest_player} | {verdict} |")
EOF
