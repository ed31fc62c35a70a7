#!/usr/bin/env bash
# Turns the settings of a fresh installation (a REGEDIT4 file) into the installer's
# WriteRegStr and WriteRegDWORD lines, so the installer writes exactly what the file holds.
# A string that is a bare program name ("Tessaly.exe") becomes that program's quoted path
# in the installation folder. Only keys under the product key are taken (the uninstaller
# removes that key whole), and only plain strings and dwords: anything else stops with
# the line it met.
# Usage: installer/reg-to-nsis.sh SETTINGS.reg > Settings.nsh
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SETTINGS.reg" >&2; exit 2; }
awk -v product='HKEY_LOCAL_MACHINE\\SOFTWARE\\Torvane Corporation\\Quadrel Series' '
function fail(why) { printf "%s:%d: %s: %s\n", FILENAME, FNR, why, $0 > "/dev/stderr"; failed = 1; exit 1 }
{ sub(/\r$/, "") }
FNR == 1 { if ($0 != "REGEDIT4") fail("not a REGEDIT4 file"); next }
/^[ \t]*(;|$)/ { next }
/^\[.*\]$/ {
  key = substr($0, 2, length($0) - 2)
  if (key != product && index(key, product "\\") != 1) fail("a key outside the product key")
  key = substr(key, length("HKEY_LOCAL_MACHINE\\") + 1)
  next
}
key == "" { fail("a value before any key") }
match($0, /^"[^"\\$`]+"=dword:[0-9a-fA-F]+$/) {
  split($0, part, "\"=dword:")
  if (length(part[2]) != 8) fail("a dword of other than eight digits")
  printf "WriteRegDWORD HKLM \"%s\" \"%s\" 0x%s\n", key, substr(part[1], 2), part[2]
  next
}
match($0, /^"[^"\\$`]+"="[^"\\$`]*"$/) {
  split($0, part, "\"=\"")
  name = substr(part[1], 2)
  text = substr(part[2], 1, length(part[2]) - 1)
  if (text ~ /^[A-Za-z0-9_.-]+\.exe$/)
    printf "WriteRegStr HKLM \"%s\" \"%s\" '"'"'\"$INSTDIR\\%s\"'"'"'\n", key, name, text
  else
    printf "WriteRegStr HKLM \"%s\" \"%s\" \"%s\"\n", key, name, text
  next
}
{ fail("not a plain string or dword value") }
END { if (!failed && key == "") { FNR = 0; fail("no key") } }
' "$1"
