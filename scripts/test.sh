#!/usr/bin/env bash
# Sets up, builds both presets and runs every test: native tests directly, Windows
# tests under Wine in a prefix made fresh for this run.
set -uo pipefail
start=$(date +%s)
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
jobs=$(nproc)
cmake --preset native >/dev/null && cmake --build --preset native -j "$jobs" || exit 1
cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs" || exit 1

prefix=build/windows/wineprefix
WINEPREFIX=$PWD/$prefix wineserver -k 2>/dev/null
WINEPREFIX=$PWD/$prefix-x11 wineserver -k 2>/dev/null
rm -rf "$prefix" "$prefix-x11"

# Tests that draw real windows get an X server of their own.
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
fi

status=0
ctest --preset native -j "$jobs" || status=1
ctest --preset windows -j "$jobs" || status=1

WINEPREFIX=$PWD/$prefix wineserver -k 2>/dev/null
WINEPREFIX=$PWD/$prefix-x11 wineserver -k 2>/dev/null
[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
echo "elapsed: $(( $(date +%s) - start )) s"
exit $status
