#!/usr/bin/env bash
# Draws the paintboard's button pictures for the three [config] styles (ids 402..431,
# +30 for style 2, +60 for style 3) with ImageMagick, and writes a resource-script
# fragment naming them: paintboard_art.sh OUTPUT_FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
[ -f "$font" ] || font=DejaVu-Sans
rc="$out/paintboard_buttons.rc"
: > "$rc.tmp"

# label button: id w h text face edge ink [pressed]
label() {
  local id=$1 w=$2 h=$3 text=$4 face=$5 edge=$6 ink=$7 size=${8:-20}
  convert -size "${w}x${h}" xc:none -fill "$face" -stroke "$edge" -strokewidth 3 \
    -draw "roundrectangle 2,2 $((w - 3)),$((h - 3)) 10,10" -stroke none -fill "$ink" \
    -font "$font" -pointsize "$size" -gravity center -annotate +0+0 "$text" "PNG32:$out/$id.png"
  echo "$id PNG \"$out/$id.png\"" >> "$rc.tmp"
}
# width button: id face edge ink line-width
widthpic() {
  local id=$1 face=$2 edge=$3 ink=$4 lw=$5
  convert -size 80x50 xc:none -fill "$face" -stroke "$edge" -strokewidth 3 \
    -draw "roundrectangle 2,2 77,47 10,10" -stroke "$ink" -strokewidth "$lw" -draw "line 18,25 62,25" \
    "PNG32:$out/$id.png"
  echo "$id PNG \"$out/$id.png\"" >> "$rc.tmp"
}
# colour button: id colour edge ring
colourpic() {
  local id=$1 colour=$2 edge=$3 ring=$4
  convert -size 50x50 xc:none -fill "$colour" -stroke "$edge" -strokewidth "$ring" -draw "circle 25,25 25,4" \
    "PNG32:$out/$id.png"
  echo "$id PNG \"$out/$id.png\"" >> "$rc.tmp"
}

for style in 1 2 3; do
  off=$(( (style - 1) * 30 ))
  case $style in
    1) face='#F2F2E8' down='#FFD54F' edge='#1B3D2A' ink='#1B3D2A' ring='#1B3D2A' sel='#FFD54F' ;;
    2) face='#FFFFFF' down='#4A78B0' edge='#2F4F75' ink='#2F4F75' ring='#2F4F75' sel='#E0522D' ;;
    3) face='#FFF4E0' down='#F08A5D' edge='#8A4B2A' ink='#8A4B2A' ring='#8A4B2A' sel='#F08A5D' ;;
  esac
  label $((402 + off)) 80 50 "見る" "$face" "$edge" "$ink"
  widthpic $((403 + off)) "$face" "$edge" "$ink" 3
  widthpic $((404 + off)) "$down" "$edge" "$ink" 3
  widthpic $((405 + off)) "$face" "$edge" "$ink" 7
  widthpic $((406 + off)) "$down" "$edge" "$ink" 7
  widthpic $((407 + off)) "$face" "$edge" "$ink" 12
  widthpic $((408 + off)) "$down" "$edge" "$ink" 12
  label $((409 + off)) 80 50 "消去" "$face" "$edge" "$ink"
  label $((410 + off)) 80 50 "背景" "$face" "$edge" "$ink"
  label $((411 + off)) 80 50 "消しゴム" "$face" "$edge" "$ink" 15
  label $((412 + off)) 80 50 "消しゴム" "$down" "$edge" "$ink" 15
  n=413
  for colour in '#FFFFFF' '#FB82BA' '#3082FB' '#FB4141' '#FBFB00' '#38B249' '#8A9292' '#000000'; do
    colourpic $((n + off)) "$colour" "$ring" 3
    colourpic $((n + 1 + off)) "$colour" "$sel" 8
    n=$((n + 2))
  done
  label $((429 + off)) 120 50 "送信" "$face" "$edge" "$ink" 22
  label $((430 + off)) 80 50 "再生" "$face" "$edge" "$ink"
  label $((431 + off)) 80 50 "再生中" "$down" "$edge" "$ink" 17
done
mv "$rc.tmp" "$rc"
