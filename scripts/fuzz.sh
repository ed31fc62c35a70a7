#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan, UBSan), writes every seed corpus and
# runs the named targets at the same time, one fuzzing job each, for SECONDS seconds. A
# crash does not end the run: each one leaves its input in build/fuzz/crashes/<target>
# and the fuzzing goes on. Corpora grow in build/fuzz/corpus/<target>, logs in
# build/fuzz/logs/<target>.log; a line per target gives its executions and crash files.
# Usage: scripts/fuzz.sh SECONDS TARGET...   (targets: the fuzz_<target> binaries)
set -uo pipefail
seconds=${1:?usage: scripts/fuzz.sh SECONDS TARGET...}
shift
[ $# -gt 0 ] || { echo "usage: scripts/fuzz.sh SECONDS TARGET..." >&2; exit 2; }
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null || { echo "clang++ is needed (apt-get install clang)" >&2; exit 1; }
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j 8 || exit 1

out=build/fuzz
bin=$out/bin
for writer in toolkit_fuzz_seeds toolkit_road_fuzz_seeds card_fuzz_seeds card_model_fuzz_seeds ravelo_fuzz_seeds; do
  "$bin/$writer" "$out/seeds" || exit 1
done
"$bin/toolkit_dls_fuzz_seeds" "$out/seeds/dls" "$out/seeds/sf2" || exit 1
pids=()
for t in "$@"; do
  [ -x "$bin/fuzz_$t" ] || { echo "no fuzz target $t" >&2; exit 2; }
  mkdir -p "$out/corpus/$t" "$out/seeds/$t" "$out/crashes/$t" "$out/logs"
  "$bin/fuzz_$t" "$out/corpus/$t" "$out/seeds/$t" -max_total_time="$seconds" -max_len=65536 \
    -fork=1 -ignore_crashes=1 -artifact_prefix="$out/crashes/$t/" >"$out/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for t in "$@"; do
  runs=$(grep -E '^#[0-9]+:' "$out/logs/$t.log" | tail -1 | sed -E 's/^#([0-9]+):.*/\1/')
  crashes=$(find "$out/crashes/$t" -type f | wc -l)
  printf '%-16s executions %-12s crash files %s\n' "$t" "${runs:-?}" "$crashes"
done
exit $status
