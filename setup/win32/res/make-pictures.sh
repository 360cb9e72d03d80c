#!/usr/bin/env bash
# Draws the setup program's built-in pictures with ImageMagick: the wizard pages' background and
# the two music icons. The results are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"

# The page background: a pale blue fading to white, with soft circles in the right-hand corners
# and a quill in the bottom left. Light enough for black text to stay readable over it.
convert -size 640x430 gradient:'#cfdff0'-'#ffffff' \
  \( -size 640x430 xc:none \
     -fill 'rgba(60,100,160,0.10)' -draw 'circle 590,420 590,230' \
     -fill 'rgba(60,100,160,0.08)' -draw 'circle 640,0 640,130' \
     -fill 'rgba(60,100,160,0.12)' -draw 'circle 520,470 520,380' \) -composite \
  \( -size 640x430 xc:none -fill 'rgba(40,70,120,0.18)' -stroke 'rgba(40,70,120,0.25)' \
     -strokewidth 2 -draw 'bezier 20,420 60,360 120,330 190,300' \
     -draw 'path "M 190,300 C 150,340 100,370 40,400 C 90,350 140,320 190,300 Z"' \) -composite \
  -quality 88 -sampling-factor 4:2:0 -strip wizard.jpg

# Music on: a loudspeaker with two sound waves. Music off: the loudspeaker crossed out in red.
speaker=(-fill '#24487a' -stroke '#24487a' -strokewidth 1 -draw 'polygon 3,9 8,9 13,4 13,20 8,15 3,15')
convert -size 24x24 xc:none "${speaker[@]}" -fill none -strokewidth 2 \
  -draw 'arc 10,7 18,17 -55,55' -draw 'arc 10,3 22,21 -55,55' music_on.png
convert -size 24x24 xc:none "${speaker[@]}" -fill none -stroke '#c01818' -strokewidth 2.5 \
  -draw 'line 15,8 22,16' -draw 'line 22,8 15,16' music_off.png
for icon in music_on music_off; do
  convert "$icon.png" -define icon:auto-resize=24 "$icon.ico"
  rm "$icon.png"
done
