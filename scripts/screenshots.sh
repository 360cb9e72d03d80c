#!/usr/bin/env bash
# Takes screenshots of every page of both wizards and every window of the editor: runs the user
# scenarios against the real programs on a virtual display and keeps a picture of each window
# they pass through, as PNG files in build/screenshots (or the folder given as the argument).
# Run scripts/build.sh first. QM_SCREEN_DPI (144, 192 ...) takes them with the screen at that DPI;
# QM_SCREEN_SIZE (1280x1024 unless set) sizes the virtual display, which a high DPI may need larger.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QM_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$build/screenshots}")
export WINEPREFIX="$build/windows/wineprefix"

rm -rf "$out"
mkdir -p "$out"
"$root/scripts/wine-prefix.sh" start "$WINEPREFIX"
status=0
# The silent scenarios show no window, and their packages are made for another Windows; the
# headless packing scenario needs the packages its own test script makes. Some scenarios click
# and type through xdotool, as under CTest.
QM_XDOTOOL=$(command -v xdotool || true) QM_WINDOWS_VERSION=winxp QM_SCREENSHOTS="Z:${out//\//\\}" \
  xvfb-run -a -s "-screen 0 ${QM_SCREEN_SIZE:-1280x1024}x24" \
  "$root/scripts/wine-run.sh" "$build/windows/tests/win32/user_scenarios.exe" \
  "--editor=Z:${build//\//\\}\\windows\\bin\\Quillmaker.exe" \
  "--setup=Z:${build//\//\\}\\windows\\bin\\setup.exe" --gtest_brief=1 \
  --gtest_filter=-SilentScenario*:HeadlessPackScenario* || status=$?
"$root/scripts/wine-prefix.sh" stop "$WINEPREFIX"

for picture in "$out"/*.bmp; do
  [ -e "$picture" ] || continue
  convert "$picture" "${picture%.bmp}.png" && rm "$picture"
done
echo "$(find "$out" -name '*.png' | wc -l) screenshots in $out"
exit "$status"
