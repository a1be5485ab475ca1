// Cost of composing one displayed frame: the 1920x1080 renderer picture stretched
// smoothly over the display, an effect filling the hotspot, the outline, three
// indicators and the counter. Baseline: one memcpy of the composed frame, measured in
// the same run. Prints, per display size, composition / memcpy and, for the overlays
// alone (no picture copy), overlays / memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "video/compose/FrameCompositor.h"
#include "RatioReporter.h"

namespace {

// Each row is a display width and height. Sizes registers both as benchmark arguments, and main
// rebuilds the same "/1280/720" names from them to find the reporter's times.
constexpr int kSizes[][2] = {{1280, 720}, {1920, 1080}};

// Turns on the hotspot, recording, marks and loop, so that every indicator is drawn. The mark-out
// frame sits 100 frames after the current one.
FrameOverlays BusyOverlays(int32_t frame) {
    FrameOverlays overlays;
    overlays.nFrame = frame;
    overlays.fHotspotX = 300;
    overlays.fHotspotY = 250;
    overlays.fHotspotW = 250;
    overlays.fHotspotH = 300;
    overlays.bRecording = true;
    overlays.bWithinMarks = true;
    overlays.bLoop = true;
    overlays.nMarkInFrame = frame;
    overlays.nMarkOutFrame = frame + 100;
    return overlays;
}

// A simple effect: fill the hotspot with one colour.
void FillHotspot(Surface& picture, QRect rect, int32_t) {
    // The pixel value is computed once, then each row is filled. rect.bottom() is inclusive, hence
    // the <=. Rows are addressed through Pitch, so any padding at the end of a row is left alone.
    const uint32_t value = picture.PixelFromRgb(200, 40, 160);
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.Bits() +
                                                static_cast<std::size_t>(y) * picture.Pitch());
        std::fill_n(row + rect.left(), rect.width(), value);
    }
}

// Built on the first call and never freed, so every benchmark and repetition shares one gradient
// picture. For example, pixel (300, 260) gets red 44, green 4 and blue 48.
Surface& Renderer() {
    static Surface* pRenderer = [] {
        auto* surface = new Surface(1920, 1080);
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x)
                surface->SetPixel(x, y, surface->PixelFromRgb(x & 255, y & 255, (x + y) & 255));
        return surface;
    }();
    return *pRenderer;
}

void BM_Memcpy(benchmark::State& state) {
    // Four bytes per pixel, as in a 32-bit composed frame: 1280x720 gives 3,686,400 bytes.
    const auto bytes = static_cast<std::size_t>(state.range(0) * state.range(1) * 4);
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        // These two calls keep the compiler from dropping the copy as a dead store.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void Compose(benchmark::State& state, Surface* pRenderer) {
    FrameCompositor compositor;
    const QSize display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // The frame number grows at each iteration, so the overlays differ from one composed frame to
    // the next.
    int32_t frame = 1;
    int stored = 0;
    for (auto _ : state) {
        compositor.Compose(pRenderer, display, BusyOverlays(frame++), FillHotspot,
                           [&] { ++stored; });
        benchmark::DoNotOptimize(compositor.ComposedSurface().Bits());
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(stored);
}

void BM_Compose(benchmark::State& state) { Compose(state, &Renderer()); }
void BM_OverlaysOnly(benchmark::State& state) { Compose(state, nullptr); }

void Sizes(benchmark::internal::Benchmark* b) {
    // Adds one argument pair per row of kSizes, so each benchmark runs at both display sizes.
    for (const auto& size : kSizes) b->Args({size[0], size[1]});
}

constexpr int kRepetitions = 7;
// With ReportAggregatesOnly the reporter sees only aggregate rows. Of those, RatioReporter keeps
// the median of the seven repetitions.
BENCHMARK(BM_Memcpy)
    ->Apply(Sizes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();
BENCHMARK(BM_Compose)
    ->Apply(Sizes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();
BENCHMARK(BM_OverlaysOnly)
    ->Apply(Sizes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& size : kSizes) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
        // "/" + std::to_string(...).
        std::string args = "/";
        args += std::to_string(size[0]);
        args += '/';
        args += std::to_string(size[1]);
        // m_times is a std::map, so a name that did not run (for example under a filter) reads as
        // 0. The checks below then skip it.
        const double baseline = reporter.m_times["BM_Memcpy" + args];
        const double compose = reporter.m_times["BM_Compose" + args];
        const double overlays = reporter.m_times["BM_OverlaysOnly" + args];
        // A size gets a line only when both memcpy and composition were timed. The overlays column
        // is added only when it too has a time.
        if (baseline > 0 && compose > 0) {
            std::printf("%dx%d from 1920x1080: composition / memcpy of the frame %.2f", size[0],
                        size[1], compose / baseline);
            if (overlays > 0) std::printf(", overlays alone / memcpy %.2f", overlays / baseline);
            std::printf("\n");
        }
    }
    return 0;
}
