#!/usr/bin/env bash
# Makes the sample clip (five seconds of footage-like pictures in three shots with a
# tone, MJPEG AVI) and a sample HPV project whose four sequences follow the objects of
# the clip, in the folder given (default: here). The pictures and the project come from
# make-sample-scene, built with the program (REELMARK_BIN names its folder; default
# build/bin of this checkout).
set -euo pipefail
out=${1:-.}
here=$(cd "$(dirname "$0")" && pwd)
scene=${REELMARK_BIN:-$here/../build/bin}/make-sample-scene
if [ ! -x "$scene" ]; then
  echo "make-samples.sh: $scene is missing; build the program first (./build.sh)" >&2
  exit 1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
clip="$out/sample.avi"
# Made again when the scene tool is newer than the clip (a rebuilt scene).
if [ ! -s "$clip" ] || [ "$scene" -nt "$clip" ]; then
  # A balloon and a cart's wheel in the countryside, a coin spun on a table, a ball
  # bouncing down a street: textured objects moving, turning and growing over
  # textured ground, for the effects to work on and the shot-change engine to cut.
  "$scene" frames | gst-launch-1.0 -q -e \
    fdsrc fd=0 blocksize=921600 ! \
      rawvideoparse width=640 height=360 format=bgrx framerate=30/1 ! \
      videoconvert ! video/x-raw,format=I420 ! jpegenc quality=85 ! queue ! \
      avimux name=mux ! filesink location="$clip.part" \
    audiotestsrc num-buffers=150 samplesperbuffer=1470 freq=440 volume=0.2 ! \
      audio/x-raw,rate=44100,channels=2,format=S16LE ! queue ! mux. >/dev/null
  mv "$clip.part" "$clip"
fi
# The project names the clip by its absolute path.
"$scene" project "$clip" > "$out/sample.hpv"
echo "$out/sample.hpv"
