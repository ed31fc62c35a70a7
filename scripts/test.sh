#!/usr/bin/env bash
# Sets up, builds both presets and runs every test: native tests directly, Windows
# tests under Wine in a prefix made fresh for this run. Prints the time of each step.
set -uo pipefail
start=$(date +%s)
cd "$(dirname "$0")/.."
jobs=$(nproc)

# step NAME COMMAND...: runs the command and prints its wall and CPU time.
step() {
  local name=$1
  shift
  local TIMEFORMAT="step $name: %0R s (CPU %0U s user, %0S s system)"
  time "$@"
}

build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }

step setup bash scripts/setup.sh || exit 1
step "native build" build native || exit 1

prefix=build/windows/wineprefix
cmake --preset windows >/dev/null || exit 1
WINEPREFIX=$PWD/$prefix wineserver -k 2>/dev/null
WINEPREFIX=$PWD/$prefix-x11 wineserver -k 2>/dev/null
rm -rf "$prefix" "$prefix-x11"

step "windows build" build windows || exit 1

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

# The Windows tests wait on Wine, on their windows and on each other's processes more than
# they compute, so at least four run at a time (on 2 cores: 71 to 89 s four at a time,
# 114 s two at a time, 77 s six at a time).
wine_jobs=$(( jobs < 4 ? 4 : jobs ))
status=0
step "native tests" ctest --preset native -j "$jobs" || status=1
step "windows tests" ctest --preset windows -j "$wine_jobs" || status=1

WINEPREFIX=$PWD/$prefix wineserver -k 2>/dev/null
WINEPREFIX=$PWD/$prefix-x11 wineserver -k 2>/dev/null
[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
echo "elapsed: $(( $(date +%s) - start )) s"
exit $status
