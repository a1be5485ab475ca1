// The whole application in-process: start-up, routing from the window to the
// document and the view, the idle pass, media events and activation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/AppTestSupport.h"
#include "app/CAboutDialog.h"
#include "app/CKeyframeList.h"
#include "app/CMainFrame.h"
#include "app/CMovieApp.h"
#include "app/CShotView.h"
#include "app/FrameCommandIds.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "support/ScriptedPrompt.h"
#include "video/CMovieView.h"
#include "video/FakeMediaGraph.h"

namespace {

// A fake graph whose event descriptor is a real pipe: readable while events are
// queued, as the GStreamer bus descriptor is.
class PipedGraph : public FakeMediaGraph {
public:
    // The read end is shared with the script as nEventFd and is not owned here; TearDown closes it
    // after the application and its graphs are gone.
    PipedGraph(FakeGraphScript& script, int readFd) : FakeMediaGraph(script), m_nReadFd(readFd) {}
    // Each queued event is paired with one byte that QueueEvent writes, so taking a byte before
    // asking the fake graph keeps the descriptor readable exactly while events remain; when no
    // byte can be read, no event is reported.
    bool GetEvent(GraphEvent* event) override {
        char byte;
        if (read(m_nReadFd, &byte, 1) != 1) return false;
        return FakeMediaGraph::GetEvent(event);
    }

private:
    int m_nReadFd;
};

// Every test gets a fresh application with its own settings folder, pipe, script and prompt, built
// in SetUp and torn down in TearDown.
class AppTest : public ::testing::Test {
protected:
    // Qt allows one QApplication per process, so it is made once for the whole suite and kept for
    // every test.
    static void SetUpTestSuite() { EnsureQtApp(); }

    // The order matters: settings are redirected before anything reads them, the pipe exists
    // before the graph factory hands out its read end, and PrepareStart runs before InitInstance
    // so its files, arguments and settings are there at start-up.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // User settings in the native format go to the temporary folder, so each test starts from
        // empty settings and never touches the real ones.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        // m_fds[0] is the read end watched by the graphs, m_fds[1] the write end used by
        // QueueEvent.
        ASSERT_EQ(pipe(m_fds), 0);
        m_script.nEventFd = m_fds[0];
        // Virtual hook: derived fixtures add command-line files or settings here.
        PrepareStart();
        m_app = std::make_unique<CMovieApp>(&m_prompt);
        // Every graph built, including the one for a second video, reads the same pipe, so events
        // queued by QueueEvent reach whichever graph is current.
        m_app->SetGraphFactory([this] { return std::make_unique<PipedGraph>(m_script, m_fds[0]); });
        // Files meant for further windows are only recorded, so no other process is started.
        m_app->SetInstanceLauncher([this](const QString& file) { m_launched << file; });
        // The first argument stands for the program name; any further ones are files to open.
        ASSERT_TRUE(m_app->InitInstance(m_arguments));
        m_frame = m_app->GetMainFrame();
        QApplication::setActiveWindow(m_frame);
        // The window must be active for key clicks sent to its focused widgets to arrive, even on
        // the offscreen platform.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
        // Lets start-up events and the first idle pass run before the test looks at the window.
        RunEventLoopFor(20);
    }

    // What a test wants in place before the program starts.
    virtual void PrepareStart() {}

    // The application goes first because its graph still reads the pipe; then both ends are
    // closed.
    void TearDown() override {
        m_app.reset();
        for (int fd : m_fds) close(fd);
    }

    // "Open video file..." with the clip chosen in the dialog.
    void OpenVideo() {
        // The clip lives in the temporary folder; the fake graph only needs the file to exist, not
        // to hold video.
        std::string clip = m_dir.filePath("clip.avi").toStdString();
        std::ofstream(clip) << "the fake graph does not read it";
        // The scripted prompt answers the open dialog with the next queued file.
        m_prompt.files.push_back(clip);
        m_frame->MenuAction(57601)->trigger();
        // A failed assertion here returns from OpenVideo only; the calling test carries on.
        ASSERT_TRUE(m_app->GetMovieView()->IsVideoLoaded());
        RunEventLoopFor(20);
    }

    // Takes a queueing member such as &FakeGraphScript::QueueRepaint; the event is queued before
    // the byte is written, so when the descriptor turns readable the event is already waiting.
    void QueueEvent(void (FakeGraphScript::*queue)()) {
        (m_script.*queue)();
        ASSERT_EQ(write(m_fds[1], "e", 1), 1);
    }

    // Holds the settings and every file the tests write; it is removed when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
    QStringList m_arguments{"reelmark"};
    QStringList m_launched;  // files handed to further windows
    // Stay -1 until pipe() succeeds.
    int m_fds[2] = {-1, -1};
    FakeGraphScript m_script;
    ScriptedPrompt m_prompt;
    std::unique_ptr<CMovieApp> m_app;
    // Owned by the application, not by the fixture.
    CMainFrame* m_frame = nullptr;
};

// At start-up the untitled document is named sequences.hpv and holds one sequence, with no message
// shown.
TEST_F(AppTest, StartsWithTheWindowTheViewsAndOneSequence) {
    EXPECT_EQ(CMovieApp::GetApp(), m_app.get());
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "[sequences.hpv] - Reelmark");
    EXPECT_EQ(m_frame->Splitter()->widget(0), m_app->GetMovieView());
    // The right-hand pane holds the shots and the keyframes, a tab each.
    auto* sidePane = qobject_cast<QTabWidget*>(m_frame->Splitter()->widget(1));
    ASSERT_NE(sidePane, nullptr);
    EXPECT_EQ(sidePane->widget(0), m_app->GetShotView());
    EXPECT_EQ(sidePane->tabText(0).toStdString(), "Shots");
    EXPECT_EQ(sidePane->widget(1), m_app->GetKeyframeList());
    EXPECT_EQ(sidePane->tabText(1).toStdString(), "Keyframes");
    EXPECT_EQ(m_app->GetShotView()->model()->index(0, 0).data().toString().toStdString(), "Shot list");
    EXPECT_EQ(m_app->GetControlBar(), m_frame->ControlBar());
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetSelectedText(), "sequence 001");
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetEntryCount(), 1);
    EXPECT_TRUE(m_prompt.shown.empty());
    // Our effects library, found beside the program, fills the effects menu and the
    // new sequence's effect is checked.
    QAction* outline = m_frame->MenuAction(35101);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->text().toStdString(), "Outline");
    EXPECT_TRUE(outline->isChecked());
}

// Ctrl+N on the focused movie view adds a sequence; the asterisk in the title marks the document
// as changed.
TEST_F(AppTest, SaveIsGreyUntilTheSequencesChange) {
    EXPECT_FALSE(m_frame->MenuAction(57603)->isEnabled());
    EXPECT_FALSE(m_frame->ToolbarAction(57603)->isEnabled());
    m_app->GetMovieView()->setFocus();
    QTest::keyClick(m_app->GetMovieView(), Qt::Key_N, Qt::ControlModifier);  // New sequence
    RunEventLoopFor(20);
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "[sequences.hpv*] - Reelmark");
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetSelectedText(), "sequence 002");
    EXPECT_TRUE(m_frame->MenuAction(57603)->isEnabled());
    EXPECT_TRUE(m_frame->ToolbarAction(57603)->isEnabled());
}

// Without a video the command only shows the message, and the video actions stay disabled.
TEST_F(AppTest, VideoCommandsReachTheViewThroughTheDocument) {
    m_frame->MenuAction(32796)->trigger();  // Disable Sound without a video
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{"Please load a movie file first."});
    // Action states are refreshed by the idle pass, so the loop has to run before they are read.
    RunEventLoopFor(20);
    EXPECT_FALSE(m_frame->MenuAction(32771)->isEnabled());  // Play needs a video
    EXPECT_FALSE(m_frame->ToolbarAction(32774)->isEnabled());

    OpenVideo();
    EXPECT_TRUE(m_frame->MenuAction(32771)->isEnabled());
    // An opened video starts running, which the checked state shows.
    EXPECT_TRUE(m_frame->MenuAction(32771)->isChecked());  // running
    EXPECT_TRUE(m_frame->ToolbarAction(32774)->isEnabled());
    m_frame->MenuAction(32772)->trigger();  // Pause
    RunEventLoopFor(20);
    EXPECT_EQ(m_app->GetMovieView()->GetPlayState(), PlayState::Paused);
    EXPECT_TRUE(m_frame->MenuAction(32772)->isChecked());
    EXPECT_FALSE(m_frame->MenuAction(32771)->isChecked());
}

// End on the focused rate slider takes the fastest rate, seen by the fake graph as 2.0.
TEST_F(AppTest, ControlBarSlidersDriveTheView) {
    OpenVideo();
    CControlDialogBar* bar = m_app->GetControlBar();
    bar->RateSlider()->setFocus();
    QTest::keyClick(bar->RateSlider(), Qt::Key_End);  // the fastest rate
    EXPECT_FLOAT_EQ(static_cast<float>(m_script.dRate), 2.0f);
    // A click in the groove right of the handle takes the handle there and seeks there.
    CTrackSlider* slider = bar->PositionSlider();
    // With the handle at the far left, a click near the right end is sure to land in the groove
    // right of it.
    bar->SetPositionSlider(0);
    m_script.seeks.clear();
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(slider->width() - 4, SliderHandleCentre(slider).y()));
    ASSERT_FALSE(m_script.seeks.empty());
    // The slider value maps linearly onto the 10-second clip over 0 to 32767: a value of 16384
    // would seek to about 5.0 seconds.
    EXPECT_NEAR(m_script.seeks.back(), 10.0 * slider->value() / 32767, 0.05);
    EXPECT_GT(slider->value(), 0);
}

// Events arrive with no input at all, only through the watched descriptor.
TEST_F(AppTest, MediaEventsAreHandledWithoutInputAndTheWatchFollowsTheGraph) {
    OpenVideo();
    // At 25 frames per second, 1.0 second is frame 25.
    m_script.dPosition = 1.0;  // frame 25 at 25 frames per second
    QueueEvent(&FakeGraphScript::QueueRepaint);
    // 50 milliseconds leaves time for the descriptor watch to fire and the repaint to reach the
    // frame box and status bar.
    RunEventLoopFor(50);
    EXPECT_EQ(m_frame->GetFrameBoxText(), "25");
    EXPECT_EQ(m_frame->StatusBar()->GetPaneText(2), "fps=25.0");
    EXPECT_EQ(m_frame->StatusBar()->GetPaneText(3), "00:00:01.00 / 00:00:10.00");

    // A second video: the old graph goes, the watch moves to the new one.
    int built = m_script.nGraphsBuilt;
    OpenVideo();
    EXPECT_EQ(m_script.nGraphsBuilt, built + 1);
    // 2.0 seconds gives frame 50; seeing it shows the second graph's events are handled.
    m_script.dPosition = 2.0;
    QueueEvent(&FakeGraphScript::QueueRepaint);
    RunEventLoopFor(50);
    EXPECT_EQ(m_frame->GetFrameBoxText(), "50");
}

// A frame the video does not have is not sought, and the box shows the frame on the
// screen again rather than the refused text.
TEST_F(AppTest, FrameBoxShowsTheCurrentFrameAgainAfterARefusedEntry) {
    // 10 seconds at 25 frames per second gives 250 frames.
    OpenVideo();  // 250 frames
    m_script.dPosition = 1.0;
    QueueEvent(&FakeGraphScript::QueueRepaint);
    RunEventLoopFor(50);
    ASSERT_EQ(m_frame->GetFrameBoxText(), "25");
    QLineEdit* box = m_app->GetControlBar()->FrameBox();
    // Both entries are refused: the first equals the frame count, the second is far past it.
    for (const char* typed : {"250", "99999"}) {
        SCOPED_TRACE(typed);
        m_script.seeks.clear();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(m_script.seeks.empty());
        EXPECT_EQ(m_frame->GetFrameBoxText(), "25");
    }
    // Typing 0 after the shown 25 gives 250 again; moving the focus away refuses it without
    // Return.
    QTest::keyClicks(box, "0");  // "250" again, refused on leaving the box
    m_app->GetControlBar()->StepBox()->setFocus();
    EXPECT_EQ(m_frame->GetFrameBoxText(), "25");
}

// Space in either box toggles play and pause instead of being typed; the step box still reads 1
// afterwards.
TEST_F(AppTest, SpaceFromTheStepAndFrameBoxesPlaysAndPauses) {
    OpenVideo();
    CControlDialogBar* bar = m_app->GetControlBar();
    ASSERT_EQ(m_app->GetMovieView()->GetPlayState(), PlayState::Running);
    bar->StepBox()->setFocus();
    QTest::keyClick(bar->StepBox(), Qt::Key_Space);
    EXPECT_EQ(m_app->GetMovieView()->GetPlayState(), PlayState::Paused);
    bar->FrameBox()->setFocus();
    QTest::keyClick(bar->FrameBox(), Qt::Key_Space);
    EXPECT_EQ(m_app->GetMovieView()->GetPlayState(), PlayState::Running);
    EXPECT_EQ(bar->GetStepBoxText(), "1");
}

// The option is on by default; turning it off must both reach the view and be written to the
// settings.
TEST_F(AppTest, KeepPictureShapeIsAWindowOptionKeptInTheSettings) {
    QAction* keep = m_frame->MenuAction(cmd::kKeepPictureShape);
    ASSERT_NE(keep, nullptr);
    EXPECT_TRUE(keep->isChecked());  // on by default
    EXPECT_TRUE(m_app->GetMovieView()->IsKeepPictureShape());
    keep->trigger();
    RunEventLoopFor(20);
    EXPECT_FALSE(m_app->GetMovieView()->IsKeepPictureShape());
    EXPECT_FALSE(keep->isChecked());
    QSettings settings(CMovieApp::kSettingsOrganization, CMovieApp::kSettingsApplication);
    // The default of true means a false here can only come from a stored value.
    EXPECT_FALSE(settings.value(CMovieApp::kKeepPictureShapeKey, true).toBool());
}

// Stores the option as off before start-up; SetUp has already redirected the settings to the
// temporary folder.
class StretchedPictureTest : public AppTest {
protected:
    void PrepareStart() override {
        QSettings(CMovieApp::kSettingsOrganization, CMovieApp::kSettingsApplication)
            .setValue(CMovieApp::kKeepPictureShapeKey, false);
    }
};

TEST_F(StretchedPictureTest, TheOptionStartsAsItWasLeft) {
    EXPECT_FALSE(m_app->GetMovieView()->IsKeepPictureShape());
    EXPECT_FALSE(m_frame->MenuAction(cmd::kKeepPictureShape)->isChecked());
}

// Files dropped on the window, and the recent files of the "File" menu.
class OpeningTest : public AppTest {
protected:
    // An empty-content file under the given name in the temporary folder.
    std::string MakeClip(const char* name) {
        std::string clip = m_dir.filePath(name).toStdString();
        std::ofstream(clip) << "the fake graph does not read it";
        return clip;
    }
    // A minimal project: header, separator line, blank line, the video path, one sequence named
    // walker with one keyframe line, all with CRLF line ends.
    std::string MakeProject(const char* name, const std::string& clip) {
        std::string project = m_dir.filePath(name).toStdString();
        std::ofstream(project) << "Reelmark HPV file\r\n-----\r\n\r\n"
                               << clip << "\r\nsequence=walker\r\n1\r\n0,,0,0,10,10\r\n";
        return project;
    }
    // Drags what the urls name over the window and drops it; false when the window
    // does not take it.
    bool Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_frame, &drop);
        RunEventLoopFor(20);
        return drop.isAccepted();
    }
    static QUrl Url(const std::string& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }
    // The recent files as the "File" menu shows them.
    std::vector<std::string> RecentItems() const {
        // Ids with no action are skipped, so the list holds only the entries the menu shows.
        std::vector<std::string> items;
        for (int id = cmd::kRecentFileFirst; id <= cmd::kRecentFileLast; ++id) {
            if (QAction* action = m_frame->MenuAction(id))
                items.push_back(action->text().toStdString());
        }
        return items;
    }
};

// A remote URL alone is refused; mixed with a local file the drop is taken and the local file
// opened.
TEST_F(OpeningTest, ADroppedVideoOrProjectOpensAndOtherDropsAreRefused) {
    EXPECT_FALSE(Drop({QUrl("https://www.example.com/clip.mp4")}));
    EXPECT_FALSE(m_app->GetMovieView()->IsVideoLoaded());

    const std::string clip = MakeClip("dropped.mkv");
    EXPECT_TRUE(Drop({QUrl("https://www.example.com/"), Url(clip)}));
    EXPECT_TRUE(m_app->GetMovieView()->IsVideoLoaded());
    EXPECT_EQ(m_app->GetMovieView()->GetVideoFileName(), clip);

    const std::string project = MakeProject("dropped.hpv", clip);
    m_frame->MenuAction(32784)->trigger();  // New sequence: modified
    // Queued before the drop, to answer the save question it raises.
    m_prompt.answers.push_back(Prompt::Answer::Cancel);
    EXPECT_TRUE(Drop({Url(project)}));
    EXPECT_EQ(m_prompt.shown.back(), "Feel like saving sequences, before proceeding ?");
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetEntryCount(), 2);  // kept
    m_prompt.answers.push_back(Prompt::Answer::No);
    EXPECT_TRUE(Drop({Url(project)}));
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "[" + project + "] - Reelmark");
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetSelectedText(), "walker");
    // Most recent first: the project, then the clip.
    EXPECT_EQ(m_app->GetRecentFiles().Entries(), (std::vector<std::string>{project, clip}));
}

TEST_F(OpeningTest, RecentFilesAreNumberedInTheFileMenuAndOpenAgain) {
    EXPECT_TRUE(RecentItems().empty());
    const std::string clip = MakeClip("first.avi");
    const std::string project = MakeProject("second & last.hpv", clip);
    m_prompt.files.push_back(clip);
    m_frame->MenuAction(57601)->trigger();  // Open video file...
    m_prompt.files.push_back(project);
    m_frame->MenuAction(32789)->trigger();  // Open sequence file...
    // The menu text numbers each entry with a mnemonic and doubles any ampersand in the path, so
    // "&" shows literally instead of marking a mnemonic.
    EXPECT_EQ(RecentItems(),
              (std::vector<std::string>{
                  "&1 " + QString::fromStdString(project).replace("&", "&&").toStdString(),
                  "&2 " + clip}));
    QSettings settings(CMovieApp::kSettingsOrganization, CMovieApp::kSettingsApplication);
    // The settings keep the plain path, without the menu's escaping.
    EXPECT_EQ(settings.value("Recent File List/File1").toString().toStdString(), project);

    // The project's own video is not listed apart from it; choosing the video's entry
    // opens it, with fresh sequences.
    m_frame->MenuAction(cmd::kRecentFileFirst + 1)->trigger();
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "[sequences.hpv] - Reelmark");
    EXPECT_EQ(m_app->GetRecentFiles().Entries(), (std::vector<std::string>{clip, project}));

    // An entry whose file has gone is taken off the list.
    std::filesystem::remove(project);
    m_frame->MenuAction(cmd::kRecentFileFirst + 1)->trigger();
    EXPECT_EQ(m_prompt.shown.back(),
              "\"" + project + "\" is no longer there. It is taken off the list of recent files.");
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"&1 " + clip}));
}

TEST_F(AppTest, LeavingTheProgramPausesPlaybackAndComingBackDoesNotResume) {
    // With no video loaded, deactivation pauses nothing.
    m_app->SetAppActive(false);  // no video: nothing to pause
    EXPECT_EQ(m_script.nPauses, 0);
    OpenVideo();
    ASSERT_EQ(m_app->GetMovieView()->GetPlayState(), PlayState::Running);
    m_app->SetAppActive(false);
    EXPECT_FALSE(m_app->IsAppActive());
    EXPECT_EQ(m_app->GetMovieView()->GetPlayState(), PlayState::Paused);
    int runs = m_script.nRuns;
    m_app->SetAppActive(true);
    EXPECT_EQ(m_app->GetMovieView()->GetPlayState(), PlayState::Paused);
    EXPECT_EQ(m_script.nRuns, runs);
    // Only one pause in all: deactivating while already paused does not pause again.
    m_app->SetAppActive(false);  // paused already: nothing changes
    EXPECT_EQ(m_script.nPauses, 1);
}

// Cancel to the save question keeps the window open; No lets the exit go on.
TEST_F(AppTest, ClosingWithUnsavedSequencesAsksAndCancelKeepsTheWindow) {
    m_frame->MenuAction(32784)->trigger();  // New sequence: modified
    m_prompt.answers.push_back(Prompt::Answer::Cancel);
    m_frame->close();
    EXPECT_EQ(m_prompt.shown.back(), "Feel like saving sequences, before proceeding ?");
    EXPECT_TRUE(m_frame->isVisible());
    m_prompt.answers.push_back(Prompt::Answer::No);
    m_frame->MenuAction(57665)->trigger();  // Close and Exit
    EXPECT_FALSE(m_frame->isVisible());
}

TEST_F(AppTest, AboutBoxShowsTheProgramAndWhatItsExportUses) {
    std::string title, version, notice;
    bool bIcon = false;
    // The About box is modal and blocks the trigger, so this zero-delay timer runs inside its
    // loop, reads the labels and accepts it; if no such box is active the strings stay empty and
    // the checks fail.
    QTimer::singleShot(0, m_frame, [&] {
        auto* box = qobject_cast<CAboutDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        title = box->windowTitle().toStdString();
        version = box->findChild<QLabel*>("AboutVersion")->text().toStdString();
        notice = box->findChild<QLabel*>("AboutNotice")->text().toStdString();
        bIcon = !box->findChild<QLabel*>("AboutIcon")->pixmap().isNull();
        box->accept();
    });
    m_frame->MenuAction(57664)->trigger();
    EXPECT_EQ(title, "About...");
    EXPECT_EQ(version, "Reelmark v1.1");
    EXPECT_NE(notice.find("libavformat"), std::string::npos);
    EXPECT_NE(notice.find("libavcodec"), std::string::npos);
    EXPECT_TRUE(bIcon);
}

// A project named on the command line, read as if chosen in the open dialog.
class CommandLineTest : public AppTest {
protected:
    // Only names the project on the command line; derived fixtures write its content.
    void PrepareStart() override {
        m_strProject = m_dir.filePath("project.hpv").toStdString();
        m_arguments << QString::fromStdString(m_strProject);
    }

    std::string m_strProject;
};

class CommandLineProjectTest : public CommandLineTest {
protected:
    void PrepareStart() override {
        // Sets m_strProject before the file is written under that name.
        CommandLineTest::PrepareStart();
        std::string clip = m_dir.filePath("clip.avi").toStdString();
        std::ofstream(clip) << "the fake graph does not read it";
        // Two sequences: walker with Spotlight and three keyframes, Apple with Pixelate and one
        // keyframe.
        std::ofstream(m_strProject) << "Reelmark HPV file\r\n-----\r\n\r\n"
                                    << clip << "\r\n"
                                    << "sequence=walker\r\nvisual_effect=Spotlight\r\n3\r\n"
                                    << "0,,0,0,10,10\r\n5,,0,0,20,20\r\n9,,0,0,30,30\r\n"
                                    << "sequence=Apple\r\nvisual_effect=Pixelate\r\n1\r\n"
                                    << "2,,1,1,5,5\r\n";
    }
};

TEST_F(CommandLineProjectTest, ProjectIsReadWithItsSequencesAndRemembered) {
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "[" + m_strProject + "] - Reelmark");
    auto* combo = m_frame->ControlBar()->SequenceCombo();
    // Apple is listed before walker, though the file has walker first.
    EXPECT_EQ(combo->Entries(), (std::vector<std::string>{"Apple", "walker"}));
    EXPECT_EQ(m_app->GetRecentFiles().Entries(), std::vector<std::string>{m_strProject});
    EXPECT_TRUE(m_app->GetMovieView()->IsVideoLoaded());
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetSelectedText(), "Apple");  // the last one read
    // A document just read counts as unchanged.
    EXPECT_FALSE(m_frame->MenuAction(57603)->isEnabled());
}

TEST_F(CommandLineProjectTest, EffectsMenuChecksTheEffectOfTheCurrentSequence) {
    ASSERT_TRUE(m_app->GetMovieView()->IsEffectLibraryLoaded());
    std::vector<std::string> checked;
    // Collects every checked effect so that exactly one is seen to be checked.
    for (int id = cmd::kEffectFirst; id <= cmd::kEffectLast; ++id) {
        QAction* action = m_frame->MenuAction(id);
        if (action && action->isChecked()) checked.push_back(action->text().toStdString());
    }
    EXPECT_EQ(checked, std::vector<std::string>{"Pixelate"});  // Apple's, not walker's
}

class CommandLineNotAProjectTest : public CommandLineTest {
protected:
    void PrepareStart() override {
        CommandLineTest::PrepareStart();
        // Text without the project header.
        std::ofstream(m_strProject) << "just some text\n";
    }
};

// One message, then the untitled document with its single default sequence, and nothing
// remembered.
TEST_F(CommandLineNotAProjectTest, ProgramStartsWithAnEmptyDocumentAfterTheMessage) {
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_prompt.shown.size(), 1u);
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "[sequences.hpv] - Reelmark");
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetSelectedText(), "sequence 001");
    EXPECT_TRUE(m_app->GetRecentFiles().Entries().empty());
}

// A video named on the command line (a double click on it in a file manager), with
// two more files that each get a window of their own.
class CommandLineVideosTest : public AppTest {
protected:
    void PrepareStart() override {
        m_strClip = m_dir.filePath("clip.avi").toStdString();
        std::ofstream(m_strClip) << "the fake graph does not read it";
        // Further files are passed on whatever they are and whether or not they exist.
        m_arguments << QString::fromStdString(m_strClip) << "second.mov"
                    << "third.hpv";
    }

    std::string m_strClip;
};

TEST_F(CommandLineVideosTest, FirstVideoOpensHereTheOthersInWindowsOfTheirOwn) {
    EXPECT_TRUE(m_app->GetMovieView()->IsVideoLoaded());
    EXPECT_TRUE(m_prompt.shown.empty());
    EXPECT_EQ(m_frame->windowTitle().toStdString(), "[sequences.hpv] - Reelmark");
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetEntryCount(), 1);
    EXPECT_EQ(m_frame->GetSequenceSelector()->GetSelectedText(), "sequence 001");
    EXPECT_EQ(m_app->GetRecentFiles().Entries(), std::vector<std::string>{m_strClip});
    // Handed to the launcher in command-line order.
    EXPECT_EQ(m_launched, (QStringList{"second.mov", "third.hpv"}));
}

}  // namespace

namespace {

TEST_F(AppTest, WebPageExportNeedsAVideoAndAsksBeforeWritingIntoAFolderWithFiles) {
    QAction* exportWebPage = m_frame->MenuAction(cmd::kExportWebPage);
    ASSERT_NE(exportWebPage, nullptr);
    exportWebPage->trigger();
    ASSERT_FALSE(m_prompt.shown.empty());
    // The export is refused with the same message as other video commands.
    EXPECT_EQ(m_prompt.shown.back(), "Please load a movie file first.");

    OpenVideo();
    // The fake graph's clip is no video for the exporter: told, and nothing left behind.
    const std::string folder = m_dir.filePath("site").toStdString();
    m_prompt.files.push_back(folder);
    exportWebPage->trigger();
    // rfind from position 0 checks that the message begins with this text; the full message is
    // printed on failure.
    EXPECT_EQ(m_prompt.shown.back().rfind("Can't read the video " + m_dir.filePath("clip.avi").toStdString(), 0), 0u)
        << m_prompt.shown.back();
    // A failed export creates no folder.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));

    // A folder with files: asked first, and No leaves it as it was.
    QDir().mkpath(QString::fromStdString(folder));
    std::ofstream(folder + "/mine.txt") << "mine";
    m_prompt.files.push_back(folder);
    // Answers the question about writing into a folder that holds files.
    m_prompt.answers.push_back(Prompt::Answer::No);
    exportWebPage->trigger();
    EXPECT_EQ(m_prompt.shown.back(),
              "The folder " + folder + " is not empty. Write the web page into it anyway?");
    // Only the file put there before is left.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files), QStringList{"mine.txt"});
}

}  // namespace
