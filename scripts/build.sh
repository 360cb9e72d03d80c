#!/usr/bin/env bash
# Builds the trees: the native one (portable core, its tests and fuzz targets, with sanitizers),
# the Windows one (Quillmaker.exe, setup.exe and the Windows-side tests), and the release one,
# which holds only the quillmaker-pack that users run: optimised, without sanitizers, stripped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QM_BUILD_DIR:-$root/build}
jobs=${QM_JOBS:-$(nproc)}
# A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The benchmarks are built here too, only so that they keep building; they are measured in a
# Release tree of their own (README, "Benchmarks").
cmake -S "$root" -B "$build/native" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQM_SANITIZE=ON \
  -DQM_BENCHMARKS=ON "${launcher[@]}"
cmake --build "$build/native" -j "$jobs"

cmake -S "$root" -B "$build/windows" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "${launcher[@]}"
cmake --build "$build/windows" -j "$jobs"

cmake -S "$root" -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$build/release" -j "$jobs" --target quillmaker-pack

# quillmaker-pack copies the setup.exe that lies beside it into every package.
cp "$build/windows/bin/setup.exe" "$build/native/bin/setup.exe"
cp "$build/windows/bin/setup.exe" "$build/release/bin/setup.exe"
