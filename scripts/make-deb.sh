#!/usr/bin/env bash
# Makes the Debian package of quillmaker-pack and the setup.exe it copies, from the release tree
# that scripts/build.sh builds (optimised, stripped): build/release/deb/quillmaker-pack_<version>_<arch>.deb.
# A CI machine installs it with apt and packs projects without building Quillmaker (README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QM_BUILD_DIR:-$root/build}
release="$build/release"
if [ ! -x "$release/bin/quillmaker-pack" ] || [ ! -f "$release/bin/setup.exe" ]; then
  echo "make-deb: the release tree has no quillmaker-pack and setup.exe: run scripts/build.sh first" >&2
  exit 1
fi
cmake --build "$release" --target quillmaker-pack >/dev/null
rm -rf "$release/deb"
cpack -G DEB --config "$release/CPackConfig.cmake" -B "$release/deb" >/dev/null
rm -rf "$release/deb/_CPack_Packages"
ls "$release"/deb/quillmaker-pack_*.deb
