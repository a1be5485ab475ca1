#pragma once

#include <cstdint>

#include "model/CNamedItem.h"

// A stretch of the video between two cuts. Its number (the base's) is its position in
// the document's shot list, from 1; its name stays empty.
class CShot : public CNamedItem {
public:
    // The shot's entry in the shot list pane; 0 while it has none.
    uint64_t m_hItem = 0;
    int32_t m_nStartFrame = -1;
    int32_t m_nEndFrame = -1;
};
