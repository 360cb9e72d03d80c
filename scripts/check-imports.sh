#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that is not part of Windows itself.
set -euo pipefail
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|shlwapi|winmm|msvcrt|uxtheme|windowscodecs|version|ws2_32|api-ms-win-.*)\.dll$'
status=0
for program in "$@"; do
  while read -r dll; do
    if ! printf '%s\n' "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
      echo "$program imports $dll, which is not a system DLL"
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
  echo "$program: $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done
exit "$status"
