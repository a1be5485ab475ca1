#!/usr/bin/env bash
# Builds the HPV reader's fuzz target with clang and runs it.
#   tools/fuzz-hpv.sh [SECONDS]   fuzz for SECONDS (default 300)
# New inputs go to build-fuzz/corpus (seeded from fuzz/corpus); a crashing input is
# saved in build-fuzz/artifacts. Add it, once fixed, to fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DREELMARK_FUZZ=ON -DREELMARK_GUI=OFF \
  -DREELMARK_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2 --target fuzz_hpv_reader
mkdir -p build-fuzz/corpus build-fuzz/artifacts
cp -n fuzz/corpus/* build-fuzz/corpus/ 2>/dev/null || true
exec build-fuzz/bin/fuzz_hpv_reader build-fuzz/corpus -max_total_time="$seconds" -timeout=10 \
  -max_len=4096 -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1
