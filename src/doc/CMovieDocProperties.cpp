// The sequence properties sheet: filled from the current sequence, run, and applied.
#include <algorithm>
#include <cctype>

#include "doc/CAllControlsSheet.h"
#include "doc/CMovieDoc.h"
#include "doc/CommandIds.h"
#include "doc/SequenceCommands.h"

namespace {

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

bool CMovieDoc::IsNameTakenByAnother(const std::string& name, const std::string& oldName) const {
    if (name == oldName) return false;
    // The lookup moves the list's cursor, which walks over the sequences elsewhere.
    const int32_t cursor = m_pSequences->GetCursorIndex();
    const bool bTaken = m_pSequences->FindByName(name);
    m_pSequences->SetCursorIndex(cursor);
    return bTaken;
}

void CMovieDoc::OnSequenceProperties() {
    CSequence* sequence = m_pCurrentSequence;
    if (!sequence) return;
    ISequenceSelector* selector = Selector();
    const std::string oldName = selector ? selector->GetSelectedText() : sequence->GetName();
    const bool bHasKeyframes = !sequence->IsEmpty();
    const int32_t first = bHasKeyframes ? sequence->GetFirstFrame() : 0;
    const int32_t last = bHasKeyframes ? sequence->GetLastFrame() : 0;

    CItemList effectNames;
    std::string effectName;
    for (int index = 0; m_pView && m_pView->EffectNameFromIndex(index, &effectName); ++index) {
        effectNames.AddTail(std::make_unique<CNamedItem>(effectName, 0));
    }

    CAllControlsSheet sheet;
    sheet.m_renamePage.Set(oldName, sequence->m_strDescription, sequence->m_bSaveInterpolated != 0);
    sheet.m_statisticsPage.Set(first, last, sequence->GetCount());
    sheet.m_hypermediaPage.SetLink(sequence->m_strURL, m_pHyperlinkPresets.get());
    sheet.m_hypermediaPage.SetSeek(sequence->m_nLinkType == CSequence::kSeekLink,
                                   sequence->m_nSeekFrame);
    sheet.m_effectPage.Set(sequence->m_nEffect, &effectNames);

    // A name another sequence already has brings the sheet back as it was left.
    Prompt::Answer answer;
    do {
        answer = sheet.DoModal(m_prompt);
    } while (answer == Prompt::Answer::Ok &&
             IsNameTakenByAnother(sheet.m_renamePage.GetName(), oldName));
    if (answer != Prompt::Answer::Ok) return;
    ApplySequenceProperties(sheet, sequence, oldName);
}

void CMovieDoc::ApplySequenceProperties(const CAllControlsSheet& sheet, CSequence* sequence,
                                        const std::string& oldName) {
    // The change is undone as one, even where it leaves the fields as they were (an
    // emptied description box counts as a change but keeps the description).
    SequenceFields before = SequenceFields::Of(*sequence);
    bool bChanged = false;
    std::optional<std::string> addedPreset;
    // New sequences take the box's state from now on.
    const bool bSaveInterpolated = sheet.m_renamePage.GetSaveInterpolated();
    if (m_pView) m_pView->SetDefaultSaveInterpolated(bSaveInterpolated);
    if ((sequence->m_bSaveInterpolated != 0) != bSaveInterpolated) bChanged = true;
    sequence->m_bSaveInterpolated = bSaveInterpolated ? 1 : 0;

    // An emptied box keeps the stored description.
    const std::string& description = sheet.m_renamePage.GetDescription();
    if (description != sequence->m_strDescription) bChanged = true;
    if (!description.empty()) sequence->m_strDescription = description;

    const CHypermediaPage& link = sheet.m_hypermediaPage;
    if (link.IsSeekMode()) {
        // A frame the video does not have (or any frame without a video) is ignored.
        const int64_t frame = link.GetSeekFrame();
        const int frameCount = m_pView ? m_pView->GetFrameCount() : 0;
        if (frame >= 0 && frame < frameCount) {
            // Turning a URL link into a jump to the frame it already held is a change too.
            if (frame != sequence->m_nSeekFrame || sequence->m_nLinkType != CSequence::kSeekLink) {
                bChanged = true;
            }
            sequence->SetSeekLink(static_cast<int32_t>(frame));
        }
    } else {
        // An empty address keeps the stored link; a new one is offered from now on.
        const std::string& url = link.GetURL();
        if (url != sequence->m_strURL) bChanged = true;
        if (!url.empty()) {
            if (sequence->m_nLinkType != CSequence::kUrlLink) bChanged = true;
            sequence->SetUrlLink(url);
            const int32_t cursor = m_pHyperlinkPresets->GetCursorIndex();
            const bool bKnown = m_pHyperlinkPresets->FindByName(url);
            m_pHyperlinkPresets->SetCursorIndex(cursor);
            if (!bKnown) {
                AddHyperlinkPreset(url);
                addedPreset = url;
                bChanged = true;
            }
        }
    }

    const int32_t effect = sheet.m_effectPage.GetIndex();
    if (effect != sequence->m_nEffect) bChanged = true;
    sequence->m_nEffect = effect;
    if (m_pView) m_pView->SelectEffect(cmd::kEffectFirst + effect);

    // A blank name is ignored.
    const std::string& name = sheet.m_renamePage.GetName();
    ISequenceSelector* selector = Selector();
    if (selector && name != oldName && !IsBlank(name)) {
        selector->DeleteIndex(selector->GetSelectedIndex());
        selector->SelectIndex(0);
        selector->AddEntry(name);
        selector->SelectEntry(name);
        bChanged = true;
        sequence->SetName(name);
    }
    if (!bChanged) return;
    PushChange(std::make_unique<SequenceEdit>(*this, "sequence properties", sequence,
                                              std::move(before), SequenceFields::Of(*sequence),
                                              std::move(addedPreset)));
}
