#!/usr/bin/env bash
# Sets up, builds what a run needs, and starts a program of the suite in a real window on
# the Wine desktop "Quadrel" of the prefix build/windows/wineprefix-run, against the
# virtual card. Without a display it starts Xvfb and says how to look at the screen.
#
# Usage: bash scripts/run.sh [ARGS...]          the bank manager (Tessaly.exe)
#        QUADREL_PROGRAM=Ravelo.exe bash scripts/run.sh [ARGS...]
#
# It returns when its program ends. Started again while a run is under way, it puts the
# next program into the same desktop, beside the same card. The card is started by the
# first run that finds none, and stopped by the last run of the command to end; a card
# started some other way is never stopped here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target suite

program=${QUADREL_PROGRAM:-Tessaly.exe}
[ -f "build/windows/bin/$program" ] || { echo "$0: no program build/windows/bin/$program" >&2; exit 2; }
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
export WINEPREFIX=$root/build/windows/wineprefix-run
mkdir -p "$WINEPREFIX"
# Every Wine process is started without the run's locks (fd 7 and 8), or the wineserver
# would hold them for good.
wr() { build/windows/wine-run.sh "$@" 7>&- 8>&-; }
card_ready() { wr build/windows/bin/cardctl.exe state >/dev/null 2>&1; }
# Set when this command started the card; removed when it stops it.
card_mark=$WINEPREFIX/.quadrel-run-card

# Start-up and clean-up take turns on one lock (fd 7); every run holds the session lock
# (fd 8) shared while its program runs, so the last one to end can take it alone.
exec 7>"$WINEPREFIX/.quadrel-run-start" 8>"$WINEPREFIX/.quadrel-run-session"
flock -x 7
if [ ! -f "$WINEPREFIX/.quadrel-run-ready" ]; then
  # A fresh installation's settings, written once: later runs keep what the user changed.
  wr regedit /S "$root/resources/defaults/quadrel-defaults.reg"
  # Every program opens on one desktop, whose taskbar holds the notification area.
  wr reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Quadrel /f >/dev/null
  wr reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Quadrel /d 1024x768 /f >/dev/null
  wr reg add 'HKCU\Software\Wine\Explorer\Desktops\Quadrel' /v EnableShell /t REG_DWORD /d 1 /f >/dev/null
  # The effects console's presets: the factory file the build put beside the programs,
  # and the user's presets file made from it once (never replaced afterwards).
  presets=build/windows/bin/Presets
  [ -f "$presets/Zembra.sfx" ] || cp "$presets/Default.sfx" "$presets/Zembra.sfx"
  presets_path="Z:$root/$presets"
  wr reg add 'HKLM\SOFTWARE\Torvane Corporation\Quadrel Series\Effects Manager\General' /v 'Data Path' \
    /d "${presets_path//\//\\}" /f >/dev/null
  # The Surround page's test sounds, which the build put beside the programs.
  sounds_path="Z:$root/build/windows/bin/Sounds"
  wr reg add 'HKLM\SOFTWARE\Torvane Corporation\Quadrel Series\Effects Manager\General' /v 'Sound Path' \
    /d "${sounds_path//\//\\}" /f >/dev/null
  touch "$WINEPREFIX/.quadrel-run-ready"
fi
if ! card_ready; then
  # The card's default General MIDI / GS bank, made once by the toolkit's own DLS
  # extraction, and named where the driver's media resources keep it.
  bank=build/windows/defaults/GM_GS.94b
  [ -f "$bank" ] || bash scripts/make-default-bank.sh "$bank"
  bank_path="Z:$root/$bank"
  bank_path=${bank_path//\//\\}
  wr reg add 'HKLM\System\CurrentControlSet\control\MediaResources\Ardel' /v Sound /d "$bank_path" /f >/dev/null
  # The virtual card stands in for the card and its driver; every program of the
  # session shares it, with the default bank in slot 0.
  # Started directly, not through wr: a function run in the background would leave a
  # subshell holding the locks for as long as the card runs.
  build/windows/wine-run.sh build/windows/bin/VirtualCard.exe /PAGES 64 /BANK "$bank_path" \
    >/dev/null 2>&1 7>&- 8>&- &
  for _ in $(seq 50); do
    card_ready && break
    sleep 0.2
  done
  card_ready || { echo "$0: the virtual card did not start" >&2; exit 1; }
  touch "$card_mark"
fi
flock -s 8
flock -u 7

finish() {
  # The last run of this command to end stops the card, if this command started it.
  flock -x 7
  if flock -x -n 8 && [ -f "$card_mark" ]; then
    wr build/windows/bin/cardctl.exe stop >/dev/null 2>&1 || true
    rm -f "$card_mark"
  fi
}
trap finish EXIT
trap "exit 130" INT TERM HUP
wr "build/windows/bin/$program" "$@"
