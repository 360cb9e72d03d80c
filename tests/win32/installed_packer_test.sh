#!/usr/bin/env bash
# quillmaker-pack installed with `cmake --install`, and from the Debian package that CPack makes
# of it, finds the setup.exe installed with it and packs the same package as the build tree's
# packer given that setup.exe by name.
#
# Usage: installed_packer_test.sh <native build tree> <work folder>
set -euo pipefail
tree=$1 work=$2
pack="$tree/bin/quillmaker-pack"
setup="$tree/bin/setup.exe"
fail() {
  echo "$*" >&2
  exit 1
}
[ -x "$pack" ] && [ -f "$setup" ] || fail "build both trees first (scripts/build.sh): $pack, $setup"

rm -rf "$work"
mkdir -p "$work/Исходники"
head -c 100000 /dev/urandom >"$work/Исходники/app.exe"
source_folder=$(printf 'Z:%s' "$work/Исходники" | tr / '\\')
{
  printf '%s\r\n' \
    '[version]=Quillmaker 1.2.2' '[installinfo]' '[1]=Моя компания' '[2]=Мой продукт' \
    '[3]=1.0' '[4]=%Windows Disk%\Program Files' '[5]=' '[6]=' '[7]=' '[8]=Среднее' \
    '[9]=.1.' '[10]=' '[11]=' '[12]=' '[13]=' '[14]=' '[15]=' \
    '[filesinfo]' \
    '[Name]=Моя компания\Мой продукт\app.exe' "[Path]=$source_folder\\app.exe" \
    '[reginfo]'
} | iconv -f UTF-8 -t CP1251 >"$work/Проект.qmp"

"$pack" "$work/Проект.qmp" "$work/Образец" --setup "$setup" >/dev/null

# Installed into a prefix: bin/quillmaker-pack and share/quillmaker/setup.exe, nothing else.
cmake --install "$tree" --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/quillmaker-pack ./share/quillmaker/setup.exe " ] ||
  fail "cmake --install put: $installed"
"$work/prefix/bin/quillmaker-pack" "$work/Проект.qmp" "$work/Из префикса" >/dev/null
for name in setup.exe setup.info setup.pak; do
  cmp "$work/Образец/$name" "$work/Из префикса/$name"
done

# The Debian package: the same two files under /usr, and the libraries it needs as dependencies.
cpack -G DEB --config "$tree/CPackConfig.cmake" -B "$work/deb" >/dev/null
deb=$(find "$work/deb" -maxdepth 1 -name 'quillmaker-pack_*.deb')
[ -n "$deb" ] || fail "cpack made no quillmaker-pack_*.deb in $work/deb"
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort | tr '\n' ' ')
[ "$contents" = "./usr/bin/quillmaker-pack ./usr/share/quillmaker/setup.exe " ] ||
  fail "the package holds: $contents"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libc6*zlib1g* | *zlib1g*libc6*) ;;
  *) fail "the package depends on: $depends" ;;
esac
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/quillmaker-pack" "$work/Проект.qmp" "$work/Из пакета" >/dev/null
for name in setup.exe setup.info setup.pak; do
  cmp "$work/Образец/$name" "$work/Из пакета/$name"
done
echo "installed packer: ok ($(basename "$deb"))"
