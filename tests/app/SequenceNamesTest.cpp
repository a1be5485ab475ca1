// Sequence names between the document and the main frame's real selector: names as
// files hold them (Windows code pages, long names cut, names differing in case) stay
// linked to their sequences, and loading many stays quick.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/AppTestSupport.h"
#include "app/CMainFrame.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "support/FakeDocWindows.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

namespace {

// Reads the whole file in binary, so CR LF line ends and non-UTF-8 name bytes are compared exactly
// as written.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One block per name, the block's only keyframe at its position in the file.
std::string Project(const std::vector<std::string>& names) {
    // Lines end in CR LF. Each block's single keyframe line starts with i + 1, its position in the
    // file.
    std::string text = "Reelmark HPV file\r\n-----------------------------\r\n\r\nclip.avi\r\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += "sequence=" + names[i] + "\r\ndescription=\r\nhypermedia_type=\r\n" +
                "hypermedia_action=\r\nvisual_effect=\r\n1\r\n" + std::to_string(i + 1) +
                ",,0,0,10,10\r\n";
    }
    return text;
}

class SequenceNamesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    void SetUp() override {
        m_frame = std::make_unique<CMainFrame>(m_owner);
        m_frame->CreateClient(new QWidget, new QWidget);
        m_doc.AttachView(&m_view);
        // Attaching the frame is what makes the selector list the document's sequences.
        m_doc.AttachFrame(m_frame.get());
    }

    void Read(const std::vector<std::string>& names) {
        const std::string path = m_dir.File("names.hpv");
        std::ofstream(path, std::ios::binary) << Project(names);
        m_doc.ReadSequenceFile(path);
        // Requiring this count means that no two names were merged, including names that differ
        // only in case.
        ASSERT_EQ(m_doc.GetSequences().GetCount(), static_cast<int>(names.size()));
    }

    // Chooses entry index in the selector as the user would.
    void Choose(int index) {
        Combo()->SelectIndex(index);
        m_doc.OnCommand(cmd::kSequenceSelector);
    }

    CSequenceCombo* Combo() const { return m_frame->ControlBar()->SequenceCombo(); }

    TempDir m_dir;
    RecordingOwner m_owner;
    std::unique_ptr<CMainFrame> m_frame;
    ScriptedPrompt m_prompt;
    FakeDocView m_view;
    CMovieDoc m_doc{m_prompt};
};

TEST_F(SequenceNamesTest, EveryEntryMakesItsOwnSequenceCurrentAndNamesComeBackUnchanged) {
    // These bytes are not valid UTF-8. The selector must still show them as the accented text
    // checked below, while the document keeps the original bytes.
    const std::string windows = "Caf\xE9 cr\xE8me";
    const std::string longName = std::string(253, 'a') + "\xC3\xA9 and more";  // é at the cut
    Read({windows, longName, "Sequence 002", "sequence 002"});
    // The cut falls just before the two-byte character, so the name keeps only the 253 a's and no
    // half character.
    EXPECT_EQ(m_doc.GetSequences().GetAt(1)->GetName(), std::string(253, 'a'));

    for (int i = 0; i < Combo()->GetEntryCount(); ++i) {
        Choose(i);
        EXPECT_EQ(m_doc.GetCurrentSequence()->GetName(), Combo()->GetSelectedText()) << i;
        m_doc.GetSequences().FindByName(Combo()->GetSelectedText());
        EXPECT_EQ(m_doc.GetCurrentSequence(), m_doc.GetSequences().GetCurrent()) << i;
    }
    EXPECT_EQ(Combo()->itemText(1), QString::fromUtf8("Caf\u00e9 cr\u00e8me"));

    const std::string saved = m_dir.File("saved.hpv");
    m_prompt.files = {saved};
    m_doc.OnCommand(cmd::kSaveSequencesAs);
    const std::string bytes = ReadBytes(saved);
    // The save writes the names back with their original bytes, both the code-page name and the
    // cut name.
    EXPECT_NE(bytes.find("\r\nsequence=" + windows + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nsequence=" + std::string(253, 'a') + "\r\n"), std::string::npos);

    // Delete finds the sequence the selector shows.
    Combo()->SelectEntry(windows);
    m_prompt.answers = {Prompt::Answer::Ok};
    m_doc.OnCommand(cmd::kDeleteSequence);
    // The confirmation names the sequence by its original bytes; the scripted Ok answer lets the
    // deletion go ahead.
    EXPECT_EQ(m_prompt.shown.back(), "Confirm deletion of sequence \"" + windows + "\" ?");
    EXPECT_FALSE(m_doc.GetSequences().FindByName(windows));
    EXPECT_EQ(Combo()->GetEntryCount(), 3);
}

// The new sequence's name differs from the existing one only in case. Both the document's current
// sequence and the selector's shown text must be the new one, not the existing one that was
// matched without regard to case.
TEST_F(SequenceNamesTest, NewSequenceBesideANameDifferingInCaseIsTheOneShown) {
    Read({"Sequence 002"});
    m_doc.OnCommand(cmd::kNewSequence);
    EXPECT_EQ(m_doc.GetCurrentSequence()->GetName(), "sequence 002");
    EXPECT_EQ(Combo()->GetSelectedText(), "sequence 002");
    EXPECT_EQ(Combo()->currentText(), "sequence 002");
}

}  // namespace
