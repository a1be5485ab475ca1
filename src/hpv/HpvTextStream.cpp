#include "hpv/HpvTextStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "hpv/HpvInteger.h"

namespace {

// Blank, or one of tab, line feed, vertical tab, form feed, carriage return.
bool IsWhiteSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

HpvTextStream::HpvTextStream(int fd, int64_t startOffset, std::size_t chunkSize)
    : m_fd(fd),
      m_nChunk(std::max<std::size_t>(chunkSize, 1)),
      m_cooked(m_nChunk + 16),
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
    // The chunk is read straight behind what is left, after a carriage return held
    // back from the last chunk; the line ends are then cooked in place. Text without
    // carriage returns, the usual case, is not moved at all.
    char* text = m_cooked.data();
    std::size_t from = m_nLen;
    if (m_bHeldReturn) text[m_nLen++] = '\r';
    ssize_t count;
    do {
        count = ::read(m_fd, text + m_nLen, std::min(m_nChunk, m_cooked.size() - m_nLen));
    } while (count < 0 && errno == EINTR);
    if (count < 0) m_bFailed = true;
    if (count <= 0) {
        m_bEndOfFile = true;
        m_bHeldReturn = false;  // nothing follows it: it stays
        return true;
    }
    const std::size_t end = m_nLen + static_cast<std::size_t>(count);
    m_bHeldReturn = false;

    // A carriage return is dropped right after a line feed or right before one, and
    // held back when it ends the chunk: the next byte decides.
    bool bAfterLineFeed = m_bAfterLineFeed;
    std::size_t len = from;  // cooked text ends here; from is the next byte to look at
    while (from < end) {
        const void* found = std::memchr(text + from, '\r', end - from);
        const std::size_t stop = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : end;
        if (stop > from) {
            if (len != from) std::memmove(text + len, text + from, stop - from);
            len += stop - from;
            bAfterLineFeed = text[stop - 1] == '\n';
        }
        if (stop == end) break;
        if (bAfterLineFeed) {
            m_dropped.push_back(len);
            bAfterLineFeed = false;
        } else if (stop + 1 == end) {
            m_bHeldReturn = true;
        } else if (text[stop + 1] == '\n') {
            m_dropped.push_back(len);
        } else {
            text[len++] = '\r';
        }
        from = stop + 1;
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
    for (;;) {
        const char* text = m_cooked.data();
        std::size_t i = m_nPos;
        while (i < m_nLen && IsWhiteSpace(text[i])) ++i;
        m_nPos = i;
        if (i < m_nLen || !IsWhiteSpace(Peek())) return;
    }
}

bool HpvTextStream::ReadInteger(int32_t* value) {
    SkipWhiteSpace();
    // Most numbers end inside the buffer and are read straight from it; only a number
    // that runs into the buffer's end takes the general way.
    std::string_view text = Buffered();
    const char* after = hpv::ParseInteger(text.data(), text.data() + text.size(), value);
    if (after == text.data() + text.size()) return ReadIntegerAcrossBuffers(value);
    if (after == text.data()) return false;
    Skip(static_cast<std::size_t>(after - text.data()));
    return true;
}

bool HpvTextStream::ReadIntegerAcrossBuffers(int32_t* value) {
    int first = Peek();
    bool bSigned = first == '-' || first == '+';
    if (!hpv::IsDigit(Peek(bSigned ? 1 : 0))) return false;
    if (bSigned) ++m_nPos;
    int64_t magnitude = 0;
    for (;;) {
        const char* digits = m_cooked.data() + m_nPos;
        const char* end = m_cooked.data() + m_nLen;
        m_nPos += static_cast<std::size_t>(hpv::AccumulateDigits(digits, end, &magnitude) - digits);
        if (m_nPos < m_nLen || !hpv::IsDigit(Peek())) break;
    }
    *value = hpv::SaturatedValue(first == '-', magnitude);
    return true;
}
