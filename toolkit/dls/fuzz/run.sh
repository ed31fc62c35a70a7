#!/usr/bin/env bash
# Builds the DLS or the SoundFont fuzz target (CMake preset "fuzz": clang, libFuzzer,
# ASan, UBSan), writes the seed corpora and runs the target in one process for SECONDS
# seconds. The corpus grows in build/fuzz/corpus/TARGET, crash inputs land in
# build/fuzz/crashes/TARGET, the log in build/fuzz/logs/TARGET.log.
# Usage: toolkit/dls/fuzz/run.sh SECONDS [dls|sf2]
set -uo pipefail
seconds=${1:?usage: toolkit/dls/fuzz/run.sh SECONDS [dls|sf2]}
target=${2:-dls}
case "$target" in dls|sf2) ;; *) echo "unknown target $target" >&2; exit 2 ;; esac
cd "$(dirname "$0")/../../.."
command -v clang++ >/dev/null || { echo "clang++ is needed (apt-get install clang)" >&2; exit 1; }
cmake --preset fuzz >/dev/null && cmake --build build/fuzz -j 8 --target "fuzz_$target" toolkit_dls_fuzz_seeds || exit 1
out=build/fuzz
mkdir -p "$out/corpus/$target" "$out/crashes/$target" "$out/logs"
"$out/bin/toolkit_dls_fuzz_seeds" "$out/seeds/dls" "$out/seeds/sf2" || exit 1
"$out/bin/fuzz_$target" "$out/corpus/$target" "$out/seeds/$target" -max_total_time="$seconds" -max_len=65536 \
  -artifact_prefix="$out/crashes/$target/" -print_final_stats=1 >"$out/logs/$target.log" 2>&1
status=$?
runs=$(grep -m1 'stat::number_of_executed_units' "$out/logs/$target.log" | awk '{print $2}')
crashes=$(find "$out/crashes/$target" -type f | wc -l)
echo "$target: executions ${runs:-?}, crash files $crashes, exit $status"
exit $status
