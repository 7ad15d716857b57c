#!/usr/bin/env bash
# Draws the text-marking screen's pictures with ImageMagick and writes a resource-script
# fragment naming them: textmark_art.sh OUTPUT_FOLDER
#   492..496 current-colour marker (also the comment box's picture), 497..501 colour
#   buttons, 502 erase-all, 503 send, 504 marker list, 505 reload, 805 edit text.
set -euo pipefail
out="$1"
mkdir -p "$out"
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
[ -f "$font" ] || font=DejaVu-Sans
rc="$out/textmark_pictures.rc"
: > "$rc.tmp"
face='#FFFFFF' edge='#5A5A5A' ink='#333333'

add() { echo "$1 PNG \"$out/$1.png\"" >> "$rc.tmp"; }

# marker: id colour (a highlighter pen over a stroke of its colour)
marker() {
  convert -size 80x80 xc:none -fill "$2" -draw "rectangle 10,56 70,68" \
    -fill "$2" -stroke "$edge" -strokewidth 2 -draw "polygon 22,46 50,12 62,22 34,56 20,58" \
    -fill "$face" -draw "polygon 50,12 56,6 68,16 62,22" "PNG32:$out/$1.png"
  add "$1"
}
# colour button: id colour
swatch() {
  convert -size 80x50 xc:none -fill "$face" -stroke "$edge" -strokewidth 2 \
    -draw "roundrectangle 2,2 77,47 9,9" -stroke none -fill "$2" -draw "roundrectangle 12,14 67,35 5,5" \
    "PNG32:$out/$1.png"
  add "$1"
}
# label button: id text [pointsize]
label() {
  convert -size 80x50 xc:none -fill "$face" -stroke "$edge" -strokewidth 2 \
    -draw "roundrectangle 2,2 77,47 9,9" -stroke none -fill "$ink" -font "$font" -pointsize "${3:-18}" \
    -gravity center -annotate +0+0 "$2" "PNG32:$out/$1.png"
  add "$1"
}

n=492
for colour in '#FF0000' '#FFA500' '#0000FF' '#00FF00' '#FF00FF'; do
  marker $n "$colour"
  swatch $((n + 5)) "$colour"
  n=$((n + 1))
done
label 502 "全消去"
label 503 "送信" 20
label 504 "マーク一覧" 14
label 505 "再読込" 17
label 805 "テキスト編集" 12
mv "$rc.tmp" "$rc"
