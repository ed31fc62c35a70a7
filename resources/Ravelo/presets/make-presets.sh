#!/usr/bin/env bash
# Writes Default.sfx beside this script from factory-presets.txt with the native build's
# make_factory_presets (the console's own preset code). --keys lists the source's keys.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
cd "$root"
cmake --preset native >/dev/null
cmake --build --preset native --target make_factory_presets >/dev/null
if [ "${1:-}" = "--keys" ]; then
  exec build/native/bin/make_factory_presets --keys
fi
build/native/bin/make_factory_presets "$here/factory-presets.txt" "$here/Default.sfx"
