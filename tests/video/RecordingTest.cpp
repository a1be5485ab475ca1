#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <fstream>
#include <map>

#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "model/CSequence.h"
#include "support/ScriptedPrompt.h"
#include "video/CMovieView.h"
#include "video/FakeGraphViewTest.h"
#include "video/FakeMediaGraph.h"
#include "video/FakeViewFrame.h"

namespace {

// A view 1000 x 1000 pixels showing a square picture, so that a pixel is a thousandth
// of the display, on fake graphs (25 frames per second, 10 s) with a real document.
// Mouse and key events are real Qt events sent to the widget.
class RecordingTest : public FakeGraphViewTest {
protected:
    RecordingTest() : FakeGraphViewTest(1000, 1000) { script.nWidth = script.nHeight = 100; }

    void Open() {
        FakeGraphViewTest::Open();
        view.PauseGraph();
    }

    // Paused at a frame, as after a step.
    void PauseAt(int frameNumber) {
        view.PauseGraph();
        ASSERT_TRUE(view.SeekTo(view.FrameToTime(frameNumber)));
    }

    // Playback delivers a frame: the renderer's repaint event composes it.
    void Deliver(int frameNumber) {
        view.Play();
        script.dPosition = view.FrameToTime(frameNumber);
        script.QueueRepaint();
        view.OnGraphNotify();
    }

    void Press(Qt::MouseButton button, QPointF point, Qt::MouseButtons held = {},
               Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(QEvent::MouseButtonPress, point, view.mapToGlobal(point), button,
                          held | button, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }
    // Where the mouse is over a point of the picture given in thousandths.
    QPointF PixelOf(QPointF thousandths) const {
        const QRect display = view.GetDisplayRect();
        return {display.x() + thousandths.x() * display.width() / 1000,
                display.y() + thousandths.y() * display.height() / 1000};
    }
    void Move(QPointF point, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(QEvent::MouseMove, point, view.mapToGlobal(point), Qt::NoButton, held,
                          modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }
    void Drag(Qt::MouseButton button, QPointF from, QPointF to,
              Qt::KeyboardModifiers modifiers = {}) {
        Press(button, from, {}, modifiers);
        Move(to, button, modifiers);
    }
    bool Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }

    // The rectangle as the view holds it: left, top, width, height.
    std::vector<float> Rectangle() const {
        return {view.GetHotspotX(), view.GetHotspotY(), view.GetHotspotW(), view.GetHotspotH()};
    }

    CSequence& Sequence() { return *doc.GetCurrentSequence(); }
    void AddKeyframe(int number, HotspotRect r) {
        auto keyframe = std::make_unique<CKeyframe>(number);
        keyframe->SetRect(r.nX1, r.nY1, r.nX2, r.nY2);
        Sequence().AddKeyframe(std::move(keyframe));
    }
    std::map<int, HotspotRect> Keyframes() {
        std::map<int, HotspotRect> keyframes;
        for (int i = 0; i < Sequence().GetCount(); ++i) {
            const CKeyframe* keyframe = Sequence().KeyframeAt(i);
            HotspotRect r;
            keyframe->GetRect(&r.nX1, &r.nY1, &r.nX2, &r.nY2);
            keyframes[keyframe->GetNumber()] = r;
        }
        return keyframes;
    }

};

// --- The rectangle and the mouse -----------------------------------------------------

TEST_F(RecordingTest, LeftPressGrabsTheRectangleUpToItsEdgesIncluded) {
    // The rectangle starts at (50, 50) with size 150 x 200: right edge 200, bottom 250.
    struct Case {
        QPointF point;
        bool bGrabs;
    } cases[] = {{{50, 50}, true},    {{200, 250}, true}, {{125, 150}, true}, {{49, 100}, false},
                 {{201, 100}, false}, {{100, 49}, false}, {{100, 251}, false}};
    for (const Case& c : cases) {
        const float x = view.GetHotspotX();
        Drag(Qt::LeftButton, c.point, c.point + QPointF(10, 0));
        EXPECT_EQ(view.GetHotspotX() != x, c.bGrabs) << c.point.x() << "," << c.point.y();
        if (c.bGrabs) Drag(Qt::LeftButton, c.point + QPointF(10, 0), c.point);  // back
    }
    EXPECT_EQ(Rectangle(), (std::vector<float>{50, 50, 150, 200}));

    // A negative width or height spans back from the corner it is measured from.
    EXPECT_TRUE(CMovieView::HitHotspot(30, 100, 50, 250, -30, -200));
    EXPECT_TRUE(CMovieView::HitHotspot(20, 50, 50, 250, -30, -200));
    EXPECT_FALSE(CMovieView::HitHotspot(19, 100, 50, 250, -30, -200));
    EXPECT_FALSE(CMovieView::HitHotspot(30, 251, 50, 250, -30, -200));
}

TEST_F(RecordingTest, PointsAreThousandthsOfTheDisplayAndThePaneShowsTheCorner) {
    view.resize(500, 250);
    Drag(Qt::LeftButton, {25, 13}, {125, 63});  // (50, 52) to (250, 252) in thousandths
    EXPECT_EQ(Rectangle(), (std::vector<float>{250, 250, 150, 200}));
    EXPECT_EQ(frame.mouse, (std::pair<long, long>{250, 250}));

    view.resize(700, 700);  // one pixel is 1.43 thousandths: the pane truncates
    Drag(Qt::LeftButton, {200, 200}, {201, 201});
    EXPECT_NEAR(view.GetHotspotX(), 251.43f, 0.01f);
    EXPECT_EQ(frame.mouse, (std::pair<long, long>{251, 251}));

    // A display without area has no thousandths: the mouse is ignored.
    view.resize(0, 700);
    frame.mouse = {-1, -1};
    Drag(Qt::LeftButton, {0, 360}, {0, 400});
    EXPECT_NEAR(view.GetHotspotY(), 251.43f, 0.01f);
    EXPECT_EQ(frame.mouse, (std::pair<long, long>{-1, -1}));
}

TEST_F(RecordingTest, PointsOutsideThePictureCountAsItsEdge) {
    Press(Qt::LeftButton, {100, 100});
    Move({-40, 100}, Qt::LeftButton);  // Qt still sends them while the button is held
    EXPECT_EQ(Rectangle(), (std::vector<float>{-50, 50, 150, 200}));
    Move({1200, 100}, Qt::LeftButton);
    EXPECT_EQ(Rectangle(), (std::vector<float>{950, 50, 150, 200}));
    Move({120, 100}, Qt::LeftButton);
    EXPECT_EQ(Rectangle(), (std::vector<float>{70, 50, 150, 200}));
}

TEST_F(RecordingTest, ADragKeepsPartOfTheRectangleOnThePicture) {
    // A rectangle narrower than the part kept stays wholly on the picture.
    Drag(Qt::RightButton, {200, 250}, {60, 250});  // 10 wide
    Drag(Qt::LeftButton, {55, 100}, {-500, 100});
    EXPECT_EQ(Rectangle(), (std::vector<float>{0, 50, 10, 200}));
    Drag(Qt::RightButton, {10, 250}, {150, 250});
    // Grabbed near its right edge and pulled off the left: 20 thousandths stay on.
    Drag(Qt::LeftButton, {140, 100}, {-500, 100});
    EXPECT_EQ(Rectangle(), (std::vector<float>{-130, 50, 150, 200}));
    // Grabbed near its top and pulled off the bottom.
    Drag(Qt::LeftButton, {0, 60}, {0, 2000});
    EXPECT_EQ(Rectangle(), (std::vector<float>{-130, 980, 150, 200}));
}

TEST_F(RecordingTest, CursorShowsMoveOverTheRectangleAndResizeAtItsCornerHandles) {
    // The rectangle spans (50, 50)-(200, 250); handles reach 8 pixels out.
    const auto shapeAt = [this](QPointF point) {
        Move(point, Qt::NoButton);
        return view.cursor().shape();
    };
    EXPECT_EQ(shapeAt({125, 150}), Qt::ArrowCursor);  // nothing drawn without a video
    Open();
    struct Case {
        QPointF point;
        Qt::CursorShape shape;
    } cases[] = {
        {{125, 150}, Qt::SizeAllCursor},   {{50, 50}, Qt::SizeAllCursor},
        {{204, 254}, Qt::SizeFDiagCursor}, {{44, 44}, Qt::SizeFDiagCursor},
        {{207, 46}, Qt::SizeBDiagCursor},  {{46, 254}, Qt::SizeBDiagCursor},
        {{209, 254}, Qt::ArrowCursor},     {{125, 40}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shapeAt(c.point), c.shape) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(RecordingTest, LeftDragOnACornerHandleMovesThatCorner) {
    Drag(Qt::LeftButton, {205, 255}, {235, 275});  // bottom right
    EXPECT_EQ(Rectangle(), (std::vector<float>{50, 50, 180, 220}));
    Drag(Qt::LeftButton, {45, 45}, {75, 85});  // top left
    EXPECT_EQ(Rectangle(), (std::vector<float>{80, 90, 150, 180}));
    Drag(Qt::LeftButton, {234, 86}, {254, 76});  // top right
    EXPECT_EQ(Rectangle(), (std::vector<float>{80, 80, 170, 190}));
    // Past the opposite corner: the rectangle turns over and is stored as drawn.
    Open();
    Drag(Qt::LeftButton, {76, 274}, {296, 274});  // bottom left, past the right edge
    EXPECT_EQ(Rectangle(), (std::vector<float>{300, 80, -50, 190}));
    EXPECT_TRUE(view.IsRecording());
    EXPECT_EQ(Keyframes(), (std::map<int, HotspotRect>{{0, {300, 80, 250, 270}}}));
}

TEST_F(RecordingTest, ThePictureKeepsItsShapeAndTheMouseWorksInThousandthsOfIt) {
    script.nWidth = 320;  // 4:3 in the square view
    script.nHeight = 240;
    Open();
    view.SetMarks(0, 100);
    // Both ways of showing the picture record the same thousandths of the picture.
    PauseAt(10);
    EXPECT_EQ(view.GetDisplayRect(), QRect(0, 125, 1000, 750));
    Drag(Qt::LeftButton, PixelOf({100, 100}), PixelOf({200, 300}));
    EXPECT_TRUE(view.IsRecording());
    view.ToggleRecording();
    view.SetKeepPictureShape(false);
    PauseAt(20);
    EXPECT_EQ(view.GetDisplayRect(), QRect(0, 0, 1000, 1000));
    Drag(Qt::LeftButton, PixelOf({200, 300}), PixelOf({100, 100}));
    view.ToggleRecording();
    EXPECT_EQ(Keyframes(),
              (std::map<int, HotspotRect>{{10, {150, 250, 300, 450}}, {20, {50, 50, 200, 250}}}));

    // A press on the bars is a press on the picture's edge.
    view.SetKeepPictureShape(true);
    Drag(Qt::LeftButton, PixelOf({100, 100}), {100, 20});
    EXPECT_EQ(Rectangle(), (std::vector<float>{50, -50, 150, 200}));

    // Portrait and anamorphic pictures show undistorted.
    struct Case {
        int nWidth, nHeight, nNum, nDen;
        QRect display;
    } cases[] = {{1080, 1920, 1, 1, {218, 0, 563, 1000}}, {720, 576, 64, 45, {0, 218, 1000, 563}}};
    for (const Case& c : cases) {
        script.nWidth = c.nWidth;
        script.nHeight = c.nHeight;
        script.nPixelAspectNum = c.nNum;
        script.nPixelAspectDen = c.nDen;
        Open();
        EXPECT_EQ(view.GetDisplayRect(), c.display) << c.nWidth;
    }
}

TEST_F(RecordingTest, ArrowsStepOneFrameHomeAndEndGoToTheEnds) {
    EXPECT_FALSE(Key(Qt::Key_Right));  // no video: the keys go on to the window
    Open();
    PauseAt(10);
    frame.strStepBox = "5";  // the arrows step one frame whatever the step box says
    EXPECT_TRUE(Key(Qt::Key_Right));
    EXPECT_EQ(view.GetCurrentFrame(), 11);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(view.GetCurrentFrame(), 9);
    EXPECT_TRUE(Key(Qt::Key_End));
    EXPECT_EQ(view.GetCurrentFrame(), 249);  // 10 s at 25 frames per second
    EXPECT_TRUE(Key(Qt::Key_Home));
    EXPECT_EQ(view.GetCurrentFrame(), 0);
    // With a modifier they are the window's (keyframe and other commands).
    EXPECT_FALSE(Key(Qt::Key_Right, Qt::AltModifier));
    EXPECT_EQ(view.GetCurrentFrame(), 0);
    // A playing video stops on the stepped frame.
    view.Play();
    Key(Qt::Key_Right);
    EXPECT_EQ(view.GetPlayState(), PlayState::Paused);
}

TEST_F(RecordingTest, RightDragResizesFromTheBottomRightOrWithShiftTheTopLeft) {
    Drag(Qt::RightButton, {200, 250}, {230, 270});
    EXPECT_EQ(Rectangle(), (std::vector<float>{50, 50, 180, 220}));

    Drag(Qt::RightButton, {50, 50}, {80, 90}, Qt::ShiftModifier);
    EXPECT_EQ(Rectangle(), (std::vector<float>{80, 90, 150, 180}));  // bottom right: 230, 270

    // With both buttons down the move under way wins; without one, the resize does.
    Press(Qt::LeftButton, {100, 100});
    Press(Qt::RightButton, {100, 100}, Qt::LeftButton);
    Move({110, 120}, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(Rectangle(), (std::vector<float>{90, 110, 150, 180}));
    Press(Qt::LeftButton, {900, 900}, Qt::RightButton);  // outside: no move under way
    Move({120, 130}, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(Rectangle(), (std::vector<float>{90, 110, 170, 210}));
}

TEST_F(RecordingTest, ResizingPastTheLeftEdgeStoresTheCornersAsDrawn) {
    Open();  // frame 0, no marks: within the marks, so the drag starts recording
    Drag(Qt::RightButton, {200, 250}, {20, 250});
    EXPECT_EQ(Rectangle(), (std::vector<float>{50, 50, -30, 200}));
    EXPECT_TRUE(view.IsRecording());
    EXPECT_EQ(Keyframes(), (std::map<int, HotspotRect>{{0, {50, 50, 20, 250}}}));

    // The rectangle spanning back from its left edge is still grabbed inside.
    Drag(Qt::LeftButton, {30, 100}, {40, 100});
    EXPECT_EQ(Rectangle(), (std::vector<float>{60, 50, -30, 200}));
    EXPECT_EQ(Keyframes(), (std::map<int, HotspotRect>{{0, {60, 50, 30, 250}}}));
}

// --- Keys ----------------------------------------------------------------------------

TEST_F(RecordingTest, KeySTogglesTheHatchWithoutComposing) {
    Open();
    const size_t composed = frame.frameNumbers.size();
    EXPECT_TRUE(Key(Qt::Key_S));
    EXPECT_TRUE(view.IsHatchHotspot());
    EXPECT_TRUE(Key(Qt::Key_S));
    EXPECT_FALSE(view.IsHatchHotspot());
    EXPECT_EQ(frame.frameNumbers.size(), composed);

    // Other keys go on to the main window.
    EXPECT_FALSE(Key(Qt::Key_Return));
    EXPECT_FALSE(view.IsHatchHotspot());
    EXPECT_FALSE(view.IsRecording());
}

TEST_F(RecordingTest, TheFocusedViewLeavesTheMainWindowItsShortcuts) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    CMovieView* pView = new CMovieView(doc, prompt);
    layout->addWidget(pView);
    int nRecordCommands = 0;
    auto* record = new QAction(&window);
    record->setShortcut(Qt::Key_Return);
    QObject::connect(record, &QAction::triggered, [&] { ++nRecordCommands; });
    window.addAction(record);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(pView, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(pView->hasFocus());
    QTest::keyClick(pView, Qt::Key_S);
    EXPECT_TRUE(pView->IsHatchHotspot());
    QTest::keyClick(pView, Qt::Key_Return);
    EXPECT_EQ(nRecordCommands, 1);
}

// --- Record mode ---------------------------------------------------------------------

TEST_F(RecordingTest, EnterWithoutAVideoOnlyUnchecksTheButton) {
    frame.bRecordButton = true;
    view.OnVideoCommand(cmd::kRecord);
    EXPECT_FALSE(frame.bRecordButton);
    EXPECT_FALSE(view.IsRecording());
    EXPECT_TRUE(frame.bSequenceCombo);
    EXPECT_TRUE(frame.frameNumbers.empty());
}

TEST_F(RecordingTest, RecordingARunStoresEachComposedFrameAndReplacesTheOldTrack) {
    Open();
    view.SetMarks(0, 100);
    AddKeyframe(12, {1, 1, 2, 2});
    AddKeyframe(15, {3, 3, 4, 4});
    AddKeyframe(30, {5, 5, 6, 6});
    PauseAt(10);
    view.OnVideoCommand(cmd::kRecord);
    EXPECT_TRUE(frame.bRecordButton);
    EXPECT_FALSE(frame.bSequenceCombo);

    // Frames 12 and 15 are dropped by the renderer. The mouse moves the rectangle on
    // every frame shown, which stores that frame again.
    std::map<int, HotspotRect> expected;
    for (int f : {11, 13, 14, 16, 17, 18, 19, 20}) {
        Deliver(f);
        Drag(Qt::LeftButton, {100, 100}, {101, 100});
        const int x = static_cast<int>(view.GetHotspotX());
        expected[f] = {x, 50, x + 150, 250};
    }
    view.OnVideoCommand(cmd::kRecord);
    EXPECT_FALSE(frame.bRecordButton);
    EXPECT_TRUE(frame.bSequenceCombo);

    // Frame 10 was stored by the redraw of the command, at the rectangle of then.
    expected[10] = {50, 50, 200, 250};
    expected[30] = {5, 5, 6, 6};
    EXPECT_EQ(Keyframes(), expected);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(RecordingTest, WhileNotRecordingTheRectangleFollowsTheSequence) {
    Open();
    AddKeyframe(10, {100, 100, 300, 400});
    AddKeyframe(20, {-2000000000, 0, 2000000000, 10});  // far apart, as a file may hold
    Deliver(10);
    EXPECT_EQ(Rectangle(), (std::vector<float>{100, 100, 200, 300}));
    Deliver(30);  // no hotspot there: the last rectangle stays
    EXPECT_EQ(Rectangle(), (std::vector<float>{100, 100, 200, 300}));
    Deliver(20);
    EXPECT_EQ(Rectangle(), (std::vector<float>{-2e9f, 0, 4e9f, 10}));

    // While recording, only the mouse moves it.
    Deliver(10);
    view.SetMarks(0, 100);
    view.ToggleRecording();
    Drag(Qt::LeftButton, {150, 150}, {160, 150});
    Deliver(11);
    EXPECT_EQ(Rectangle(), (std::vector<float>{110, 100, 200, 300}));
}

TEST_F(RecordingTest, DraggingWithinTheMarksStartsRecording) {
    Open();
    view.SetMarks(10, 20);
    PauseAt(50);
    Drag(Qt::LeftButton, {100, 100}, {110, 100});
    Drag(Qt::RightButton, {300, 300}, {310, 310});
    EXPECT_FALSE(view.IsRecording());
    EXPECT_EQ(Sequence().GetCount(), 0);

    PauseAt(15);
    Drag(Qt::LeftButton, {100, 100}, {120, 100});
    EXPECT_TRUE(view.IsRecording());
    EXPECT_TRUE(frame.bRecordButton);
    EXPECT_FALSE(frame.bSequenceCombo);
    EXPECT_EQ(Keyframes(), (std::map<int, HotspotRect>{{15, {80, 50, 240, 260}}}));

    // Each later move while paused stores the frame again.
    Drag(Qt::LeftButton, {100, 100}, {90, 100});
    EXPECT_EQ(Keyframes(), (std::map<int, HotspotRect>{{15, {70, 50, 230, 260}}}));

    // A right drag starts it too.
    view.ToggleRecording();
    PauseAt(16);
    Drag(Qt::RightButton, {300, 300}, {310, 300});
    EXPECT_TRUE(view.IsRecording());
    EXPECT_EQ(Keyframes().count(16), 1u);
}

TEST_F(RecordingTest, PlaybackPastMarkOutEndsRecording) {
    Open();
    view.SetMarks(10, 20);
    PauseAt(18);
    view.ToggleRecording();
    Deliver(19);
    Deliver(20);
    EXPECT_TRUE(view.IsRecording());
    Deliver(21);
    EXPECT_FALSE(view.IsRecording());
    EXPECT_FALSE(frame.bRecordButton);
    EXPECT_TRUE(frame.bSequenceCombo);
    std::vector<int> stored;
    for (const auto& [number, rect] : Keyframes()) stored.push_back(number);
    EXPECT_EQ(stored, (std::vector<int>{18, 19, 20}));
}

TEST_F(RecordingTest, WithoutMarksRecordingStoresFrameZeroOnlyAndNeverStops) {
    Open();
    view.ToggleRecording();  // both marks at 0.0: only frame 0 lies within them
    Deliver(30);
    EXPECT_TRUE(view.IsRecording());
    std::vector<int> stored;
    for (const auto& [number, rect] : Keyframes()) stored.push_back(number);
    EXPECT_EQ(stored, (std::vector<int>{0}));
}

// Recording belongs to one video: opening another ends it, so that nothing is stored
// between the old marks into the new video's sequence. Rebuilding the same video's
// graph (the sound switch) leaves it on.
TEST_F(RecordingTest, OpeningAVideoEndsRecording) {
    Open();
    view.SetMarks(0, 100);
    PauseAt(50);
    view.ToggleRecording();  // stores frame 50
    view.OnVideoCommand(cmd::kSound);
    ASSERT_TRUE(view.IsVideoLoaded());
    EXPECT_TRUE(view.IsRecording());

    view.OpenVideo(clipPath);
    EXPECT_FALSE(view.IsRecording());
    EXPECT_FALSE(frame.bRecordButton);
    EXPECT_TRUE(frame.bSequenceCombo);
    Deliver(10);
    std::vector<int> stored;
    for (const auto& [number, rect] : Keyframes()) stored.push_back(number);
    EXPECT_EQ(stored, (std::vector<int>{50}));
}

}  // namespace
