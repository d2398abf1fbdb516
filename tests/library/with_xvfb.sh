#!/usr/bin/env bash
# Runs a program on a virtual X server of its own, as the voice client runs on a desktop:
#   with_xvfb.sh PROGRAM ARGS...
# Qt takes its X platform there (QT_QPA_PLATFORM=xcb), without OpenGL, which no widget here
# needs (and whose libraries, loaded and unloaded again, would leave allocations the leak
# checker cannot name); the server ends with the program.
set -euo pipefail
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none "$@"
