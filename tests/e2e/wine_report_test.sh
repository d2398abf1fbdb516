#!/usr/bin/env bash
# The report tells who ran a Windows module under Wine: the text report's head, the JSON
# report's plugin object and the page's facts name each such player and the module it ran;
# a session of Linux players alone tells of no Wine.
#   wine_report_test.sh VALDRA_SIM WIN64_BUILD WIN32_BUILD SCENARIO
# The scenario's first two players run the 64- and the 32-bit module.
set -uo pipefail
sim=$1
win64=$2
win32=$3
scenario=$4
here=$(cd "$(dirname "$0")" && pwd)
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
mapfile -t names < <(python3 -c 'import json,sys; [print(p["name"]) for p in json.load(open(sys.argv[1]))["players"]]' "$scenario")
first=${names[0]}
second=${names[1]}
told="$first ran valdra_radio_win64.dll under Wine, $second valdra_radio_win32.dll"
windows=(--platform "$first=win64" --platform "$second=win32")

"$here/run_windows_players.sh" "$sim" "$win64" "$win32" --quiet "${windows[@]}" "$scenario" >"$work/text" 2>&1
status=$?
[ "$status" != 77 ] || { cat "$work/text"; exit 77; }
grep -qxF "windows: $told" "$work/text" || fail "the text report does not say \"windows: $told\": $(head -n 5 "$work/text")"

"$here/run_windows_players.sh" "$sim" "$win64" "$win32" --json --render "$work/report" "${windows[@]}" "$scenario" \
  >"$work/json" 2>/dev/null
wine=$(python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))["plugin"]["wine"]))' "$work/json" 2>&1)
expected="[{\"module\": \"valdra_radio_win64.dll\", \"player\": \"$first\"}, {\"module\": \"valdra_radio_win32.dll\", \"player\": \"$second\"}]"
[ "$wine" = "$expected" ] || fail "the JSON report's plugin.wine is $wine, expected $expected"
grep -qF "<li>$told</li>" "$work/report/index.html" 2>/dev/null || fail "the page does not say \"$told\""

# Linux players alone: no Wine told anywhere.
"$sim" --json --render "$work/linux" "$scenario" >"$work/json" 2>/dev/null
wine=$(python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))["plugin"]["wine"]))' "$work/json" 2>&1)
[ "$wine" = "[]" ] || fail "a session of Linux players has plugin.wine $wine"
! grep -q "under Wine" "$work/linux/index.html" || fail "the page of Linux players tells of Wine"
"$sim" --quiet "$scenario" >"$work/text" 2>&1
! grep -q "^windows:" "$work/text" || fail "the text report of Linux players tells of Windows"
exit $failed
