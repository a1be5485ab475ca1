#!/usr/bin/env bash
# Builds a fuzz target with clang and runs it.
#   tools/fuzz.sh [TARGET] [SECONDS]   fuzz TARGET (default hpv) for SECONDS (default 300)
# TARGET is one of:
#   hpv           the HPV reader, on inputs past its 64 KiB read chunk
#   glyphs        a glyph bitmap read from the current folder, then drawn from
#   effect-names  hpvtool's --effects list, with a write and read of the effects
# New inputs go to build-fuzz/corpus-TARGET (seeded from the target's corpus); a
# crashing input is saved in build-fuzz/artifacts. Add it, once fixed, to the corpus:
# the tests replay every corpus in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-hpv}
seconds=${2:-300}
case "$target" in
  hpv)          binary=fuzz_hpv_reader;     seeds=(fuzz/corpus);                          max_len=262144 ;;
  glyphs)       binary=fuzz_glyph_bitmaps;  seeds=(fuzz/corpus-glyphs src/video/glyphs); max_len=131072 ;;
  effect-names) binary=fuzz_effect_names;   seeds=(fuzz/corpus-effect-names);            max_len=4096 ;;
  *) echo "usage: $0 [hpv|glyphs|effect-names] [SECONDS]" >&2; exit 2 ;;
esac
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DREELMARK_FUZZ=ON -DREELMARK_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2 --target "$binary"
corpus=build-fuzz/corpus-$target
mkdir -p "$corpus" build-fuzz/artifacts
for folder in "${seeds[@]}"; do cp -n "$folder"/* "$corpus"/; done
exec "build-fuzz/bin/$binary" "$corpus" -max_total_time="$seconds" -timeout=10 \
  -max_len="$max_len" -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1
