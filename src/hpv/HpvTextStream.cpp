#include "hpv/HpvTextStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

bool IsWhiteSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

HpvTextStream::HpvTextStream(int fd, int64_t startOffset, std::size_t chunkSize)
    : m_fd(fd),
      m_raw(std::max<std::size_t>(chunkSize, 1)),
      m_cooked(m_raw.size() + 16),
      m_nBase(startOffset) {}

int HpvTextStream::PeekSlow(std::size_t ahead) {
    while (m_nPos + ahead >= m_nLen) {
        if (!Fill()) return kEnd;
    }
    return static_cast<unsigned char>(m_cooked[m_nPos + ahead]);
}

bool HpvTextStream::Fill() {
    // Keep what is still unread at the front; the file offset of the new front is
    // what Position() gives now.
    int64_t front = Position();
    auto passed = std::lower_bound(m_dropped.begin(), m_dropped.end(), m_nPos);
    m_dropped.erase(m_dropped.begin(), passed);
    for (std::size_t& index : m_dropped) index -= m_nPos;
    std::memmove(m_cooked.data(), m_cooked.data() + m_nPos, m_nLen - m_nPos);
    m_nLen -= m_nPos;
    m_nPos = 0;
    m_nBase = front;

    if (m_bEndOfFile) return false;
    ssize_t count;
    do {
        count = ::read(m_fd, m_raw.data(), m_raw.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) m_bFailed = true;
    if (count <= 0) {
        m_bEndOfFile = true;
        if (m_bHeldReturn) {  // nothing follows it: it stays
            m_cooked[m_nLen++] = '\r';
            m_bHeldReturn = false;
        }
        return true;
    }

    const char* raw = m_raw.data();
    const auto size = static_cast<std::size_t>(count);
    char* out = m_cooked.data();
    std::size_t len = m_nLen;
    if (m_bHeldReturn) {
        m_bHeldReturn = false;
        if (raw[0] == '\n') {
            m_dropped.push_back(len);
        } else {
            out[len++] = '\r';
        }
    }
    bool bAfterLineFeed = m_bAfterLineFeed;
    for (std::size_t i = 0; i < size; ++i) {
        char c = raw[i];
        if (c != '\r') {
            out[len++] = c;
            bAfterLineFeed = c == '\n';
            continue;
        }
        if (bAfterLineFeed) {
            m_dropped.push_back(len);
            bAfterLineFeed = false;
        } else if (i + 1 == size) {
            m_bHeldReturn = true;
        } else if (raw[i + 1] == '\n') {
            m_dropped.push_back(len);
        } else {
            out[len++] = '\r';
        }
    }
    m_bAfterLineFeed = bAfterLineFeed;
    m_nLen = len;
    return true;
}

int64_t HpvTextStream::Position() const {
    auto dropped = std::lower_bound(m_dropped.begin(), m_dropped.end(), m_nPos) - m_dropped.begin();
    return m_nBase + static_cast<int64_t>(m_nPos) + dropped;
}

bool HpvTextStream::ReadLine(std::string* line, bool* endedWithLineFeed, bool bWhole) {
    line->clear();
    bool bAny = false;
    bool bLineFeed = false;
    const std::size_t limit = bWhole ? std::numeric_limits<std::size_t>::max() : kMaxLineLength;
    std::size_t taken = 0;
    while (taken < limit) {
        if (m_nPos >= m_nLen && PeekSlow(0) == kEnd) break;
        const char* start = m_cooked.data() + m_nPos;
        std::size_t available = std::min(m_nLen - m_nPos, limit - taken);
        const void* found = std::memchr(start, '\n', available);
        std::size_t length =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
        line->append(start, length);
        std::size_t consumed = found ? length + 1 : length;
        m_nPos += consumed;
        taken += consumed;
        bAny = true;
        if (found) {
            bLineFeed = true;
            break;
        }
    }
    if (endedWithLineFeed) *endedWithLineFeed = bLineFeed;
    return bAny;
}

void HpvTextStream::SkipWhiteSpace() {
    while (IsWhiteSpace(Peek())) ++m_nPos;
}

bool HpvTextStream::ReadInteger(int32_t* value) {
    SkipWhiteSpace();
    int first = Peek();
    bool bSigned = first == '-' || first == '+';
    if (!IsDigit(Peek(bSigned ? 1 : 0))) return false;
    if (bSigned) ++m_nPos;
    // Accumulated in 64 bits and held just past the 32-bit range, so that it saturates.
    constexpr int64_t kCap = int64_t{1} << 32;
    int64_t magnitude = 0;
    for (;;) {
        // Digits straight from the buffer; only its end needs another look.
        const char* digits = m_cooked.data();
        std::size_t i = m_nPos;
        while (i < m_nLen && IsDigit(digits[i])) {
            magnitude = std::min(kCap, magnitude * 10 + (digits[i] - '0'));
            ++i;
        }
        m_nPos = i;
        if (i < m_nLen || !IsDigit(Peek())) break;
    }
    int64_t signedValue = first == '-' ? -magnitude : magnitude;
    signedValue = std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max());
    *value = static_cast<int32_t>(signedValue);
    return true;
}
