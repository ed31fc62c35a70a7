#!/usr/bin/env bash
# tools/screenshot.sh OUT.png SECONDS PROGRAM.exe [ARGS...]
# Runs a Windows program of the build on a private Xvfb inside a Wine desktop window,
# waits, writes a PNG of the screen and ends the program.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 OUT.png SECONDS PROGRAM.exe [ARGS...]" >&2; exit 2; }
out=$1 wait_s=$2; shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
run="$root/build/windows/wine-run.sh"
[ -x "$run" ] || { echo "build the windows preset first" >&2; exit 1; }
for n in $(seq 150 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 0.5
export DISPLAY=$display QUADREL_GRAPHICS=x11
export WINEPREFIX="${WINEPREFIX:-$root/build/windows/wineprefix-shot}"
"$run" cmd /c exit >/dev/null 2>&1 || true   # make the prefix before the clock starts
"$run" explorer /desktop=Shot,1000x740 "$@" >/dev/null 2>&1 &
prog=$!
sleep "$wait_s"
import -display "$display" -window root "$out"
kill $prog 2>/dev/null || true
WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
echo "wrote $out"
