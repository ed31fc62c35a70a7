# What the ImageMagick drawing scripts share, sourced from the folder they write to: a
# private working folder removed on exit and the two-size icon maker.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# icon NAME DRAW-ARGUMENTS...: a 256-pixel drawing scaled into a two-size icon.
icon() {
  local name=$1; shift
  convert -size 256x256 xc:none "$@" "$work/$name.png"
  convert "$work/$name.png" -filter Lanczos -resize 32x32 "$work/$name-32.png"
  convert "$work/$name.png" -filter Lanczos -resize 16x16 "$work/$name-16.png"
  convert "$work/$name-16.png" "$work/$name-32.png" "$name.ico"
}
