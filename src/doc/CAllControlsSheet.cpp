/*
 * Counts text in characters for the sheet's length limits, reruns the sheet until its entries
 * pass, and keeps the hypermedia page's seek frame as editable text.
 */
#include "doc/CAllControlsSheet.h"

#include <cstdio>

#include "doc/TypedNumber.h"

namespace {

// Characters, not bytes: a name in any script gets the same room.
std::size_t CountCharacters(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // Every byte except a UTF-8 continuation byte (10xxxxxx) starts a character, so a two-byte
        // character counts once.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string TooLong(std::size_t limit) {
    char text[64];
    std::snprintf(text, sizeof text, CAllControlsSheet::kTooLongFormat, limit);
    return text;
}

}  // namespace

void CHypermediaPage::SetSeek(bool bSeekMode, int32_t seekFrame) {
    m_bSeekMode = bSeekMode;
    m_nSeekFrame = seekFrame;
    m_strFrameText = std::to_string(seekFrame);
}

int64_t CHypermediaPage::GetSeekFrame() const {
    // Reads the text rather than m_nSeekFrame, so what was typed in the box is what counts.
    return m_bSeekMode ? ParseTypedNumber(m_strFrameText) : -1;
}

std::optional<CAllControlsSheet::Refusal> CAllControlsSheet::Validate() const {
    if (CountCharacters(m_renamePage.m_strName) > CRenamePage::kMaxTextLength ||
        CountCharacters(m_renamePage.m_strDescription) > CRenamePage::kMaxTextLength) {
        // Page positions follow the sheet's tabs, Rename at 0 and Hypermedia at 2; the first
        // overlong entry is the one reported.
        return Refusal{0, TooLong(CRenamePage::kMaxTextLength)};
    }
    if (CountCharacters(m_hypermediaPage.m_strURL) > CHypermediaPage::kMaxUrlLength) {
        return Refusal{2, TooLong(CHypermediaPage::kMaxUrlLength)};
    }
    return std::nullopt;
}

Prompt::Answer CAllControlsSheet::DoModal(Prompt& prompt) {
    for (;;) {
        if (prompt.RunDialog(*this) != Prompt::Answer::Ok) return Prompt::Answer::Cancel;
        std::optional<Refusal> refusal = Validate();
        if (!refusal) return Prompt::Answer::Ok;
        prompt.Message(refusal->strMessage);
    }
}
