// Playback of a clip for its whole length through the video view at 840x620, with a
// hotspot and the Outline effect, as the program's loop drives it (one OnGraphNotify
// per readable graph descriptor). The clip is the file named on the command line, or
// a 1920x1080 30 fps H.264 clip made here; a clip with sound costs the program its
// audio too, which the plain pipeline leaves out. Prints ratios measured
// in this run:
//  - frames composed against frames delivered (goal: 1.000, every delivered frame
//    composed and shown);
//  - distinct frames shown against frames in the file (counted by the plain pipeline
//    below);
//  - the process's CPU time during playback against the CPU time of the plain
//    GStreamer pipeline "filesrc ! decodebin ! videoconvert ! video/x-raw,format=BGRx !
//    fakesink sync=true" playing the same file in the same process afterwards (after a
//    first plain run that is not counted, which loads the plugins for both);
//  - time to compose and present a frame against the time per frame of the clip.
// Run it under Xvfb too, where presenting goes to a real X window.
#include <gst/gst.h>
#include <poll.h>
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "../ConsolePrompt.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "model/CSequence.h"
#include "support/ForwardingGraph.h"
#include "support/TestClips.h"
#include "video/CMovieView.h"

using namespace testclips;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFrames = 150;  // 5 s
constexpr int kViewWidth = 840;
constexpr int kViewHeight = 620;
constexpr int kOutline = 1;  // entry of our effects library

// What happened to each picture the renderer announced.
struct PlaybackLog {
    int nDelivered = 0;  // repaint events handed to the view
    int nComposed = 0;   // of those, the ones the view composed and painted
    bool bAwaitingPaint = false;
    Clock::time_point eventTaken;  // the view has the event; composing starts
    Clock::time_point paintStart;
    std::set<int> frames;  // distinct frames of the file the view showed
};

// The real graph, counting the pictures it announces.
class LoggedGraph : public ForwardingGraph {
public:
    explicit LoggedGraph(PlaybackLog& log) : m_log(log) {}

    bool GetEvent(GraphEvent* event) override {
        m_log.bAwaitingPaint = false;
        if (!ForwardingGraph::GetEvent(event)) return false;
        if (event->nCode == GraphEvent::kRepaint && event->pSurface) {
            ++m_log.nDelivered;
            m_log.bAwaitingPaint = true;
        }
        m_log.eventTaken = Clock::now();
        return true;
    }

private:
    PlaybackLog& m_log;
};

// A composed frame is presented by a synchronous paint of the view: the first paint
// after a delivered picture is that picture's.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(PlaybackLog& log) : m_log(log) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_log.bAwaitingPaint) {
            m_log.bAwaitingPaint = false;
            ++m_log.nComposed;
            m_log.paintStart = Clock::now();
        }
        return false;
    }

private:
    PlaybackLog& m_log;
};

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void AddKeyframe(CSequence& sequence, int frame, int x1, int y1, int x2, int y2) {
    auto keyframe = std::make_unique<CKeyframe>(frame);
    keyframe->SetRect(x1, y1, x2, y2);
    sequence.AddKeyframe(std::move(keyframe));
}

// CPU time of the whole process so far (every thread), in seconds.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct PlainRun {
    bool bOk = false;
    int nFrames = 0;  // pictures that reached the sink
    double dCpuSeconds = 0;
};

void CountPicture(GstElement*, GstBuffer*, GstPad*, gpointer frames) { ++*static_cast<int*>(frames); }

// The file played by GStreamer alone, in real time, to the picture format the program
// asks for.
PlainRun PlayPlainPipeline(const std::string& path) {
    gst_init(nullptr, nullptr);  // the program's graph may not have started GStreamer yet
    PlainRun run;
    gchar* location = g_strescape(path.c_str(), nullptr);
    const std::string description = std::string("filesrc location=\"") + location +
                                    "\" ! decodebin ! videoconvert ! video/x-raw,format=BGRx ! "
                                    "fakesink name=sink sync=true signal-handoffs=true";
    g_free(location);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        std::printf("plain pipeline: %s\n", error->message);
        g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return run;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_signal_connect(sink, "handoff", G_CALLBACK(CountPicture), &run.nFrames);
    gst_object_unref(sink);
    const double cpuStart = ProcessCpuSeconds();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    run.bOk = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    run.dCpuSeconds = ProcessCpuSeconds() - cpuStart;
    gst_object_unref(pipeline);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TempDir dir;
    std::string clip;
    std::string what;
    if (argc > 1) {
        clip = argv[1];
        what = clip;
    } else {
        ClipRecipe hd;
        hd.container = Container::Mov;  // H.264
        hd.nWidth = 1920;
        hd.nHeight = 1080;
        hd.nFrames = kFrames;
        hd.bBusy = true;
        clip = dir.File("hd.mov");
        std::string error;
        if (!MakeClip(clip, hd, &error)) {
            std::printf("cannot make the clip: %s\n", error.c_str());
            return 1;
        }
        what = "1920x1080 30 fps H.264, " + std::to_string(kFrames) + " frames";
    }

    ConsolePrompt prompt;
    CMovieDoc doc(prompt);
    CMovieView view(doc, prompt);
    PlaybackLog log;
    view.SetGraphFactory([&log] { return std::make_unique<LoggedGraph>(log); });
    view.LoadEffectLibrary();
    if (!view.IsEffectLibraryLoaded()) return 1;
    // A hotspot crossing the picture, outlined.
    CSequence& sequence = *doc.GetCurrentSequence();
    AddKeyframe(sequence, 0, 100, 100, 350, 450);
    AddKeyframe(sequence, kFrames - 1, 600, 400, 850, 750);
    view.SelectEffect(cmd::kEffectFirst + kOutline);
    PaintWatch watch(log);
    view.installEventFilter(&watch);
    view.resize(kViewWidth, kViewHeight);
    view.show();
    QApplication::processEvents();

    // The first pipeline in a process loads the plugins and binds their libraries'
    // symbols; a plain run first leaves both pipelines measured to find them loaded.
    if (!PlayPlainPipeline(clip).bOk) {
        std::printf("the plain pipeline cannot play %s\n", clip.c_str());
        return 1;
    }
    std::vector<double> composeMs, presentMs;
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    view.OpenVideo(clip);
    if (!view.IsVideoLoaded()) {
        std::printf("the program cannot play %s\n", clip.c_str());
        return 1;
    }
    const double timePerFrameMs = view.GetTimePerFrame() * 1000.0;
    while (view.GetPlayState() == PlayState::Running) {
        pollfd fd{view.GetGraphEventHandle(), POLLIN, 0};
        if (poll(&fd, 1, 5000) <= 0) {
            std::printf("no graph event for 5 s\n");
            break;
        }
        const int composed = log.nComposed;
        view.OnGraphNotify();
        if (log.nComposed > composed) {
            // The frame clock follows the delivered pictures' own times.
            log.frames.insert(view.GetCurrentFrame());
            const auto done = Clock::now();
            composeMs.push_back(
                std::chrono::duration<double, std::milli>(log.paintStart - log.eventTaken).count());
            presentMs.push_back(
                std::chrono::duration<double, std::milli>(done - log.paintStart).count());
        }
        QApplication::processEvents();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double programCpu = ProcessCpuSeconds() - cpuStart;
    const PlainRun plain = PlayPlainPipeline(clip);
    if (!plain.bOk || plain.nFrames == 0) {
        std::printf("the plain pipeline cannot play %s\n", clip.c_str());
        return 1;
    }

    std::printf("playback %s, %s, view %dx%d, outline on a hotspot\n",
                QApplication::platformName().toStdString().c_str(), what.c_str(), kViewWidth,
                kViewHeight);
    std::printf("composed %d of %d delivered pictures, showing %zu distinct frames of %d; %.2f s\n",
                log.nComposed, log.nDelivered, log.frames.size(), plain.nFrames, seconds);
    std::printf("CPU: program %.2f s, plain pipeline %.2f s\n", programCpu, plain.dCpuSeconds);
    std::printf("playback: composed/delivered ratio %.3f (goal 1.000)\n",
                log.nDelivered ? static_cast<double>(log.nComposed) / log.nDelivered : 0.0);
    std::printf("playback: shown/in file ratio %.3f (goal 1.000)\n",
                static_cast<double>(log.frames.size()) / plain.nFrames);
    std::printf("playback: CPU program/plain pipeline ratio %.3f (goal 1.15)\n",
                plain.dCpuSeconds > 0 ? programCpu / plain.dCpuSeconds : 0.0);
    std::printf("per composed frame: compose %.2f ms (95th %.2f), present %.2f ms (95th %.2f)\n",
                Mean(composeMs), Percentile(composeMs, 0.95), Mean(presentMs),
                Percentile(presentMs, 0.95));
    std::printf("playback: compose+present/time per frame ratio %.3f\n",
                timePerFrameMs > 0 ? (Mean(composeMs) + Mean(presentMs)) / timePerFrameMs : 0.0);
    return 0;
}
