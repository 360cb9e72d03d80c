#!/usr/bin/env bash
# One project packed without a window, natively and under Wine, gives one package, at every
# compression level; the native package (at "Ультра", with files stored once) installs through its
# setup.exe under Wine. A level this version does not know is refused by both commands.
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
# Windows XP, consent for desktop shortcuts, the full-screen picture.
write_project() {
  local level=$1 file=$2
  {
    printf '%s\r\n' \
      '[version]=Quillmaker 1.2.2' '[installinfo]' '[1]=Моя компания' '[2]=Мой продукт' \
      '[3]=1.0' '[4]=%Windows Disk%\Program Files' '[5]=' '[6]=' '[7]=' "[8]=$level" \
      '[9]=.1..5..9.' '[10]=' '[11]=' '[12]=' "[13]=$source_folder\\фон.bmp" '[14]=' '[15]=' \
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

QM_HEADLESS_PACK_FOLDER=$(windows_path "$work") QM_WINDOWS_VERSION=winxp \
  "$wine_run" "$scenarios" "--editor=$editor" "--setup=$setup" --gtest_brief=1 \
  --gtest_filter='HeadlessPackScenario*'
