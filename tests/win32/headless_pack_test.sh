#!/usr/bin/env bash
# One project packed without a window, natively and under Wine, gives one package, at every
# compression level and in both forms, a folder or one setup.exe; the native package (at
# "Ультра", with files stored once) installs through its setup.exe under Wine. A level this
# version does not know is refused by both commands. A throw-away certificate signs the one-file
# setup.exe and the uninstaller it carries; both pass osslsigncode's check, setup.exe copied alone
# installs under Wine, and the Uninstall.exe it wrote is checked in turn.
#
# Usage: headless_pack_test.sh <quillmaker-pack> <wine-run.sh> <user_scenarios.exe>
#                              <Quillmaker.exe> <setup.exe> <work folder>
# WINEPREFIX names the prefix of the Wine tests.
set -euo pipefail
pack=$1 wine_run=$2 scenarios=$3 editor=$4 setup=$5 work=$6
if [ ! -x "$pack" ]; then
  echo "quillmaker-pack is not at $pack: build the native tree first (scripts/build.sh)" >&2
  exit 1
fi

rm -rf "$work"
sources="$work/Исходники"
mkdir -p "$sources/Папка с данными"
head -c 300000 /dev/urandom >"$sources/app.exe"
printf 'Отчёт за год\r\nвторая строка\r\n' >"$sources/Папка с данными/данные.txt"
: >"$sources/пусто.txt"
# A picture of 1 by 1 pixels: the file header, the information header and one padded row.
printf 'BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x04\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x40\x20\x00' \
  >"$sources/фон.bmp"

# The Windows path of a file here, through Wine's Z: drive.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
source_folder=$(windows_path "$sources")

# The project file as the editor writes it (code page 1251, CR LF), at the given level. Flags:
# Windows XP, consent for desktop shortcuts, the full-screen picture, and those given; the
# uninstaller, when asked for, goes to "Uninstall\" of the installation folder.
write_project() {
  local level=$1 file=$2 more_flags=${3:-} uninstall=${4:-}
  {
    printf '%s\r\n' \
      '[version]=Quillmaker 1.2.2' '[installinfo]' '[1]=Моя компания' '[2]=Мой продукт' \
      '[3]=1.0' '[4]=%Windows Disk%\Program Files' '[5]=' '[6]=' '[7]=' "[8]=$level" \
      "[9]=.1..5..9.$more_flags" '[10]=' "[11]=$uninstall" '[12]=' "[13]=$source_folder\\фон.bmp" '[14]=' '[15]=' \
      '[filesinfo]' \
      '[Name]=Моя компания\Мой продукт\app.exe' "[Path]=$source_folder\\app.exe" \
      '[Name]=%Desktop%\Мой продукт.lnk' \
      '[Path]=?link?Моя компания\Мой продукт\app.exe?link?Мой продукт.lnk?link?%Desktop%\?link??link??link?' \
      '[Name]=Моя компания\Мой продукт\Данные\Отчёты\данные.txt' \
      "[Path]=$source_folder\\Папка с данными\\данные.txt" \
      '[Name]=Моя компания\Мой продукт\пусто.txt' "[Path]=$source_folder\\пусто.txt" \
      '[Name]=Моя компания\Копии\app.exe' "[Path]=$source_folder\\app.exe" \
      '[Name]=Моя компания\Копии\Пустые\пусто.txt' "[Path]=$source_folder\\пусто.txt" \
      '[reginfo]' \
      '[Key]=HKEY_CURRENT_USER\Software\Vendor\' \
      '[Value]=?reg?string?reg?Программа?reg?Мой продукт 1.0?reg?' \
      '[Key]=HKEY_CURRENT_USER\Software\Vendor\' \
      '[Value]=?reg?dword?reg?Версия?reg?3?reg?'
  } | iconv -f UTF-8 -t CP1251 >"$file"
}

# Natively, every level twice: the same bytes each time, and the zlib header of the level.
mkdir -p "$work/Уровни"
for level in Нет Минимум Среднее Максимум Ультра; do
  write_project "$level" "$work/Уровни/$level.qmp"
  for run in 1 2; do
    "$pack" "$work/Уровни/$level.qmp" "$work/Уровни/$level-$run" --setup "$setup" >/dev/null
  done
  for name in setup.info setup.pak setup.exe setup_bk.bmp; do
    cmp "$work/Уровни/$level-1/$name" "$work/Уровни/$level-2/$name"
  done
  header=$(od -An -tx1 -N2 "$work/Уровни/$level-1/setup.pak" | tr -d ' ')
  case "$level" in
    Нет) expected=$(od -An -tx1 -N2 "$sources/app.exe" | tr -d ' ') ;;
    Минимум) expected=7801 ;;
    Среднее) expected=789c ;;
    Максимум) expected=78da ;;
    Ультра) expected=fd37 ;;  # the xz stream's magic
  esac
  if [ "$header" != "$expected" ]; then
    echo "setup.pak at level $level begins with $header, not $expected" >&2
    exit 1
  fi
done

# The copy of app.exe in another folder is stored once, at every level.
if ! grep -qa '^\[Same\]=300000@0' "$work/Уровни/Нет-1/setup.info" ||
  [ "$(stat -c %s "$work/Уровни/Нет-1/setup.pak")" != \
    $(($(stat -c %s "$sources/app.exe") + $(stat -c %s "$sources/Папка с данными/данные.txt"))) ]; then
  echo "the copy of app.exe was not stored once" >&2
  exit 1
fi

# A level this version does not know is refused by both commands, naming it, with exit code 1.
write_project Гипер "$work/Гипер.qmp"
for command in native wine; do
  status=0
  if [ $command = native ]; then
    "$pack" "$work/Гипер.qmp" "$work/Гипер-$command" --setup "$setup" 2>"$work/ошибки.txt" >/dev/null || status=$?
  else
    "$wine_run" "$editor" /pack "$work/Гипер.qmp" "$work/Гипер-$command" 2>"$work/ошибки.txt" >/dev/null || status=$?
  fi
  if [ "$status" != 1 ] || ! grep -q 'уровень сжатия «Гипер»' "$work/ошибки.txt" || [ -e "$work/Гипер-$command" ]; then
    echo "$command packing of an unknown level ended with $status:" >&2
    cat "$work/ошибки.txt" >&2
    exit 1
  fi
done

# A script sees the editor's exit code: a missing project is refused with 1 and a message.
status=0
"$wine_run" "$editor" /pack "$work/Нет такого.qmp" "$work/Без пакета" 2>"$work/ошибки.txt" || status=$?
if [ "$status" != 1 ] || ! grep -q 'Нет такого.qmp не найден' "$work/ошибки.txt"; then
  echo "Quillmaker.exe /pack of a missing project ended with $status:" >&2
  cat "$work/ошибки.txt" >&2
  exit 1
fi

write_project Ультра "$work/Проект.qmp"
"$pack" "$work/Проект.qmp" "$work/Linux" --setup "$setup"

fail() {
  echo "$*" >&2
  exit 1
}
size_of() { stat -c %s "$1"; }

# One setup.exe: --one-file and the project's box give the same bytes, alone in the folder, run
# after run, at most 4 KiB more than the folder form's files together.
write_project Ультра "$work/Один файл.qmp" '.17.'
"$pack" "$work/Проект.qmp" "$work/Один-1" --setup "$setup" --one-file >/dev/null
"$pack" "$work/Один файл.qmp" "$work/Один-2" --setup "$setup" >/dev/null
cmp "$work/Один-1/setup.exe" "$work/Один-2/setup.exe"
[ "$(ls "$work/Один-1")" = setup.exe ] || fail "the one-file package folder holds $(ls "$work/Один-1")"
folder_bytes=0
for name in setup.exe setup.info setup.pak setup_bk.bmp; do
  folder_bytes=$((folder_bytes + $(size_of "$work/Linux/$name")))
done
one_bytes=$(size_of "$work/Один-1/setup.exe")
[ "$one_bytes" -le $((folder_bytes + 4096)) ] ||
  fail "setup.exe alone takes $one_bytes bytes, the folder form $folder_bytes"

# Signing with a throw-away certificate, through the author's own osslsigncode line.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quillmaker test author" \
  -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
sign="osslsigncode sign -certs '$work/cert.pem' -key '$work/key.pem' -n 'Мой продукт' -in {file} -out {file}.signed && mv {file}.signed {file}"
verify() {
  osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/проверка.txt" 2>&1 ||
    { cat "$work/проверка.txt" >&2; fail "osslsigncode does not verify $1"; }
}
write_project Среднее "$work/С удалением.qmp" '.3..17.' 'Uninstall\'
"$pack" "$work/С удалением.qmp" "$work/Подписанный" --setup "$setup" --sign "$sign" >/dev/null
verify "$work/Подписанный/setup.exe"
"$pack" "$work/Проект.qmp" "$work/Подписанный папкой" --setup "$setup" --sign "$sign" >/dev/null
verify "$work/Подписанный папкой/setup.exe"

# A signing command that fails stops packing with its output, exit 2, and no package.
status=0
"$pack" "$work/Проект.qmp" "$work/Без подписи" --setup "$setup" --one-file \
  --sign "test -f {file} && echo 'Ключ не найден' >&2 && false" >/dev/null 2>"$work/ошибки.txt" || status=$?
[ "$status" = 2 ] && grep -q 'Ключ не найден' "$work/ошибки.txt" ||
  { cat "$work/ошибки.txt" >&2; fail "a failing signing command ended packing with $status"; }
[ -z "$(ls -A "$work/Без подписи" 2>/dev/null)" ] || fail "a failed signing left $(ls "$work/Без подписи")"

# A signed setup.exe cannot pass 4 GiB: refused with 1 before anything is written (the file is
# sparse, nothing of it is read).
truncate -s 4300M "$sources/большой.bin"
{
  printf '%s\r\n' '[version]=Quillmaker 1.2.2' '[installinfo]' '[1]=' '[2]=Большой' '[3]=1' \
    '[4]=%Windows Disk%\Program Files' '[5]=' '[6]=' '[7]=' '[8]=Нет' '[9]=.1.' '[10]=' '[11]=' \
    '[12]=' '[13]=' '[14]=' '[15]=' '[filesinfo]' '[Name]=Большой\большой.bin' \
    "[Path]=$source_folder\\большой.bin" '[reginfo]'
} | iconv -f UTF-8 -t CP1251 >"$work/Большой.qmp"
status=0
"$pack" "$work/Большой.qmp" "$work/Большой" --setup "$setup" --one-file --sign "$sign" \
  >/dev/null 2>"$work/ошибки.txt" || status=$?
rm -f "$sources/большой.bin"
[ "$status" = 1 ] && grep -q 'не может быть больше 4 ГБ' "$work/ошибки.txt" ||
  { cat "$work/ошибки.txt" >&2; fail "a signed package past 4 GiB ended packing with $status"; }
[ ! -e "$work/Большой" ] || fail "the refused package left $(ls -A "$work/Большой")"

QM_HEADLESS_PACK_FOLDER=$(windows_path "$work") QM_WINDOWS_VERSION=winxp \
  "$wine_run" "$scenarios" "--editor=$editor" "--setup=$setup" --gtest_brief=1 \
  --gtest_filter='HeadlessPackScenario*'

# The uninstaller that the signed setup.exe installed bears the author's signature too.
verify "$work/Установленный Uninstall.exe"
