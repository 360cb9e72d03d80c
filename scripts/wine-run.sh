#!/usr/bin/env bash
# Runs a Windows program under wine64 in the prefix named by WINEPREFIX.
# QM_WINDOWS_VERSION (winxp, winxp64, vista, win7) sets the version that Wine reports for
# this run only; the prefix goes back to win7 afterwards.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64

set_version() {
  "$wine" reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1
}

if [ -n "${QM_WINDOWS_VERSION:-}" ]; then
  set_version "$QM_WINDOWS_VERSION"
  status=0
  "$wine" "$@" || status=$?
  set_version win7
  exit "$status"
fi
exec "$wine" "$@"
