#!/usr/bin/env bash
# Makes the sample clip (five seconds of moving pictures in three shots with a tone,
# MJPEG AVI) and a sample HPV project of three sequences over it, in the folder given
# (default: here).
set -euo pipefail
out=${1:-.}
mkdir -p "$out"
out=$(cd "$out" && pwd)
clip="$out/sample.avi"
if [ ! -s "$clip" ]; then
  # A ball over drifting colour bars, then spokes, then a pinwheel: on a plain
  # background the effects that work on the picture around or inside the hotspot
  # (spotlight, pixelate) would not show, and the two cuts give the shot-change
  # engine something to find.
  gst-launch-1.0 -q -e \
    compositor name=comp background=black ! video/x-raw,width=640,height=360,framerate=30/1 ! \
      videoconvert ! video/x-raw,format=I420 ! jpegenc quality=85 ! queue ! \
      avimux name=mux ! filesink location="$clip" \
    concat name=shots ! comp. \
    videotestsrc num-buffers=50 pattern=smpte75 horizontal-speed=1 ! \
      video/x-raw,format=AYUV,width=640,height=360,framerate=30/1 ! shots. \
    videotestsrc num-buffers=50 pattern=spokes ! \
      video/x-raw,format=AYUV,width=640,height=360,framerate=30/1 ! shots. \
    videotestsrc num-buffers=50 pattern=pinwheel ! \
      video/x-raw,format=AYUV,width=640,height=360,framerate=30/1 ! shots. \
    videotestsrc num-buffers=150 pattern=ball motion=wavy background-color=0x00000000 ! \
      video/x-raw,format=AYUV,width=640,height=360,framerate=30/1 ! comp. \
    audiotestsrc num-buffers=150 samplesperbuffer=1470 freq=440 volume=0.2 ! \
      audio/x-raw,rate=44100,channels=2,format=S16LE ! queue ! mux. >/dev/null
fi
# The project names the clip by its absolute path (line 4).
sed "s|@CLIP@|$clip|" "$(dirname "$0")/sample.hpv.in" | sed 's/$/\r/' > "$out/sample.hpv"
echo "$out/sample.hpv"
