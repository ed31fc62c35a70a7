#!/usr/bin/env bash
# DLS to ".94b" conversion benchmark: an optimised native build of the toolkit, then the
# real fixture and a larger collection (Fluid R3 GM trimmed to 24 MB of samples, made by
# the fixture script) converted one after the other. Peak memory is the process's high
# water mark after each conversion.
# Usage: bench/dls/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j 8 --target dls_bench >/dev/null
toolkit/dls/fixtures/make-fixtures.sh --large build/bench/dls-input >/dev/null
for f in toolkit/dls/fixtures/FluidR3_GS.dls build/bench/dls-input/FluidR3_GM-trimmed.dls; do
  build/bench/bin/dls_bench build/bench/dls-work "$f"
done
