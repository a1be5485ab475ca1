// What the keyframe strip and the keyframe list cost with a sequence of 100,000
// keyframes, against painting the position slider above the strip, which playback
// repaints at every frame anyway. Prints the ratios: the strip is drawn whenever the
// sequence changes, the list is brought up to date at every recorded frame while its
// tab is shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>

#include "ConsolePrompt.h"
#include "RatioReporter.h"
#include "app/CControlDialogBar.h"
#include "app/CKeyframeList.h"
#include "doc/CMovieDoc.h"

namespace {

constexpr int kKeyframes = 100000;

// A document whose current sequence has a keyframe at every frame of the video.
struct Project {
    Project() {
        for (int32_t f = 0; f < kKeyframes; ++f) doc.RecordKeyframe(f, f - 1, 0, 0, 9, 9);
    }
    ConsolePrompt prompt;
    CMovieDoc doc{prompt};
};

Project& SharedProject() {
    static Project* project = new Project;
    return *project;
}

CControlDialogBar& SharedBar() {
    static CControlDialogBar* bar = [] {
        auto* created = new CControlDialogBar;
        created->resize(1200, 80);
        created->show();
        QApplication::processEvents();
        return created;
    }();
    return *bar;
}

void BM_SliderPaint(benchmark::State& state) {
    CTrackSlider* slider = SharedBar().PositionSlider();
    for (auto _ : state) benchmark::DoNotOptimize(slider->grab());
}
BENCHMARK(BM_SliderPaint)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_StripPaint(benchmark::State& state) {
    CKeyframeStrip* strip = SharedBar().KeyframeStrip();
    strip->Show(&SharedProject().doc, kKeyframes);
    for (auto _ : state) benchmark::DoNotOptimize(strip->grab());
}
BENCHMARK(BM_StripPaint)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// One more recorded frame at the end of the sequence, the list brought up to date and
// painted, as the idle pass after each recorded frame does.
void BM_ListRecordedFrame(benchmark::State& state) {
    Project& project = SharedProject();
    static CKeyframeList* list = [&project] {
        auto* created = new CKeyframeList(project.doc);
        created->resize(360, 600);
        created->show();
        created->Refresh();
        return created;
    }();
    int32_t frame = kKeyframes;
    for (auto _ : state) {
        project.doc.RecordKeyframe(frame, frame - 1, 0, 0, 9, 9);
        ++frame;
        list->Refresh();
        benchmark::DoNotOptimize(list->viewport()->grab());
    }
}
BENCHMARK(BM_ListRecordedFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double slider = reporter.m_times["BM_SliderPaint"];
    if (slider > 0) {
        std::printf("strip of %d keyframes / position slider, one paint each: %.2f\n", kKeyframes,
                    reporter.m_times["BM_StripPaint"] / slider);
        std::printf("keyframe list of %d rows after a recorded frame / position slider: %.2f\n",
                    kKeyframes, reporter.m_times["BM_ListRecordedFrame"] / slider);
    }
    return 0;
}
