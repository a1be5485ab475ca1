#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "hpv/HpvInteger.h"
#include "hpv/HpvTextStream.h"

namespace {

// A descriptor reading bytes from memory.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes) : m_fd(::memfd_create("hpv", 0)) {
        EXPECT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::lseek(m_fd, 0, SEEK_SET);
    }
    ~MemoryFile() { ::close(m_fd); }
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

struct Lines {
    std::vector<std::string> lines;
    std::vector<int64_t> positions;  // after each line
};

Lines ReadAll(const std::string& bytes, std::size_t chunkSize) {
    MemoryFile file(bytes);
    HpvTextStream in(file.Fd(), 0, chunkSize);
    Lines out;
    std::string line;
    while (in.ReadLine(&line)) {
        out.lines.push_back(line);
        out.positions.push_back(in.Position());
    }
    EXPECT_FALSE(in.Failed());
    return out;
}

// Whatever wrote the file, a line ends with one line feed; a carriage return stays
// only where it is neither just before nor just after a line feed. The same holds
// wherever the read chunks split the text.
TEST(HpvTextStreamTest, LineEndsReadAlikeAcrossChunkBoundaries) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"ab\r\ncd\r\n", {"ab", "cd"}},
        {"ab\ncd\n", {"ab", "cd"}},
        {"ab\n\rcd\n\r", {"ab", "cd"}},
        {"ab\r\n\r\ncd", {"ab", "", "cd"}},
        {"a\rb\n", {"a\rb"}},
        {"a\r\r\nb", {"a\r", "b"}},
        {"a\n\r\rb", {"a", "\rb"}},
        {"a\r", {"a\r"}},
        {"\r", {"\r"}},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : {1u, 2u, 3u, 5u, 65536u}) {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + " chunk " + std::to_string(chunk));
            EXPECT_EQ(ReadAll(c.bytes, chunk).lines, c.lines);
        }
    }
}

TEST(HpvTextStreamTest, PositionsCountTheBytesOfTheFile) {
    for (std::size_t chunk : {1u, 2u, 3u, 65536u}) {
        Lines read = ReadAll("ab\r\n\r\ncde\r\nf", chunk);
        EXPECT_EQ(read.positions, (std::vector<int64_t>{4, 6, 11, 12}));
    }
}

TEST(HpvTextStreamTest, LinesAreCutAt1023CharactersWithTheLineFeed) {
    const std::string a(1022, 'a');
    const std::string b(1023, 'b');
    const std::string c(2100, 'c');
    Lines read = ReadAll(a + "\n" + b + "\n" + c + "\r\n", 100);
    EXPECT_EQ(read.lines, (std::vector<std::string>{a, b, "", c.substr(0, 1023),
                                                    c.substr(1023, 1023), c.substr(2046)}));
}

// A carriage return that ends the part of a line read so far, at the length limit or
// at a chunk's end, is dropped or kept by the byte after it, as anywhere else.
TEST(HpvTextStreamTest, CarriageReturnsAtTheLengthLimitFollowTheByteAfterThem) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string a(1022, 'a');
    const std::string b(1023, 'b');
    const std::vector<Case> cases = {
        {a + "\r\nz", {a, "z"}},
        {a + "\n\rz", {a, "z"}},
        {a + "\rz\n", {a + "\r", "z"}},
        {a + "\r", {a + "\r"}},
        {b + "\r\nz", {b, "", "z"}},
        {b + "\n\r\r\nz", {b, "", "", "z"}},
        {"a\n\r\r\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : {1u, 2u, 3u, 1022u, 1023u, 1024u, 65536u}) {
            const std::string tail = c.bytes.substr(c.bytes.size() - std::min<std::size_t>(c.bytes.size(), 8));
            SCOPED_TRACE(testing::PrintToString(tail) + " chunk " + std::to_string(chunk));
            EXPECT_EQ(ReadAll(c.bytes, chunk).lines, c.lines);
        }
    }
}

// Numbers are read alike whether they end inside the buffer or run into its end.
TEST(HpvTextStreamTest, IntegersSkipWhiteSpaceSaturateAndConsumeNothingOnFailure) {
    for (std::size_t chunk : {1u, 2u, 3u, 5u, 7u, 65536u}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        MemoryFile file(" \r\n -12x +7 -x 99999999999 -99999999999");
        HpvTextStream in(file.Fd(), 0, chunk);
        int32_t value = 0;
        ASSERT_TRUE(in.ReadInteger(&value));
        EXPECT_EQ(value, -12);
        EXPECT_FALSE(in.ReadInteger(&value));
        EXPECT_EQ(in.Get(), 'x');
        ASSERT_TRUE(in.ReadInteger(&value));
        EXPECT_EQ(value, 7);
        EXPECT_FALSE(in.ReadInteger(&value));  // a sign alone is left where it is
        EXPECT_EQ(in.Get(), '-');
        EXPECT_EQ(in.Get(), 'x');
        ASSERT_TRUE(in.ReadInteger(&value));
        EXPECT_EQ(value, 2147483647);
        ASSERT_TRUE(in.ReadInteger(&value));
        EXPECT_EQ(value, -2147483647 - 1);
        EXPECT_TRUE(in.AtEnd());
    }
}

// Numbers of every length, signed or not, followed by every kind of byte that ends a
// number, with text after them or not: the value (saturated past 32 bits) and the end
// are those of reading digit by digit.
TEST(HpvIntegerTest, EveryLengthAndEveryEndReadsAsDigitByDigit) {
    const char enders[] = {',', ' ', '\n', '/', ':', '\0', '\x7f', '\xff', 'a'};
    for (int length = 1; length <= 12; ++length) {
        for (const char* sign : {"", "-", "+"}) {
            for (char ender : enders) {
                for (const std::string& tail : {std::string(), std::string(12, '7')}) {
                    std::string digits;
                    for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + (i * 7 + 3) % 10);
                    const std::string text = sign + digits + ender + tail;
                    SCOPED_TRACE(text);
                    int64_t expected = 0;
                    for (char c : digits) expected = std::min<int64_t>(expected * 10 + (c - '0'), int64_t{1} << 32);
                    if (*sign == '-') expected = -expected;
                    expected = std::clamp<int64_t>(expected, INT32_MIN, INT32_MAX);
                    int32_t value = 0;
                    const char* after =
                        hpv::ParseInteger(text.data(), text.data() + text.size(), &value);
                    EXPECT_EQ(after - text.data(), static_cast<std::ptrdiff_t>(std::string(sign).size() + length));
                    EXPECT_EQ(value, expected);
                }
            }
        }
    }
    int32_t value = 5;
    const std::string text = "-,12345678901";
    EXPECT_EQ(hpv::ParseInteger(text.data(), text.data() + text.size(), &value), text.data());
    EXPECT_EQ(value, 5);
}

// Numbers longer than the 64 bits a sum can hold, leading zeros beyond them, the
// limits of 32 bits and what may follow the digits.
TEST(HpvIntegerTest, LongNumbersAndLeadingZerosReadAsTheirValue) {
    struct Case {
        std::string text;
        int32_t value;
        std::size_t length;  // characters of the number
    };
    const std::vector<Case> cases = {
        {"0000000000000000000000000042,", 42, 28},
        {"-0000000000000000000000000042x", -42, 29},
        {"18446744073709551617,", INT32_MAX, 20},  // 2^64 + 1
        {"-18446744073709551616 ", INT32_MIN, 21},
        {"99999999999999999999999999999999\n", INT32_MAX, 32},
        {"4294967296,", INT32_MAX, 10},
        {"2147483647x", INT32_MAX, 10},
        {"2147483648x", INT32_MAX, 10},
        {"-2147483648\r", INT32_MIN, 11},
        {"-2147483649\r", INT32_MIN, 11},
        {"+000123456789,", 123456789, 13},
        {"0,", 0, 1},
        {"-0,", 0, 2},
        {"7\xff", 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        int32_t value = 5;
        const char* after = hpv::ParseInteger(c.text.data(), c.text.data() + c.text.size(), &value);
        EXPECT_EQ(after - c.text.data(), static_cast<std::ptrdiff_t>(c.length));
        EXPECT_EQ(value, c.value);
    }
}

TEST(HpvTextStreamTest, AReadErrorIsNotTheEndOfTheFile) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    HpvTextStream in(fds[1], 0);  // the writing end cannot be read
    std::string line;
    EXPECT_FALSE(in.ReadLine(&line));
    EXPECT_TRUE(in.Failed());
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
