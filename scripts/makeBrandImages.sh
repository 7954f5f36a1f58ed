#!/usr/bin/env bash
# Draws the brand images of the interface (window icon, title-bar logo, splash artwork) into
# views/images/brand/ with ImageMagick. The results are kept in the repository; run this again
# only to change them.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/views/images/brand"
mkdir -p "$out"
bold=/usr/share/fonts/opentype/inter/Inter-Bold.otf
medium=/usr/share/fonts/opentype/inter/Inter-Medium.otf

# The mark: a blue rounded tile holding a sheet with two nested parts (a disc and a notched
# plate), drawn at 512 px and scaled down.
mark() {
  convert -size 512x512 gradient:'#1A8CFF-#0057D9' -alpha set \
    \( -size 512x512 xc:none -fill white -draw "roundrectangle 0,0 511,511 112,112" \) \
    -compose DstIn -composite -compose Over \
    -fill none -stroke white -strokewidth 26 -draw "roundrectangle 104,104 408,408 28,28" \
    -stroke none -fill white -draw "circle 200,210 200,150" \
    -draw "polygon 262,262 362,262 362,362 300,362 300,320 262,320" \
    -draw "polygon 150,300 226,300 226,362 150,362" \
    PNG32:"$1"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mark "$tmp/mark.png"
convert "$tmp/mark.png" -resize 256x256 PNG32:"$out/app-icon.png"
convert "$tmp/mark.png" -resize 112x112 PNG32:"$out/logo.png"

# The splash: a dark blue card with rounded corners and a soft shadow on a transparent ground,
# the mark and the product name above, and a plain band below where the window draws its status
# line, bar and percentage.
W=1300 H=873 M=34
convert -size ${W}x${H} xc:none \
  \( -size ${W}x${H} xc:none -fill '#000A1C' -draw "roundrectangle $M,$((M+8)) $((W-M)),$((H-M+8)) 44,44" \
     -channel A -evaluate multiply 0.55 +channel -blur 0x16 \) -compose Over -composite \
  \( -size $((W-2*M))x$((H-2*M)) gradient:'#0F2A52-#081529' -alpha set \
     \( -size $((W-2*M))x$((H-2*M)) xc:none -fill white -draw "roundrectangle 0,0 $((W-2*M-1)),$((H-2*M-1)) 44,44" \) \
     -compose DstIn -composite \) -geometry +$M+$M -compose Over -composite \
  -fill none -stroke '#1E4A84' -strokewidth 2 \
    -draw "roundrectangle 860,110 1190,380 14,14" \
    -draw "circle 950,200 950,150" -draw "polygon 1030,160 1150,160 1150,250 1080,250 1080,300 1030,300" \
    -draw "roundrectangle 900,290 1010,350 8,8" -draw "circle 1120,330 1120,306" \
  -stroke none \
  \( "$tmp/mark.png" -resize 128x128 \) -geometry +118+150 -composite \
  -font "$bold" -pointsize 96 -fill '#FFFFFF' -annotate +276+250 'Orbe' \
  -font "$bold" -pointsize 96 -fill '#3DA5FF' -annotate +509+250 'lant' \
  -font "$medium" -pointsize 30 -fill '#8FB4E0' -annotate +280+310 'Nesting for laser cutting' \
  -depth 8 PNG32:"$out/splash.png"
