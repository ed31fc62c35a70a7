#!/usr/bin/env bash
# Builds the toolkit's fuzz targets (CMake preset "fuzz", clang with libFuzzer, ASan and
# UBSan), writes their seed corpora and runs every target at the same time, one process
# each, for SECONDS seconds. Corpora grow in build/fuzz/corpus/<target>, crash inputs
# land in build/fuzz/crashes/<target>, logs in build/fuzz/logs/<target>.log.
# Usage: toolkit/fuzz/run.sh SECONDS
set -uo pipefail
seconds=${1:?usage: toolkit/fuzz/run.sh SECONDS}
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "clang++ is needed (apt-get install clang)" >&2; exit 1; }
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j 8 || exit 1

out=build/fuzz
bin=$out/bin
targets="user_bank list instrument wave map_ini compiled_bank"
"$bin/toolkit_fuzz_seeds" "$out/seeds" || exit 1
pids=()
for t in $targets; do
  mkdir -p "$out/corpus/$t" "$out/crashes/$t" "$out/logs"
  "$bin/fuzz_$t" "$out/corpus/$t" "$out/seeds/$t" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix="$out/crashes/$t/" -print_final_stats=1 >"$out/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done
for t in $targets; do
  runs=$(grep -m1 'stat::number_of_executed_units' "$out/logs/$t.log" | awk '{print $2}')
  crashes=$(find "$out/crashes/$t" -type f | wc -l)
  printf '%-14s executions %-12s crash files %s\n' "$t" "${runs:-?}" "$crashes"
done
exit $status
