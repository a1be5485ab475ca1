// Visual effects: the effects library and its menu, the effect selected there, the
// effect run on each composed frame, and the shot-change engine's cuts.


#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "model/CSequence.h"
#include "video/CMovieView.h"
#include "video/ViewInterfaces.h"

void CMovieView::LoadEffectLibrary() {
    const bool bLoaded = m_effects.Load();
    // Missing, unreadable or lacking exports: the user should know why the effects
    // menu is missing or short, once, before working without them.
    if (!m_effects.LoadMessage().empty()) ShowViewMessage(m_effects.LoadMessage());
    const int count = m_effects.Count();
    if (!bLoaded || count <= 0) return;
    if (m_pFrame) {
        m_pFrame->AddEffectsMenu();
        for (int i = 0; i < count; ++i) {
            const std::string name = m_effects.NameAt(i);
            if (!name.empty()) m_pFrame->AppendEffectItem(cmd::kEffectFirst + i, name);
        }
    }
    SelectEffect(cmd::kEffectFirst + m_effects.StartupEffect());
}

bool CMovieView::IsShotEngineSelected() const {
    return m_effects.IsLoaded() && m_effects.IsShotEngine(m_nSelectedEffect);
}

void CMovieView::SelectEffect(int commandId) {
    if (m_nSelectedEffect >= 0 && m_pFrame) {
        m_pFrame->UncheckEffectItem(cmd::kEffectFirst + m_nSelectedEffect);
    }
    m_nSelectedEffect = commandId - cmd::kEffectFirst;
    if (m_pFrame) m_pFrame->CheckEffectItem(commandId);
    // Choosing the engine (again) starts a fresh analysis; it never becomes the
    // effect of a sequence.
    m_bShotEngineReset = IsShotEngineSelected();
    CSequence* sequence = m_doc.GetCurrentSequence();
    if (!m_bShotEngineReset && sequence) {
        // A choice with a video open is a change of the sequence that can be undone.
        if (m_bVideoLoaded) {
            m_doc.SetSequenceEffect(m_nSelectedEffect);
        } else {
            sequence->m_nEffect = m_nSelectedEffect;
        }
    }
    Redraw();
}

void CMovieView::ApplyEffect(Surface* surface, const EffectLibrary::Rect& rect, int frame,
                             bool bExporting) {
    if (!surface || !m_effects.IsLoaded()) return;
    int index = 0;
    const bool bEngine = IsShotEngineSelected();
    if (bEngine) {
        if (bExporting) return;  // cuts are found while playing, not while exporting
        index = m_nSelectedEffect;
    } else {
        const CSequence* sequence = m_doc.GetCurrentSequence();
        if (!sequence) return;
        index = sequence->m_nEffect;
    }
    const bool bFresh = bEngine && m_bShotEngineReset;
    if (bFresh) m_bShotEngineReset = false;
    if (auto shot = m_effects.ApplyEffect(*surface, index, rect, frame, bFresh)) AddShot(*shot);
}

void CMovieView::AddShot(const EffectLibrary::Shot& shot) { m_doc.AddShot(shot.nStart, shot.nEnd); }

bool CMovieView::EffectIndexFromName(int* index, const std::string& name) const {
    return m_effects.EffectIndexFromName(*index, name);
}

bool CMovieView::EffectNameFromIndex(int index, std::string* name) const {
    return m_effects.EffectNameFromIndex(index, *name);
}
