#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that is not part of Windows itself.
# With --system-folder-only, fails when it imports a DLL that Windows might look for in the
# program's own folder: only the known DLLs that Windows maps from the system folder before the
# program starts are allowed (kernel32, and msvcrt and ntdll of the C runtime). Any other DLL, and
# the DLLs that it imports in turn, would be looked for beside the program while it starts, before
# it can restrict the search; a program started from a downloads folder delay-loads them instead.
set -euo pipefail
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|shlwapi|winmm|msvcrt|uxtheme|windowscodecs|version|ws2_32|api-ms-win-.*)\.dll$'
refusal='which is not a system DLL'
if [ "${1:-}" = --system-folder-only ]; then
  shift
  system_dlls='^(kernel32|msvcrt|ntdll)\.dll$'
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
