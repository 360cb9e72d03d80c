#!/usr/bin/env bash
# start-setup.sh PROGRAM: starts a setup program under Wine, in the Wine prefix of the build tree,
# as a double click on it does on Windows: setup.exe in a package folder, or Uninstall.exe in the
# folder an installation left it in. It runs with its own folder as the current folder, where it
# looks for its files, and Wine reports Windows XP (Wine's own default, Windows 7, is not among
# the systems a package can allow). Without a display it starts a virtual one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QM_BUILD_DIR:-$root/build}
program=$(realpath "${1:?the path of setup.exe or Uninstall.exe}")
export WINEPREFIX="$build/windows/wineprefix"
export QM_WINDOWS_VERSION=${QM_WINDOWS_VERSION:-winxp}

"$root/scripts/wine-prefix.sh" start "$WINEPREFIX"
cd "$(dirname "$program")"
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/scripts/wine-run.sh" "$program"
fi
echo "No DISPLAY: starting the setup program on a virtual display (xvfb-run)."
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/wine-run.sh" "$program"
