#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's shared prefix, made on first use:
#   tools/wine_run.sh PROGRAM.exe ARGS...
# VALDRA_WINE_DIR (default: build/wine) holds the prefix, HOME and TMPDIR, so that nothing of
# the user's own Wine is touched. Without VALDRA_WINE_DISPLAY the program runs with no X
# display: message-only windows, timers and the Windows clipboard work without one. A prefix
# serves one display only (its desktop keeps the first one), so programs that need the X side
# get a prefix of their own: with VALDRA_WINE_BASE=DIR it is made as a copy of DIR's prefix,
# its files linked rather than copied, but for the registry, which Wine rewrites.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${VALDRA_WINE_DIR:-$root/build/wine}
mkdir -p "$dir/home" "$dir/tmp"
export WINEPREFIX="$dir/prefix" HOME="$dir/home" TMPDIR="$dir/tmp"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ -n "${VALDRA_WINE_DISPLAY:-}" ]; then
  export DISPLAY=$VALDRA_WINE_DISPLAY
else
  unset DISPLAY
fi

# One prefix for every program of the build: the first caller makes it, the others wait.
if [ ! -e "$dir/prefix.ready" ]; then
  (
    flock 9
    if [ ! -e "$dir/prefix.ready" ]; then
      rm -rf "$WINEPREFIX"
      if [ -n "${VALDRA_WINE_BASE:-}" ]; then
        VALDRA_WINE_DIR=$VALDRA_WINE_BASE VALDRA_WINE_BASE='' VALDRA_WINE_DISPLAY='' "$0" cmd /c exit >/dev/null 2>&1
        cp -al "$VALDRA_WINE_BASE/prefix" "$WINEPREFIX"
        for registry in "$WINEPREFIX"/*.reg; do
          rm "$registry"
          cp "$VALDRA_WINE_BASE/prefix/$(basename "$registry")" "$registry"
        done
        if [ -n "${VALDRA_WINE_DISPLAY:-}" ]; then
          wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >>"$dir/prefix.log" 2>&1
          wineserver -w
        fi
      else
        wineboot -i >"$dir/prefix.log" 2>&1
        # No X display: the null graphics driver, with which hidden windows work too.
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$dir/prefix.log" 2>&1
        wineserver -w
      fi
      touch "$dir/prefix.ready"
    fi
  ) 9>"$dir/prefix.lock"
fi
exec wine "$@"
