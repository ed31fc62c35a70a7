#!/usr/bin/env bash
# Draws the effects console's tab icons and bitmaps with ImageMagick and writes them
# beside this script. The program's own icon is the suite's effects console icon
# (../Lumora/ravelo.ico), so the window, the tabs and the shared boxes show one icon.
set -euo pipefail
cd "$(dirname "$0")"
source ../common/art.sh

# bmp NAME WIDTH HEIGHT DRAW-ARGUMENTS...: a 24-bit bitmap on the dialog grey.
bmp() {
  local name=$1 w=$2 h=$3; shift 3
  convert -size "${w}x${h}" xc:'#c0c0c0' "$@" -type TrueColor "BMP3:$name.bmp"
}

# 189, the Effects page: a knob with its pointer.
icon effects \
  -fill '#3a3f4a' -stroke '#15181d' -strokewidth 10 -draw 'circle 128,136 128,36' -stroke none \
  -fill '#8a93a3' -draw 'circle 128,136 128,66' \
  -stroke '#ffb300' -strokewidth 22 -draw 'line 128,136 70,78' -stroke none
# 183, the Equaliser page: four bars of different heights.
icon equaliser \
  -fill '#e53935' -draw 'roundrectangle 24,120 72,236 8,8' \
  -fill '#43a047' -draw 'roundrectangle 84,60 132,236 8,8' \
  -fill '#1e88e5' -draw 'roundrectangle 144,150 192,236 8,8' \
  -fill '#d81b60' -draw 'roundrectangle 204,30 252,236 8,8'
# 211, the Surround page: four speakers around a listener.
icon surround \
  -fill '#263238' -draw 'roundrectangle 8,8 80,80 10,10' -draw 'roundrectangle 176,8 248,80 10,10' \
  -draw 'roundrectangle 8,176 80,248 10,10' -draw 'roundrectangle 176,176 248,248 10,10' \
  -fill '#90a4ae' -draw 'circle 44,44 44,20' -draw 'circle 212,44 212,20' -draw 'circle 44,212 44,188' \
  -draw 'circle 212,212 212,188' -fill '#ffb300' -draw 'circle 128,140 128,100'

# 141, the listening room seen from above (270 x 156): the screen at the top, the four
# speakers at the corners (their centres are the page's speaker dots) and the listener.
bmp room 270 156 \
  -fill '#efe6d2' -stroke '#6d5c44' -strokewidth 2 -draw 'rectangle 1,1 268,154' -stroke none \
  -fill '#d9ccb0' -draw 'rectangle 40,40 230,150' \
  -fill '#263238' -draw 'rectangle 95,4 175,12' \
  -fill '#37474f' -draw 'roundrectangle 14,11 38,35 4,4' -draw 'roundrectangle 232,11 256,35 4,4' \
  -draw 'roundrectangle 15,118 39,142 4,4' -draw 'roundrectangle 232,118 256,142 4,4' \
  -fill '#b0bec5' -draw 'circle 26,23 26,15' -draw 'circle 244,23 244,15' -draw 'circle 27,130 27,122' \
  -draw 'circle 244,130 244,122' \
  -fill '#8d6e63' -draw 'ellipse 135,113 22,9 0,360' -fill '#f1c27d' -draw 'circle 135,110 135,101'

# 148 and 213, the 40-position knob (24 x 24, ring radius 7) in use and unused; 149, the
# 28-position knob (20 x 20, ring radius 5); 150, the knob's dot.
bmp knob 24 24 -fill '#5b6270' -stroke '#22252b' -draw 'circle 11.5,11.5 11.5,1' -stroke none \
  -fill '#9aa3b2' -draw 'circle 11.5,11.5 11.5,7'
bmp knob_off 24 24 -fill '#a9a9a9' -stroke '#808080' -draw 'circle 11.5,11.5 11.5,1' -stroke none \
  -fill '#c8c8c8' -draw 'circle 11.5,11.5 11.5,7'
bmp knob_small 20 20 -fill '#5b6270' -stroke '#22252b' -draw 'circle 9.5,9.5 9.5,1' -stroke none \
  -fill '#9aa3b2' -draw 'circle 9.5,9.5 9.5,6'
bmp dot 3 3 -fill '#ffb300' -draw 'rectangle 0,0 2,2'

# The preset move buttons (16 x 12): up and down by one, by five (two arrows).
bmp preset_up 16 12 -fill '#1f3a70' -draw 'polygon 8,2 13,9 3,9'
bmp preset_down 16 12 -fill '#1f3a70' -draw 'polygon 8,9 13,2 3,2'
bmp preset_up_quick 16 12 -fill '#1f3a70' -draw 'polygon 8,0 12,5 4,5' -draw 'polygon 8,5 12,10 4,10'
bmp preset_down_quick 16 12 -fill '#1f3a70' -draw 'polygon 8,11 12,6 4,6' -draw 'polygon 8,6 12,1 4,1'
