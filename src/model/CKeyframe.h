#pragma once

#include <cstdint>
#include <string>

#include "model/CNamedItem.h"

// A hotspot rectangle at one frame: the number is the frame, the corners are in
// thousandths of the picture width (X) and height (Y).
class CKeyframe : public CNamedItem {
public:
    CKeyframe() = default;
    explicit CKeyframe(int32_t frame) { SetNumber(frame); }

    // Keyframes live in a pool (see KeyframePool); a derived class of another size
    // uses the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* keyframe, std::size_t size);

    void SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void GetRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) const;

    // Normalises the rectangle in place and stores the keyframe's file line
    // ("frame,,X1,Y1,X2,Y2\r\n") as its name.
    void FormatLine();

    // Room for any file line.
    static constexpr std::size_t kLineCapacity = 64;
    // Writes the file line of a frame and rectangle into line; returns its length.
    static std::size_t WriteLine(char* line, int32_t frame, int32_t x1, int32_t y1, int32_t x2,
                                 int32_t y2);

    // Centre in integer halves (truncated toward zero); either output may be null.
    void GetCentre(int32_t* x, int32_t* y) const;
    // True when the larger of the two centre differences is strictly below threshold.
    bool IsCentreNear(int32_t x, int32_t y, float threshold) const;

    int32_t m_nY1 = 0;
    int32_t m_nX1 = 0;
    int32_t m_nY2 = 0;
    int32_t m_nX2 = 0;
};
