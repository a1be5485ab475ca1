#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/CItemList.h"
#include "model/CKeyframe.h"

// A hotspot rectangle in thousandths of the picture; (X1, Y1) and (X2, Y2) are
// opposite corners.
struct HotspotRect {
    int32_t nX1 = 0;
    int32_t nY1 = 0;
    int32_t nX2 = 0;
    int32_t nY2 = 0;
    bool operator==(const HotspotRect&) const = default;
};

// What a frame of a sequence holds: a keyframe's rectangle, or nothing.
struct KeyframeSlot {
    int32_t nFrame = 0;
    std::optional<HotspotRect> rect;
    bool operator==(const KeyframeSlot&) const = default;
};

// A named track of keyframes, kept in strictly increasing frame order with at most
// one keyframe per frame, with the sequence's link, effect and description.
class CSequence : public CItemList {
public:
    static constexpr int32_t kUrlLink = 0;
    static constexpr int32_t kSeekLink = 1;

    // Inserts in frame order, taking ownership; a keyframe at an existing frame
    // replaces that keyframe's rectangle. False for a null keyframe.
    bool AddKeyframe(std::unique_ptr<CKeyframe> keyframe);
    // Keyframes are sorted, so the first one with a frame is found by binary search.
    bool FindByNumber(int32_t frame) override;

    void SetCurrentRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // 0 without keyframes; otherwise the cursor moves to the first (last) keyframe.
    int32_t GetFirstFrame();
    int32_t GetLastFrame();
    // Number of keyframes whose frame is not greater than frame.
    int32_t CountUpTo(int32_t frame) const;
    // Removes the keyframes strictly between a and b; a == -1 means no previous frame.
    void RemoveBetween(int32_t a, int32_t b);
    // Positions [first, last) of the keyframes that RemoveBetween(a, b) removes.
    std::pair<int32_t, int32_t> RangeBetween(int32_t a, int32_t b) const;

    // The rectangle of the keyframe at exactly this frame; the cursor stays.
    std::optional<HotspotRect> RectAt(int32_t frame) const;
    // Puts each slot's state at its frame in one pass over the keyframes: a keyframe
    // with that rectangle, or none. Slots come in strictly increasing frame order. The
    // cursor becomes none.
    void SetKeyframesAt(const std::vector<KeyframeSlot>& slots);

    // True when a keyframe sits at exactly this frame; the cursor is then on it.
    bool HasKeyframeAt(int32_t frame);
    // The hotspot at a frame: the keyframe's rectangle, or the linear interpolation
    // between the keyframes around it; false outside the first..last span.
    bool HotspotAt(int32_t frame, HotspotRect* rect);
    // The same with the hotspot held over runs of `step` frames from the first keyframe.
    bool HotspotAtStep(int32_t frame, int32_t step, HotspotRect* rect);

    void SetUrlLink(const std::string& url);
    void SetSeekLink(int32_t frame);
    std::string GetDescription() const { return m_strDescription; }
    std::string GetURL() const { return m_strURL; }

    CKeyframe* KeyframeAt(int32_t index) const { return static_cast<CKeyframe*>(GetAt(index)); }
    CKeyframe* GetCurrentKeyframe() const { return GetCurrentAs<CKeyframe>(); }

    int32_t m_bSaveInterpolated = 0;
    std::string m_strDescription;
    std::string m_strURL;
    int32_t m_nLinkType = kUrlLink;
    int32_t m_nSeekFrame = 0;
    int32_t m_nEffect = 1;

private:
    // Position of the first keyframe whose frame is not less than frame.
    int32_t LowerBound(int32_t frame) const;
};
