// The information dialogs' lines: the video's properties on fake graphs, the installed
// filters from the real registry.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "doc/CommandIds.h"
#include "video/CInfoListDlg.h"
#include "video/FakeDisplayAdapter.h"
#include "video/FakeGraphViewTest.h"

namespace {

using Texts = std::vector<std::string>;

class InfoDialogsTest : public FakeGraphViewTest {
protected:
    InfoDialogsTest() : FakeGraphViewTest(64, 48) {
        // The adapter offers a single 24-bit mode, which is also the desktop's. This matches the
        // 24-bit rendered depth the properties test expects.
        view.SetDisplayAdapter(std::make_unique<FakeDisplayAdapter>(
            std::vector<DisplayMode>{{1280, 1024, 24}}, DisplayMode{1280, 1024, 24}));
    }

    // Runs the command; the dialog it showed, if any.
    std::unique_ptr<CInfoListDlg> Run(int commandId) {
        std::unique_ptr<CInfoListDlg> shown;
        // Queues an answer for the next modal dialog. It copies the dialog, so its lines can be
        // read after the command returns, and closes it with Ok. The dynamic_cast throws
        // std::bad_cast if that dialog is not a CInfoListDlg.
        prompt.dialogs.push_back([&shown](ModalDialog& dialog) {
            shown = std::make_unique<CInfoListDlg>(dynamic_cast<CInfoListDlg&>(dialog));
            return Prompt::Answer::Ok;
        });
        view.OnVideoCommand(commandId);
        // When no dialog came, the unused answer is dropped. Left queued, it would answer a later
        // dialog and write through a reference to this call's local, which no longer exists.
        if (!shown) prompt.dialogs.clear();
        return shown;
    }
};

TEST_F(InfoDialogsTest, VideoPropertiesAreAddedFromTheBottomUpWithTheGraphsElementsFirst) {
    // The unnamed middle element must not appear in the list.
    script.elementNames = {"A", "", "C"};
    Open();
    std::unique_ptr<CInfoListDlg> dialog = Run(cmd::kVideoProperties);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->m_nListMode, CInfoListDlg::kVideoPropertiesMode);
    // The title and lines use the fake clip's numbers: 320 x 240 at 25 f/s, and 10 s making 250
    // frames, written 0:0:10.
    EXPECT_EQ(dialog->GetTitle(), "Video properties");
    // The list shows them last added first, so it reads from "Basic properties :" down
    // to the elements in the reverse of their enumeration; an unnamed one is left out.
    EXPECT_EQ(dialog->m_aLines, (Texts{" A", " C", "Filter graph :", "",
                                       " Video rendered color depth : 24 bits",
                                       " Video length : 0:0:10 hms / 250 frames",
                                       " Video frame-rate : 25 f/s", " Video height : 240 pixels",
                                       " Video width : 320 pixels",
                                       " Video filename : " + clipPath, "Basic properties :"}));
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(InfoDialogsTest, FrameRateBelowOneIsUnknown) {
    // A zero time per frame gives no rate to show, so the frame-rate line says unknown instead of
    // a number.
    script.dTimePerFrame = 0.0;
    Open();
    std::unique_ptr<CInfoListDlg> dialog = Run(cmd::kVideoProperties);
    ASSERT_TRUE(dialog);
    EXPECT_NE(std::find(dialog->m_aLines.begin(), dialog->m_aLines.end(),
                        " Video frame-rate : unknown"),
              dialog->m_aLines.end());
}

TEST_F(InfoDialogsTest, VideoPropertiesNeedAVideo) {
    // Run returns null because no dialog came, and its queued answer has already been dropped.
    EXPECT_FALSE(Run(cmd::kVideoProperties));
    EXPECT_EQ(prompt.shown, (Texts{CMovieView::kNoVideoMessage}));
}

TEST_F(InfoDialogsTest, InstalledFiltersAreTheDecodingElementsWithBothKindsOfPad) {
    // No video needed.
    std::unique_ptr<CInfoListDlg> dialog = Run(cmd::kFilterList);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->m_nListMode, CInfoListDlg::kInstalledFiltersMode);
    const Texts& names = dialog->m_aLines;
    auto listed = [&names](const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // An element is listed only when it has both source and sink pads, so a pure source or a pure
    // sink is left out.
    EXPECT_TRUE(listed("qtdemux"));
    EXPECT_TRUE(listed("jpegdec"));
    EXPECT_FALSE(listed("filesrc")) << "a source alone";
    EXPECT_FALSE(listed("fakesink")) << "a sink alone";
    EXPECT_FALSE(listed("videoconvert")) << "never picked by decoding";
    // Every listed name must be found in the registry with at least secondary rank.
    // gst_element_factory_find returns a reference, which the unref releases.
    for (const std::string& name : names) {
        GstElementFactory* factory = gst_element_factory_find(name.c_str());
        ASSERT_NE(factory, nullptr) << name;
        EXPECT_GE(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)), GST_RANK_SECONDARY)
            << name;
        gst_object_unref(factory);
    }
    EXPECT_TRUE(prompt.shown.empty());
}

}  // namespace
