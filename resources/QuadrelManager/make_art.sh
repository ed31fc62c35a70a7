#!/usr/bin/env bash
# Draws the taskbar manager's icons and its strip bitmap with ImageMagick and writes
# them beside this script. Each icon is drawn large and scaled to 32 and 16 pixels.
set -euo pipefail
cd "$(dirname "$0")"
source ../common/art.sh
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# 137, the program: four tiles on a dark blue ground.
icon manager \
  -fill '#1d3b72' -stroke '#0e1f3d' -strokewidth 8 -draw 'roundrectangle 12,12 244,244 44,44' -stroke none \
  -fill '#4fc3f7' -draw 'roundrectangle 44,44 122,122 16,16' \
  -fill '#ffb300' -draw 'roundrectangle 134,44 212,122 16,16' \
  -fill '#66bb6a' -draw 'roundrectangle 44,134 122,212 16,16' \
  -fill '#ef5350' -draw 'roundrectangle 134,134 212,212 16,16'

# 138, any program without an icon of its own: a window.
icon program \
  -fill '#f4f6f9' -stroke '#40506a' -strokewidth 12 -draw 'roundrectangle 20,36 236,220 14,14' -stroke none \
  -fill '#2f6bc4' -draw 'roundrectangle 26,42 230,92 8,8' \
  -fill '#ffffff' -draw 'rectangle 186,56 214,78' \
  -fill '#b9c4d6' -draw 'rectangle 52,120 204,136' -draw 'rectangle 52,156 172,172'

# 139, the sub menu: a list with an arrow.
icon submenu \
  -fill '#f4f6f9' -stroke '#40506a' -strokewidth 12 -draw 'roundrectangle 20,28 196,228 14,14' -stroke none \
  -fill '#40506a' -draw 'rectangle 50,70 166,90' -draw 'rectangle 50,118 166,138' -draw 'rectangle 50,166 166,186' \
  -fill '#2f6bc4' -draw 'polygon 168,84 248,128 168,172'

# 141, about: an "i" in a blue disc.
icon about \
  -fill '#2f6bc4' -stroke '#17396e' -strokewidth 10 -draw 'circle 128,128 128,12' -stroke none \
  -fill '#ffffff' -draw 'circle 128,74 128,54' -draw 'roundrectangle 108,108 148,206 10,10'

# 149, the strip along the bar's left edge: a blue gradient with the product name read
# upwards. Its height is that of the bar with the default buttons, so it rarely stretches.
convert -size 82x20 gradient:'#0d1f40-#2a5ea8' -rotate 90 \
  \( -background none -fill white -font "$bold" -pointsize 11 label:'Quadrel' -rotate -90 \) \
  -gravity south -geometry +0+6 -composite -alpha off -type TrueColor BMP3:strip.bmp
