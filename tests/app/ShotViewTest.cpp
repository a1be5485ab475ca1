// The shot list pane over a document: entries, Delete with its questions, double click.
#include <gtest/gtest.h>

#include <QTest>

#include "app/AppTestSupport.h"
#include "app/CShotView.h"
#include "doc/CMovieDoc.h"
#include "model/CShot.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"

namespace {

// Fixture attaches the document to a fake view, which records seeks, and to the real pane. The
// pane is shown so that visualRect and mouse clicks reach actual rows.
class ShotViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    ShotViewTest() {
        doc.AttachView(&view);
        doc.AttachShotView(&pane);
        pane.resize(300, 400);
        pane.show();
    }
    // Members are destroyed in reverse order, so the pane goes before the document. Detaching it
    // first leaves the document with no pointer to a destroyed pane.
    ~ShotViewTest() override { doc.AttachShotView(nullptr); }

    // Shot i covers frames 10i to 10i+9; for example, i = 2 gives 20 - 29.
    void AddShots(int n) {
        for (int i = 0; i < n; ++i) doc.AddShot(10 * i, 10 * i + 9);
    }
    // The root row holds the shots as its children, so every shot index is built under it.
    QModelIndex Root() { return pane.Model().RootIndex(); }
    QModelIndex Row(int row) { return pane.Model().index(row, 0, Root()); }
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (int i = 0; i < pane.Model().rowCount(Root()); ++i) {
            labels.push_back(Row(i).data().toString().toStdString());
        }
        return labels;
    }
    void PressDeleteOn(const QModelIndex& index) {
        pane.setCurrentIndex(index);
        QTest::keyClick(&pane, Qt::Key_Delete);
    }

    // The document takes the prompt, and the pane takes the document and the prompt. The
    // declaration order is the construction order these references need.
    ScriptedPrompt prompt;
    FakeDocView view;
    CMovieDoc doc{prompt};
    CShotView pane{doc, prompt};
};

TEST_F(ShotViewTest, ShotsAppearUnderTheRootWhichOpensWithTheFirst) {
    EXPECT_EQ(Root().data().toString(), "Shot list");
    // Collapsing first proves that adding a shot is what opens the root.
    pane.collapse(Root());
    AddShots(10);
    EXPECT_TRUE(pane.isExpanded(Root()));
    EXPECT_EQ(Labels().front(), "shot 0001 ( 0 - 9 )");
    EXPECT_EQ(Labels().back(), "shot 0010 ( 90 - 99 )");
}

TEST_F(ShotViewTest, DeleteAsksThenRemovesTheShotAndRenumbers) {
    AddShots(4);
    // A No answer must leave both the document and the pane untouched. The question quotes the
    // row's full label.
    prompt.answers = {Prompt::Answer::No};
    PressDeleteOn(Row(1));
    EXPECT_EQ(prompt.shown,
              std::vector<std::string>{"About to delete \"shot 0002 ( 10 - 19 )\", proceed ?"});
    EXPECT_EQ(doc.GetShotCount(), 4);
    EXPECT_EQ(Labels().size(), 4u);

    prompt.answers = {Prompt::Answer::Yes};
    // Deleting shot 0002 (10 - 19) hands its frames to the next shot. The old shot 0003 (20 - 29)
    // becomes shot 0002 (10 - 29), which the start frame below confirms.
    PressDeleteOn(Row(1));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"shot 0001 ( 0 - 9 )", "shot 0002 ( 10 - 29 )",
                                                  "shot 0003 ( 30 - 39 )"}));
    EXPECT_EQ(doc.GetShotCount(), 3);
    EXPECT_EQ(doc.ShotAt(1)->m_nStartFrame, 10);
}

TEST_F(ShotViewTest, DeleteOnTheRootEmptiesBothListsAfterAsking) {
    // With no shots, Delete on the root asks nothing, and the model keeps its single root row.
    PressDeleteOn(Root());  // empty: nothing asked
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(pane.Model().rowCount(), 1);

    AddShots(3);
    // Answers are used in order: the first question is refused and the second accepted. Both show
    // the same count.
    prompt.answers = {Prompt::Answer::No, Prompt::Answer::Yes};
    PressDeleteOn(Root());
    EXPECT_EQ(doc.GetShotCount(), 3);
    PressDeleteOn(Root());
    EXPECT_EQ(prompt.shown,
              std::vector<std::string>(2, "You are about to delete 3 shot items. Proceed ?"));
    EXPECT_EQ(doc.GetShotCount(), 0);
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(Root().data().toString(), "Shot list");

    // Numbering starts again at 1.
    AddShots(1);
    EXPECT_EQ(Labels(), std::vector<std::string>{"shot 0001 ( 0 - 9 )"});
}

TEST_F(ShotViewTest, DoubleClickSeeksToTheShotsStart) {
    AddShots(3);
    view.bVideoLoaded = true;
    // Row(2) is the shot starting at frame 20. Double clicking it must seek once to 20 frame
    // times, and the later double click on the root must add no seek.
    const QRect second = pane.visualRect(Row(2));
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, second.center());
    const QRect root = pane.visualRect(Root());
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, root.center());
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, root.center());
    EXPECT_EQ(view.seeks, std::vector<double>{20 * view.dTimePerFrame});
}

// Ten thousand shots are rows of one model: deleting the first renumbers the rest.
TEST_F(ShotViewTest, TenThousandShots) {
    AddShots(10000);
    ASSERT_EQ(pane.Model().rowCount(Root()), 10000);
    pane.scrollTo(Row(9999));
    prompt.answers = {Prompt::Answer::Yes};
    // Removing shot 0001 (0 - 9) extends the next shot to 0 - 19. Every later label moves down one
    // number, so the last reads 9999 with its frames unchanged.
    PressDeleteOn(Row(0));
    EXPECT_EQ(Labels().back(), "shot 9999 ( 99990 - 99999 )");
    EXPECT_EQ(Labels().front(), "shot 0001 ( 0 - 19 )");
}

}  // namespace
