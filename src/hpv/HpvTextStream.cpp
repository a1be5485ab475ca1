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
      m_text(m_nChunk + 16),
      m_nBase(startOffset) {}

bool HpvTextStream::Fill() {
    // What is left goes to the front with the byte before it, which tells whether a
    // carriage return at the front follows a line feed.
    const std::size_t passed = m_nPos > 0 ? m_nPos - 1 : 0;
    std::memmove(m_text.data(), m_text.data() + passed, m_nLen - passed);
    m_nBase += static_cast<int64_t>(passed);
    m_nPos -= passed;
    m_nLen -= passed;
    m_text[m_nLen] = '\0';

    if (m_bEndOfFile) return false;
    ssize_t count;
    do {
        count = ::read(m_fd, m_text.data() + m_nLen, std::min(m_nChunk, m_text.size() - 1 - m_nLen));
    } while (count < 0 && errno == EINTR);
    if (count < 0) m_bFailed = true;
    if (count <= 0) {
        m_bEndOfFile = true;
        return false;
    }
    m_nLen += static_cast<std::size_t>(count);
    m_text[m_nLen] = '\0';
    return true;
}

int HpvTextStream::ByteAt(std::size_t ahead) {
    while (m_nPos + ahead >= m_nLen) {
        if (!Fill()) return kEnd;
    }
    return static_cast<unsigned char>(m_text[m_nPos + ahead]);
}

bool HpvTextStream::IsDroppedReturn() {
    return (m_nPos > 0 && m_text[m_nPos - 1] == '\n') || ByteAt(1) == '\n';
}

int HpvTextStream::PeekSlow() {
    int c = ByteAt(0);
    // Both carriage returns of "\n\r\r\n" are dropped.
    while (c == '\r' && IsDroppedReturn()) {
        ++m_nPos;
        c = ByteAt(0);
    }
    return c;
}

bool HpvTextStream::ReadLine(std::string* line, bool* endedWithLineFeed, bool bWhole) {
    line->clear();
    bool bAny = false;
    bool bLineFeed = false;
    const std::size_t limit = bWhole ? std::numeric_limits<std::size_t>::max() : kMaxLineLength;
    std::size_t taken = 0;  // characters of the line, its line feed included
    while (!bLineFeed && taken < limit && Peek() != kEnd) {
        bAny = true;
        const char* start = m_text.data() + m_nPos;
        const std::size_t available = std::min(m_nLen - m_nPos, limit - taken);
        const void* found = std::memchr(start, '\n', available);
        if (found) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
            m_nPos += length + 1;
            if (length > 0 && start[length - 1] == '\r') --length;  // before the line feed
            line->append(start, length);
            bLineFeed = true;
        } else if (start[available - 1] == '\r') {
            // The next byte, perhaps not read yet, decides whether the carriage return
            // is dropped; a line feed after a dropped one still belongs to this line.
            line->append(start, available - 1);
            m_nPos += available - 1;
            taken += available - 1;
            const bool bDropped = ByteAt(1) == '\n';
            ++m_nPos;
            if (!bDropped) {
                line->push_back('\r');
                ++taken;
            }
        } else {
            line->append(start, available);
            m_nPos += available;
            taken += available;
        }
    }
    if (endedWithLineFeed) *endedWithLineFeed = bLineFeed;
    return bAny;
}

// Carriage returns are white space, dropped or not: they are passed as they are.
void HpvTextStream::SkipWhiteSpace() {
    for (;;) {
        const char* text = m_text.data();
        std::size_t i = m_nPos;
        while (i < m_nLen && IsWhiteSpace(text[i])) ++i;
        m_nPos = i;
        if (i < m_nLen || !IsWhiteSpace(ByteAt(0))) return;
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

// After the white space the next byte is no carriage return: bytes are read as they are.
bool HpvTextStream::ReadIntegerAcrossBuffers(int32_t* value) {
    const int first = ByteAt(0);
    const bool bSigned = first == '-' || first == '+';
    if (!hpv::IsDigit(ByteAt(bSigned ? 1 : 0))) return false;
    if (bSigned) ++m_nPos;
    int64_t magnitude = 0;
    for (;;) {
        const char* digits = m_text.data() + m_nPos;
        const char* end = m_text.data() + m_nLen;
        m_nPos += static_cast<std::size_t>(hpv::AccumulateDigits(digits, end, &magnitude) - digits);
        if (m_nPos < m_nLen || !hpv::IsDigit(ByteAt(0))) break;
    }
    *value = hpv::SaturatedValue(first == '-', magnitude);
    return true;
}
