#!/usr/bin/env bash
# Builds the card's default General MIDI / GS bank: the Fluid R3 GS collection of
# toolkit/dls/fixtures extracted and compiled into OUT.94b by bankc, the native one
# when it is built (it is faster), else the Windows one under Wine. The bank's name is
# OUT's file name.
# Usage: scripts/make-default-bank.sh OUT.94b
set -euo pipefail
if [ $# -ne 1 ] || [ "${1##*.}" != "94b" ]; then
  echo "usage: $0 OUT.94b" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
fixture=$root/toolkit/dls/fixtures/FluidR3_GS.dls
out_dir=$(dirname "$1")
mkdir -p "$out_dir"
out=$(cd "$out_dir" && pwd)/$(basename "$1")
name=$(basename "$out" .94b)

native=$root/build/native/bin/bankc
windows=$root/build/windows/bin/bankc.exe
if [ -x "$native" ]; then
  run=("$native")
  drive=""
elif [ -f "$windows" ]; then
  run=("$root/build/windows/wine-run.sh" "$windows")
  drive="Z:"
else
  echo "$0: no bankc; build it first: cmake --preset native && cmake --build --preset native --target bankc" >&2
  exit 1
fi

# The job's working files and report go beside its input and output: a folder of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixture" "$work/$name.dls"
"${run[@]}" "$drive$work/$name.dls" "$drive$work/$name.94b"
mv "$work/$name.94b" "$out"
echo "$out: $(stat -c %s "$out") bytes"
