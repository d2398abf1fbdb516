#!/usr/bin/env bash
# The game's record, written with xclip on an X display of its own, reaches the Windows
# module under Wine through the clipboard Wine bridges, and the module moves into the game's
# channel and broadcasts.
#   x_clipboard_test.sh HOST.exe MODULE.dll
# The shared prefix is tools/wine_run.sh's (VALDRA_WINE_DIR).
set -euo pipefail
host=$1
module=$2
root=$(cd "$(dirname "$0")/../../.." && pwd)
wine_dir=${VALDRA_WINE_DIR:-$root/build/wine}
x_dir=$wine_dir/x-$(basename "$module" .dll)
work=$(mktemp -d)
xvfb=
cleanup() {
  WINEPREFIX=$x_dir/prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work/host.out" >&2 2>/dev/null || true
  exit 1
}
windows_path() { echo "Z:${1//\//\\}"; }

Xvfb -displayfd 3 -nolisten tcp -screen 0 320x240x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(cat "$work/display")"

# The X side needs a prefix whose desktop has this display: a copy of the shared one.
mkdir -p "$work/config"
VALDRA_WINE_DIR=$x_dir VALDRA_WINE_BASE=$wine_dir VALDRA_WINE_DISPLAY=$display \
  "$root/tools/wine_run.sh" "$host" "$(windows_path "$module")" "$(windows_path "$work/config")" \
  >"$work/host.out" 2>&1 &
running=$!
for _ in $(seq 1200); do grep -q '^ready' "$work/host.out" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/host.out" || fail "the host did not start"

record='[brix_ts3](0;0;0;0){45;32;1;0}[/brix_ts3]'
printf '%s' "$record" | DISPLAY=$display xclip -selection clipboard
wait "$running" || fail "the module did not move into the game's channel"
grep -q '^sent 1:KX::stopTalk{}' "$work/host.out" || fail "no broadcast"
cat "$work/host.out"
