#!/usr/bin/env bash
# Makes the effects console's test sounds beside this script: raw 16-bit PCM, one
# channel, 44100 Hz, as the Surround page plays them. The speaker test says which
# speaker plays (espeak-ng); the five 3D sounds are short loops made with sox.
# Needs Debian's espeak-ng and sox: apt-get install espeak-ng sox
set -euo pipefail
cd "$(dirname "$0")"
command -v espeak-ng >/dev/null && command -v sox >/dev/null || {
  echo "make-sounds.sh needs espeak-ng and sox (apt-get install espeak-ng sox)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
raw=(-t raw -r 44100 -c 1 -b 16 -e signed-integer -L)

# speak NAME TEXT: the words, silence trimmed, at a steady level.
speak() {
  espeak-ng -v en -s 170 -w "$work/$1.wav" "$2"
  sox "$work/$1.wav" "${raw[@]}" "$work/$1.pcm" rate 44100 silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse norm -3
  mv "$work/$1.pcm" "$1.pcm"
}
speak o1l "Front left"
speak o1r "Front right"
speak o2l "Rear left"
speak o2r "Rear right"
speak ok "All speakers"

# loop NAME SOX-EFFECTS...: 0.6 s of a synthesized sound, faded in and out so that it
# loops without a click.
loop() {
  local name=$1; shift
  sox -n "${raw[@]}" "$work/$name.pcm" "$@" norm -6 fade q 0.02 0.6 0.02
  mv "$work/$name.pcm" "$name.pcm"
}
loop son1 synth 0.6 brownnoise synth 0.6 sine mix 55 lowpass 300          # Earth: a low rumble
loop son2 synth 0.6 pinknoise highpass 1200 tremolo 3 60                   # Air: a breath of wind
loop son3 synth 0.6 whitenoise bandpass 2500 1200 tremolo 23 90            # Fire: crackling
loop son4 synth 0.6 sine 400-900 tremolo 9 80 reverb 40                    # Water: bubbles
loop son5 synth 0.6 pluck 880 synth 0.6 sine mix 1320                      # Metal: a struck bell
ls -l ./*.pcm
