#!/usr/bin/env bash
# The collection conversion benchmark, with an optimised native build, every figure a
# whole process (bench_runner: best and median of RUNS runs, the commands taking turns,
# peak memory the process's high-water mark):
#  1. bankc converting a DLS collection to a ".94b" beside a general DLS library (Debian's
#     libgig, dls_general_load) loading the same file with every instrument and all its
#     samples, and the ratio of the two medians measured in the same run; bankc replaces
#     the ".94b" of its run before, as a user converting again does, and "new" is bankc
#     writing a new ".94b" (the old one removed first, outside its time: on a file system
#     mounted with `discard`, freeing a replaced file's blocks waits for the disk inside
#     the rename, a cost of the file system rather than of the conversion); beside them the
#     floor, a plain copy of the collection written as bankc writes its output (under a
#     temporary name, put in place over the one before: dls_file_copy) and its ratio to
#     the general library, measured in a run of their own; each ".94b" is checked against
#     bench/dls/checksums.txt, the banks as bankc wrote them before its reads and writes
#     were batched (output unchanged byte for byte);
#  2. SoundFont collections beside the DLS made from them;
#  3. the fit: the full Fluid R3 GM set (DLS and SoundFont) made to fit a 64 MB card,
#     then placed into an empty virtual card of 64 MB.
# Collections: the Fluid R3 GS fixture, a generated one of about 30 MB, Fluid R3 GM
# trimmed to 22 MB, TimGM6mb and sf_GMbank (Debian's GM sets, converted to DLS by the
# fixture script's converter), and the full Fluid R3 GM.
# Usage: bench/dls/run.sh [RUNS]   (default 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-7}"
scripts/install-packages.sh libgig-dev fluid-soundfont-gs fluid-soundfont-gm timgm6mb-soundfont csound-soundfont >/dev/null
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j 8 --target bankc bench_runner dls_make_collection dls_file_copy card_place dls_general_load >/dev/null
bin=build/bench/bin
in=build/bench/dls-input
work=build/bench/dls-work
sf2=/usr/share/sounds/sf2
mkdir -p "$in"
export SOURCE_DATE_EPOCH=1700000000
[ -f "$in/FluidR3_GM-trimmed.dls" ] || toolkit/dls/fixtures/make-fixtures.sh --large "$in" >/dev/null
for n in TimGM6mb sf_GMbank FluidR3_GM; do
  [ -f "$in/$n.dls" ] || node toolkit/dls/fixtures/sf2-to-dls.mjs "$sf2/$n.sf2" "$in/$n.dls" >/dev/null
done
[ -f "$in/generated-30MB.dls" ] || "$bin/dls_make_collection" "$in/generated-30MB.dls" 30 >/dev/null

# A fresh folder per collection, the input copied in; the ".94b" is named after the input.
stage() {
  local d="$work/$(basename "$1")"
  rm -rf "$d"; mkdir -p "$d"; cp "$1" "$d/"
  echo "$d/$(basename "$1")"
}
field() { awk -v l="$1" -v f="$2" '$1==l { for (i = 2; i < NF; i++) if ($i == f) print $(i+1) }' <<<"$3"; }
checksum() {
  local sum expected
  sum=$(sha256sum <"$1.94b" | cut -d' ' -f1)
  expected=$(awk -v n="$(basename "$1")" '$2==n { print $1 }' bench/dls/checksums.txt)
  if [ "$sum" = "$expected" ]; then echo "unchanged"; else echo "CHANGED ${sum:0:16}"; fi
}
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

echo "== DLS to .94b beside a general DLS library loading the same file ($runs runs each, s)"
printf '%-24s %7s | %-22s %-8s | %-22s %-8s | %-5s | %-13s | %-13s | %s\n' collection "MB" "bankc best/median" peak \
  "general best/median" peak ratio "new (ratio)" "copy (ratio)" ".94b"
for f in toolkit/dls/fixtures/FluidR3_GS.dls "$in/generated-30MB.dls" "$in/FluidR3_GM-trimmed.dls" \
         "$in/TimGM6mb.dls" "$in/sf_GMbank.dls"; do
  p=$(stage "$f")
  out=$("$bin/bench_runner" "$runs" bankc -- "$bin/bankc" "$p" "$p.94b" --- general -- "$bin/dls_general_load" "$p" \
        --- new --remove "$p.94b" -- "$bin/bankc" "$p" "$p.94b")
  # The copy in a run of its own: the writing of its output would hold up bankc's.
  floor=$("$bin/bench_runner" "$runs" copy -- "$bin/dls_file_copy" "$p" "$p.copy" --- general -- "$bin/dls_general_load" "$p")
  rm -f "$p.copy"
  "$bin/bankc" "$p" "$p.94b" >/dev/null 2>&1
  ratio() { awk -v a="$(field "$1" median "$2")" -v b="$(field general median "$2")" 'BEGIN { printf "%.2f", a / b }'; }
  printf '%-24s %7s | %9s / %-10s %5s MB | %9s / %-10s %5s MB | %-5s | %6s (%s) | %6s (%s) | %s\n' "$(basename "$f")" "$(mb "$f")" \
    "$(field bankc best "$out")" "$(field bankc median "$out")" "$(field bankc peak "$out")" \
    "$(field general best "$out")" "$(field general median "$out")" "$(field general peak "$out")" \
    "$(ratio bankc "$out")" "$(field new median "$out")" "$(ratio new "$out")" \
    "$(field copy median "$floor")" "$(ratio copy "$floor")" "$(checksum "$p")"
done

echo
echo "== SoundFont beside its DLS conversion, to .94b ($runs runs each, s)"
for n in FluidR3_GS TimGM6mb sf_GMbank; do
  if [ "$n" = FluidR3_GS ]; then d=toolkit/dls/fixtures/$n.dls; s=toolkit/dls/fixtures/$n.sf2; else d=$in/$n.dls; s=$sf2/$n.sf2; fi
  pd=$(stage "$d"); ps=$(stage "$s")
  out=$("$bin/bench_runner" "$runs" sf2 -- "$bin/bankc" "$ps" "$ps.94b" --- dls -- "$bin/bankc" "$pd" "$pd.94b")
  printf '%-12s .sf2 %5s MB: %s / %s s, peak %s MB, .94b %s | .dls %5s MB: %s / %s s, peak %s MB\n' "$n" \
    "$(mb "$s")" "$(field sf2 best "$out")" "$(field sf2 median "$out")" "$(field sf2 peak "$out")" "$(checksum "$ps")" \
    "$(mb "$d")" "$(field dls best "$out")" "$(field dls median "$out")" "$(field dls peak "$out")"
done

echo
echo "== The full Fluid R3 GM made to fit a 64 MB card (3 runs each, s)"
pd=$(stage "$in/FluidR3_GM.dls"); ps=$(stage "$sf2/FluidR3_GM.sf2")
out=$("$bin/bench_runner" 3 sf2 -- "$bin/bankc" --fit-memory 64M "$ps" "$ps.94b" \
      --- dls -- "$bin/bankc" --fit-memory 64M "$pd" "$pd.94b")
for kind in dls sf2; do
  if [ $kind = dls ]; then p=$pd; else p=$ps; fi
  "$bin/bankc" --fit-memory 64M "$p" "$p.94b" >/dev/null 2>"$p.report"
  printf '%s: %s MB -> %s MB .94b in %s / %s s, peak %s MB; %s waves changed (%s)\n' "$(basename "$p")" "$(mb "$p")" \
    "$(mb "$p.94b")" "$(field $kind best "$out")" "$(field $kind median "$out")" "$(field $kind peak "$out")" \
    "$(grep -c '^fit: wave' "$p.report")" "$(grep '^fit: [0-9]' "$p.report" | sed 's/^fit: //')"
  "$bin/card_place" 512 "$p.94b" | sed 's|^.*/||'
done
