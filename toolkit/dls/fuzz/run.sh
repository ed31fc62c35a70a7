#!/usr/bin/env bash
# Builds the DLS fuzz target (CMake preset "fuzz": clang, libFuzzer, ASan, UBSan), writes
# its seed corpus and runs it in one process for SECONDS seconds. The corpus grows in
# build/fuzz/corpus/dls, crash inputs land in build/fuzz/crashes/dls, the log in
# build/fuzz/logs/dls.log.
# Usage: toolkit/dls/fuzz/run.sh SECONDS
set -uo pipefail
seconds=${1:?usage: toolkit/dls/fuzz/run.sh SECONDS}
cd "$(dirname "$0")/../../.."
command -v clang++ >/dev/null || { echo "clang++ is needed (apt-get install clang)" >&2; exit 1; }
cmake --preset fuzz >/dev/null && cmake --build build/fuzz -j 8 --target fuzz_dls toolkit_dls_fuzz_seeds || exit 1
out=build/fuzz
mkdir -p "$out/corpus/dls" "$out/crashes/dls" "$out/logs"
"$out/bin/toolkit_dls_fuzz_seeds" "$out/seeds/dls" || exit 1
"$out/bin/fuzz_dls" "$out/corpus/dls" "$out/seeds/dls" -max_total_time="$seconds" -max_len=65536 \
  -artifact_prefix="$out/crashes/dls/" -print_final_stats=1 >"$out/logs/dls.log" 2>&1
status=$?
runs=$(grep -m1 'stat::number_of_executed_units' "$out/logs/dls.log" | awk '{print $2}')
crashes=$(find "$out/crashes/dls" -type f | wc -l)
echo "dls: executions ${runs:-?}, crash files $crashes, exit $status"
exit $status
