#!/usr/bin/env bash
# Draws the homework screen's pictures with ImageMagick and writes a resource-script
# fragment naming them: homework_art.sh OUTPUT_FOLDER
#   506..509 state banners (receiving, sending the answer, receiving the correction,
#   deleting all), worded in Japanese; 510 download, 511 upload, 512 deletion.
set -euo pipefail
out="$1"
mkdir -p "$out"
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
[ -f "$font" ] || font=DejaVu-Sans
rc="$out/homework_pictures.rc"
: > "$rc.tmp"

banner() {
  local id=$1 text=$2
  convert -size 820x80 xc:none -fill '#FFFFFF' -stroke '#2E5E12' -strokewidth 4 \
    -draw "roundrectangle 3,3 816,76 18,18" -stroke none -fill '#2E5E12' \
    -font "$font" -pointsize 40 -gravity center -annotate +0+0 "$text" "PNG32:$out/$id.png"
  echo "$id PNG \"$out/$id.png\"" >> "$rc.tmp"
}
# operation picture: a tablet and a cloud with arrows between them (down, up) or a bin.
operation() {
  local id=$1 kind=$2 arrows
  case $kind in
    down) arrows="polygon 380,60 440,60 440,110 470,110 410,160 350,110 380,110" ;;
    up) arrows="polygon 380,160 440,160 440,110 470,110 410,60 350,110 380,110" ;;
  esac
  if [ "$kind" = bin ]; then
    convert -size 820x200 xc:none -fill '#FFFFFF' -stroke '#2E5E12' -strokewidth 6 \
      -draw "rectangle 340,50 480,190" -draw "line 320,40 500,40" -draw "rectangle 385,20 435,40" \
      -draw "line 380,70 380,170" -draw "line 410,70 410,170" -draw "line 440,70 440,170" \
      "PNG32:$out/$id.png"
  else
    convert -size 820x200 xc:none -fill '#FFFFFF' -stroke '#2E5E12' -strokewidth 6 \
      -draw "roundrectangle 120,30 260,190 12,12" -draw "circle 610,100 680,100" \
      -draw "circle 560,120 600,120" -draw "circle 660,125 700,125" \
      -fill '#FFD54F' -draw "$arrows" "PNG32:$out/$id.png"
  fi
  echo "$id PNG \"$out/$id.png\"" >> "$rc.tmp"
}

banner 506 "宿題を受信しています"
banner 507 "答えを送信しています"
banner 508 "添削を受信しています"
banner 509 "すべて削除しています"
operation 510 down
operation 511 up
operation 512 bin
mv "$rc.tmp" "$rc"
