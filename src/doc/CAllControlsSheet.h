#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Prompt.h"

class CItemList;

// The data of the "Sequence properties" sheet and its four pages. The document fills
// the pages from a sequence, runs the sheet through the Prompt and reads the pages
// back after OK; the window that shows it (or a test's script) edits these fields.

// "Rename": the sequence's name, description and save-interpolated flag.
class CRenamePage {
public:
    static constexpr const char* kCaption = "Rename";
    static constexpr std::size_t kMaxTextLength = 127;

    void Set(const std::string& name, const std::string& description, bool bSaveInterpolated) {
        m_strName = name;
        m_strDescription = description;
        m_bSaveInterpolated = bSaveInterpolated;
    }
    const std::string& GetName() const { return m_strName; }
    const std::string& GetDescription() const { return m_strDescription; }
    bool GetSaveInterpolated() const { return m_bSaveInterpolated; }

    std::string m_strName;
    std::string m_strDescription;
    bool m_bSaveInterpolated = false;
};

// "Stats": shown only.
class CStatisticsPage {
public:
    static constexpr const char* kCaption = "Stats";

    void Set(int32_t start, int32_t end, int32_t count) {
        m_nStartFrame = start;
        m_nEndFrame = end;
        m_nKeyframeCount = count;
    }

    int32_t m_nStartFrame = 0;
    int32_t m_nEndFrame = 0;
    int32_t m_nKeyframeCount = 0;
};

// "Hypermedia": a URL (typed, or picked among the presets) or a jump to a frame.
class CHypermediaPage {
public:
    static constexpr const char* kCaption = "Hypermedia";
    static constexpr std::size_t kMaxUrlLength = 255;

    void SetLink(const std::string& url, const CItemList* presets) {
        m_strURL = url;
        m_pPresets = presets;
    }
    // The frame text shows the seek frame in decimal.
    void SetSeek(bool bSeekMode, int32_t seekFrame);
    bool IsSeekMode() const { return m_bSeekMode; }
    // -1 in URL mode; else the frame text read as a typed number (0 when it holds no
    // digits), saturating beyond 32 bits.
    int64_t GetSeekFrame() const;
    const std::string& GetURL() const { return m_strURL; }

    std::string m_strURL;
    const CItemList* m_pPresets = nullptr;  // names offered for the URL
    std::string m_strFrameText;
    bool m_bSeekMode = false;
    int32_t m_nSeekFrame = 0;
};

// "Effect": the sequence's visual effect, as a position in the list of names.
class CVisualEffectPage {
public:
    static constexpr const char* kCaption = "Effect";

    void Set(int32_t index, const CItemList* names) {
        m_nEffectIndex = index;
        m_pNames = names;
    }
    int32_t GetIndex() const { return m_nEffectIndex; }

    int32_t m_nEffectIndex = 0;
    const CItemList* m_pNames = nullptr;  // in effect index order
};

class CAllControlsSheet : public ModalDialog {
public:
    static constexpr const char* kTitle = "Sequence properties";
    static constexpr const char* kTooLongFormat = "Please enter no more than %zu characters.";

    // Which page refused an entry, and why.
    struct Refusal {
        int nPage = 0;  // tab position, from 0
        std::string strMessage;
    };

    std::string GetTitle() const override { return kTitle; }

    // Runs the sheet until it is cancelled or closed with entries the pages accept;
    // each refusal is told and the sheet comes back with the pages as they were left.
    Prompt::Answer DoModal(Prompt& prompt);
    // The first entry longer than its page allows (counted in characters); none when
    // every entry fits.
    std::optional<Refusal> Validate() const;

    CRenamePage m_renamePage;
    CStatisticsPage m_statisticsPage;
    CHypermediaPage m_hypermediaPage;
    CVisualEffectPage m_effectPage;
};
