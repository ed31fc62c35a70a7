#!/usr/bin/env bash
# Prints the bank compiler's figures: compile time and MB/s for a description of about
# 5 MB of waves and 400 instruments, with table sharing off and on, and the compiled
# size. Runs a native release build, then the Windows build under Wine. Optional
# argument: runs per case (default 3, best time printed).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j8 --target compile_bench >/dev/null
echo "== native (Linux, release)"
build/bench/bin/compile_bench "$runs"
cmake --preset windows >/dev/null
cmake --build --preset windows -j8 --target compile_bench >/dev/null
echo "== Windows build under Wine"
cd build/windows/bin
../wine-run.sh compile_bench.exe "$runs"
