#include "doc/CMovieDoc.h"

#include "doc/CommandIds.h"
#include "platform/Prompt.h"

namespace {
const char* const kInitialHyperlinkPresets[] = {"https://www.example.com/",
                                                "https://www.example.org/"};
}

CMovieDoc::CMovieDoc(Prompt& prompt)
    : m_prompt(prompt),
      m_pSequences(std::make_unique<CItemList>()),
      m_pShots(std::make_unique<CItemList>()),
      m_pHyperlinkPresets(std::make_unique<CItemList>()) {
    if (CSequence* first = CreateSequence()) first->SetName(kFirstSequenceName);
    SetModified(false);
    for (const char* address : kInitialHyperlinkPresets) {
        m_pHyperlinkPresets->AddTail(std::make_unique<CNamedItem>(address));
    }
}

CMovieDoc::~CMovieDoc() = default;

std::string CMovieDoc::GetTitle() const {
    return "[" + m_strFilePath + (m_bSequencesModified ? "*" : "") + "]";
}

void CMovieDoc::SetModified(bool bModified) {
    m_bSequencesModified = bModified;
    if (m_pFrame) m_pFrame->SetTitle(GetTitle());
}

bool CMovieDoc::AskToSaveBeforeLosing() {
    if (!m_bSequencesModified) return true;
    switch (m_prompt.MessageBox(kSaveQuestion, Prompt::Buttons::YesNoCancel)) {
        case Prompt::Answer::Cancel:
            return false;
        case Prompt::Answer::Yes:
            OnSaveSequences();
            return true;
        default:
            return true;
    }
}

bool CMovieDoc::SaveModified() { return AskToSaveBeforeLosing(); }

void CMovieDoc::AddDefaultSequence() {
    CSequence* sequence = CreateSequence();
    if (!sequence) return;
    sequence->SetName(kFirstSequenceName);
    sequence->SetNumber(0);
    sequence->m_bSaveInterpolated = m_pView && m_pView->GetDefaultSaveInterpolated();
    if (ISequenceSelector* selector = Selector()) {
        selector->AddEntry(sequence->GetName());
        selector->SelectEntry(sequence->GetName());
    }
    if (m_pView) m_pView->SelectEffect(cmd::kEffectFirst + sequence->m_nEffect);
}

void CMovieDoc::OnSaveSequences() {
    if (m_pSequences->IsEmpty()) {
        m_prompt.Message(kEmptyListMessage);
        return;
    }
    if (!m_bHasFilePath) {
        OnSaveSequencesAs();
        return;
    }
    WriteSequenceFile(false);
}

void CMovieDoc::OnSaveSequencesAs() {
    if (m_pSequences->IsEmpty()) {
        m_prompt.Message(kEmptyListMessage);
        return;
    }
    if (WriteSequenceFile(true)) m_bHasFilePath = true;
}
