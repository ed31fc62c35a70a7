#!/usr/bin/env bash
# Prints how long the bank manager takes to pass a flood of MIDI In events (sent by
# `cardctl midi-in`) on to MIDI Out, each note with its patch, and how long its window
# took at most to answer meanwhile; every program runs as its own process, in a prefix of
# the benchmark's own (build/windows/wineprefix-bench) whose settings choose the card's
# MIDI ports. Optional argument: the number of events (default 10000).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake --preset windows >/dev/null
cmake --build --preset windows -j8 --target midi_flood_bench >/dev/null
export WINEPREFIX=$root/build/windows/wineprefix-bench
run=build/windows/wine-run.sh
section='HKLM\SOFTWARE\Torvane Corporation\Quadrel Series\Memory Manager\Midi Devices'
"$run" regedit /S "$root/resources/defaults/quadrel-defaults.reg"
"$run" reg add "$section" /v 'Midi Out' /d 'Ardel 9407, Midi Out' /f >/dev/null
"$run" reg add "$section" /v 'Midi In' /d 'Ardel 9407, Midi In' /f >/dev/null
cd build/windows/bin
exec ../wine-run.sh midi_flood_bench.exe "${1:-10000}"
