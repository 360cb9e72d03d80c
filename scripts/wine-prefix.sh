#!/usr/bin/env bash
# wine-prefix.sh start PREFIX: creates the Wine prefix once and starts a persistent wineserver.
# wine-prefix.sh stop PREFIX: stops that wineserver.
set -euo pipefail
action=${1:?start or stop}
prefix=${2:?prefix path}
case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
export WINEPREFIX="$prefix"
# Wine maps file names through the Unix locale; without a UTF-8 one (a minimal Debian sets none)
# every Cyrillic file name fails. C.UTF-8 is always present.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ "$action" = stop ]; then
  wineserver -k >/dev/null 2>&1 || true
  exit 0
fi

if [ ! -f "$prefix/.quillmaker-ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
  # The tests run on a virtual display without a window manager; windows that Wine hands to a
  # window manager then take about two seconds to close. Wine manages them itself instead.
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.quillmaker-ready"
fi

# The user folders of a new prefix are links into $HOME, and Wine links a missing one there again
# (an emptied desktop that a test removed, say); make them real folders before every run, so that
# nothing a test writes or removes lies outside the build tree.
for link in "$prefix"/drive_c/users/*/*; do
  if [ -L "$link" ]; then
    rm "$link"
    mkdir -p "$link"
  fi
done

# A persistent server keeps Wine's start-up cost out of every test; its output goes nowhere so
# that no test waits on a pipe it holds. wineserver puts itself in the background once it is
# ready to take connections.
setsid wineserver -p300 </dev/null >/dev/null 2>&1 || true

# Wine's own services (explorer, services.exe ...) start with the first program and inherit its
# output; start them here, with output nowhere, and make sure a program really runs before the
# first test does.
# (Output goes to a file, not a pipe: a service holding a pipe would keep its reader waiting.)
answer="$prefix/.quillmaker-answer"
for attempt in 1 2 3 4 5; do
  /usr/lib/wine/wine64 cmd /c echo ready </dev/null >"$answer" 2>/dev/null || true
  if grep -q ready "$answer"; then
    rm -f "$answer"
    exit 0
  fi
  sleep 2
done
echo "wine-prefix: Wine does not run programs in $prefix" >&2
exit 1
