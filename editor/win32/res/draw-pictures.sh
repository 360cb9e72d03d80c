#!/usr/bin/env bash
# Draws the pictures of the recent projects window, the splash window, the about box and the
# packing window with ImageMagick, into this folder. The bitmaps are kept in the repository;
# run this again after changing a drawing.
set -euo pipefail
cd "$(dirname "$0")"

# The quill, in a 500 x 500 frame: the vane, its barbs, the shaft and the nib.
quill=(
  -fill '#f3ead2' -stroke '#c9b98f' -strokewidth 2
  -draw "path 'M 150,350 C 170,255 260,115 395,25 C 372,105 320,205 240,275 C 210,301 180,327 150,350 Z'"
  -stroke '#d3c39b' -strokewidth 1
  -draw "line 211,267 199,261" -draw "line 211,267 221,268" -draw "line 229,242 216,236"
  -draw "line 229,242 241,243" -draw "line 248,217 234,211" -draw "line 248,217 260,218"
  -draw "line 267,191 253,185" -draw "line 267,191 279,193" -draw "line 287,166 274,160"
  -draw "line 287,166 297,167" -draw "line 307,139 296,135" -draw "line 307,139 316,140"
  -stroke '#8a7a55' -strokewidth 3 -draw "path 'M 150,350 C 220,255 300,145 390,33'"
  -stroke '#f3ead2' -strokewidth 3 -draw "line 150,350 126,388"
)
background=(gradient:'#16233f'-'#24707c')

# Splash window, 500 x 500. Rows of one colour and flat shapes keep the RLE8 file small.
convert -size 500x500 "${background[@]}" "${quill[@]}" \
  -stroke none -fill white -font DejaVu-Serif-Bold -pointsize 54 -gravity north \
  -annotate +0+388 'Quillmaker' \
  -font DejaVu-Sans -pointsize 17 -fill '#d8e6ea' \
  -annotate +0+458 'конструктор установочных пакетов · 1.2.2' \
  -dither None -colors 128 -type Palette -compress RLE BMP3:splash.bmp

# About box, 64 x 64: the quill alone.
convert -size 500x500 "${background[@]}" "${quill[@]}" -resize 64x64 \
  -type TrueColor BMP3:about.bmp

# Packing window, 320 x 140: a pale background with a parcel on the left, under the texts.
convert -size 140x320 gradient:'#ffffff'-'#dce8f2' -rotate 90 \
  -fill '#c8955a' -stroke '#7a5428' -strokewidth 2 \
  -draw "polygon 22,62 52,50 82,62 52,74" \
  -fill '#b07c45' -draw "polygon 22,62 52,74 52,108 22,96" \
  -fill '#9a6a38' -draw "polygon 52,74 82,62 82,96 52,108" \
  -stroke '#e9d7b0' -strokewidth 4 -draw "line 37,56 67,68" -draw "line 67,68 67,102" \
  -dither None -colors 64 -type Palette -compress RLE BMP3:packing.bmp

# Recent projects window: three 16 x 16 icons on magenta (transparent): a project file, a green
# tick (the file is there) and a red cross (the file has gone).
convert -size 48x16 xc:'#ff00ff' +antialias \
  -fill white -stroke '#44546a' -strokewidth 1 -draw "polygon 3,1 10,1 13,4 13,14 3,14" \
  -draw "line 10,1 10,4" -draw "line 10,4 13,4" \
  -stroke none -fill '#2f8a2f' -draw "polygon 18,8 20,6 22,9 28,2 30,4 22,13" \
  -stroke '#d02020' -strokewidth 3 -draw "line 35,3 44,12" -draw "line 44,3 35,12" \
  -type TrueColor BMP3:recent.bmp
