// The whole program finding shots: open a clip with known cuts, choose the shot-change
// engine, play the clip on the real media graph and read the shot list pane as the
// user sees it.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CMovieApp.h"
#include "app/CShotView.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "support/ScriptedPrompt.h"
#include "support/TestClips.h"
#include "video/CMovieView.h"

namespace {

constexpr int kFramesPerShot = 30;
const std::vector<std::string> kPatterns = {"smpte", "spokes", "checkers-8", "pinwheel"};

constexpr int kPatienceMs = 30000;

class ShotListEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        m_strClip = m_dir.filePath("shots.avi").toStdString();
        std::string error;
        ASSERT_TRUE(testclips::MakeShotsClip(m_strClip, kPatterns, kFramesPerShot, &error))
            << error;
        m_app = std::make_unique<CMovieApp>(&m_prompt);
        ASSERT_TRUE(m_app->InitInstance({"reelmark"}));
        m_frame = m_app->GetMainFrame();
        m_view = m_app->GetMovieView();
        m_pane = m_app->GetShotView();
        m_frame->resize(900, 700);
        QApplication::setActiveWindow(m_frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    }

    void TearDown() override { m_app.reset(); }

    // The effects menu item of the engine, found by its name as the user finds it.
    QAction* EngineItem() const {
        for (int id = cmd::kEffectFirst; id < cmd::kEffectFirst + 50; ++id) {
            QAction* action = m_frame->MenuAction(id);
            if (action && action->text() == "Shot-change engine") return action;
        }
        return nullptr;
    }

    QModelIndex Root() const { return m_pane->Model().RootIndex(); }

    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (int row = 0; row < m_pane->Model().rowCount(Root()); ++row)
            labels.push_back(m_pane->Model().index(row, 0, Root()).data().toString().toStdString());
        return labels;
    }

    QTemporaryDir m_dir;
    std::string m_strClip;
    ScriptedPrompt m_prompt;
    std::unique_ptr<CMovieApp> m_app;
    CMainFrame* m_frame = nullptr;
    CMovieView* m_view = nullptr;
    CShotView* m_pane = nullptr;
};

TEST_F(ShotListEndToEndTest, PlayingWithTheEngineListsEachShotAndADoubleClickGoesToIt) {
    m_prompt.files.push_back(m_strClip);
    m_frame->MenuAction(cmd::kOpenVideo)->trigger();
    ASSERT_TRUE(m_view->IsVideoLoaded());
    const int last = static_cast<int>(kPatterns.size()) * kFramesPerShot - 1;
    ASSERT_EQ(m_view->GetFrameCount(), last + 1);

    // The engine chosen in the effects menu, the clip played again from its start to
    // its last frame.
    m_frame->MenuAction(cmd::kStop)->trigger();
    QAction* engine = EngineItem();
    ASSERT_NE(engine, nullptr);
    engine->trigger();
    ASSERT_TRUE(m_view->IsShotEngineSelected());
    m_frame->MenuAction(cmd::kPlay)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return m_view->GetCurrentFrame() == last; }, kPatienceMs))
        << "playback stopped at " << m_view->GetCurrentFrame();
    RunEventLoopFor(50);

    // One row per cut, the root opened to show them. The engine sees the frames the
    // view composes: on a loaded machine a frame may be dropped, and a cut is then
    // seen on the frame after, so the frames are read with that leeway.
    EXPECT_TRUE(m_pane->isExpanded(Root()));
    const std::vector<std::string> labels = Labels();
    ASSERT_EQ(labels.size(), kPatterns.size() - 1) << ::testing::PrintToString(labels);
    int expectedStart = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i]);
        int number = 0, start = -1, end = -1;
        ASSERT_EQ(std::sscanf(labels[i].c_str(), "shot %d ( %d - %d )", &number, &start, &end), 3);
        EXPECT_EQ(number, static_cast<int>(i) + 1);
        EXPECT_EQ(labels[i].substr(0, 9), "shot 000" + std::to_string(i + 1));
        EXPECT_EQ(start, expectedStart);
        const int cut = static_cast<int>(i + 1) * kFramesPerShot;
        EXPECT_GE(end + 1, cut);
        EXPECT_LE(end + 1, cut + 2);
        expectedStart = end + 1;
    }

    // A double click on the second shot brings the video to its first frame.
    const QModelIndex second = m_pane->Model().index(1, 0, Root());
    m_pane->scrollTo(second);
    const QPoint at = m_pane->visualRect(second).center();
    QTest::mouseClick(m_pane->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m_pane->viewport(), Qt::LeftButton, {}, at);
    int start = -1, end = -1, number = 0;
    ASSERT_EQ(std::sscanf(labels[1].c_str(), "shot %d ( %d - %d )", &number, &start, &end), 3);
    EXPECT_TRUE(WaitUntil([&] { return m_view->GetCurrentFrame() == start; }, kPatienceMs))
        << "the view stands on " << m_view->GetCurrentFrame();
}

}  // namespace
