#!/usr/bin/env bash
# Writes the release into BUILD/release: the installer QuadrelSetup-VERSION.exe, a zip of
# the same files Quadrel-VERSION.zip, and SHA256SUMS for both. The files are the build's
# deliverables and card stand-ins without their debug information, the default GS bank,
# the factory presets and the effects console's test sounds; the installer also writes a
# fresh installation's settings (resources/defaults/quadrel-defaults.reg). Every date in
# them is the commit's, so two builds of one commit give the same bytes.
# Usage: installer/package.sh [BUILD]   (BUILD: the windows build folder, build/windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
version=$(sed -n 's/^project(Quadrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
bank=$build/defaults/GM_GS.94b
[ -f "$bank" ] || { echo "$0: no default bank $bank (scripts/make-default-bank.sh makes it)" >&2; exit 1; }
# The commit's time for every date the tools write (strip's PE time stamps, the zip).
export SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1767225600)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
files=$stage/files
mkdir -p "$files/Banks" "$files/Presets" "$files/Sounds"
for name in Tessaly.exe Ravelo.exe QuadrelManager.exe Pendrel.dll Lumora.dll Brisane.dll MxMidi32.dll VirtualCard.exe Ondrix.dll; do
  i686-w64-mingw32-strip -o "$files/$name" "$build/bin/$name"
done
cp "$bank" "$files/Banks/GM_GS.94b"
cp "$build/bin/Presets/Default.sfx" "$files/Presets/Default.sfx"
cp "$build"/bin/Sounds/*.pcm "$files/Sounds/"
find "$files" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

bash "$root/installer/reg-to-nsis.sh" "$root/resources/defaults/quadrel-defaults.reg" > "$stage/Settings.nsh"

setup=QuadrelSetup-$version.exe
zip=Quadrel-$version.zip
makensis -V2 -DBIN="$files" -DBANK="$files/Banks/GM_GS.94b" -DSETTINGS="$stage/Settings.nsh" -DVERSION="$version" \
  -DOUTFILE="$stage/$setup" \
  "$root/installer/Quadrel.nsi"
(cd "$files" && find . -type f | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$stage/$zip")
(cd "$stage" && sha256sum "$setup" "$zip" > SHA256SUMS)

mkdir -p "$build/release"
for name in "$setup" "$zip" SHA256SUMS; do
  cp "$stage/$name" "$build/release/.$name.tmp"
  mv "$build/release/.$name.tmp" "$build/release/$name"
done
cat "$build/release/SHA256SUMS"
