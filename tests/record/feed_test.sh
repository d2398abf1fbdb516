#!/usr/bin/env bash
# valdra-record feed on a virtual X server of its own, read back by separate X clients:
# a Qt client that sees changes as the plugin does, and xclip.
#   feed_test.sh VALDRA_RECORD CLIPBOARD_WATCH
set -euo pipefail
tool=$1
watch=$2
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to 10 s for a line in a file.
await_line() {
  for _ in $(seq 200); do [ -s "$1" ] && return 0; sleep 0.05; done
  fail "nothing in $1"
}

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 320x240x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

a='[brix_ts3](52.5;-7.25;3;270){45;32;1;0}[/brix_ts3]'
b='[brix_ts3](60;-7.25;3;270){45;32;1;1}[/brix_ts3]'
c='[brix_ts3](60;-7.25;3;270){45;32;1;0}[/brix_ts3]'
cat >"$work/track.csv" <<TRACK
time_ms,x,y,z,heading,short,long,voice,key
0,52.5,-7.25,3,270,45,32,1,0
1500,60,-7.250,3.0,270,45,32,1,1
3000,60,-7.25,3,270,45,32,1,0
TRACK

# Each row's record reaches the clipboard in order, on every write (10 a second), the last
# row's once; once the feed has ended nobody owns the clipboard.
"$watch" 4500 >"$work/seen" 2>/dev/null &
watcher=$!
await_line "$work/seen"
"$tool" feed "$work/track.csv" --rate 10 >"$work/fed" &
feeder=$!
await_line "$work/fed"
read_back=$(xclip -o -selection clipboard 2>/dev/null) || fail "xclip read nothing while the feed ran"
[ "$read_back" = "$a" ] || fail "xclip read '$read_back', expected '$a'"
checked=$("$tool" check --clipboard 2>/dev/null) || fail "check --clipboard found no record while the feed ran"
[[ "$checked" == *"record at character 0: $a"* ]] || fail "check --clipboard printed: $checked"
wait "$feeder" || fail "feed exited with $?"
if xclip -o -selection clipboard >/dev/null 2>&1; then fail "the clipboard is still owned after the feed ended"; fi
wait "$watcher"
sequence=$(sed 1d "$work/seen" | cut -d' ' -f2- | uniq | tr '\n' ' ')
[ "$sequence" = "$a $b $c  " ] || fail "changes seen: '$sequence'"
for record in "$a" "$b"; do
  writes=$(grep -cF " $record" "$work/seen")
  # A loaded machine may skip some of the timer's ticks, never add any.
  [ "$writes" -ge 8 ] && [ "$writes" -le 17 ] || fail "$record seen $writes times in 1.5 s at 10 writes a second"
done
[ "$(sed "s/^ *[0-9.]* s  //" "$work/fed" | tr '\n' ' ')" = "$a $b $c " ] || fail "feed printed: $(cat "$work/fed")"

# Looping, the last row's time is the first row's again: the end row is never written.
cat >"$work/loop.csv" <<TRACK
time_ms,x,y,z,heading,short,long,voice,key
0,1,2,3,0,45,32,1,0
400,1,2,3,0,45,32,1,2
800,9,9,9,9,9,9,9,0
TRACK
"$watch" 2300 >"$work/looped" 2>/dev/null &
watcher=$!
await_line "$work/looped"
"$tool" feed "$work/loop.csv" --loop --rate 20 >/dev/null &
feeder=$!
wait "$watcher"
kill "$feeder" && wait "$feeder" 2>/dev/null || true
sequence=$(sed 1d "$work/looped" | cut -d' ' -f2- | uniq | tr '\n' ' ')
first='[brix_ts3](1;2;3;0){45;32;1;0}[/brix_ts3]'
second='[brix_ts3](1;2;3;0){45;32;1;2}[/brix_ts3]'
[[ "$sequence" == "$first $second $first $second $first "* ]] || fail "looped changes seen: '$sequence'"
[[ "$sequence" != *"(9;9;9;9)"* ]] || fail "a looping feed wrote its end row"

# A track with a fault: nothing is written, the line is named.
printf 'time_ms,x,y,z,heading,short,long,voice,key\n0,1,2,3,0,45,32,12,0\n' >"$work/bad.csv"
status=0
"$tool" feed "$work/bad.csv" 2>"$work/error" || status=$?
[ "$status" = 2 ] || fail "a bad track exited with $status"
grep -qF "bad.csv:2: voice must be 0 to 9, not \"12\"" "$work/error" || fail "bad track: $(cat "$work/error")"

# Without a display there is no clipboard to feed.
status=0
env -u DISPLAY "$tool" feed "$work/track.csv" 2>/dev/null || status=$?
[ "$status" = 3 ] || fail "without DISPLAY the feed exited with $status"
echo "feed: every record read back"
