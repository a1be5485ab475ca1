#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads an HPV file as text, streaming it through a fixed buffer.
//
// Line ends are read alike whatever wrote the file: a carriage return right before a
// line feed is dropped, and so is a carriage return right after a line feed, so LF,
// CR LF and LF CR all end a line with a single line feed. The buffer holds the bytes
// as read: a carriage return is dropped as the characters are taken, and the text is
// never copied to drop it. Position() counts the bytes of the file, dropped ones
// included.
class HpvTextStream {
public:
    // A line holds at most this many characters, its line feed included; the rest of
    // a longer line is read as the next line.
    static constexpr std::size_t kMaxLineLength = 1023;
    static constexpr int kEnd = -1;

    static constexpr std::size_t kChunkSize = 1 << 16;

    // Reads from fd, which stays owned by the caller, chunkSize bytes at a time;
    // startOffset is the file offset reading starts at.
    explicit HpvTextStream(int fd, int64_t startOffset = 0, std::size_t chunkSize = kChunkSize);

    // The next character, kEnd at the end; a dropped carriage return before it is
    // passed.
    int Peek() {
        if (m_nPos < m_nLen && m_text[m_nPos] != '\r') return static_cast<unsigned char>(m_text[m_nPos]);
        return PeekSlow();
    }
    int Get() {
        int c = Peek();
        if (c != kEnd) ++m_nPos;
        return c;
    }
    bool AtEnd() { return Peek() == kEnd; }
    // True once reading the file failed (not merely ended).
    bool Failed() const { return m_bFailed; }

    // Reads one line into line, without its line feed: up to the line feed or
    // kMaxLineLength characters, whichever comes first (unlimited when bWhole is set).
    // False at the end of the file with nothing read.
    bool ReadLine(std::string* line, bool* endedWithLineFeed = nullptr, bool bWhole = false);

    // Skips blanks, tabs and line breaks.
    void SkipWhiteSpace();
    // Skips white space, then reads an optional sign and decimal digits; values beyond
    // 32 bits saturate. False (and only the white space consumed) without a digit.
    bool ReadInteger(int32_t* value);

    // The text read ahead and not consumed yet (perhaps none), for a caller that reads
    // it in place; Skip consumes count characters of it. Its line ends are those of the
    // file: a carriage return that is dropped may stand next to a line feed. A '\0'
    // that is not part of it follows it, so that a scan for digits needs no bounds.
    std::string_view Buffered() const { return {m_text.data() + m_nPos, m_nLen - m_nPos}; }
    void Skip(std::size_t count) { m_nPos += count; }

    // Byte offset in the file of the next byte not yet read; a dropped carriage return
    // counts once the stream has looked past it.
    int64_t Position() const { return m_nBase + static_cast<int64_t>(m_nPos); }

private:
    int PeekSlow();
    // The byte of the file `ahead` places past the next one, as it is in the file;
    // kEnd past the end.
    int ByteAt(std::size_t ahead);
    // Whether the carriage return that is the next byte is dropped.
    bool IsDroppedReturn();
    // ReadInteger for a number that reaches the end of the buffer, after the white space.
    bool ReadIntegerAcrossBuffers(int32_t* value);
    // Moves what is left, and the byte before it, to the front and reads the next
    // chunk of the file after it; false when nothing more could be added.
    bool Fill();

    int m_fd;
    bool m_bFailed = false;
    bool m_bEndOfFile = false;

    std::size_t m_nChunk;      // bytes asked of each read
    std::vector<char> m_text;  // the bytes of the file from offset m_nBase on, then '\0'
    std::size_t m_nPos = 0;    // next byte in m_text; the one before it is kept
    std::size_t m_nLen = 0;
    int64_t m_nBase = 0;
};
