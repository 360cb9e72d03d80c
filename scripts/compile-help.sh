#!/usr/bin/env bash
# compile-help.sh CHMCMD SOURCE_FOLDER WORK_FOLDER OUTPUT
# Compiles the user's guide into Help.chm. The sources are kept in UTF-8 so that they read and
# diff well; the guide is compiled from copies in windows-1251, the encoding that the pages
# declare and the one in which the help viewer reads the contents and the index of a Russian
# help file (the language of the project file).
set -euo pipefail
chmcmd=${1:?chmcmd}
source=${2:?source folder}
work=${3:?work folder}
output=${4:?output file}

rm -rf "$work"
mkdir -p "$work"
for file in "$source"/*.hhp "$source"/*.hhc "$source"/*.hhk "$source"/*.html "$source"/*.css; do
  # iconv fails on a character that windows-1251 cannot hold, naming the file.
  if ! iconv -f UTF-8 -t CP1251 "$file" >"$work/$(basename "$file")"; then
    echo "compile-help: $file holds a character that windows-1251 cannot hold" >&2
    exit 1
  fi
done

project=$(basename "$source"/*.hhp)
log="$work/chmcmd.log"
if ! (cd "$work" && "$chmcmd" "$project") >"$log" 2>&1; then
  cat "$log" >&2
  echo "compile-help: chmcmd failed on $project" >&2
  exit 1
fi
# chmcmd reports a page that a link or the contents name but the project lacks as a warning
# and still writes the file; a guide with a dead link is not built.
if grep -Eiq 'error|warning|not found|missing' "$log"; then
  cat "$log" >&2
  echo "compile-help: chmcmd reported problems in $project" >&2
  exit 1
fi
compiled="$work/$(sed -n 's/^Compiled file=//p' "$source/$project" | tr -d '\r')"
mkdir -p "$(dirname "$output")"
cp "$compiled" "$output"
