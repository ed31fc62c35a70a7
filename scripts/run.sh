#!/usr/bin/env bash
# Sets up, builds, and starts the suite's main program in a real window, in the Wine
# prefix build/windows/wineprefix-x11. Without a display it starts Xvfb and says how
# to look at the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

program=${QUADREL_PROGRAM:-Tessaly.exe}
if [ -z "${DISPLAY:-}" ]; then
  display=:77
  if [ ! -e /tmp/.X11-unix/X77 ]; then
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    sleep 1
  fi
  export DISPLAY=$display
  echo "No display: running on Xvfb $display. Look at it with:"
  echo "  DISPLAY=$display import -window root screen.png"
fi
export QUADREL_GRAPHICS=x11
run=build/windows/wine-run.sh
# A fresh installation's settings for every program of the suite.
"$run" regedit /S "$PWD/resources/defaults/quadrel-defaults.reg"
# The desktop window gets a taskbar, whose notification area holds the taskbar manager's icon.
"$run" reg add 'HKCU\Software\Wine\Explorer\Desktops\Quadrel' /v EnableShell /t REG_DWORD /d 1 /f >/dev/null
# The card's default General MIDI / GS bank, made once by the toolkit's own DLS
# extraction, and named where the driver's media resources keep it.
bank=build/windows/defaults/GM_GS.94b
[ -f "$bank" ] || bash scripts/make-default-bank.sh "$bank"
bank_path="Z:$(cd "$(dirname "$bank")" && pwd)/$(basename "$bank")"
bank_path=${bank_path//\//\\}
"$run" reg add 'HKLM\System\CurrentControlSet\control\MediaResources\Ardel' /v Sound /d "$bank_path" /f >/dev/null
# The effects console's presets: the factory file the build put beside the programs, and
# the user's presets file made from it once (never replaced afterwards).
presets=build/windows/bin/Presets
[ -f "$presets/Zembra.sfx" ] || cp "$presets/Default.sfx" "$presets/Zembra.sfx"
presets_path="Z:$(cd "$presets" && pwd)"
"$run" reg add 'HKLM\SOFTWARE\Torvane Corporation\Quadrel Series\Effects Manager\General' /v 'Data Path' \
  /d "${presets_path//\//\\}" /f >/dev/null
# The virtual card stands in for the card and its driver; every program of the session
# shares it, with the default bank in slot 0. It stops with the desktop.
"$run" build/windows/bin/cardctl.exe state >/dev/null 2>&1 || {
  "$run" build/windows/bin/VirtualCard.exe /PAGES 64 /BANK "$bank_path" >/dev/null 2>&1 &
  for _ in $(seq 50); do
    "$run" build/windows/bin/cardctl.exe state >/dev/null 2>&1 && break
    sleep 0.2
  done
}
trap '"$run" build/windows/bin/cardctl.exe stop >/dev/null 2>&1' EXIT
"$run" explorer /desktop=Quadrel,1024x768 "build/windows/bin/$program" "$@"
