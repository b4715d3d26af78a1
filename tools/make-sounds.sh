#!/usr/bin/env bash
# Synthesizes the program's wave files into install/media with sox (Debian
# package "sox"): short, distinct sounds, 22 050 Hz mono, 16 bit.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/install/media"
mkdir -p "$out"
s() { sox -q -n -r 22050 -c 1 -b 16 "$@"; }

# Message sound: a short bright blip.
s "$out/Blip.wav" synth 0.12 sine 1320 fade q 0.005 0.12 0.06 vol 0.6
# Request sound: a low buzzing rise.
s "$out/HVY_VOLT.wav" synth 0.6 sawtooth 110-220 tremolo 30 60 fade q 0.01 0.6 0.2 vol 0.45
# Doorbell: ding-dong.
s /tmp/ding.wav synth 0.35 sine 660 fade q 0.005 0.35 0.25 vol 0.6
s /tmp/dong.wav synth 0.5 sine 523 fade q 0.005 0.5 0.4 vol 0.6
sox -q /tmp/ding.wav /tmp/dong.wav "$out/doorbell.wav"
# Clapping: bursts of filtered noise.
for i in 1 2 3 4; do s /tmp/clap$i.wav synth 0.05 whitenoise vol 0.5 highpass 800 fade q 0.001 0.05 0.04 pad 0 0.08; done
sox -q /tmp/clap1.wav /tmp/clap2.wav /tmp/clap3.wav /tmp/clap4.wav "$out/clapping.wav"
# Confusion: a rising "huh?".
s "$out/huh.wav" synth 0.4 triangle 180-320 fade q 0.02 0.4 0.15 vol 0.6
# Cool: a falling slide.
s "$out/kewl.wav" synth 0.45 sine 900-400 fade q 0.01 0.45 0.2 vol 0.6
# Doh: two low notes.
s /tmp/d1.wav synth 0.15 square 196 fade q 0.005 0.15 0.05 vol 0.35
s /tmp/d2.wav synth 0.3 square 147 fade q 0.005 0.3 0.2 vol 0.35
sox -q /tmp/d1.wav /tmp/d2.wav "$out/doh.wav"
# Happy: a quick major arpeggio.
for f in 523 659 784 1047; do s /tmp/h$f.wav synth 0.09 sine $f fade q 0.003 0.09 0.03 vol 0.55; done
sox -q /tmp/h523.wav /tmp/h659.wav /tmp/h784.wav /tmp/h1047.wav "$out/woo-hoo.wav"
# Kiss: a short high smack.
s "$out/kiss.wav" synth 0.08 pinknoise highpass 2500 fade q 0.002 0.08 0.05 vol 0.8 pad 0.02 0.05
rm -f /tmp/ding.wav /tmp/dong.wav /tmp/clap?.wav /tmp/d1.wav /tmp/d2.wav /tmp/h*.wav
