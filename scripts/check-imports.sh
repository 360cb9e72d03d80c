#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that is not part of Windows itself.
# With --system-folder-only, fails when it imports a DLL that Windows might look for in the
# program's own folder: only the DLLs that Windows always takes from the system folder (the known
# DLLs of every supported version) are allowed, and comctl32, which the manifest binds to the
# system's side-by-side copy. A setup program, started from a downloads folder, must not load a
# DLL planted there before it can restrict the search itself.
set -euo pipefail
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|shlwapi|winmm|msvcrt|uxtheme|windowscodecs|version|ws2_32|api-ms-win-.*)\.dll$'
refusal='which is not a system DLL'
if [ "${1:-}" = --system-folder-only ]; then
  shift
  system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|shlwapi|msvcrt)\.dll$'
  refusal='which Windows may look for in the program folder'
fi
status=0
for program in "$@"; do
  while read -r dll; do
    if ! printf '%s\n' "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
      echo "$program imports $dll, $refusal"
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
  echo "$program: $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done
exit "$status"
