/*
 * Holds a copy of a project for the web export: CopyDocument fills the video path, the effect
 * names and deep copies of the sequences and their keyframes from a document, while AddSequence
 * and SetVideoPath build a project in memory.
 */
#include "export/web/WebProject.h"

#include "doc/CMovieDoc.h"

void WebProject::CopyDocument(CMovieDoc& doc) {
    // Cleared first, so a second call replaces the contents instead of appending to them.
    m_sequences.clear();
    m_effectNames.clear();
    m_strVideoPath.clear();
    if (IDocView* view = doc.GetView()) {
        if (view->IsVideoLoaded()) m_strVideoPath = view->GetVideoFileName();
        // Names are asked for at indexes 0, 1, 2 and on until the view reports none, so they end
        // up in index order.
        for (std::string name;
             view->EffectNameFromIndex(static_cast<int>(m_effectNames.size()), &name);)
            m_effectNames.push_back(name);
    }
    const CItemList& sequences = doc.GetSequences();
    for (int32_t i = 0; i < sequences.GetCount(); ++i) {
        const auto& from = *static_cast<const CSequence*>(sequences.GetAt(i));
        CSequence& to = AddSequence(from.GetName());
        to.m_strDescription = from.m_strDescription;
        to.m_strURL = from.m_strURL;
        to.m_nLinkType = from.m_nLinkType;
        to.m_nSeekFrame = from.m_nSeekFrame;
        to.m_nEffect = from.m_nEffect;
        for (int32_t k = 0; k < from.GetCount(); ++k) {
            const CKeyframe& key = *from.KeyframeAt(k);
            // Each keyframe is rebuilt from its number and rectangle, so the project owns its own
            // keyframes.
            auto copy = std::make_unique<CKeyframe>(key.GetNumber());
            copy->SetRect(key.m_nX1, key.m_nY1, key.m_nX2, key.m_nY2);
            to.AddTail(std::move(copy));
        }
    }
}

CSequence& WebProject::AddSequence(const std::string& name) {
    m_sequences.push_back(std::make_unique<CSequence>());
    m_sequences.back()->SetName(name);
    return *m_sequences.back();
}
