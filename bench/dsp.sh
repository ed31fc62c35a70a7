#!/usr/bin/env bash
# Prints the DSP access figures: whole-memory memRead and memWrite in 0x8000-word
# blocks and one small command's round trip, through Pendrel.dll and VirtualCard.exe
# running as separate processes under Wine: the path Pendrel takes (block data in the
# connection's data section, frames in its mailbox) and all data in the frames on the
# pipe (a card without sections), each
# beside a raw pipe measured in the same run. Optional argument: card pages (default 64).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset windows >/dev/null
cmake --build --preset windows -j8 --target pendrel_bench >/dev/null
cd build/windows/bin
exec ../wine-run.sh pendrel_bench.exe "${1:-64}"
