// The whole program on the real media graph, driven as a user drives it: open a
// clip, record a sequence with the mouse while it plays, optimise it, save the
// project, close it, open it again and find the hotspots where they were recorded.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CMovieApp.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "model/CSequence.h"
#include "support/ForwardingGraph.h"
#include "support/ScriptedPrompt.h"
#include "support/TestClips.h"
#include "video/CMovieView.h"

// Rectangles in failure messages, as corners.
void PrintTo(const HotspotRect& r, std::ostream* out) {
    *out << "(" << r.nX1 << "," << r.nY1 << ")-(" << r.nX2 << "," << r.nY2 << ")";
}

namespace {

using namespace testclips;

constexpr int kFrames = 90;  // 3 s at 30 frames per second
constexpr int kMarkIn = 10;
constexpr int kMarkOut = 45;
constexpr int kPatienceMs = 15000;

bool WaitUntil(const std::function<bool()>& done) { return ::WaitUntil(done, kPatienceMs); }

// A pen-red pixel within radius pixels of (x, y).
bool RedNear(const QImage& image, int x, int y, int radius = 2) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(x + dx, y + dy);
            if (!image.rect().contains(p)) continue;
            const QColor c = image.pixelColor(p);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
        }
    }
    return false;
}

// What passed between the view and the real graphs the program built.
struct GraphLog {
    int nGraphsBuilt = 0;
    int nRepaints = 0;  // repaint events handed to the view
};

// The real GStreamer graph, counted.
class CountedGraph : public ForwardingGraph {
public:
    explicit CountedGraph(GraphLog& log) : m_log(log) {
        ++m_log.nGraphsBuilt;
    }

    bool GetEvent(GraphEvent* event) override {
        if (!ForwardingGraph::GetEvent(event)) return false;
        if (event->nCode == GraphEvent::kRepaint) ++m_log.nRepaints;
        return true;
    }

private:
    GraphLog& m_log;
};

// One move of the mouse while recording: the rectangle it left and the frame the
// view stood on right after it.
struct MouseStep {
    int nFrame;
    HotspotRect rect;
};

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        m_strClip = m_dir.filePath("walk.avi").toStdString();
        m_strProject = m_dir.filePath("walk.hpv").toStdString();
        ClipRecipe recipe;
        recipe.nWidth = 320;
        recipe.nHeight = 240;
        recipe.nFrames = kFrames;
        std::string error;
        ASSERT_TRUE(MakeClip(m_strClip, recipe, &error)) << error;

        m_app = std::make_unique<CMovieApp>(&m_prompt);
        m_app->SetGraphFactory([this] { return std::make_unique<CountedGraph>(m_graphs); });
        ASSERT_TRUE(m_app->InitInstance({"reelmark"}));
        m_frame = m_app->GetMainFrame();
        m_view = m_app->GetMovieView();
        m_doc = m_app->GetDocument();
        m_frame->resize(900, 700);
        QApplication::setActiveWindow(m_frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
        RunEventLoopFor(20);
    }

    void TearDown() override { m_app.reset(); }

    void Command(int id) {
        QAction* action = m_frame->MenuAction(id);
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }

    // Held on frame n, once the picture of n has reached the view.
    void PauseOn(int n) {
        Command(cmd::kPause);
        const int repaints = m_graphs.nRepaints;
        ASSERT_TRUE(m_view->SeekTo(m_view->FrameToTime(n)));
        ASSERT_EQ(m_view->GetCurrentFrame(), n);
        ASSERT_TRUE(WaitUntil([&] { return m_graphs.nRepaints > repaints; })) << n;
    }

    // Mouse events in view pixels, as the window system sends them.
    void Mouse(QEvent::Type type, QPointF point, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, point, m_view->mapToGlobal(point), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &event);
    }

    // A point given in thousandths of the picture, which keeps its shape in the view.
    QPointF ViewPoint(double x, double y) const {
        const QRect d = m_view->GetDisplayRect();
        return {d.x() + x * d.width() / 1000.0, d.y() + y * d.height() / 1000.0};
    }

    HotspotRect EditedRect() const {
        return {static_cast<int32_t>(m_view->GetHotspotX()),
                static_cast<int32_t>(m_view->GetHotspotY()),
                static_cast<int32_t>(m_view->GetHotspotX() + m_view->GetHotspotW()),
                static_cast<int32_t>(m_view->GetHotspotY() + m_view->GetHotspotH())};
    }

    std::map<int, HotspotRect> Keyframes() const {
        std::map<int, HotspotRect> keyframes;
        const CSequence& sequence = *m_doc->GetCurrentSequence();
        for (int i = 0; i < sequence.GetCount(); ++i) {
            HotspotRect r;
            sequence.KeyframeAt(i)->GetRect(&r.nX1, &r.nY1, &r.nX2, &r.nY2);
            keyframes[sequence.KeyframeAt(i)->GetNumber()] = r;
        }
        return keyframes;
    }

    std::optional<HotspotRect> HotspotAt(int frame) const {
        HotspotRect r;
        if (!m_doc->HotspotAt(frame, &r.nX1, &r.nY1, &r.nX2, &r.nY2)) return std::nullopt;
        return r;
    }

    // Drags the rectangle from where it is while the clip plays, one step to the right
    // and down after each new frame, until record mode ends by itself.
    std::vector<MouseStep> RecordWhilePlaying() {
        std::vector<MouseStep> steps;
        QPointF point = ViewPoint(125, 150);  // inside the rectangle (50, 50)-(200, 250)
        Mouse(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
        point += ViewPoint(5, 2.5) - ViewPoint(0, 0);
        Mouse(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
        EXPECT_TRUE(m_view->IsRecording()) << "a drag within the marks starts recording";
        steps.push_back({m_view->GetCurrentFrame(), EditedRect()});

        Command(cmd::kPlay);
        // At most one step per frame of the clip keeps the rectangle inside the picture.
        while (m_view->IsRecording() && steps.size() < kFrames) {
            const int shown = m_view->GetCurrentFrame();
            if (!WaitUntil(
                    [&] { return !m_view->IsRecording() || m_view->GetCurrentFrame() != shown; })) {
                ADD_FAILURE() << "playback stalled at frame " << shown;
                break;
            }
            if (!m_view->IsRecording()) break;
            point += ViewPoint(5, 2.5) - ViewPoint(0, 0);
            Mouse(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
            steps.push_back({m_view->GetCurrentFrame(), EditedRect()});
        }
        Mouse(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
        return steps;
    }

    QTemporaryDir m_dir;
    std::string m_strClip;
    std::string m_strProject;
    ScriptedPrompt m_prompt;
    GraphLog m_graphs;
    std::unique_ptr<CMovieApp> m_app;
    CMainFrame* m_frame = nullptr;
    CMovieView* m_view = nullptr;
    CMovieDoc* m_doc = nullptr;
};

TEST_F(EndToEndTest, RecordedSequenceSurvivesOptimisingSavingAndReopening) {
    // Open the clip from the menu; it starts playing.
    m_prompt.files.push_back(m_strClip);
    Command(cmd::kOpenVideo);
    ASSERT_TRUE(m_view->IsVideoLoaded());
    EXPECT_EQ(m_view->GetFrameCount(), kFrames);
    ASSERT_TRUE(WaitUntil([&] { return m_view->GetCurrentFrame() > 0; }));
    ASSERT_GT(m_view->width(), 200);
    ASSERT_GT(m_view->height(), 150);

    // Mark the range to record, then drag the rectangle from mark-in while it plays.
    PauseOn(kMarkOut);
    Command(cmd::kSetMarkOut);
    PauseOn(kMarkIn);
    Command(cmd::kSetMarkIn);
    ASSERT_EQ(m_view->TimeToFrame(m_view->GetMarkIn()), kMarkIn);
    ASSERT_EQ(m_view->TimeToFrame(m_view->GetMarkOut()), kMarkOut);
    const std::vector<MouseStep> steps = RecordWhilePlaying();
    EXPECT_FALSE(m_view->IsRecording()) << "playing past mark-out ends recording";
    EXPECT_GT(m_view->GetCurrentFrame(), kMarkOut);
    Command(cmd::kStop);

    // One keyframe per composed frame of the marked range, each holding the rectangle
    // the mouse had left by then (a frame apart at most, as the position the view
    // reads may run a frame ahead of the picture being composed).
    const std::map<int, HotspotRect> recorded = Keyframes();
    ASSERT_GE(recorded.size(), 5u);
    EXPECT_EQ(recorded.begin()->first, kMarkIn);
    EXPECT_LE(recorded.rbegin()->first, kMarkOut);
    EXPECT_GE(recorded.rbegin()->first, kMarkOut - 5);
    const auto lastStepUpTo = [&](int frame) {
        int index = -1;
        for (int i = 0; i < static_cast<int>(steps.size()); ++i)
            if (steps[i].nFrame <= frame) index = i;
        return index;
    };
    int previousStep = 0;
    for (const auto& [frame, rect] : recorded) {
        int step = -1;
        for (int i = 0; i < static_cast<int>(steps.size()); ++i)
            if (steps[i].rect == rect) step = i;
        ASSERT_GE(step, 0) << "keyframe " << frame << " " << testing::PrintToString(rect)
                           << " is no mouse position";
        EXPECT_GE(step, previousStep) << "keyframe " << frame << " goes back along the path";
        EXPECT_GE(step, lastStepUpTo(frame - 1)) << "keyframe " << frame;
        EXPECT_LE(step, lastStepUpTo(frame + 1)) << "keyframe " << frame;
        previousStep = step;
    }
    EXPECT_TRUE(m_doc->IsModified());

    // Optimise: a straight, slow track thins out; the ends stay.
    Command(cmd::kOptimiseCurrent);
    const std::map<int, HotspotRect> optimised = Keyframes();
    EXPECT_LT(optimised.size(), recorded.size());
    EXPECT_EQ(optimised.begin()->first, recorded.begin()->first);
    EXPECT_EQ(optimised.rbegin()->first, recorded.rbegin()->first);
    ASSERT_FALSE(m_prompt.shown.empty());
    EXPECT_EQ(m_prompt.shown.back().rfind("The sequence had " + std::to_string(recorded.size()) +
                                              " keyframes, and now it has " +
                                              std::to_string(optimised.size()) + ".",
                                          0),
              0u)
        << m_prompt.shown.back();

    // What the hotspot is at every frame of the range and just outside it.
    std::map<int, std::optional<HotspotRect>> hotspots;
    for (int frame = kMarkIn - 2; frame <= kMarkOut + 2; ++frame)
        hotspots[frame] = HotspotAt(frame);
    const std::string sequenceName = m_doc->GetCurrentSequence()->GetName();

    // Save As, close, open again: the project names the clip, which opens with it.
    m_prompt.files.push_back(m_strProject);
    Command(cmd::kSaveSequencesAs);
    EXPECT_FALSE(m_doc->IsModified());
    std::ifstream file(m_strProject);
    std::string line1, line2, line3, line4;
    std::getline(file, line1);
    std::getline(file, line2);
    std::getline(file, line3);
    std::getline(file, line4);
    EXPECT_EQ(line1.substr(0, 17), "Reelmark HPV file");
    EXPECT_EQ(line4.substr(0, m_strClip.size()), m_strClip);

    Command(cmd::kCloseSequenceFile);
    EXPECT_TRUE(m_doc->GetCurrentSequence()->IsEmpty());
    EXPECT_FALSE(HotspotAt(kMarkIn));

    const int graphsBuilt = m_graphs.nGraphsBuilt;
    m_prompt.files.push_back(m_strProject);
    Command(cmd::kOpenSequenceFile);
    ASSERT_TRUE(m_view->IsVideoLoaded());
    EXPECT_EQ(m_graphs.nGraphsBuilt, graphsBuilt + 1) << "the clip is opened again";
    EXPECT_EQ(m_view->GetVideoFileName(), m_strClip);
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetSelectedText(), sequenceName);
    EXPECT_EQ(Keyframes(), optimised);
    for (const auto& [frame, hotspot] : hotspots) {
        EXPECT_EQ(HotspotAt(frame), hotspot) << "frame " << frame;
    }
    // The marks follow the sequence's first and last keyframe.
    EXPECT_EQ(m_view->TimeToFrame(m_view->GetMarkIn()), optimised.begin()->first);
    EXPECT_EQ(m_view->TimeToFrame(m_view->GetMarkOut()), optimised.rbegin()->first);
    // Nothing but the optimisation's report was shown on the whole way.
    EXPECT_EQ(m_prompt.shown.size(), 1u);

    // On screen: the red outline lies on the hotspot's edges, at keyframes and between.
    const int middle = (kMarkIn + kMarkOut) / 2;
    for (int frame : {optimised.begin()->first, middle, optimised.rbegin()->first}) {
        PauseOn(frame);
        m_view->Redraw();
        const QImage shown = m_view->grab().toImage();
        const std::optional<HotspotRect> r = HotspotAt(frame);
        ASSERT_TRUE(r) << frame;
        // Thousandths of the picture, which keeps its shape between bars.
        const QRect d = m_view->GetDisplayRect();
        const int w = d.width(), h = d.height();
        const int left = d.x() + r->nX1 * w / 1000, right = d.x() + r->nX2 * w / 1000;
        const int top = d.y() + r->nY1 * h / 1000, bottom = d.y() + r->nY2 * h / 1000;
        const int midX = (left + right) / 2, midY = (top + bottom) / 2;
        EXPECT_TRUE(RedNear(shown, left, midY))
            << "left edge, frame " << frame << " " << testing::PrintToString(*r);
        EXPECT_TRUE(RedNear(shown, right, midY)) << "right edge, frame " << frame;
        EXPECT_TRUE(RedNear(shown, midX, top)) << "top edge, frame " << frame;
        EXPECT_TRUE(RedNear(shown, midX, bottom)) << "bottom edge, frame " << frame;
        EXPECT_FALSE(RedNear(shown, midX, midY, 5)) << "inside, frame " << frame;
    }
}

// The pixels of widget as the window shows it that differ from what the widget paints
// of itself.
int PixelsNotPaintedBy(QWidget* widget, const QImage& window) {
    // Only the part inside the window shows.
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    const QRect area = QRect(origin, widget->size()) & window.rect();
    const QImage own =
        widget->grab(area.translated(-origin)).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = window.copy(area).convertToFormat(QImage::Format_RGB32);
    if (shown.size() != own.size()) return area.width() * area.height();
    int differing = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = shown.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) >
                30)
                ++differing;
        }
    }
    return differing;
}

TEST_F(EndToEndTest, VideoIsPaintedOnlyInsideTheViewWhateverTheWindowSize) {
    m_prompt.files.push_back(m_strClip);
    Command(cmd::kOpenVideo);
    ASSERT_TRUE(m_view->IsVideoLoaded());
    // Growing and shrinking in big steps, as the window system resizes the window,
    // while playing and then while paused on a picture.
    const QSize sizes[] = {{1500, 950}, {900, 700}, {400, 300}, {1200, 900}};
    for (bool bPlaying : {true, false}) {
        if (!bPlaying) PauseOn(kFrames / 2);
        for (QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << (bPlaying ? "playing " : "paused ") << size.width()
                                            << "x" << size.height());
            const int repaints = m_graphs.nRepaints;
            m_frame->windowHandle()->resize(size);
            if (bPlaying) {
                WaitUntil([&] {
                    return m_graphs.nRepaints > repaints + 3 ||
                           m_view->GetPlayState() != PlayState::Running;
                });
            }
            // While playing, a frame may move the bars' slider and counter just before the
            // window is grabbed, their repaint still to come: a video painted over a bar
            // stays, so the bars are looked at again a few times before that counts.
            int statusBarDifference = 0;
            int controlBarDifference = 0;
            for (int look = 0; look < 5; ++look) {
                RunEventLoopFor(50);
                // Paints what is due, without letting another frame in.
                QCoreApplication::sendPostedEvents();
                // What the window system was given to show.
                const QImage window =
                    m_frame->windowHandle()->screen()->grabWindow(m_frame->winId()).toImage();
                ASSERT_EQ(window.size(), m_frame->size());
                statusBarDifference = PixelsNotPaintedBy(m_frame->StatusBar(), window);
                controlBarDifference = PixelsNotPaintedBy(m_frame->ControlBar(), window);
                if (statusBarDifference == 0 && controlBarDifference == 0) break;
            }
            EXPECT_EQ(statusBarDifference, 0);
            EXPECT_EQ(controlBarDifference, 0);
        }
    }
}

}  // namespace
