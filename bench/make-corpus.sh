#!/usr/bin/env bash
# Builds the benchmarks' corpus of real files: copies of what the build machine already holds
# (documentation, C and MinGW headers, then Wine's Windows DLLs and MinGW's libraries) into one
# folder, until it holds at least MIN_MIB MiB in at least MIN_FILES files.
#
#   bench/make-corpus.sh <corpus folder> [MIN_MIB=500] [MIN_FILES=12000]
#
# Only names that a Windows folder can hold and that Windows-1251 can spell are copied (plain
# ASCII letters, digits and . _ - + @), none of the device names (CON, AUX, NUL ...), and no path
# that differs from one already taken only by letter case. The folder is made anew; the same
# machine gives the same corpus.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 <corpus folder> [MIN_MIB=500] [MIN_FILES=12000]" >&2
  exit 2
fi
target=$1
min_bytes=$(( ${2:-500} * 1024 * 1024 ))
min_files=${3:-12000}

# Sources in order: many small text files first, then the large binaries that bring the size,
# Wine's DLLs the largest first, so that the corpus holds a few files of tens of MB.
sources=(
  "doc:/usr/share/doc"
  "mingw-include:/usr/share/mingw-w64/include"
  "include:/usr/include"
  "wine:/usr/lib/x86_64-linux-gnu/wine/x86_64-windows:largest-first"
  "mingw-lib:/usr/x86_64-w64-mingw32/lib"
  "gcc-mingw:/usr/lib/gcc/x86_64-w64-mingw32"
)

rm -rf "$target"
mkdir -p "$target"
list=$(mktemp)
trap 'rm -f "$list" "$list".*' EXIT

files=0
bytes=0
taken_lower="$list.lower"
: >"$taken_lower"
for source in "${sources[@]}"; do
  IFS=: read -r name folder order <<<"$source"
  [ -d "$folder" ] || continue
  order_keys=(-k2,2)
  [ "$order" != largest-first ] || order_keys=(-k1,1nr -k2,2)
  # Regular files only (links would copy a file twice), sorted for a stable corpus; each line:
  # size, tab, path below the source.
  find "$folder" -type f -printf '%s\t%P\n' | LC_ALL=C sort -t $'\t' "${order_keys[@]}" |
    awk -F '\t' -v prefix="$name" -v taken="$taken_lower" \
        -v have_files="$files" -v have_bytes="$bytes" \
        -v need_files="$min_files" -v need_bytes="$min_bytes" '
      BEGIN {
        while ((getline line < taken) > 0) seen[line] = 1
        files = have_files; bytes = have_bytes
      }
      function windows_name(component) {
        if (component !~ /^[A-Za-z0-9._+@-]+$/) return 0
        if (component ~ /[. ]$/) return 0
        if (toupper(component) ~ /^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\..*)?$/) return 0
        return 1
      }
      {
        if (files >= need_files && bytes >= need_bytes) next  # read on: an early exit would break the pipe
        n = split($2, parts, "/")
        for (i = 1; i <= n; ++i) if (!windows_name(parts[i])) next
        lower = tolower(prefix "/" $2)
        if (lower in seen) next
        seen[lower] = 1
        print lower >> taken
        print $0
        files += 1; bytes += $1
      }' >"$list.$name"
  if [ -s "$list.$name" ]; then
    mkdir -p "$target/$name"
    cut -f2- "$list.$name" >"$list.paths"
    tar -C "$folder" -cf - --no-recursion -T "$list.paths" | tar -C "$target/$name" -xf -
    files=$(( files + $(wc -l <"$list.$name") ))
    bytes=$(( bytes + $(awk -F '\t' '{ total += $1 } END { printf "%d", total }' "$list.$name") ))
  fi
  if [ "$files" -ge "$min_files" ] && [ "$bytes" -ge "$min_bytes" ]; then break; fi
done

echo "corpus: $files files, $(( bytes / 1024 / 1024 )) MiB in $target"
if [ "$files" -lt "$min_files" ] || [ "$bytes" -lt "$min_bytes" ]; then
  echo "this machine has too few files for a corpus of $min_files files and $(( min_bytes / 1024 / 1024 )) MiB" >&2
  exit 1
fi
