// The window of the sequence properties sheet over its pages' data.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "app/AppTestSupport.h"
#include "app/CAllControlsSheetDialog.h"
#include "doc/CAllControlsSheet.h"
#include "model/CItemList.h"
#include "support/ScriptedPrompt.h"

namespace {

// Fixture fills every page of one sheet with known values. Each test builds a dialog over that
// sheet, then checks how its controls start, or what accept writes back into the pages.
class SequenceSheetDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    // The preset list gives the Url combo its two items. The typed link is not one of them, so it
    // stays as the combo's edit text. Effect index 1 picks "Blur" out of None, Blur and Frame.
    SequenceSheetDialogTest() {
        for (const char* url : {"https://a.example/", "https://b.example/"}) {
            presets.AddTail(std::make_unique<CNamedItem>(url));
        }
        for (const char* name : {"None", "Blur", "Frame"}) {
            names.AddTail(std::make_unique<CNamedItem>(name));
        }
        sheet.m_renamePage.Set("sequence 001", "notes", false);
        sheet.m_statisticsPage.Set(4, 80, 12);
        sheet.m_hypermediaPage.SetLink("https://typed.example/", &presets);
        // False selects link mode, so the frame field shows 7 but starts disabled while the Url
        // combo is enabled.
        sheet.m_hypermediaPage.SetSeek(false, 7);
        sheet.m_effectPage.Set(1, &names);
    }

    // Uses EXPECT, not ASSERT, because this helper returns a value. A missing widget is reported
    // by name and comes back null, which the caller then dereferences.
    template <class T>
    T* Find(CAllControlsSheetDialog& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The sheet keeps pointers to presets and names. Declaring these lists first means they are
    // destroyed after the sheet.
    CItemList presets;
    CItemList names;
    CAllControlsSheet sheet;
    // Records each message the dialog shows, so tests can compare the texts.
    ScriptedPrompt prompt;
};

TEST_F(SequenceSheetDialogTest, ControlsStartFromThePages) {
    CAllControlsSheetDialog dialog(sheet, prompt);
    EXPECT_EQ(dialog.windowTitle(), "Sequence properties");
    QTabWidget* tabs = dialog.Tabs();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Rename");
    EXPECT_EQ(tabs->tabText(3), "Effect");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(Find<QLineEdit>(dialog, "Name")->text(), "sequence 001");
    EXPECT_EQ(Find<QLineEdit>(dialog, "EndFrame")->text(), "80");
    EXPECT_FALSE(Find<QLineEdit>(dialog, "KeyframeCount")->isEnabled());
    QComboBox* url = Find<QComboBox>(dialog, "Url");
    EXPECT_EQ(url->count(), 2);
    EXPECT_EQ(url->currentText(), "https://typed.example/");
    EXPECT_TRUE(url->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(dialog, "FrameText")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(dialog, "FrameText")->text(), "7");
    EXPECT_TRUE(dialog.UrlModeButton()->isChecked());
    EXPECT_EQ(Find<QComboBox>(dialog, "Effect")->currentText(), "Blur");
}

TEST_F(SequenceSheetDialogTest, RadiosSwitchTheControlsAndOkStoresTheFields) {
    CAllControlsSheetDialog dialog(sheet, prompt);
    dialog.show();
    // Clicking the seek radio swaps which control is enabled: the Url combo turns off and the
    // frame field turns on.
    dialog.SeekModeButton()->click();
    EXPECT_FALSE(dialog.UrlModeButton()->isChecked());
    EXPECT_FALSE(Find<QComboBox>(dialog, "Url")->isEnabled());
    QLineEdit* frame = Find<QLineEdit>(dialog, "FrameText");
    EXPECT_TRUE(frame->isEnabled());
    frame->setText("120");
    Find<QLineEdit>(dialog, "Name")->setText("intro");
    Find<QComboBox>(dialog, "Effect")->setCurrentIndex(2);
    // Accept copies every page's fields back into the sheet.
    dialog.accept();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sheet.m_hypermediaPage.IsSeekMode());
    EXPECT_EQ(sheet.m_hypermediaPage.GetSeekFrame(), 120);
    EXPECT_EQ(sheet.m_renamePage.GetName(), "intro");
    EXPECT_EQ(sheet.m_effectPage.GetIndex(), 2);

    // A second dialog built over seek mode, frame 3, must start with the seek radio checked.
    sheet.m_hypermediaPage.SetSeek(true, 3);
    CAllControlsSheetDialog again(sheet, prompt);
    EXPECT_TRUE(again.SeekModeButton()->isChecked());
    again.UrlModeButton()->click();
    EXPECT_TRUE(Find<QComboBox>(again, "Url")->isEnabled());
    // The page already reports link mode although the second dialog was never accepted. The radio
    // click alone writes the mode into the page.
    EXPECT_FALSE(sheet.m_hypermediaPage.IsSeekMode());
}

TEST_F(SequenceSheetDialogTest, OverlongEntryKeepsTheSheetOpenOnItsPage) {
    CAllControlsSheetDialog dialog(sheet, prompt);
    dialog.show();
    // Tab 3 is Effect, but the Url combo lives on tab 2. The overlong text must send the dialog
    // back to tab 2, stay open, and show the 255-character limit once.
    dialog.Tabs()->setCurrentIndex(3);
    Find<QComboBox>(dialog, "Url")->setEditText(QString(256, 'u'));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 2);
    EXPECT_EQ(prompt.shown, std::vector<std::string>{"Please enter no more than 255 characters."});
}

// Index 7 is past the three effect names. The combo shows no selection (-1), and accept leaves 7
// in the page instead of writing -1 over it.
TEST_F(SequenceSheetDialogTest, EffectOutsideTheListStaysAsItWas) {
    sheet.m_effectPage.Set(7, &names);
    CAllControlsSheetDialog dialog(sheet, prompt);
    EXPECT_EQ(Find<QComboBox>(dialog, "Effect")->currentIndex(), -1);
    dialog.accept();
    EXPECT_EQ(sheet.m_effectPage.GetIndex(), 7);
}

}  // namespace
