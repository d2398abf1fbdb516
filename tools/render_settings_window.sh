#!/usr/bin/env bash
# Renders the settings window's pictures in the README, from the built modules:
#   tools/render_settings_window.sh
# docs/images/settings-window-linux.png: the Linux module's Qt dialog on a virtual X display
# (Xvfb); docs/images/settings-window-windows.png: the win64 module's dialog under Wine, with
# Wine's X11 driver on a display of its own. BUILD_DIR (default: build/) holds the builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
images=$root/docs/images
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  [ -d "$work/wine/prefix" ] && WINEPREFIX="$work/wine/prefix" wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target valdra_settings_picture >/dev/null
cmake --build "$build/win64" --target valdra_settings_picture >/dev/null

"$root/tests/library/with_xvfb.sh" "$build/tools/valdra_settings_picture" linux "$images/settings-window-linux.png"

# A prefix of its own, copied from the build's, whose desktop is this display.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
VALDRA_WINE_DIR=$work/wine VALDRA_WINE_BASE=$build/wine VALDRA_WINE_DISPLAY=":$(cat "$work/display")" \
  "$root/tools/wine_run.sh" "$build/win64/tools/windows/valdra_settings_picture.exe" "Z:${work//\//\\}\\windows.bmp"
"$build/tools/valdra_settings_picture" convert "$work/windows.bmp" "$images/settings-window-windows.png"
echo "$images/settings-window-linux.png"
echo "$images/settings-window-windows.png"
