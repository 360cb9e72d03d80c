#!/usr/bin/env bash
# Runs a Windows program under wine64 in the prefix named by WINEPREFIX.
# QM_WINDOWS_VERSION (winxp, winxp64, vista, win7) sets the version that Wine reports for
# this run only; the prefix goes back to win7 afterwards.
# QM_SCREEN_DPI (96, 144, 192 ...) sets the screen's DPI (LogPixels) for this run only; the prefix
# goes back to 96 afterwards.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
export WINEPREFIX
# Wine maps file names through the Unix locale; without a UTF-8 one (a minimal Debian sets none)
# every Cyrillic file name fails. C.UTF-8 is always present.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64

# Right after another program of the prefix ended, "reg" now and then fails to start; it is tried
# again a few times before the run gives up, saying why.
set_version() {
  for attempt in 1 2 3 4 5; do
    if "$wine" reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1; then
      return 0
    fi
    sleep 1
  done
  echo "wine-run: cannot make Wine report the Windows version $1" >&2
  return 1
}

set_dpi() {
  for attempt in 1 2 3 4 5; do
    if "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; then
      return 0
    fi
    sleep 1
  done
  echo "wine-run: cannot set the screen's DPI to $1" >&2
  return 1
}

if [ -n "${QM_WINDOWS_VERSION:-}" ] || [ -n "${QM_SCREEN_DPI:-}" ]; then
  [ -z "${QM_WINDOWS_VERSION:-}" ] || set_version "$QM_WINDOWS_VERSION"
  [ -z "${QM_SCREEN_DPI:-}" ] || set_dpi "$QM_SCREEN_DPI"
  status=0
  "$wine" "$@" || status=$?
  [ -z "${QM_SCREEN_DPI:-}" ] || set_dpi 96
  [ -z "${QM_WINDOWS_VERSION:-}" ] || set_version win7
  exit "$status"
fi
exec "$wine" "$@"
