// The RealG2 encoder dialog and its settings dialog on a real clip and the real build
// engine, offscreen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/CAviEncoderDlg.h"
#include "app/CRealEncoderDlg.h"
#include "app/CRealSettingsDlg.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "export/ExportTestSupport.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TestClips.h"
#include "video/CMovieView.h"

namespace {

using exporttest::Probe;
using exporttest::ReadAll;

// What a user does in the settings dialog: opens it, changes the controls, presses OK.
using SettingsEdit = std::function<void(CRealSettingsDlg&)>;

// accept() can refuse the values, as the range test shows, leaving the dialog open with no
// Accepted result. The return value reports whether OK actually went through, which is the answer
// the settings runner hands back to the encoder dialog.
bool PressOk(CRealSettingsDlg& dialog, const SettingsEdit& edit) {
    dialog.show();
    edit(dialog);
    dialog.accept();
    const bool bAccepted = dialog.result() == QDialog::Accepted;
    dialog.hide();
    return bAccepted;
}

class RealExportDialogTest : public ::testing::Test {
protected:
    // Points the engine variable at the build under test for every test, overwriting any existing
    // value. Then it makes a 320×240 clip with audio, writes a project holding one sequence,
    // "box", with two keyframes, and attaches the view.
    void SetUp() override {
        ::setenv("REELMARK_RMBUILD", OUR_RMBUILD, 1);
        testclips::ClipRecipe recipe;
        recipe.bAudio = true;
        recipe.nWidth = 320;
        recipe.nHeight = 240;
        std::string error;
        ASSERT_TRUE(testclips::MakeClip(m_dir.File("clip.avi"), recipe, &error)) << error;
        exporttest::WriteProject(m_dir.File("p.hpv"), m_dir.File("clip.avi"),
                                 {{"box", "", {{10, -20, 100, 500, 500}, {22, 0, 100, 500, 500}}}});
        m_doc.AttachView(&m_view);
    }

    void OpenProject() {
        m_doc.ReadSequenceFile(m_dir.File("p.hpv"));
        ASSERT_TRUE(m_view.IsVideoLoaded());
        // Prompts raised while loading are dropped, so that each test's checks on m_prompt see
        // only its own messages.
        m_prompt.shown.clear();
    }

    // An encoder dialog over the opened project, as the export command makes it.
    std::unique_ptr<CRealEncoderDlg> OpenDialog() {
        OpenProject();
        // m_state outlives each dialog and is where confirmed settings are stored, so the tests
        // read the dialog's results from it.
        auto dialog = std::make_unique<CRealEncoderDlg>(m_view, ProgramExportSettingsFor(m_view),
                                                        m_state, nullptr);
        return dialog;
    }

    // "Init encoding" with the settings dialog edited and confirmed.
    void InitEncoding(CRealEncoderDlg& dialog, const SettingsEdit& edit) {
        // The runner stands in for running the settings dialog modally, so the test drives it
        // in-process. The lambda captures edit by reference, so it is valid only while this call
        // runs; the next InitEncoding installs a new one.
        dialog.SetSettingsRunner(
            [&](CRealSettingsDlg& settings) { return PressOk(settings, edit); });
        dialog.OnInitEncoding();
    }

    // Makes an edit that sets the target size, 160×120 by default, and an output path inside the
    // temporary directory.
    SettingsEdit Target(const std::string& name, const char* width = "160",
                        const char* height = "120") {
        return [this, name, width, height](CRealSettingsDlg& settings) {
            settings.WidthEdit()->setText(width);
            settings.HeightEdit()->setText(height);
            settings.FileEdit()->setText(QString::fromStdString(m_dir.File(name)));
        };
    }

    // Declared first, so the QApplication exists before m_view and the other members are built;
    // members are constructed in declaration order.
    QApplication& m_app = EnsureQtApp();
    TempDir m_dir;
    ScriptedPrompt m_prompt;
    // m_prompt is declared before the document and view that hold it, so it is destroyed after
    // both of them.
    CMovieDoc m_doc{m_prompt};
    CMovieView m_view{m_doc, m_prompt};
    RealEncoderState m_state;
};

TEST_F(RealExportDialogTest, SettingsOpenWithTheirDefaultsAndOkStoresTheChoices) {
    auto dialog = OpenDialog();
    std::array<bool, 6> shownAudiences{};
    InitEncoding(*dialog, [&](CRealSettingsDlg& settings) {
        EXPECT_EQ(settings.windowTitle(), "RealG2 Encoder Settings");
        EXPECT_EQ(settings.WidthEdit()->text(), "320");
        EXPECT_EQ(settings.HeightEdit()->text(), "240");
        EXPECT_EQ(settings.FileEdit()->text(), "outputG2.rm");
        for (int i = 0; i < 6; ++i)
            shownAudiences[std::size_t(i)] = settings.AudienceBox(i)->isChecked();
        EXPECT_EQ(settings.ImageQualityGroup()->checkedButton()->text(), "Smooth");
        EXPECT_EQ(settings.AudioQualityGroup()->checkedButton()->text(), "Voice and bground");
        EXPECT_EQ(settings.KeyframeSlider()->value(), 1);  // "high"
        // Button ids 3 and 2 come back as nVideoQuality 3 and nAudioContent 2, so a group's button
        // id is the stored value.
        settings.ImageQualityGroup()->button(3)->setChecked(true);
        settings.AudioQualityGroup()->button(2)->setChecked(true);
        settings.AudienceBox(0)->setChecked(false);
        settings.AudienceBox(2)->setChecked(true);  // "xDSL / Cable"
        // The slider at its maximum is stored as a keyframe step of 25, while its default value of
        // 1 gives a step of 1.
        settings.KeyframeSlider()->setValue(settings.KeyframeSlider()->maximum());  // "low"
        Target("a.rm", "1024", "768")(settings);
    });
    EXPECT_EQ(shownAudiences, (std::array<bool, 6>{true, false, false, false, false, false}));
    ASSERT_TRUE(dialog->IsInitialized());
    EXPECT_EQ(m_state.nWidth, 1024);
    EXPECT_EQ(m_state.nHeight, 768);
    EXPECT_EQ(m_state.strTarget, m_dir.File("a.rm"));
    EXPECT_EQ(m_state.nVideoQuality, 3);
    EXPECT_EQ(m_state.nAudioContent, 2);
    EXPECT_EQ(m_state.bAudience, (std::array<bool, 6>{false, false, true, false, false, false}));
    EXPECT_EQ(m_state.nKeyframeStep, 25);

    // No audience at all: the 28k modem. Cancel afterwards changes nothing.
    InitEncoding(*dialog, [](CRealSettingsDlg& settings) {
        for (int i = 0; i < 6; ++i) settings.AudienceBox(i)->setChecked(false);
    });
    // With every audience box cleared, only the first box is stored as set. strTarget and
    // nKeyframeStep are back to "outputG2.rm" and 1, so the second settings dialog opened with its
    // defaults, not with the first run's choices.
    EXPECT_EQ(m_state.bAudience, (std::array<bool, 6>{true, false, false, false, false, false}));
    EXPECT_EQ(m_state.nKeyframeStep, 1);
    EXPECT_EQ(m_state.strTarget, "outputG2.rm");
    // A runner that returns false stands for Cancel: the stored settings and the initialized state
    // stay as they were, and no prompt is shown.
    dialog->SetSettingsRunner([](CRealSettingsDlg&) { return false; });
    dialog->OnInitEncoding();
    EXPECT_TRUE(dialog->IsInitialized());
    EXPECT_EQ(m_state.strTarget, "outputG2.rm");
    EXPECT_TRUE(m_prompt.shown.empty());
}

// A 1280×720 source exceeds the 1024×768 limit and is proposed at 1024×576, keeping its shape:
// 1280 / 1024 = 1.25, and 720 / 1.25 = 576.
TEST_F(RealExportDialogTest, AVideoLargerThanARealFrameIsProposedAtAFittingSize) {
    m_view.OpenVideo(m_dir.File("clip.avi"));
    ExportSettings settings;
    settings.nWidth = 1280;
    settings.nHeight = 720;
    CRealEncoderDlg dialog(m_view, settings, m_state, nullptr);
    InitEncoding(dialog, [](CRealSettingsDlg& shown) {
        EXPECT_EQ(shown.WidthEdit()->text(), "1024");
        EXPECT_EQ(shown.HeightEdit()->text(), "576");
    });
    EXPECT_TRUE(dialog.IsInitialized());
}

TEST_F(RealExportDialogTest, OkRefusesWhatIsOutOfRangeWithTheReasonAndTheFieldFocused) {
    struct Case {
        const char* width;
        const char* height;
        int nFileChars;
        const char* message;  // null: accepted
        int nField;           // 0 width, 1 height, 2 file
    };
    // Width, height and file name are checked in that order. The first field that fails gets the
    // message and the focus. Bounds are inclusive: 1024, 768, 255 characters and 0 are all
    // accepted, and spaces around " 1024 " do not stop it from being accepted.
    for (const Case& c : {Case{"1025", "240", 10, "Please enter an integer between 0 and 1024.", 0},
                          Case{"-1", "240", 10, "Please enter an integer between 0 and 1024.", 0},
                          Case{"320", "769", 10, "Please enter an integer between 0 and 768.", 1},
                          Case{"640x", "240", 10, "Please enter an integer.", 0},
                          Case{"320", "", 10, "Please enter an integer.", 1},
                          Case{"320", "240", 256, "Please enter no more than 255 characters.", 2},
                          Case{" 1024 ", "768", 255, nullptr, 0}, Case{"0", "0", 1, nullptr, 0}}) {
        m_prompt.shown.clear();
        CRealSettingsDlg dialog(m_prompt, nullptr);
        // Preset so that the final check can show that a refused OK stored nothing.
        dialog.m_nWidth = 320;
        dialog.m_nHeight = 240;
        dialog.show();
        dialog.WidthEdit()->setText(c.width);
        dialog.HeightEdit()->setText(c.height);
        dialog.FileEdit()->setText(QString(c.nFileChars, 'f'));
        dialog.accept();
        if (!c.message) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.width;
            EXPECT_TRUE(m_prompt.shown.empty()) << c.width;
            continue;
        }
        EXPECT_EQ(m_prompt.shown, std::vector<std::string>{c.message})
            << c.width << " " << c.height;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        QLineEdit* fields[] = {dialog.WidthEdit(), dialog.HeightEdit(), dialog.FileEdit()};
        EXPECT_EQ(dialog.focusWidget(), fields[c.nField]) << c.message;
        EXPECT_EQ(dialog.m_nWidth, 320);  // nothing kept
    }
}

TEST_F(RealExportDialogTest, BrowseReplacesOnlyTheFileName) {
    CRealSettingsDlg dialog(m_prompt, nullptr);
    dialog.m_nWidth = 320;
    dialog.m_nHeight = 240;
    dialog.m_strFile = CRealSettingsDlg::kDefaultFile;
    dialog.show();
    dialog.WidthEdit()->setText("200");
    // The first scripted answer, nullopt, is a cancelled file dialog and changes nothing; the
    // second returns the chosen path.
    m_prompt.files = {std::nullopt, m_dir.File("chosen.rm")};
    dialog.OnBrowse();  // cancelled
    EXPECT_EQ(dialog.FileEdit()->text(), "outputG2.rm");
    dialog.OnBrowse();
    EXPECT_EQ(dialog.FileEdit()->text().toStdString(), m_dir.File("chosen.rm"));
    EXPECT_EQ(dialog.WidthEdit()->text(), "200");  // what was typed stays
    // Index 1 is the request from the second, accepted browse. It is a save dialog with an
    // overwrite prompt, the rm extension, and the current file name proposed.
    const Prompt::FileRequest& request = m_prompt.fileRequests.at(1);
    EXPECT_FALSE(request.bOpen);
    EXPECT_TRUE(request.bOverwritePrompt);
    EXPECT_EQ(request.strDefaultExtension, "rm");
    EXPECT_EQ(request.strFileName, "outputG2.rm");
    EXPECT_EQ(request.filters.at(0).second, "*.rm");
}

TEST_F(RealExportDialogTest, EncodeWritesRealMediaAndItsImageMapAfterTheSettings) {
    auto dialog = OpenDialog();
    // Encoding before the settings have been confirmed only shows the initialise-first message.
    dialog->OnEncode();
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{realmsg::kInitialiseFirst});

    m_prompt.shown.clear();
    InitEncoding(*dialog, [&](CRealSettingsDlg& settings) {
        Target("out.rm")(settings);
        settings.KeyframeSlider()->setValue(5);
    });
    dialog->OnEncode();
    const std::string target = m_dir.File("out.rm");
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{"Encoding completed. The G2 file \"" +
                                                       target + "\" is ready."});
    // The output must hold two streams, video and audio, with the video at the 160×120 size that
    // was set and 30 frames read.
    const auto streams = Probe(target, true);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_name"), "rv20");
    EXPECT_EQ(streams[0].at("width"), "160");
    EXPECT_EQ(streams[0].at("height"), "120");
    EXPECT_EQ(streams[0].at("nb_read_frames"), "30");
    EXPECT_EQ(streams[1].at("codec_name"), "ra_144");
    // Keyframes at 10 and 22, k = 5: shapes from frames 10, 15 and 20, X1 -20 at 0.
    const std::string map = ReadAll(target + ".imap");
    EXPECT_EQ(map,
              "Reelmark image map 1\nmap\t0\t966\t160\t120\n"
              "shape\t0\t12\t80\t60\t333\t500\turl\thttps://www.example.com/\t\n"
              "shape\t0\t12\t80\t60\t500\t666\turl\thttps://www.example.com/\t\n"
              "shape\t0\t12\t80\t60\t666\t733\turl\thttps://www.example.com/\t\n");
    // After encoding, the preview stands on the last frame and the progress slider at 29·32767/30,
    // which is 31674 after integer division.
    EXPECT_EQ(dialog->Preview()->FrameNumber(), 29);
    EXPECT_EQ(dialog->ProgressSlider()->value(), 29 * 32767 / 30);
    EXPECT_TRUE(dialog->EncodeButton()->isEnabled());

    // An engine that cannot write its target: the engine's failure, and only that.
    m_prompt.shown.clear();
    // The "missing" directory does not exist, so the engine cannot write its target; exactly one
    // message, the engine failure, is shown, and no file is left.
    InitEncoding(*dialog, Target("missing/out.rm"));
    dialog->OnEncode();
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{realmsg::kEngineFailure});
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing/out.rm")));
}

TEST_F(RealExportDialogTest, TwoEscapePressesEndTheExportWithAFileThatPlays) {
    auto dialog = OpenDialog();
    InitEncoding(*dialog, Target("out.rm"));
    // Both Escape presses are queued before encoding starts and are delivered while it runs. The
    // export ends early but still reports completion and leaves a playable file with fewer than 5
    // frames.
    for (int i = 0; i < 2; ++i)
        QCoreApplication::postEvent(dialog.get(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
    dialog->OnEncode();
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    // rfind with position 0 returns 0 only if the message starts with the text, so this is a
    // prefix check.
    EXPECT_EQ(m_prompt.shown[0].rfind("Encoding completed.", 0), 0u);
    const auto streams = Probe(m_dir.File("out.rm"), true);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_LT(std::stoi(streams[0].at("nb_read_frames")), 5);
}

TEST_F(RealExportDialogTest, TheExportCommandOpensTheEncoderDialogOverTheVideo) {
    // With no video loaded, the command shows only the no-video message. Once a project is open,
    // the command runs the dialog as a modal loop, and the zero-delay timer fires inside that loop
    // to find the visible dialog, encode and accept it, which lets OnVideoCommand return.
    m_view.SetRealExportDialog(RunRealEncoderDialog);
    m_view.OnVideoCommand(cmd::kExportRealG2);
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{CMovieView::kNoVideoMessage});

    OpenProject();
    bool bShown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CRealEncoderDlg*>(window);
            if (!dialog || !dialog->isVisible()) continue;
            bShown = true;
            EXPECT_EQ(dialog->windowTitle(), "RealG2 Encoder engine");
            InitEncoding(*dialog, Target("window.rm"));
            dialog->OnEncode();
            dialog->accept();
        }
    });
    m_view.OnVideoCommand(cmd::kExportRealG2);
    ASSERT_TRUE(bShown);
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{"Encoding completed. The G2 file \"" +
                                                       m_dir.File("window.rm") + "\" is ready."});
    EXPECT_EQ(Probe(m_dir.File("window.rm")).at(0).at("codec_name"), "rv20");
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("window.rm.imap")));
}

}  // namespace
