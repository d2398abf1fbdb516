#!/usr/bin/env bash
# The project's commands answer --help and -h with what they do, exit 0 and start nothing: each
# runs from a copy of itself in an empty folder, where a setup, a build or a test run would
# leave files behind or fail.
#   help_test.sh SOURCE_DIR VALDRA_SIM
set -uo pipefail
root=$1
sim=$2
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# A folder holding only FILES... (paths under the source folder), copied.
fresh() {
  local folder=$work/$1 file
  shift
  rm -rf "$folder"
  for file in "$@"; do
    mkdir -p "$folder/$(dirname "$file")"
    cp "$root/$file" "$folder/$file"
  done
  echo "$folder"
}

# expect_help FOLDER SCRIPT FLAG WORDS...: SCRIPT in FOLDER exits 0 for FLAG, prints every one
# of WORDS, and leaves FOLDER as it was.
expect_help() {
  local folder=$1 script=$2 flag=$3 output status=0 before after word
  shift 3
  before=$(cd "$folder" && find . | sort)
  output=$("$folder/$script" "$flag" 2>"$work/errors") || status=$?
  after=$(cd "$folder" && find . | sort)
  local missing=()
  for word in "$@"; do
    grep -qF -- "$word" <<<"$output" || missing+=("\"$word\"")
  done
  [ "$before" = "$after" ] || fail "$script $flag changed its folder: $(diff <(echo "$before") <(echo "$after"))"
  if [ "$status" != 0 ] || [ ${#missing[@]} -gt 0 ]; then
    fail "$script $flag exits $status (expected 0) and does not mention ${missing[*]:-nothing missing}; it printed:"
    echo "$output" >&2
    cat "$work/errors" >&2
  fi
}

# test.sh: every stage it runs and every variable it reads.
mapfile -t stages < <(sed -n 's/^.*\(stage\|begin\) "\{0,1\}\([a-z0-9 ]*[a-z0-9]\)"\{0,1\} "[^"]*".*/\2/p' "$root/test.sh" | sort -u)
mapfile -t variables < <({
  grep -v '^ *#' "$root/test.sh" | sed -n 's/.*wanted \([A-Z]*\).*/VALDRA_SKIP_\1/p'
  grep -v '^ *#' "$root/test.sh" | grep -o '\${[A-Z_]*:-' | sed 's/^\${\(.*\):-$/\1/'
} | sort -u)
[ ${#stages[@]} -ge 10 ] || fail "found only ${#stages[@]} stages in test.sh: ${stages[*]}"
[ ${#variables[@]} -ge 6 ] || fail "found only ${#variables[@]} variables in test.sh: ${variables[*]}"
folder=$(fresh tests test.sh)
for flag in --help -h; do
  expect_help "$folder" test.sh "$flag" "${stages[@]}" "${variables[@]}"
done
status=0
"$folder/test.sh" --bogus >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "test.sh --bogus exits $status, not 2"
[ ! -e "$folder/build" ] || fail "test.sh --bogus began a run"

# run.sh: its own text, then valdra-sim's options when it is built, else how to see them.
folder=$(fresh run run.sh tools/sim_args.sh)
expect_help "$folder" run.sh --help "./run.sh --platform win64" "valdra-sim is not built yet"
mkdir -p "$folder/build"
ln -s "$(cd "$(dirname "$sim")" && pwd)/$(basename "$sim")" "$folder/build/valdra-sim"
for flag in --help -h; do
  expect_help "$folder" run.sh "$flag" "./run.sh --platform win64" "--platform <name>" "--render <dir>"
done

# tools/release.sh: what it writes and its options.
folder=$(fresh release tools/release.sh)
expect_help "$folder" tools/release.sh --help "SHA256SUMS" "RELEASE_NOTES.md" "--allow-dirty" "--out DIR"
exit $failed
