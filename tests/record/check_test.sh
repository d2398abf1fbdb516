#!/usr/bin/env bash
# valdra-record check from the command line: its exit status and the lines it prints.
#   check_test.sh VALDRA_RECORD
set -uo pipefail
tool=$1
failed=0
record='[brix_ts3](52.5;-7.25;3;270){45;32;1;2}[/brix_ts3]'

# expect STATUS PATTERN COMMAND...: the command exits with STATUS and prints a line matching PATTERN.
expect() {
  local status=$1 pattern=$2 output actual=0
  shift 2
  output=$("$@" 2>&1) || actual=$?
  if [ "$actual" != "$status" ] || ! grep -qE -- "$pattern" <<<"$output"; then
    echo "FAIL: $* -> exit $actual, expected $status and /$pattern/; printed:" >&2
    echo "$output" >&2
    failed=1
  fi
}

expect 0 '^record at character 0: \[brix_ts3\]' "$tool" check "$record"
expect 0 '^position  x 52\.5, y -7\.25, z 3 ' "$tool" check "$record"
expect 0 '^voice     level 1: the others hear this player up to 164 units away$' "$tool" check "$record"
expect 0 '^key       2: the long-range radio is keyed on frequency 32' "$tool" check "$record"
expect 0 '^short     frequency 45 on the short-range radio \(reach 2000 units\)$' "$tool" check "$record"
expect 0 '^heading   450 degrees \(0 faces \+y, 90 faces \+x, the same as 90\)$' "$tool" check "[brix_ts3](1;2;3;450){5;6;7;8}[/brix_ts3]"
expect 0 '^heading   270 degrees' bash -c "echo 'game: $record' | '$tool' check -"
expect 0 '^record at character 6:' bash -c "echo 'game: $record' | '$tool' check"
expect 0 'passed over: at field y found "1,5"' "$tool" check "[brix_ts3](1;1,5;0;0){1;1;1;1}[/brix_ts3]$record"
expect 1 '^no record: the first candidate, at character 2, fails at field y: found "-7,25", expected an optional "-", digits, then optionally "\." and digits, then ";"$' \
  "$tool" check "x [brix_ts3](52.5;-7,25;3;270){45;32;1;2}[/brix_ts3]"
expect 1 '^  read before it: x 52\.5$' "$tool" check "x [brix_ts3](52.5;-7,25;3;270){45;32;1;2}[/brix_ts3]"
expect 1 'fails at field key: found nothing' "$tool" check "[brix_ts3](1;2;3;4){5;6;7;}[/brix_ts3]"
expect 1 '^no record: the text has no opening tag "\[brix_ts3\]" \(at character 0 it is written "\[Brix_TS3\]"' \
  "$tool" check "[Brix_TS3](1;2;3;4){5;6;7;8}[/brix_ts3]"
expect 1 '^no record: the text has no opening tag "\[brix_ts3\]"$' "$tool" check ""
expect 2 '^usage: valdra-record check' "$tool" check one two
expect 2 '^valdra-record: unknown command' "$tool" chekc "$record"
expect 2 '^usage:' "$tool"
expect 3 'no X display' env -u DISPLAY "$tool" check --clipboard
expect 3 'cannot open the X display ":9999"' env DISPLAY=:9999 "$tool" check --clipboard
expect 3 'no X display' env -u DISPLAY "$tool" feed <(printf 'time_ms,x,y,z,heading,short,long,voice,key\n0,1,2,3,4,5,6,7,0\n')
# Standard input that cannot be read is exit status 2, as the usage says, not an empty text.
expect 2 '^valdra-record: cannot read standard input$' bash -c "'$tool' check - <&-"
expect 2 '^valdra-record: cannot read standard input$' bash -c "'$tool' check <&-"
expect 2 '^valdra-record: cannot read standard input: ' bash -c "'$tool' check - </"
expect 1 '^no record: the text has no opening tag' bash -c "'$tool' check - </dev/null"
# A display that cannot be opened: the tool's own line alone on standard error, none of Qt's.
expect_only_error() {
  local status=$1 line=$2 actual=0 errors
  shift 2
  "$@" >/dev/null 2>"$scratch/errors" || actual=$?
  errors=$(cat "$scratch/errors")
  if [ "$actual" != "$status" ] || [ "$errors" != "$line" ]; then
    echo "FAIL: $* -> exit $actual, expected $status and only \"$line\" on standard error; it printed:" >&2
    echo "$errors" >&2
    failed=1
  fi
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'time_ms,x,y,z,heading,short,long,voice,key\n0,1,2,3,4,5,6,7,0\n' >"$scratch/track.csv"
expect_only_error 3 'valdra-record: cannot open the X display ":9999"' env DISPLAY=:9999 "$tool" check --clipboard
expect_only_error 3 'valdra-record: cannot open the X display ":9999"' env DISPLAY=:9999 "$tool" feed "$scratch/track.csv"
expect 1 '^no record: the text has no opening tag' "$tool" check -- --help
expect 2 '^valdra-record: unknown option --clipbord \(to check a text that starts with "-", give -- before it\)$' \
  "$tool" check --clipbord
expect 2 '^valdra-record: unexpected argument --lop$' "$tool" feed track.csv --lop

# Every command answers --help and -h, wherever it stands among its arguments, with its usage on
# standard output (nothing on standard error) and exit status 0; each usage lists the exit statuses.
expect_help() {
  local first=$1 output errors actual=0
  shift
  output=$("$@" 2>"$scratch/errors") || actual=$?
  errors=$(cat "$scratch/errors")
  if [ "$actual" != 0 ] || [ -n "$errors" ] || [ "$(head -n 1 <<<"$output")" != "$first" ] ||
    ! grep -q '^exit status: 0 ' <<<"$output"; then
    echo "FAIL: $* -> exit $actual, expected 0 and the usage starting \"$first\"; printed:" >&2
    echo "$output$errors" >&2
    failed=1
  fi
}
for flag in --help -h; do
  expect_help 'usage: valdra-record check [TEXT | - | --clipboard]' "$tool" "$flag"
  expect_help 'usage: valdra-record check [TEXT | -]' "$tool" check "$flag"
  expect_help 'usage: valdra-record check [TEXT | -]' "$tool" check "$record" "$flag"
  expect_help 'usage: valdra-record check [TEXT | -]' "$tool" check --clipboard "$flag"
  expect_help 'usage: valdra-record feed TRACK [--loop] [--rate HZ]' "$tool" feed "$flag"
  expect_help 'usage: valdra-record feed TRACK [--loop] [--rate HZ]' "$tool" feed missing.csv --loop "$flag"
done

# A 10 MB field is shown in messages by its first 40 characters and its size, once per mention.
ones=$(head -c 10485760 /dev/zero | tr '\0' 1)
forty=${ones:0:40}
printf '[brix_ts3](%s;1;1;1){1;1;1;1}[/brix_ts3]' "$ones" >"$scratch/long_x"
printf '[brix_ts3](1;%s;1;1){1;1;1;}[/brix_ts3]' "$ones" >"$scratch/long_y"
printf 'time_ms,x,y,z,heading,short,long,voice,key\n0,1,2,3,4,5,6,%s,0\n' "$ones" >"$scratch/long_voice.csv"
expect_short() {
  local status=$1 pattern=$2 output actual=0
  shift 2
  output=$("$@" 2>&1) || actual=$?
  if [ "$actual" != "$status" ] || [ "${#output}" -gt 1000 ] || ! grep -qE -- "$pattern" <<<"$output"; then
    echo "FAIL: $* -> exit $actual, ${#output} characters, expected $status, at most 1000 and /$pattern/; printed:" >&2
    echo "${output:0:2000}" >&2
    failed=1
  fi
}
expect_short 0 "^record at character 0: \[brix_ts3\]\(${forty:0:29}… \(10485798 bytes\)$" \
  bash -c "'$tool' check - <'$scratch/long_x'"
expect_short 0 "^position  x 0 \(\"$forty… \(10485760 bytes\)\" is beyond single precision" \
  bash -c "'$tool' check - <'$scratch/long_x'"
expect_short 1 "^  read before it: x 1, y $forty… \(10485760 bytes\), z 1," bash -c "'$tool' check - <'$scratch/long_y'"
expect_short 2 ":2: voice must be 0 to 9, not \"$forty… \(10485760 bytes\)\"$" "$tool" feed "$scratch/long_voice.csv"
exit $failed
