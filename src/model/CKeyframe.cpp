#include "model/CKeyframe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

void CKeyframe::SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    m_nX1 = x1;
    m_nY1 = y1;
    m_nX2 = x2;
    m_nY2 = y2;
}

void CKeyframe::GetRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) const {
    if (x1) *x1 = m_nX1;
    if (y1) *y1 = m_nY1;
    if (x2) *x2 = m_nX2;
    if (y2) *y2 = m_nY2;
}

void CKeyframe::FormatLine() {
    if (m_nX1 > m_nX2) std::swap(m_nX1, m_nX2);
    if (m_nY1 > m_nY2) std::swap(m_nY1, m_nY2);
    char line[96];
    std::snprintf(line, sizeof line, "%ld,,%ld,%ld,%ld,%ld\r\n", static_cast<long>(GetNumber()),
                  static_cast<long>(m_nX1), static_cast<long>(m_nY1), static_cast<long>(m_nX2),
                  static_cast<long>(m_nY2));
    SetName(line);
}

void CKeyframe::GetCentre(int32_t* x, int32_t* y) const {
    // Summed in 64 bits: corners near the 32-bit limits must not overflow.
    if (x) *x = static_cast<int32_t>((static_cast<int64_t>(m_nX1) + m_nX2) / 2);
    if (y) *y = static_cast<int32_t>((static_cast<int64_t>(m_nY1) + m_nY2) / 2);
}

bool CKeyframe::IsCentreNear(int32_t x, int32_t y, float threshold) const {
    int32_t cx = 0;
    int32_t cy = 0;
    GetCentre(&cx, &cy);
    double dx = std::fabs(static_cast<double>(cx) - x);
    double dy = std::fabs(static_cast<double>(cy) - y);
    return std::max(dx, dy) < threshold;
}
