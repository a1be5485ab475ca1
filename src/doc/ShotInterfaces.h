#pragma once

#include <cstdint>
#include <string>

// An entry of the shot list pane, as the document refers to it; kNoShotItem is none.
using ShotItem = uint64_t;
constexpr ShotItem kNoShotItem = 0;

// The label of a shot's entry: "shot 0001 ( 12 - 80 )", numbers past 9999 in full.
std::string ShotLabel(int32_t number, int32_t start, int32_t end);

// What the document asks of the shot list pane.
class IShotView {
public:
    virtual ~IShotView() = default;
    // Appends an entry under the root for a shot; the root opens with the first one.
    virtual ShotItem AddShotItem(int32_t number, int32_t start, int32_t end) = 0;
    // Rewrites an entry's label; false for kNoShotItem or an entry the pane lacks.
    virtual bool UpdateShotItem(ShotItem item, int32_t number, int32_t start, int32_t end) = 0;
};
