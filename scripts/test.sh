#!/usr/bin/env bash
# Builds everything and runs every test: the native tests, then the Windows-side tests under
# Wine on a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QM_BUILD_DIR:-$root/build}

"$root/scripts/build.sh"

ctest --test-dir "$build/native" --output-on-failure -j "$(nproc)"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build/windows" --output-on-failure
