#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <fstream>
#include <sstream>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "filters/FilterContract.h"
#include "model/CSequence.h"
#include "model/CShot.h"
#include "support/ScriptedPrompt.h"
#include "video/CMovieView.h"
#include "video/FakeDisplayAdapter.h"
#include "video/FakeGraphViewTest.h"
#include "video/FakeMediaGraph.h"
#include "video/FakeViewFrame.h"

namespace {

using ::testing::HasSubstr;

const std::string kOurFilters = REELMARK_BIN_DIR "/libfilters.so";
constexpr int kOutline = 1;  // entries of our library
constexpr int kPixelate = 3;
constexpr int kShotEngine = 7;

const QColor kRed(255, 0, 0);

// Names the effects library the view loads, for one test.
class ScopedFiltersPath {
public:
    explicit ScopedFiltersPath(const std::string& path) {
        setenv(EffectLibrary::kPathVariable, path.c_str(), 1);
    }
    ~ScopedFiltersPath() { unsetenv(EffectLibrary::kPathVariable); }
};

// A view 640 x 480 on fake graphs (25 frames per second) with a real document; the
// renderer's picture is a surface the test paints.
class ViewCompositionTest : public FakeGraphViewTest {
protected:
    ViewCompositionTest() : FakeGraphViewTest(640, 480) {
        PaintPicture([](int, int) { return QColor(0, 0, 200); });
    }

    void LoadEffects(const std::string& path) {
        ScopedFiltersPath filters(path);
        view.LoadEffectLibrary();
        ASSERT_TRUE(view.IsEffectLibraryLoaded());
    }

    // A 64 x 48 picture, one colour per pixel.
    template <class ColourAt>
    static void Paint(Surface& s, ColourAt colourAt) {
        s.Lock();
        s.Reset(64, 48, PixelFormatTable[2]);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QColor c = colourAt(x, y);
                s.SetPixel(x, y, s.PixelFromRgb(c.red(), c.green(), c.blue()));
            }
        }
        s.Unlock();
    }
    // The renderer's picture.
    template <class ColourAt>
    void PaintPicture(ColourAt colourAt) {
        Paint(script.surface, colourAt);
    }

    // Playback delivers a frame: the renderer's repaint event composes it.
    void Deliver(int frameNumber) {
        view.Play();
        script.dPosition = view.FrameToTime(frameNumber);
        script.QueueRepaint();
        view.OnGraphNotify();
    }

    void AddKeyframe(int number, int x1, int y1, int x2, int y2) {
        auto keyframe = std::make_unique<CKeyframe>(number);
        keyframe->SetRect(x1, y1, x2, y2);
        doc.GetCurrentSequence()->AddKeyframe(std::move(keyframe));
    }

    QImage Shown() { return view.grab().toImage(); }

    // Pixels of the frame counter's corner that are neither the picture nor black.
    static int CounterPixels(const QImage& image, QColor picture) {
        int count = 0;
        for (int y = image.height() - 51; y < image.height(); ++y) {
            for (int x = image.width() - 307; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c != picture && c != QColor(Qt::black)) ++count;
            }
        }
        return count;
    }

};

// --- Composition ---------------------------------------------------------------------

TEST_F(ViewCompositionTest, ComposedFrameShowsPictureOutlineAndCounter) {
    Open();
    // (50, 50)-(200, 250) in thousandths is (32, 24)-(128, 120) on 640 x 480.
    AddKeyframe(0, 50, 50, 200, 250);
    AddKeyframe(100, 50, 50, 200, 250);
    const QColor blue(0, 0, 200);

    Deliver(5);
    QImage image = Shown();
    EXPECT_EQ(image.pixelColor(32, 70), kRed);   // the left edge
    EXPECT_EQ(image.pixelColor(80, 119), kRed);  // the bottom edge
    EXPECT_EQ(image.pixelColor(80, 70), blue);   // inside, without an effect library
    EXPECT_EQ(image.pixelColor(300, 300), blue);
    EXPECT_GT(CounterPixels(image, blue), 100);
    EXPECT_EQ(frame.frameNumbers.back(), 5);

    // The first frame is black, with the overlays on it.
    Deliver(0);
    image = Shown();
    EXPECT_EQ(image.pixelColor(300, 300), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(32, 70), kRed);
    EXPECT_GT(CounterPixels(image, blue), 100);
}

TEST_F(ViewCompositionTest, PictureKeepsItsShapeBetweenBlackBars) {
    view.resize(800, 480);  // wider than the 4:3 picture
    Open();
    AddKeyframe(0, 50, 50, 200, 250);
    AddKeyframe(100, 50, 50, 200, 250);
    const QColor blue(0, 0, 200);
    Deliver(5);
    EXPECT_EQ(view.GetDisplayRect(), QRect(80, 0, 640, 480));
    QImage image = Shown();
    for (int y = 0; y < 480; y += 7) {
        ASSERT_EQ(image.pixelColor(40, y), QColor(Qt::black)) << y;
        ASSERT_EQ(image.pixelColor(760, y), QColor(Qt::black)) << y;
    }
    // The hotspot in thousandths of the picture, not of the view.
    EXPECT_EQ(image.pixelColor(80 + 32, 70), kRed);
    EXPECT_EQ(image.pixelColor(80 + 80, 119), kRed);
    EXPECT_EQ(image.pixelColor(400, 300), blue);

    // Stretched over the whole view when the shape is not kept.
    view.SetKeepPictureShape(false);
    EXPECT_EQ(view.GetDisplayRect(), QRect(0, 0, 800, 480));
    image = Shown();
    EXPECT_EQ(image.pixelColor(40, 240), blue);
    EXPECT_EQ(image.pixelColor(40, 70), kRed);  // (50, 50)-(200, 250) of 800 x 480
}

TEST_F(ViewCompositionTest, OutlineIsDashedWhereTheSequenceHasNoHotspot) {
    Open();
    AddKeyframe(10, 50, 50, 200, 250);
    AddKeyframe(20, 50, 50, 200, 250);
    // Red pixels down the left edge, (32, 24)-(32, 120) on 640 x 480.
    const auto redOnLeftEdge = [this] {
        const QImage image = Shown();
        int count = 0;
        for (int y = 30; y < 115; ++y) count += image.pixelColor(32, y) == kRed;
        return count;
    };
    Deliver(15);
    EXPECT_EQ(redOnLeftEdge(), 85);
    Deliver(30);  // the last rectangle, drawn as the tool it is here
    const int dashed = redOnLeftEdge();
    EXPECT_GT(dashed, 20);
    EXPECT_LT(dashed, 75);

    // Recording outside the marks stores nothing; within them it stores the frame it
    // composes, where the rectangle is then a hotspot.
    view.PauseGraph();
    view.ToggleRecording();
    EXPECT_LT(redOnLeftEdge(), 75);
    view.ToggleRecording();
    view.SetMarks(0, 100);
    view.ToggleRecording();
    EXPECT_EQ(redOnLeftEdge(), 85);
}

TEST_F(ViewCompositionTest, HotspotAndCounterSwitches) {
    // Without a video the hotspot switch only unchecks its button; the counter's
    // switch flips all the same.
    frame.bHotspotButton = true;
    view.ToggleHotspot();
    EXPECT_FALSE(frame.bHotspotButton);
    EXPECT_TRUE(view.IsHotspotShown());
    view.OnVideoCommand(cmd::kViewTimecode);
    EXPECT_FALSE(view.IsTimecodeShown());
    view.ToggleTimecode();

    Open();
    const QColor blue(0, 0, 200);
    Deliver(5);
    view.OnVideoCommand(cmd::kToggleHotspot);
    EXPECT_TRUE(frame.bHotspotButton);  // checked while the hotspot is hidden
    QImage image = Shown();
    EXPECT_EQ(image.pixelColor(32, 70), blue);
    EXPECT_GT(CounterPixels(image, blue), 100);

    view.OnVideoCommand(cmd::kViewTimecode);
    EXPECT_EQ(CounterPixels(Shown(), blue), 0);
    view.ToggleHotspot();
    view.ToggleTimecode();
    image = Shown();
    EXPECT_FALSE(frame.bHotspotButton);
    EXPECT_EQ(image.pixelColor(32, 70), kRed);
    EXPECT_GT(CounterPixels(image, blue), 100);
}

TEST_F(ViewCompositionTest, TheFrameNumberIsThatOfThePictureComposed) {
    // The next picture arrives just as the view reads the position of this one: the
    // streaming thread puts it in the renderer surface, and moves the position on, in
    // one hold of the surface's lock.
    const QColor green(0, 200, 0), yellow(200, 200, 0);
    Open();
    Deliver(5);
    view.Play();
    PaintPicture([&](int, int) { return green; });
    script.dPosition = view.FrameToTime(6);
    bool bNextArrived = false;
    script.afterPositionRead = [&] {
        if (bNextArrived || !script.surface.TryLock()) return;  // it waits for the lock
        script.surface.Unlock();
        PaintPicture([&](int, int) { return yellow; });
        script.dPosition = view.FrameToTime(7);
        bNextArrived = true;
    };
    script.QueueRepaint();
    view.OnGraphNotify();
    script.afterPositionRead = nullptr;

    ASSERT_FALSE(frame.frameNumbers.empty());
    const int number = frame.frameNumbers.back();
    ASSERT_TRUE(number == 6 || number == 7) << number;
    EXPECT_EQ(Shown().pixelColor(320, 240), number == 6 ? green : yellow) << "frame " << number;
}

TEST_F(ViewCompositionTest, BusyRendererPresentsNothingAndTheClockStillMoves) {
    Open();
    Deliver(5);
    const QImage before = Shown();
    PaintPicture([](int, int) { return QColor(200, 200, 0); });
    script.surface.Lock();  // the streaming thread is still writing it
    Deliver(6);
    script.surface.Unlock();
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(frame.frameNumbers.back(), 6);
}

TEST_F(ViewCompositionTest, ScreenChangesReopenOnceKeepingPositionAndPause) {
    Open();
    view.show();
    QWindow* window = view.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    view.PauseGraph();
    ASSERT_TRUE(view.SeekTo(view.FrameToTime(40)));

    // Losing the window's screen also moves the window: one reopen for both.
    emit qGuiApp->screenRemoved(window->screen());
    emit window->screenChanged(window->screen());
    QCoreApplication::processEvents();
    EXPECT_EQ(script.nGraphsBuilt, 2);
    EXPECT_EQ(script.nGraphsAlive, 1);
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
    EXPECT_EQ(view.GetCurrentFrame(), 40);

    // Another screen's going is none of the view's business.
    view.Play();
    emit qGuiApp->screenRemoved(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(script.nGraphsBuilt, 2);
    view.RecoverLostSurfaces();
    EXPECT_EQ(view.GetPlayState(), PlayState::Running);
    EXPECT_EQ(view.GetCurrentFrame(), 40);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ViewCompositionTest, FullscreenModeIsComposedAtItsSizeAndShownOverTheWholeView) {
    view.SetDisplayAdapter(std::make_unique<FakeDisplayAdapter>(
        std::vector<DisplayMode>{{320, 240, 32}, {640, 480, 32}}, DisplayMode{640, 480, 32}));
    view.EnumerateDisplayModes();
    Open();
    const QColor blue(0, 0, 200);
    // The counter's digits have a size in composed pixels: its left end tells the
    // scale the picture is shown at.
    auto counterLeft = [&blue](const QImage& image) {
        for (int x = 0; x < image.width(); ++x) {
            for (int y = image.height() - 100; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c != blue && c != QColor(Qt::black)) return x;
            }
        }
        return image.width();
    };
    Deliver(5);
    const int windowedWidth = 640 - counterLeft(Shown());
    ASSERT_GT(windowedWidth, 50);

    view.OnVideoCommand(cmd::kDisplayModeFirst);  // 320 x 240
    QCoreApplication::processEvents();            // composed again at the mode's size
    EXPECT_EQ(view.GetDisplayRect(), QRect(0, 0, 320, 240));
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixelColor(300, 300), blue);
    EXPECT_EQ(shown.pixelColor(639, 0), blue);  // the picture reaches the view's corners
    EXPECT_NEAR(640 - counterLeft(shown), 2 * windowedWidth, 4);

    view.OnVideoCommand(cmd::kFullscreen);  // back
    QCoreApplication::processEvents();
    EXPECT_EQ(640 - counterLeft(Shown()), windowedWidth);
    EXPECT_TRUE(prompt.shown.empty());
}

// --- Effects -------------------------------------------------------------------------

TEST_F(ViewCompositionTest, LibraryFillsTheMenuAndSelectsTheSecondEffect) {
    LoadEffects(kOurFilters);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(frame.nEffectsMenus, 1);
    ASSERT_EQ(frame.effectItems.size(), 8u);
    EXPECT_EQ(frame.effectItems[0], (std::pair<int, std::string>{35100, "No effect"}));
    EXPECT_EQ(frame.effectItems[kPixelate], (std::pair<int, std::string>{35103, "Pixelate"}));
    EXPECT_EQ(frame.effectItems[kShotEngine],
              (std::pair<int, std::string>{35107, "Shot-change engine"}));
    EXPECT_EQ(frame.checkedEffectItems, (std::set<int>{35101}));
    EXPECT_EQ(view.GetSelectedEffect(), kOutline);
    EXPECT_FALSE(view.IsShotEngineSelected());

    // The names a sequence can carry stop before the engine.
    std::vector<std::string> names;
    std::string name;
    for (bool b = view.FirstEffectName(&name); b; b = view.NextEffectName(&name, false)) {
        names.push_back(name);
    }
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(names.back(), "Brighten");
}

TEST_F(ViewCompositionTest, ChoosingAnEffectSetsTheCurrentSequencesEffect) {
    LoadEffects(kOurFilters);
    CSequence* sequence = doc.GetCurrentSequence();
    // Without a video the sequence changes but the document stays unmodified.
    view.OnVideoCommand(cmd::kEffectFirst + kPixelate);
    EXPECT_EQ(sequence->m_nEffect, kPixelate);
    EXPECT_EQ(frame.checkedEffectItems, (std::set<int>{35103}));
    EXPECT_FALSE(doc.IsModified());

    Open();
    struct Case {
        int nEffect;
        int nSequenceEffect;
        bool bModified;
    } cases[] = {
        {kPixelate, kPixelate, false},    // the effect it already has
        {kShotEngine, kPixelate, false},  // the engine never becomes a sequence's effect
        {0, 0, true},
    };
    for (const Case& c : cases) {
        doc.SetModified(false);
        view.OnVideoCommand(cmd::kEffectFirst + c.nEffect);
        EXPECT_EQ(sequence->m_nEffect, c.nSequenceEffect) << c.nEffect;
        EXPECT_EQ(doc.IsModified(), c.bModified) << c.nEffect;
        EXPECT_EQ(frame.checkedEffectItems, (std::set<int>{cmd::kEffectFirst + c.nEffect}));
        EXPECT_EQ(view.IsShotEngineSelected(), c.nEffect == kShotEngine);
    }

    // A new current sequence brings its own effect to the menu.
    doc.AttachView(&view);
    doc.NewSequence();
    EXPECT_EQ(frame.checkedEffectItems, (std::set<int>{35101}));
    EXPECT_EQ(view.GetSelectedEffect(), kOutline);
}

TEST_F(ViewCompositionTest, SequenceEffectChangesPixelsInsideTheHotspotOnly) {
    LoadEffects(kOurFilters);
    Open();
    AddKeyframe(0, 50, 50, 200, 250);  // (32, 24)-(128, 120) on the display
    PaintPicture([](int x, int y) { return (x + y) % 2 ? QColor(Qt::white) : QColor(0, 0, 90); });
    view.OnVideoCommand(cmd::kEffectFirst);  // "No effect"
    Deliver(5);
    const QImage plain = Shown();

    view.OnVideoCommand(cmd::kEffectFirst + kPixelate);  // shows at once
    const QImage pixelated = Shown();
    const QRect hotspot(QPoint(32, 24), QPoint(127, 119));
    int changedInside = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const bool bChanged = plain.pixel(x, y) != pixelated.pixel(x, y);
            if (hotspot.contains(x, y)) {
                changedInside += bChanged;
            } else {
                ASSERT_FALSE(bChanged) << x << "," << y;
            }
        }
    }
    EXPECT_GT(changedInside, hotspot.width() * hotspot.height() / 4);
}

struct FakeCall {  // as the tests' recording library keeps it
    int32_t nCalls;
    int32_t nIndex;
    int32_t args[9];  // pitch, width, height, bits, left, top, right, bottom, frame
    uint32_t masks[3];
    ShotChangeParams params;
};

FakeCall LastCall() {
    void* handle = dlopen(FAKE_RECORDING_FILTERS, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    if (!handle) return {};
    const FakeCall call = *static_cast<const FakeCall*>(dlsym(handle, "fakeLastCall"));
    dlclose(handle);
    return call;
}

TEST_F(ViewCompositionTest, EffectGetsTheHotspotInPixelsAndTheEngineItsThreshold) {
    // Effects A, B, C and an engine that record their last call.
    LoadEffects(FAKE_RECORDING_FILTERS);
    Open();
    AddKeyframe(0, 200, 250, 50, 50);  // corners the other way round
    Deliver(5);
    FakeCall call = LastCall();
    EXPECT_EQ(call.nIndex, 1);  // the sequence's effect, B
    EXPECT_EQ(std::vector<int32_t>(call.args + 1, call.args + 9),
              (std::vector<int32_t>{640, 480, 32, 32, 24, 128, 120, 5}));
    EXPECT_EQ(call.params.fThreshold, 0.0f);

    // The engine starts afresh on its first frame after being chosen, and only then.
    view.OnVideoCommand(cmd::kEffectFirst + 3);
    call = LastCall();
    EXPECT_EQ(call.nIndex, 99);
    EXPECT_EQ(call.params.nResult, 1);
    EXPECT_EQ(call.params.fThreshold, 12.0f);
    Deliver(6);
    EXPECT_EQ(LastCall().params.nResult, 0);

    // An export does not feed the engine.
    const int calls = LastCall().nCalls;
    Surface exported(64, 48);
    view.ApplyEffect(&exported, {0, 0, 10, 10}, 7, true);
    EXPECT_EQ(LastCall().nCalls, calls);
}

TEST_F(ViewCompositionTest, ShotEngineCutsBecomeShotsOfTheDocument) {
    LoadEffects(kOurFilters);
    Open();
    const auto first = [](int x, int y) {
        return x < 32 ? QColor(220, 30, 30) : QColor(y * 5, 90, 20);
    };
    const auto second = [](int x, int y) {
        return y < 24 ? QColor(20, 200, 240) : QColor(x * 3, 250, 250);
    };
    PaintPicture(first);
    Deliver(1);
    view.OnVideoCommand(cmd::kEffectFirst + kShotEngine);  // analysis starts at frame 1

    // Frames written by an export are not analysed: no cut there, and playback goes
    // on with the analysis it began.
    Surface before(64, 48), after(64, 48);
    Paint(before, first);
    Paint(after, second);
    for (int n = 2; n <= 9; ++n) view.ApplyEffect(n < 6 ? &before : &after, {0, 0, 1, 1}, n, true);
    EXPECT_EQ(doc.GetShots().GetCount(), 0);

    for (int n = 2; n <= 6; ++n) Deliver(n);
    PaintPicture(second);
    // The cut before 7 brightens the picture: it is told once frames 8 to 11 show that
    // it was no flash.
    for (int n = 7; n <= 10; ++n) Deliver(n);
    EXPECT_EQ(doc.GetShots().GetCount(), 0);
    Deliver(11);
    ASSERT_EQ(doc.GetShots().GetCount(), 1);
    const CShot* shot = doc.ShotAt(0);
    EXPECT_EQ(shot->GetNumber(), 1);
    EXPECT_EQ(shot->m_nStartFrame, 1);
    EXPECT_EQ(shot->m_nEndFrame, 6);
    EXPECT_FALSE(doc.IsModified());
}

// --- Names in project files ----------------------------------------------------------

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ViewCompositionTest, EffectNamesRoundTripThroughAProjectFile) {
    LoadEffects(kOurFilters);
    doc.AttachView(&view);
    Open();
    AddKeyframe(10, 100, 100, 300, 300);  // sequences without keyframes are not saved
    view.OnVideoCommand(cmd::kEffectFirst + kPixelate);
    const std::string project = dir.filePath("project.hpv").toStdString();
    prompt.files.push_back(project);
    ASSERT_TRUE(doc.WriteSequenceFile(true));
    EXPECT_THAT(ReadText(project), HasSubstr("visual_effect=Pixelate\r\n"));

    view.OnVideoCommand(cmd::kEffectFirst);
    doc.ReadSequenceFile(project);
    ASSERT_NE(doc.GetCurrentSequence(), nullptr);
    EXPECT_EQ(doc.GetCurrentSequence()->m_nEffect, kPixelate);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ViewCompositionTest, MissingLibraryIsToldOnceAndLeavesNoEffects) {
    const std::string missing = dir.filePath("libfilters.so").toStdString();
    {
        ScopedFiltersPath filters(missing);
        view.LoadEffectLibrary();
    }
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].find(missing), std::string::npos) << prompt.shown[0];
    EXPECT_FALSE(view.IsEffectLibraryLoaded());
    EXPECT_EQ(frame.nEffectsMenus, 0);
    EXPECT_TRUE(frame.effectItems.empty());
    std::string name;
    EXPECT_FALSE(view.FirstEffectName(&name));

    // Frames show unchanged and a project names no effect.
    doc.AttachView(&view);
    Open();
    AddKeyframe(10, 100, 100, 300, 300);
    view.OnVideoCommand(cmd::kEffectFirst + kPixelate);
    EXPECT_FALSE(view.IsShotEngineSelected());
    Deliver(5);
    EXPECT_EQ(Shown().pixelColor(80, 70), QColor(0, 0, 200));
    const std::string project = dir.filePath("project.hpv").toStdString();
    prompt.files.push_back(project);
    ASSERT_TRUE(doc.WriteSequenceFile(true));
    EXPECT_THAT(ReadText(project), HasSubstr("visual_effect=\r\n"));
    EXPECT_EQ(prompt.shown.size(), 1u);
}

}  // namespace
