#!/usr/bin/env bash
# Fetches the Debian source package of a library that the Windows programs link statically, in
# the version of the machine's own development package, so that the Windows build and the native
# one compile the same code. When the archive no longer serves the source of the installed
# version (a point release replaced it), the development package is brought to the version whose
# source is served. apt works from a configuration of its own under the target folder:
# the machine's Debian sources, taken as source ("deb-src") entries, with lists and cache beside
# them; nothing of the machine's apt setup is changed.
#
#   scripts/fetch-sources.sh <source package> <development package> <target folder>
#
# Leaves the unpacked source in <target folder>/<source package> (a link to the versioned
# folder) and does nothing when that version is there already.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 <source package> <development package> <target folder>" >&2
  exit 2
fi
source_package=$1
dev_package=$2
target=$3
mkdir -p "$target"
target=$(cd "$target" && pwd)

installed_version() { dpkg-query -W -f='${Version}' "$dev_package" 2>/dev/null; }
version=$(installed_version) || {
  echo "fetch-sources: $dev_package is not installed (scripts/bootstrap.sh installs it)" >&2
  exit 1
}
stamp="$target/$source_package.version"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -d "$target/$source_package/" ]; then
  exit 0
fi

apt_root="$target/apt"
rm -rf "$apt_root"
mkdir -p "$apt_root/sources.list.d" "$apt_root/lists/partial" "$apt_root/cache/archives/partial" \
  "$apt_root/preferences.d"

# The machine's Debian entries for its own release, as source entries: one-line entries from
# sources.list and deb822 paragraphs from sources.list.d/*.sources.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -f /etc/apt/sources.list ]; then
  awk -v codename="$codename" '
    $1 == "deb" {
      suite = ($2 ~ /^\[/) ? $4 : $3
      if (index(suite, codename) == 1) { $1 = "deb-src"; print }
    }' /etc/apt/sources.list >"$apt_root/sources.list"
else
  : >"$apt_root/sources.list"
fi
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  awk -v codename="$codename" '
    function flush() {
      if (paragraph != "" && is_deb && has_suite) printf "%s\n", paragraph
      paragraph = ""; is_deb = 0; has_suite = 0
    }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ {
      if ($0 ~ /[ \t]deb([ \t]|$)/) is_deb = 1
      paragraph = paragraph "Types: deb-src\n"; next
    }
    /^Suites:/ {
      for (i = 2; i <= NF; i++) if (index($i, codename) == 1) has_suite = 1
    }
    { paragraph = paragraph $0 "\n" }
    END { flush() }' "$file" >"$apt_root/sources.list.d/$(basename "$file")"
done

apt_options=(
  -o "Dir::Etc::SourceList=$apt_root/sources.list"
  -o "Dir::Etc::SourceParts=$apt_root/sources.list.d"
  -o "Dir::Etc::Preferences=$apt_root/preferences"
  -o "Dir::Etc::PreferencesParts=$apt_root/preferences.d"
  -o "Dir::State::Lists=$apt_root/lists"
  -o "Dir::Cache=$apt_root/cache"
  -o "Dir::State::Status=/var/lib/dpkg/status"
  -o "APT::Sandbox::User=$(id -un)"
  -o "Debug::NoLocking=true"
)
apt-get "${apt_options[@]}" -q update >/dev/null
served=$(apt-cache "${apt_options[@]}" showsrc "$source_package" | awk '/^Version:/ { print $2 }')
if ! grep -qxF "$version" <<<"$served"; then
  newest=$(sort -V <<<"$served" | tail -n 1)
  [ -n "$newest" ] || { echo "fetch-sources: no source package $source_package is served" >&2; exit 1; }
  echo "fetch-sources: the source of $dev_package $version is no longer served; installing $newest"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -q update >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$dev_package=$newest" >/dev/null
  version=$(installed_version)
  [ "$version" = "$newest" ] || { echo "fetch-sources: $dev_package $newest did not install" >&2; exit 1; }
fi
(cd "$target" && apt-get "${apt_options[@]}" -q source "$source_package=$version" >/dev/null)

upstream=${version#*:}
upstream=${upstream%-*}
folder="$target/$source_package-$upstream"
[ -d "$folder" ] || {
  echo "fetch-sources: $source_package $version did not unpack into $folder" >&2
  exit 1
}
ln -sfn "$(basename "$folder")" "$target/$source_package"
echo "$version" >"$stamp"
