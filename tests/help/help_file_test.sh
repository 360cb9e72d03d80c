#!/usr/bin/env bash
# help_file_test.sh CHMLS HELP_CHM SOURCE_FOLDER
# The compiled guide holds every page and style sheet of its sources, its contents and its index
# (named as the help viewer finds them, with the first page to open); its contents and its index
# are those of the sources, letter for letter, and name only pages that the file holds; every
# page is reachable from the contents.
set -euo pipefail
chmls=${1:?chmls}
chm=${2:?Help.chm}
source=${3:?source folder}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The files that the help file holds, without the leading "/".
"$chmls" -n list "$chm" 2>/dev/null | tr -d '\r' | sed -n 's|^/\([^#$:].*[^/]\)$|\1|p' >"$work/held"
holds() { grep -qxF "$1" "$work/held"; }

# The entries of a contents or index file: the first name and the page of every entry, one
# "name<TAB>page" line each.
entries() {
  awk '
    { line = tolower($0) }
    line ~ /<object type="text\/sitemap">/ { inside = 1; name = ""; page = ""; next }
    inside && line ~ /<param name="name"/ && name == "" { name = value($0) }
    inside && line ~ /<param name="local"/ { page = value($0) }
    inside && line ~ /<\/object>/ { print name "\t" page; inside = 0 }
    function value(text) { match(text, /value="[^"]*"/); return substr(text, RSTART + 7, RLENGTH - 8) }
  ' "$1"
}

project=$(ls "$source"/*.hhp)
option() { sed -n "s/^$1=//p" "$project" | tr -d '\r'; }
contents=$(option 'Contents file')
index=$(option 'Index file')

for file in "$source"/*.html "$source"/*.css "$source/$contents" "$source/$index"; do
  holds "$(basename "$file")" || fail "the help file lacks $(basename "$file")"
done

"$chmls" printsystem "$chm" >"$work/system" 2>/dev/null
for expected in "Contents file from \[options\] *:$contents" "Index file from \[options\] *:$index" \
                "Default topic from \[options\] *:$(option 'Default topic')"; do
  grep -Eq "$expected" "$work/system" || fail "the help file's settings lack \"$expected\""
done

# The compiled contents and index, read back from the help file in the encoding it is written in.
"$chmls" extracttoc "$chm" "$work/contents.cp1251" >/dev/null 2>&1
"$chmls" extractindex "$chm" "$work/index.cp1251" >/dev/null 2>&1
for kind in contents index; do
  iconv -f CP1251 -t UTF-8 "$work/$kind.cp1251" >"$work/$kind.compiled"
  entries "$work/$kind.compiled" | sort >"$work/$kind.compiled.entries"
done
entries "$source/$contents" | sort >"$work/contents.source.entries"
entries "$source/$index" | sort >"$work/index.source.entries"

for kind in contents index; do
  [ -s "$work/$kind.source.entries" ] || fail "the sources' $kind has no entries"
  if ! diff -u "$work/$kind.source.entries" "$work/$kind.compiled.entries" >"$work/$kind.diff"; then
    fail "the help file's $kind differs from the sources' (source -, compiled +):"
    cat "$work/$kind.diff" >&2
  fi
  while IFS=$'\t' read -r name page; do
    holds "$page" || fail "$kind entry \"$name\" names $page, which the help file lacks"
  done <"$work/$kind.compiled.entries"
done

for page in "$source"/*.html; do
  cut -f2 "$work/contents.compiled.entries" | grep -qxF "$(basename "$page")" ||
    fail "no entry of the contents leads to $(basename "$page")"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s) in $chm" >&2
  exit 1
fi
echo "Help file holds $(wc -l <"$work/contents.compiled.entries") contents entries and $(wc -l <"$work/index.compiled.entries") index entries, all pages present"
