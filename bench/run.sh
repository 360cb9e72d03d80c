#!/usr/bin/env bash
# Every speed figure in one run, on one corpus of real files, each printed as a ratio against its
# limit measured in the same run:
#   1. packing at each level: quillmaker-pack against bare single-threaded zlib, pigz and
#      makensis (time, size, peak memory), and the compression step against zlib; "Ультра"
#      against makensis with solid LZMA and "xz -9", its unpacking against "xz -d"; the corpus
#      with every file twice against the corpus once;
#   2. under Wine, the setup program: install, roll-back and removal against plain Win32 copying
#      and deletion, unpack at start against bare inflate;
#   3. under Wine, the editor's window on a project of 100,000 files against one of 100.
# The corpus (bench/make-corpus.sh) and the peers (Debian's pigz, xz-utils and nsis, installed
# here when missing) belong to this command, not to the build's bootstrap. Not part of CI: it takes
# about half an hour on two cores and wants the machine to itself. QM_BENCH_WITHOUT_MAKENSIS=1
# leaves makensis out (neither installed nor run): the limits measured against it are then
# printed as not measured.
#
#   bench/run.sh [work folder, default $TMPDIR/quillmaker-bench] [runs of each packing, default 2]
#
# Exit status 0 when every figure holds its limit, 1 when one misses, 2 when a step fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-${TMPDIR:-/tmp}/quillmaker-bench}
runs=${2:-2}
case "$work" in /*) ;; *) work="$PWD/$work" ;; esac
cd "$root"

fail() {
  echo "bench/run.sh: $*" >&2
  exit 2
}

# --- The peers ------------------------------------------------------------------------------------
missing=()
command -v pigz >/dev/null || missing+=(pigz)
command -v xz >/dev/null || missing+=(xz-utils)
if [ "${QM_BENCH_WITHOUT_MAKENSIS:-0}" != 1 ]; then
  command -v makensis >/dev/null || missing+=(nsis)
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "installing the peers: ${missing[*]}"
  "${sudo[@]}" apt-get install -y -q "${missing[@]}" >/dev/null || fail "cannot install ${missing[*]}"
fi

# --- The programs ---------------------------------------------------------------------------------
if [ ! -f build/windows/bin/setup.exe ]; then
  scripts/build.sh >/dev/null || fail "the build failed"
fi
cmake --build build/windows --target setup Quillmaker install_bench plain_cutter editor_window_bench >/dev/null ||
  fail "the Windows benchmarks do not build"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BENCHMARKS=ON >/dev/null &&
  cmake --build build/bench --target peers_bench quillmaker-pack >/dev/null ||
  fail "the native benchmarks do not build"

# --- The corpus -----------------------------------------------------------------------------------
mkdir -p "$work"
bench/make-corpus.sh "$work/corpus" || fail "no corpus"
windows_path() { echo "Z:${1//\//\\}"; }

prefix="$work/wineprefix"
scripts/wine-prefix.sh start "$prefix" || fail "no Wine prefix"
trap 'scripts/wine-prefix.sh stop "$prefix"' EXIT
under_wine=(env WINEPREFIX="$prefix" xvfb-run -a -s "-screen 0 1280x1024x24" scripts/wine-run.sh)

statuses=()
run_part() {
  local name=$1
  shift
  echo
  echo "=== $name"
  "$@"
  local status=$?
  statuses+=("$name: $(case $status in 0) echo "every limit held" ;; 1) echo "a limit MISSED" ;; *) echo "FAILED ($status)" ;; esac)")
  return 0
}

run_part "packing" build/bench/bench/peers_bench "$work/corpus" "$work/peers" build/bench/bin/quillmaker-pack \
  build/windows/bin/setup.exe "$runs"
rm -rf "$work/peers"
mkdir -p "$work/install"
# The wizard's pages accept only Windows XP for the benchmark's package.
run_part "setup program under Wine" env QM_WINDOWS_VERSION=winxp "${under_wine[@]}" build/windows/bench/install_bench.exe \
  "$(windows_path "$work/corpus")" "$(windows_path "$work/install")"
rm -rf "$work/install"
run_part "editor under Wine" "${under_wine[@]}" build/windows/bench/win32/editor_window_bench.exe "$(windows_path "$work")"

echo
echo "=== Summary"
worst=0
for line in "${statuses[@]}"; do
  echo "$line"
  case "$line" in *MISSED*) [ $worst -ge 1 ] || worst=1 ;; *FAILED*) worst=2 ;; esac
done
exit $worst
