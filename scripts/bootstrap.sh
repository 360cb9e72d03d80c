#!/usr/bin/env bash
# Installs every Debian package that building and testing Quillmaker need (fp-utils brings
# chmcmd, which compiles the help file; osslsigncode and openssl sign and check packages in the
# signing tests; dpkg-dev and file let CPack make the packer's Debian package), and fetches the
# Debian source of liblzma, which the Windows build compiles with the cross compiler (dpkg-dev
# unpacks it), into the build folder (QM_BUILD_DIR, as for scripts/build.sh).
# Idempotent: packages already present and a source already fetched are left alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QM_BUILD_DIR:-$root/build}

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev zlib1g-dev libssl-dev liblzma-dev dpkg-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 fonts-wine
  xvfb xauth xdotool imagemagick
  fp-utils
  osslsigncode openssl
  file
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present"
else
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

"$root/scripts/fetch-sources.sh" xz-utils liblzma-dev "$build/sources"
