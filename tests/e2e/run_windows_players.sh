#!/bin/sh
# Runs valdra-sim with Windows players, or skips (exit 77) when the cross builds or Wine are
# missing: the Windows modules and bridges are built apart, by the cross toolchains.
#   run_windows_players.sh VALDRA_SIM WIN64_BUILD WIN32_BUILD ARGS...
sim=$1 win64=$2 win32=$3
shift 3
for file in "$win64/valdra_radio_win64.dll" "$win64/valdra_bridge_win64.exe" \
            "$win32/valdra_radio_win32.dll" "$win32/valdra_bridge_win32.exe"; do
  if [ ! -f "$file" ]; then
    echo "skipped: no $file (cross-build it with cmake/toolchains/ into that directory)"
    exit 77
  fi
done
if ! command -v wine >/dev/null 2>&1; then
  echo "skipped: Wine is not installed"
  exit 77
fi
exec "$sim" --win64-build "$win64" --win32-build "$win32" "$@"
