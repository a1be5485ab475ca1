// The AVI encoder dialog and its settings dialog on a real clip, offscreen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/CAviEncoderDlg.h"
#include "app/CAviSettingsDlg.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "export/AviExport.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "support/TestClips.h"
#include "video/CMovieView.h"

namespace {

// Each test gets a fresh temporary directory holding a generated clip with audio, and settings
// whose target is out.avi in that directory. Members are built in declaration order: the Qt
// application first, then the directory and prompt, then the document and view that take the
// prompt.
class AviExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testclips::ClipRecipe recipe;
        recipe.bAudio = true;
        std::string error;
        // An ASSERT in SetUp ends the test before its body runs when the clip cannot be made, and
        // prints the generator's error.
        ASSERT_TRUE(testclips::MakeClip(m_dir.File("clip.avi"), recipe, &error)) << error;
        m_settings.strTargetPath = m_dir.File("out.avi");
    }

    // An encoder dialog over the opened clip whose settings dialog is confirmed.
    std::unique_ptr<CAviEncoderDlg> OpenDialog() {
        m_view.OpenVideo(m_dir.File("clip.avi"));
        EXPECT_TRUE(m_view.IsVideoLoaded());
        m_settings.nWidth = m_view.GetVideoWidth();
        m_settings.nHeight = m_view.GetVideoHeight();
        m_settings.strSourcePath = m_view.GetVideoFileName();
        // The dialog is handed m_settings itself, so later changes to m_settings, such as a new
        // target path, reach the next encode.
        auto dialog = std::make_unique<CAviEncoderDlg>(m_view, m_settings, nullptr);
        // The settings runner is replaced by one that confirms at once without showing anything,
        // so OnInitEncoding needs no user.
        dialog->SetSettingsRunner([](ExportSettings&, QWidget*) { return true; });
        return dialog;
    }

    QApplication& m_app = EnsureQtApp();
    TempDir m_dir;
    ScriptedPrompt m_prompt;
    CMovieDoc m_doc{m_prompt};
    CMovieView m_view{m_doc, m_prompt};
    ExportSettings m_settings;
};

// With no video loaded, the export command shows the view's no-video message and nothing else.
TEST_F(AviExportDialogTest, ExportCommandNeedsAVideo) {
    m_view.OnVideoCommand(cmd::kExportAvi);
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{CMovieView::kNoVideoMessage});
}

// Encoding before OnInitEncoding is refused with a single message and writes no file.
TEST_F(AviExportDialogTest, EncodeWritesTheFileAfterTheSettingsWereConfirmed) {
    auto dialog = OpenDialog();
    dialog->OnEncode();
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{avimsg::kInitialiseFirst});
    EXPECT_FALSE(std::filesystem::exists(m_settings.strTargetPath));

    m_prompt.shown.clear();
    dialog->OnInitEncoding();
    ASSERT_TRUE(dialog->IsInitialized());
    dialog->OnEncode();
    EXPECT_EQ(m_prompt.shown, std::vector<std::string>{"Encoding completed. The AVI file \"" +
                                                       m_settings.strTargetPath + "\" is ready."});
    EXPECT_TRUE(std::filesystem::exists(m_settings.strTargetPath));
    // The last frame is in the preview and the slider stands where it belongs.
    EXPECT_EQ(dialog->Preview()->FrameNumber(), 29);
    EXPECT_FALSE(dialog->Preview()->Picture().isNull());
    // The slider runs from 0 to 32767 over the clip's 30 frames, so frame 29 stands at 29 * 32767
    // / 30 = 950243 / 30, which is 31674 in integer division.
    EXPECT_EQ(dialog->ProgressSlider()->value(), 29 * 32767 / 30);
    EXPECT_TRUE(dialog->EncodeButton()->isEnabled());

    // A target that cannot be created: the writer's message, then the failure.
    m_prompt.shown.clear();
    // The directory named here is never created, so the writer cannot open the target and reports
    // it before the dialog reports the failure.
    m_settings.strTargetPath = m_dir.File("missing/out.avi");
    dialog->OnEncode();
    EXPECT_EQ(m_prompt.shown,
              (std::vector<std::string>{avimsg::kCannotCreateTarget, avimsg::kFailed}));
}

TEST_F(AviExportDialogTest, TwoEscapePressesEndTheExportWithAFileThatIsClosed) {
    auto dialog = OpenDialog();
    dialog->OnInitEncoding();
    // Queued now, heard while the first frame is shown.
    for (int i = 0; i < 2; ++i)
        QCoreApplication::postEvent(dialog.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
    dialog->OnEncode();
    ASSERT_EQ(m_prompt.shown.size(), 1u);
    // rfind with start 0 matches only at position 0, so this checks that the message begins with
    // the completion text.
    EXPECT_EQ(m_prompt.shown[0].rfind("Encoding completed.", 0), 0u);
    // Both presses are heard early, so the export stops within the first few frames and still
    // closes a file that exists.
    EXPECT_LT(dialog->Preview()->FrameNumber(), 5);
    EXPECT_TRUE(std::filesystem::exists(m_settings.strTargetPath));
}

TEST_F(AviExportDialogTest, SettingsAreReadAsTypedAndStoredOnlyOnOk) {
    const std::vector<AviEncoder> video = {{"jpegenc", "JPEG image encoder"},
                                           {"x264enc", "x264 H.264 Encoder"}};
    const std::vector<AviEncoder> audio = {{"lamemp3enc", "L.A.M.E. mp3 encoder"}};
    m_settings.nWidth = 320;
    m_settings.nHeight = 240;
    // A compressor missing from the list shows as kNone, and accepting then stores an empty name.
    m_settings.strVideoCompressor = "gone";  // no longer installed
    m_settings.strAudioCompressor = "lamemp3enc";
    {
        CAviSettingsDlg dialog(m_settings, nullptr, &video, &audio);
        EXPECT_TRUE(dialog.Radio16()->isChecked());  // pixel format 0 from start-up
        EXPECT_EQ(dialog.VideoList()->currentText(), CAviSettingsDlg::kNone);
        EXPECT_EQ(dialog.AudioList()->currentText(), "L.A.M.E. mp3 encoder");
        EXPECT_EQ(dialog.WidthEdit()->text(), "320");
        dialog.WidthEdit()->setText("640x");
        dialog.HeightEdit()->setText("  -12");
        dialog.TargetEdit()->setText("/tmp/other.avi");
        // Rejecting discards every typed value, and the size and compressor stay as they were.
        dialog.reject();
        EXPECT_EQ(m_settings.nWidth, 320);
        EXPECT_EQ(m_settings.strVideoCompressor, "gone");
    }
    // A fresh dialog over the same settings takes the same typing, and this time accept writes it
    // all back.
    CAviSettingsDlg dialog(m_settings, nullptr, &video, &audio);
    dialog.WidthEdit()->setText("640x");
    dialog.HeightEdit()->setText("  -12");
    dialog.TargetEdit()->setText("/tmp/other.avi");
    dialog.accept();
    // ReadNumber skips leading spaces, takes an optional sign and the digits that follow, and
    // ignores the rest: "640x" gives 640 and "  -12" gives -12.
    EXPECT_EQ(m_settings.nWidth, 640);
    EXPECT_EQ(m_settings.nHeight, -12);
    EXPECT_EQ(m_settings.strVideoCompressor, "");
    EXPECT_EQ(m_settings.strAudioCompressor, "lamemp3enc");
    EXPECT_EQ(m_settings.strTargetPath, "/tmp/other.avi");
    EXPECT_EQ(m_settings.nPixelFormat, 1);

    // Text without digits gives 0, "+7" gives 7, and a value past the int range is clamped to
    // 2147483647.
    for (auto [text, value] : {std::pair{"abc", 0}, std::pair{"+7", 7}, std::pair{"", 0},
                               std::pair{"99999999999", 2147483647}}) {
        EXPECT_EQ(CAviSettingsDlg::ReadNumber(text), value) << text;
    }
}

}  // namespace
