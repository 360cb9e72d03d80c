#!/usr/bin/env bash
# Starts the editor under Wine, in the Wine prefix of the build tree. Run scripts/build.sh first.
# Without a display it starts a virtual one, so the editor still runs (for screenshots).
# Arguments go to the editor: "/pack <project> <folder>" packs without a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QM_BUILD_DIR:-$root/build}
export WINEPREFIX="$build/windows/wineprefix"

"$root/scripts/wine-prefix.sh" start "$WINEPREFIX"
# Packing with /pack opens no window, so it needs no display.
if [ -n "${DISPLAY:-}" ] || [ "${1:-}" = "/pack" ]; then
  exec "$root/scripts/wine-run.sh" "$build/windows/bin/Quillmaker.exe" "$@"
fi
echo "No DISPLAY: starting the editor on a virtual display (xvfb-run)."
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/scripts/wine-run.sh" "$build/windows/bin/Quillmaker.exe" "$@"
