#include "doc/CMovieDoc.h"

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
