#!/usr/bin/env bash
# run.sh's reading of valdra-sim's command line (tools/sim_args.sh): an option's value is never
# taken for the scenario, and the options it knows to take a value are valdra-sim's own.
# And run.sh clearing what an earlier run wrote to build/report/ before its session.
#   run_arguments_test.sh SOURCE_DIR VALDRA_SIM
set -uo pipefail
root=$1
sim=$2
failed=0

# ARGUMENTS|WHAT IT READS (has_scenario, render, has_render, help).
cases=(
  "|has_scenario=0 render= has_render=0 help=0"
  "scenarios/default.json|has_scenario=1 render= has_render=0 help=0"
  "--platform win64|has_scenario=0 render= has_render=0 help=0"
  "--platform alpha=win64 --platform bravo=win32 s.json|has_scenario=1 render= has_render=0 help=0"
  "--win64-build build/win64 --win32-build build/win32|has_scenario=0 render= has_render=0 help=0"
  "--plugin p.so --seed 7 --at 2000 --quiet|has_scenario=0 render= has_render=0 help=0"
  "--seed=7 --platform=win32|has_scenario=0 render= has_render=0 help=0"
  "--render out|has_scenario=0 render=out has_render=1 help=0"
  "--render=out s.json|has_scenario=1 render=out has_render=1 help=0"
  "--api8 --json --x11 --commands --api26|has_scenario=0 render= has_render=0 help=0"
  "-- --odd-name.json|has_scenario=1 render= has_render=0 help=0"
  "--|has_scenario=0 render= has_render=0 help=0"
  "--help|has_scenario=0 render= has_render=0 help=1"
  "--seed 7 -h|has_scenario=0 render= has_render=0 help=1"
  "--help-all|has_scenario=0 render= has_render=0 help=1"
  "-- --help|has_scenario=1 render= has_render=0 help=0"
)
for entry in "${cases[@]}"; do
  read -ra arguments <<<"${entry%%|*}"
  expected=${entry#*|}
  actual=$("$root/tools/sim_args.sh" "${arguments[@]}")
  if [ "$actual" != "$expected" ]; then
    echo "FAIL: run.sh reads '${entry%%|*}' as '$actual', expected '$expected'" >&2
    failed=1
  fi
done

# The options valdra-sim's help shows with a value ("--seed <number>"), against run.sh's list.
shown=$("$sim" --help | sed -n 's/^ *\(-[^ ,]*, \)*\(--[a-z0-9-]*\) <[^>]*>.*/\2/p' | sort)
# shellcheck source=../../tools/sim_args.sh
source "$root/tools/sim_args.sh"
known=$(printf '%s\n' "${sim_value_options[@]}" | sort)
if [ -z "$shown" ] || [ "$shown" != "$known" ]; then
  echo "FAIL: valdra-sim's options with a value are:" $shown "; tools/sim_args.sh knows:" $known >&2
  failed=1
fi

# run.sh itself, with setup, build and the session stood in for: before the session it clears
# what an earlier run wrote to build/report/ (and nothing else there), so that a failed session
# leaves none of it; with --render DIR it leaves build/report/ alone.
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/tools" "$fake/build/report"
cp "$root/run.sh" "$fake/"
cp "$root/tools/sim_args.sh" "$fake/tools/"
printf '#!/bin/sh\nexit 0\n' >"$fake/tools/setup.sh"
cp "$fake/tools/setup.sh" "$fake/tools/build.sh"
# The session: notes what build/report/ holds when it starts, and fails as a bad scenario does.
cat >"$fake/build/valdra-sim" <<'SESSION'
#!/bin/sh
ls "$(dirname "$0")/report" >"$(dirname "$0")/../seen"
echo "valdra-sim: a session that fails" >&2
exit 2
SESSION
chmod +x "$fake"/tools/*.sh "$fake/build/valdra-sim"
earlier() {
  for file in index.html map.png timeline.png alpha.wav bravo.wav notes.txt; do
    echo earlier >"$fake/build/report/$file"
  done
}
earlier
status=0
"$fake/run.sh" scenarios/x.json >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || { echo "FAIL: run.sh with a failing session exits $status, expected 2" >&2; failed=1; }
[ "$(tr '\n' ' ' <"$fake/seen")" = "notes.txt " ] ||
  { echo "FAIL: the session started with build/report/ holding: $(cat "$fake/seen")" >&2; failed=1; }
[ "$(ls "$fake/build/report" | tr '\n' ' ')" = "notes.txt " ] ||
  { echo "FAIL: after a failed run build/report/ holds: $(ls "$fake/build/report")" >&2; failed=1; }
earlier
"$fake/run.sh" --render "$fake/elsewhere" scenarios/x.json >/dev/null 2>&1
[ "$(ls "$fake/build/report" | wc -l)" = 6 ] ||
  { echo "FAIL: run.sh --render DIR changed build/report/: $(ls "$fake/build/report")" >&2; failed=1; }
exit $failed
