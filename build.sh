#!/usr/bin/env bash
# One entry point for setting up, building, running and testing Reelmark.
#   ./build.sh run [FILE...]   build and start the program (sample clip and project by default)
#   ./build.sh test            build and run every test
#   ./build.sh test --sanitize the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   ./build.sh bench           build and run the benchmarks
#   ./build.sh package         a Release build and its Debian package (build-release/)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev libx11-dev libxrandr-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev ffmpeg
  libopencv-dev libopencv-contrib-dev
  xvfb xauth
  desktop-file-utils shared-mime-info librsvg2-bin groff-base dpkg-dev
  nodejs chromium
)

# Only the benchmarks need these: the shot-change benchmark makes its clips from the
# photographs among the Plasma wallpapers.
BENCH_PACKAGES=(plasma-workspace-wallpapers)

install_missing_packages() { # install_missing_packages [extra packages...]
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# The browser tests drive chromium with playwright-core from the npm registry, at the
# versions of tests/web/package-lock.json.
install_browser_test_modules() {
  if ! command -v npm >/dev/null; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends npm
  fi
  if [ ! -f tests/web/node_modules/.package-lock.json ] ||
     [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
    (cd tests/web && npm ci --no-audit --no-fund)
  fi
}

build() { # build <dir> [cmake options...]
  local dir=$1; shift
  if command -v ccache >/dev/null; then
    # Paths relative to the checkout, so that several checkouts share one cache.
    export CCACHE_BASEDIR=$PWD
    set -- -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
  fi
  cmake -S . -B "$dir" -G Ninja -DREELMARK_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

cmd=${1:-test}; shift || true
case "$cmd" in
  run)
    install_missing_packages
    build build
    samples/make-samples.sh build/samples >/dev/null
    if [ $# -eq 0 ]; then set -- build/samples/sample.hpv; fi
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: starting under Xvfb (xvfb-run). Use a desktop session to see the window."
      exec xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/reelmark "$@"
    fi
    exec build/bin/reelmark "$@"
    ;;
  test)
    install_missing_packages
    install_browser_test_modules
    if [ "${1:-}" = "--sanitize" ]; then
      build build-asan -DREELMARK_SANITIZE=ON -DREELMARK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
      export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
      ctest --test-dir build-asan --output-on-failure -j 2
    else
      build build
      ctest --test-dir build --output-on-failure -j 2
    fi
    ;;
  bench)
    install_missing_packages "${BENCH_PACKAGES[@]}"
    build build
    for b in build/bin/bench_*; do echo "== $b"; "$b"; done
    install_browser_test_modules
    samples/make-samples.sh build/samples >/dev/null
    echo "== bench/web/page-lag.mjs"; node bench/web/page-lag.mjs
    ;;
  package)
    install_missing_packages
    build build-release -DCMAKE_BUILD_TYPE=Release
    (cd build-release && cpack -G DEB >/dev/null)
    ls build-release/reelmark_*.deb
    ;;
  *)
    echo "usage: $0 run [FILE...] | test [--sanitize] | bench | package" >&2
    exit 2
    ;;
esac
