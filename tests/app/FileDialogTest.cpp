// The program's file dialogs: their texts and rules, run for real on a folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/AppTestSupport.h"
#include "app/CustomOpenDialog.h"
#include "app/CustomSaveDialog.h"
#include "app/QtPrompt.h"

namespace {

// Each case gives a filter's text, its semicolon-separated patterns and the line QFileDialog
// should get from QtFilter. The patterns are joined with spaces inside the parentheses, so
// "*.avi;*.mov" becomes "(*.avi *.mov)". The pattern "*.*" is expected to come out as "*". A text
// without parentheses, such as "Plain", gets "(*.txt)" appended.
TEST(FileDialogFilterTest, FiltersBecomeLinesQtMatchesOn) {
    struct Case {
        const char* text;
        const char* patterns;
        const char* expected;
    };
    const Case cases[] = {
        {"Video (*.avi;*.mov;*.mpg;*.mpeg)", "*.avi;*.mov;*.mpg;*.mpeg",
         "Video (*.avi *.mov *.mpg *.mpeg)"},
        {"All Files (*.*)", "*.*", "All Files (*)"},
        {"HPV files (*.hpv)", "*.hpv", "HPV files (*.hpv)"},
        {"Plain", "*.txt", "Plain (*.txt)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureFileDialog::QtFilter(c.text, c.patterns).toStdString(), c.expected);
    }
}

// Every test here gets a fresh empty folder and a warning count that starts at zero. The Qt
// application is shared by the whole suite.
class FileDialogTest : public ::testing::Test {
protected:
    // The application is made once, before any test body, so that dialogs and message boxes can be
    // built.
    static void SetUpTestSuite() { EnsureQtApp(); }

    // If the temporary folder could not be made, the dialogs would be pointed at an invalid path,
    // so the test stops here.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Types name into the dialog and presses its accept button; what Run returns.
    // Any message box the dialog raises is closed and counted.
    std::optional<std::string> TypeAndAccept(PictureFileDialog& dialog, const QString& name) {
        // Typed names are relative, so they resolve inside the temporary folder, which is where
        // the expected paths come from through m_dir.filePath.
        dialog.FileDialog()->setDirectory(m_dir.path());
        // Run at the end of this method blocks until the dialog closes, so the typing is queued on
        // a timer that fires once Run's loop is running.
        QTimer::singleShot(0, &dialog, [this, &dialog, name] {
            // The lookup relies on the dialog's name box carrying the object name "fileNameEdit".
            dialog.FileDialog()->findChild<QLineEdit*>("fileNameEdit")->setText(name);
            // This timer is set before accept is called because a refusal opens a modal box whose
            // own loop holds the accept call. The timer then fires inside that loop, 50 ms later,
            // and finds the box.
            QTimer::singleShot(50, &dialog, [this, &dialog] {
                // If no warning was raised, the active modal widget is not a QMessageBox, the cast
                // gives null and nothing is counted.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    // The count is kept across every call in one test, so a test that calls this
                    // twice asserts on the total.
                    ++m_nWarnings;
                    box->accept();
                }
                // Still open after a refusal: cancel it.
                QTimer::singleShot(0, &dialog, [&dialog] {
                    // An accepted dialog is already hidden and Run returns its path. A refused one
                    // is still visible, so rejecting it makes Run return nullopt.
                    if (dialog.isVisible()) dialog.reject();
                });
            });
            // Accepting goes through Qt's meta-object call, so it runs the file dialog's accept
            // slot as a button press would.
            QMetaObject::invokeMethod(dialog.FileDialog(), "accept");
        });
        // The result is the full chosen path, or nullopt if the dialog ended rejected.
        return dialog.Run();
    }

    QTemporaryDir m_dir;
    int m_nWarnings = 0;
};

// The request's title and filter are given on purpose: the video dialog ignores them and shows its
// own fixed title and filters.
TEST_F(FileDialogTest, VideoDialogHasItsOwnTextsAndThePictureToTheLeft) {
    Prompt::FileRequest request;
    request.strTitle = "Something else";
    request.filters = {{"Text (*.txt)", "*.txt"}};
    request.bMustExist = true;
    CustomOpenDialog dialog(request);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Video open dialog");
    const QStringList filters = dialog.FileDialog()->nameFilters();
    ASSERT_EQ(filters.size(), 2);
    // Only the start and the end of the long video filter are checked, so patterns in between can
    // change without failing here.
    EXPECT_TRUE(filters[0].startsWith("Video (*.avi *.mov *.mpg *.mpeg *.mp4 ")) << filters[0].toStdString();
    EXPECT_TRUE(filters[0].endsWith(" *.3gp)")) << filters[0].toStdString();
    EXPECT_EQ(filters[1], "All Files (*)");
    EXPECT_EQ(dialog.FileDialog()->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.Picture()->pixmap().size(), QSize(118, 226));
    dialog.show();
    // Geometry means something only after show, when the layout has placed the picture entirely
    // left of the file dialog.
    EXPECT_LT(dialog.Picture()->geometry().right(), dialog.FileDialog()->geometry().left());
}

TEST_F(FileDialogTest, VideoDialogRefusesNamesThatDoNotExist) {
    CustomOpenDialog dialog(Prompt::FileRequest{});
    // The folder is empty, so the name is refused. One warning is closed, and the dialog is
    // rejected, so no path comes back.
    EXPECT_EQ(TypeAndAccept(dialog, "missing.avi"), std::nullopt);
    EXPECT_EQ(m_nWarnings, 1);

    QFile clip(m_dir.filePath("clip.avi"));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    // A new dialog is built because the first one ended rejected. Now the file exists and its full
    // path comes back.
    CustomOpenDialog again(Prompt::FileRequest{});
    EXPECT_EQ(TypeAndAccept(again, "clip.avi"), m_dir.filePath("clip.avi").toStdString());
}

TEST_F(FileDialogTest, HpvDialogsTakeNewNamesAndAddTheExtension) {
    Prompt::FileRequest save;
    save.bOpen = false;
    save.strTitle = "HPV SaveAs Dialog";
    save.strDefaultExtension = "hpv";
    CustomSaveDialog saveDialog(save);
    EXPECT_EQ(saveDialog.windowTitle().toStdString(), "HPV SaveAs Dialog");
    EXPECT_EQ(saveDialog.FileDialog()->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(saveDialog.FileDialog()->nameFilters(),
              QStringList({"HPV files (*.hpv)", "All files (*)"}));
    // Before anything is typed, the save dialog already proposes "sequences.hpv". section('/', -1)
    // keeps only the last path component.
    EXPECT_EQ(saveDialog.FileDialog()->selectedFiles().value(0).section('/', -1).toStdString(),
              "sequences.hpv");
    // "project" has no extension, so "hpv" from strDefaultExtension is added, giving project.hpv
    // in the folder.
    EXPECT_EQ(TypeAndAccept(saveDialog, "project"), m_dir.filePath("project.hpv").toStdString());

    // The copy keeps the default extension and the rest of the save request. Only the mode and the
    // title change.
    Prompt::FileRequest open = save;
    open.bOpen = true;
    open.strTitle = "HPV Open Dialog";
    CustomSaveDialog openDialog(open);
    EXPECT_EQ(openDialog.FileDialog()->acceptMode(), QFileDialog::AcceptOpen);
    // In open mode this dialog still returns a name that does not exist, without a warning. The
    // count is checked as zero across both dialogs.
    EXPECT_EQ(TypeAndAccept(openDialog, "not-there.hpv"),
              m_dir.filePath("not-there.hpv").toStdString());
    EXPECT_EQ(m_nWarnings, 0);
}

// A question quoting a sequence name written in a Windows code page shows the name
// readably, not as replacement characters.
TEST_F(FileDialogTest, MessagesShowNamesThatAreNotUtf8AsWindows1252) {
    QString shown;
    // This timer has no context object. It fires inside MessageBox's modal loop, reads the box's
    // text and clicks Cancel, which is what MessageBox must then return.
    QTimer::singleShot(0, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->button(QMessageBox::Cancel)->click();
        }
    });
    QtPrompt prompt;
    // The two high bytes in this text are not valid UTF-8. The expected text below holds the
    // characters Windows-1252 gives them.
    EXPECT_EQ(prompt.MessageBox("Confirm deletion of sequence \"Caf\xE9 \x80\" ?",
                                Prompt::Buttons::OkCancel),
              Prompt::Answer::Cancel);
    EXPECT_EQ(shown, QString::fromUtf8("Confirm deletion of sequence \"Caf\u00e9 \u20ac\" ?"));
}

}  // namespace
