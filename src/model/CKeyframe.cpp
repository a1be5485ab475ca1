#include "model/CKeyframe.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <utility>

#include "model/KeyframePool.h"

namespace {

// Never destroyed: a keyframe still alive while the program exits may come back to it.
KeyframePool& Pool() {
    static KeyframePool* pool = new KeyframePool(sizeof(CKeyframe));
    return *pool;
}

}  // namespace

void* CKeyframe::operator new(std::size_t size) {
    if (size != sizeof(CKeyframe)) return ::operator new(size);
    return Pool().Allocate();
}

void CKeyframe::operator delete(void* keyframe, std::size_t size) {
    if (size != sizeof(CKeyframe)) {
        ::operator delete(keyframe);
        return;
    }
    Pool().Free(keyframe);
}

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
    char line[kLineCapacity];
    SetName(std::string_view(line, WriteLine(line, GetNumber(), m_nX1, m_nY1, m_nX2, m_nY2)));
}

std::size_t CKeyframe::WriteLine(char* line, int32_t frame, int32_t x1, int32_t y1, int32_t x2,
                                 int32_t y2) {
    // to_chars writes what "%ld" would, without the cost of parsing a format; files
    // hold a line per frame, so this runs millions of times per save.
    char* end = line + kLineCapacity;
    char* out = std::to_chars(line, end, frame).ptr;
    *out++ = ',';
    *out++ = ',';
    out = std::to_chars(out, end, x1).ptr;
    *out++ = ',';
    out = std::to_chars(out, end, y1).ptr;
    *out++ = ',';
    out = std::to_chars(out, end, x2).ptr;
    *out++ = ',';
    out = std::to_chars(out, end, y2).ptr;
    *out++ = '\r';
    *out++ = '\n';
    return static_cast<std::size_t>(out - line);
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
