#!/usr/bin/env bash
# The card synthesizer's cost against real time: the real fixture bank, 32 voices held for
# ten seconds of audio on one thread; an optimised native build, then the Windows build
# (the card as it runs) under Wine.
# Usage: bench/synth.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j 8 --target synth_bench >/dev/null
build/bench/bin/synth_bench build/bench/synth-work toolkit/dls/fixtures/FluidR3_GS.dls
cmake --preset windows >/dev/null
cmake --build --preset windows -j 8 --target synth_bench >/dev/null
build/windows/wine-run.sh build/windows/bin/synth_bench.exe build/windows/synth-work \
  "Z:$(pwd)/toolkit/dls/fixtures/FluidR3_GS.dls"
