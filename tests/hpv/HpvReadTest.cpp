/*
 * Tests how HPV sequence files are read into the document: the header checks, how blocks are
 * parsed, line and chunk limits, failed reads, progress reports, the open command and telling
 * project files from other files. Most tests write bytes to a temporary file and call
 * ReadSequenceFile. They then compare Describe(doc), which gives one line per sequence, along with
 * the prompts, opened video paths, selector entries, marks and title that the fixture records.
 * Each failed read is expected to leave a fresh document: one default sequence, no file path and
 * not modified. FailingAfterFirstChunk supplies a descriptor whose reads fail part way through, to
 * cover I/O errors that occur after reading has begun.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "hpv/HpvReader.h"
#include "hpv/HpvTestSupport.h"

namespace {

const std::string kHeader = "Reelmark HPV file\n-----------------------------\n\nclip.avi\n";

// A block is made of key lines for the name, description, link kind, link action and effect, then
// a keyframe count, then that many "frame,,left,top,right,bottom" lines.
const std::string kTwoBlocks =
    "sequence=door\n"
    "description=front door\n"
    "hypermedia_type=seek\n"
    "hypermedia_action=120\n"
    "visual_effect=Plain\n"
    "2\n"
    "10,,0,0,100,100\n"
    "14,,40,0,140,100\n"
    "sequence=Attic\n"
    "description=\n"
    "hypermedia_type=url\n"
    "hypermedia_action=https://www.example.org/\n"
    "visual_effect=\n"
    "1\n"
    "5,,1,2,3,4\n";

// Describe's form is name|description|kind:action|effect|keyframes, with keyframes as
// frame:corners separated by spaces. Across these tests an effect of "Plain" reads as 0, and an
// empty or unknown effect reads as 1.
const std::string kTwoBlocksRead =
    "door|front door|seek:120|0|10:0,0,100,100 14:40,0,140,100\n"
    "Attic||url:https://www.example.org/|1|5:1,2,3,4\n";

// The flag is cleared so that a test can tell whether reading left the document modified.
struct ReadFixture : DocFixture {
    ReadFixture() { doc.SetModified(false); }
    void Read(const std::string& bytes) {
        WriteBytes(path, bytes);
        doc.ReadSequenceFile(path);
    }
    TempDir dir;
    // This must stay declared after dir, because members are initialised in declaration order and
    // dir.File needs a live dir.
    std::string path = dir.File("project.hpv");
};

// The video path is opened exactly once. The last block read becomes the current sequence and the
// selected entry. The view is marked at that sequence's only keyframe, frame 5, and the title
// shows the full path in brackets.
TEST(HpvReadTest, ReadsBlocksIntoTheDocumentAndShowsTheLastOne) {
    ReadFixture f;
    f.Read(kHeader + kTwoBlocks);
    EXPECT_EQ(Describe(f.doc), kTwoBlocksRead);
    EXPECT_TRUE(f.prompt.shown.empty());
    EXPECT_EQ(f.view.openedPaths, (std::vector<std::optional<std::string>>{"clip.avi"}));
    ASSERT_NE(f.doc.GetCurrentSequence(), nullptr);
    EXPECT_EQ(f.doc.GetCurrentSequence()->GetName(), "Attic");
    EXPECT_EQ(f.frame.selector.Entries(), (std::vector<std::string>{"Attic", "door"}));
    EXPECT_EQ(f.frame.selector.GetSelectedText(), "Attic");
    EXPECT_EQ(f.view.marks, (std::vector<std::pair<int, int>>{{5, 5}}));
    EXPECT_FALSE(f.doc.IsModified());
    EXPECT_TRUE(f.doc.HasFilePath());
    EXPECT_EQ(f.doc.GetFilePath(), f.path);
    EXPECT_EQ(f.doc.GetFileName(), "sequences.hpv");  // reading leaves the name alone
    EXPECT_EQ(f.frame.strTitle, "[" + f.path + "]");
}

// These are four line-end styles: CRLF, LF, LF followed by CR, and CRLF alternating with LF.
TEST(HpvReadTest, EveryKindOfLineEndReadsTheSame) {
    std::string lf = kHeader + kTwoBlocks;
    std::string lfCr, mixed;
    // With "\n\r" the carriage return starts the next line rather than ending this one, so the
    // reader has to drop it there.
    for (char c : lf) lfCr += c == '\n' ? std::string("\n\r") : std::string(1, c);
    bool odd = false;
    for (char c : lf) {
        // odd is flipped before it is tested, so the first line end is CRLF, the second LF, and so
        // on.
        mixed += c == '\n' ? std::string((odd = !odd) ? "\r\n" : "\n") : std::string(1, c);
    }
    for (const std::string& bytes : {Crlf(lf), lf, lfCr, mixed}) {
        ReadFixture f;
        f.Read(bytes);
        EXPECT_EQ(Describe(f.doc), kTwoBlocksRead);
        EXPECT_EQ(f.view.openedPaths.at(0), "clip.avi");  // no carriage return in the path
    }
}

// A header that fails leaves a fresh document: one sequence, unmodified, no path.
TEST(HpvReadTest, BrokenHeadersAreReportedAndLeaveAFreshDocument) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "Not an HPV file. Sorry !"},
        {"Reelmark HPV file \n--\n\nclip.avi\n", "Not an HPV file. Sorry !"},
        {"reelmark hpv file\n--\n\nclip.avi\n", "Not an HPV file. Sorry !"},
        {"Reelmark HPV file", "Not an HPV file. Sorry !"},
        {"Reelmark HPV file\n", "Wrong line #2 header in this HPV file. Sorry !"},
        {"Reelmark HPV file\r\n--\r\n", "Wrong line #3 header in this HPV file. Sorry !"},
        {"Reelmark HPV file\n--\n\n", "Missing video filepath in this HPV file. Sorry !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ReadFixture f;
        f.Read(c.bytes);
        EXPECT_EQ(f.prompt.shown, std::vector<std::string>{c.message});
        EXPECT_TRUE(f.view.openedPaths.empty());
        // The fresh document holds one sequence, "sequence 001", with an empty url link and effect
        // 1.
        EXPECT_EQ(Describe(f.doc), "sequence 001||url:|1|\n");
        EXPECT_EQ(f.frame.selector.GetSelectedText(), "sequence 001");
        EXPECT_FALSE(f.doc.IsModified());
        EXPECT_FALSE(f.doc.HasFilePath());
        // With no path taken, GetFilePath still returns the default name.
        EXPECT_EQ(f.doc.GetFilePath(), "sequences.hpv");
    }
}

// A missing file, a directory and /proc/self/mem each fail either when opened or when read, and
// every one must give the same single message.
TEST(HpvReadTest, FilesThatCannotBeReadAreFileErrors) {
    TempDir dir;
    // /proc/self/mem opens but fails on the first read.
    for (const std::string& path :
         {dir.File("missing.hpv"), dir.Path().string(), std::string("/proc/self/mem")}) {
        SCOPED_TRACE(path);
        DocFixture f;
        f.doc.ReadSequenceFile(path);
        EXPECT_EQ(f.prompt.shown, std::vector<std::string>{"File error!"});
        EXPECT_EQ(Describe(f.doc), "sequence 001||url:|1|\n");
        EXPECT_FALSE(f.doc.HasFilePath());
        EXPECT_FALSE(f.doc.IsModified());
    }
}

// bOpenFails makes the view's open fail. Reading then stops after that attempt, and the view
// reports the failure itself.
TEST(HpvReadTest, AVideoThatCannotBeOpenedLeavesTheFileUnreadAndItsPathUntaken) {
    ReadFixture f;
    f.view.bOpenFails = true;
    f.Read(kHeader + kTwoBlocks);
    EXPECT_EQ(f.view.openedPaths, (std::vector<std::optional<std::string>>{"clip.avi"}));
    EXPECT_TRUE(f.prompt.shown.empty());  // the view reports its own failure
    EXPECT_EQ(Describe(f.doc), "sequence 001||url:|1|\n");
    EXPECT_FALSE(f.doc.HasFilePath());
    EXPECT_FALSE(f.doc.IsModified());  // closing must not offer to save over the file
}

// What every failed read leaves: a fresh document that names no file, so that no
// Save can write over a file whose sequences it does not hold.
void ExpectFreshDocument(DocFixture& f) {
    EXPECT_EQ(Describe(f.doc), "sequence 001||url:|1|\n");
    EXPECT_EQ(f.frame.selector.Entries(), std::vector<std::string>{"sequence 001"});
    EXPECT_EQ(f.frame.selector.GetSelectedText(), "sequence 001");
    // The current sequence must be the first and only entry in the list, the default one.
    EXPECT_EQ(f.doc.GetCurrentSequence(), f.doc.GetSequences().GetAt(0));
    EXPECT_FALSE(f.doc.HasFilePath());
    EXPECT_EQ(f.doc.GetFilePath(), "sequences.hpv");
    EXPECT_EQ(f.doc.GetFileName(), "sequences.hpv");
    EXPECT_FALSE(f.doc.IsModified());
    // The title falls back to the default name because no path remains.
    EXPECT_EQ(f.frame.strTitle, "[sequences.hpv]");
}

// A read that fails after another file was read must not leave that file's path
// behind: the next Save would put the fresh document over its sequences.
TEST(HpvReadTest, AFailedReadDetachesTheDocumentFromTheFileReadBefore) {
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // none: the file does not exist
        bool bVideoFails;
        std::vector<std::string> shown;
    };
    // These are four ways for the second read to fail: a bad signature, a header cut short, a
    // missing file and a video that cannot be opened.
    const std::vector<Case> cases = {
        {"not an HPV file", "plain text\n", false, {"Not an HPV file. Sorry !"}},
        {"a header cut short",
         "Reelmark HPV file\n--\n",
         false,
         {"Wrong line #3 header in this HPV file. Sorry !"}},
        {"a missing file", std::nullopt, false, {"File error!"}},
        {"a video that cannot be opened", kHeader + kTwoBlocks, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadFixture f;
        const std::string a = f.dir.File("a.hpv");
        // a.hpv holds one sequence, "alpha", which the failed read must never overwrite.
        WriteBytes(a, kHeader + "sequence=alpha\nvisual_effect=\n1\n5,,1,2,3,4\n");
        f.doc.ReadSequenceFile(a);
        f.prompt.files = {a};
        // prompt.files answers Save As with a.hpv, so before the failing read the document holds
        // both a path and a name.
        f.doc.OnSaveSequencesAs();  // the document now has a file name of its own too
        ASSERT_EQ(f.doc.GetFileName(), "a.hpv");
        const std::string alpha = ReadBytes(a);
        ASSERT_NE(alpha.find("sequence=alpha"), std::string::npos);

        f.view.bOpenFails = c.bVideoFails;
        if (c.bytes) {
            f.Read(*c.bytes);
        } else {
            f.doc.ReadSequenceFile(f.dir.File("missing.hpv"));
        }
        EXPECT_EQ(f.prompt.shown, c.shown);
        ExpectFreshDocument(f);

        // A new sequence gives Save something to write. With no path left, OnSaveSequences must
        // ask for a name, and that request is the second one after the Save As.
        f.doc.NewSequence();
        f.prompt.files = {std::nullopt};
        f.doc.OnSaveSequences();  // asks for a name; cancelled
        EXPECT_EQ(f.prompt.fileRequests.size(), 2u);
        // Cancelling the name prompt must leave both a.hpv and the file that failed to read byte
        // for byte unchanged.
        EXPECT_EQ(ReadBytes(a), alpha);
        if (c.bytes) {
            EXPECT_EQ(ReadBytes(f.path), *c.bytes);
        }
    }
}

// The file's text lies in memory and is read through /proc/self/mem; the memory after
// its first 64 KiB is a mapping past the end of an empty file, so the reader's second
// read fails with an I/O error, as a failing disk would.
class FailingAfterFirstChunk {
public:
    // This is 64 KiB, the same size as the reader's read-ahead chunk, so the second chunk lands in
    // the failing half.
    static constexpr std::size_t kReadable = 1 << 16;

    explicit FailingAfterFirstChunk(const std::string& bytes) {
        // The anonymous region is two chunks long. Only the first half receives the text, which is
        // cut to 64 KiB.
        m_pBase = ::mmap(nullptr, 2 * kReadable, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(m_pBase, MAP_FAILED);
        std::memcpy(m_pBase, bytes.data(), std::min(bytes.size(), kReadable));
        // The memfd has zero length. Mapping it MAP_FIXED over the second half places those pages
        // past the end of the file, so reading them through /proc/self/mem fails with an I/O
        // error.
        int empty = ::memfd_create("empty", MFD_CLOEXEC);
        EXPECT_NE(::mmap(static_cast<char*>(m_pBase) + kReadable, kReadable, PROT_READ,
                         MAP_SHARED | MAP_FIXED, empty, 0),
                  MAP_FAILED);
        ::close(empty);
        // In /proc/self/mem a file offset is a virtual address, so seeking to m_pBase makes the
        // first read start at the text.
        m_fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        EXPECT_GE(m_fd, 0);
        ::lseek(m_fd, static_cast<off_t>(reinterpret_cast<uintptr_t>(m_pBase)), SEEK_SET);
    }
    // The whole two-chunk region is unmapped, including the memfd pages that replaced the second
    // half.
    ~FailingAfterFirstChunk() {
        ::close(m_fd);
        ::munmap(m_pBase, 2 * kReadable);
    }
    int Fd() const { return m_fd; }

private:
    void* m_pBase = nullptr;
    int m_fd = -1;
};

TEST(HpvReadTest, AReadErrorPartWayLeavesNothingOfTheFile) {
    std::string bytes = kHeader;
    // Five blocks of 1000 keyframe lines, about 20 bytes each, make the text much longer than 64
    // KiB. The reader therefore has to read a second chunk, and that read fails.
    for (int s = 0; s < 5; ++s) {
        bytes += "sequence=s" + std::to_string(s) + "\nvisual_effect=\n1000\n";
        for (int k = 0; k < 1000; ++k) bytes += std::to_string(k) + ",,100,200,300,400\n";
    }
    ASSERT_GT(bytes.size(), 3 * FailingAfterFirstChunk::kReadable / 2);
    FailingAfterFirstChunk file(bytes);

    ReadFixture f;
    const std::string a = f.dir.File("a.hpv");
    WriteBytes(a, kHeader + kTwoBlocks);
    // a.hpv is read first so the test can check that the failed read leaves neither its sequences
    // nor its path behind.
    f.doc.ReadSequenceFile(a);
    f.doc.ReadSequenceFile(f.path, file.Fd());
    EXPECT_EQ(f.prompt.shown, std::vector<std::string>{"File error!"});
    ExpectFreshDocument(f);
    // The earlier file must be untouched, since no save followed the failure.
    EXPECT_EQ(ReadBytes(a), kHeader + kTwoBlocks);
}

// None of these bodies yields a named block. The default sequence is added with a message, and the
// document stays unmodified but keeps the path it read.
TEST(HpvReadTest, AFileWithoutSequencesGetsTheDefaultOne) {
    for (const std::string& body :
         {std::string(), std::string("junk\n12\n\nsequence=\n"), std::string("sequence")}) {
        ReadFixture f;
        f.Read(kHeader + body);
        EXPECT_EQ(f.prompt.shown,
                  std::vector<std::string>{
                      "The file you have loaded hasn't any sequence. So we add one..."});
        EXPECT_EQ(Describe(f.doc), "sequence 001||url:|1|\n");
        EXPECT_FALSE(f.doc.IsModified());
        EXPECT_TRUE(f.doc.HasFilePath());
    }
}

// Malformed blocks are read as far as they go, never reported.
TEST(HpvReadTest, BlockTolerances) {
    struct Case {
        const char* what;
        std::string body;
        std::string read;
    };
    // A well-formed block is appended to several cases to show that reading recovers after a
    // malformed block.
    const std::string next =
        "sequence=next\ndescription=\nhypermedia_type=\nhypermedia_action=\n"
        "visual_effect=\n1\n7,,1,1,2,2\n";
    const std::string nextRead = "next||url:|1|7:1,1,2,2\n";
    // Among these cases: the link kind matches in any case; an action skips leading spaces and a
    // plus sign and stops at junk; a negative seek frame drops the link; a block's keyframes end
    // at the next "sequence=" line or when the count is reached; missing corners read as 0; a key
    // is found anywhere in a line, but only once per line; over-long numbers clamp to the 32-bit
    // range, e.g. 99999999999 becomes 2147483647.
    const std::vector<Case> cases = {
        {"link kind in any case",
         "sequence=a\nhypermedia_type=SeEk\nhypermedia_action=  +42x\n"
         "visual_effect=Plain\n0\n",
         "a||seek:42|0|\n"},
        {"empty link kind ignores the action",
         "sequence=a\nhypermedia_type=\nhypermedia_action=99\nvisual_effect=\n1\n3,,1,1,1,1\n",
         "a||url:|1|3:1,1,1,1\n"},
        {"negative seek frame",
         "sequence=a\nhypermedia_type=seek\nhypermedia_action=-5\nvisual_effect=\n0\n",
         "a||url:|1|\n"},
        {"fewer keyframe lines than announced",
         "sequence=a\nvisual_effect=\n5\n1,,1,1,1,1\n2,,2,2,2,2\n3,,3,3,3,3\n" + next,
         "a||url:|1|1:1,1,1,1 2:2,2,2,2 3:3,3,3,3\n" + nextRead},
        {"more keyframe lines than announced",
         "sequence=a\nvisual_effect=\n2\n1,,1,1,1,1\n2,,2,2,2,2\n3,,3,3,3,3\n4,,4,4,4,4\n" + next,
         "a||url:|1|1:1,1,1,1 2:2,2,2,2\n" + nextRead},
        {"all-zero rectangles are dropped",
         "sequence=a\nvisual_effect=\n2\n40,,0,0,0,0\n41,,0,0,0,1\n", "a||url:|1|41:0,0,0,1\n"},
        {"half a keyframe line", "sequence=a\nvisual_effect=\n3\n40,,5,6\n41,,1,2,3,4\n",
         "a||url:|1|40:5,6,0,0 41:1,2,3,4\n"},
        {"keys anywhere in the line; description holding a key",
         "## sequence=a\nx description=sequence=b\nvisual_effect=\n0\n", "a|sequence=b|url:|1|\n"},
        {"no description and no link lines", "sequence=a\nvisual_effect=Plain\n1\n1,,1,1,1,1\n",
         "a||url:|0|1:1,1,1,1\n"},
        {"no effect line loses the keyframes",
         "sequence=a\ndescription=d\n2\n1,,1,1,1,1\n2,,2,2,2,2\n" + next,
         "a|d|url:|1|\n" + nextRead},
        {"an action without a kind loses the keyframes",
         "sequence=a\nhypermedia_action=5\nvisual_effect=\n1\n1,,1,1,1,1\n" + next,
         "a||url:|1|\n" + nextRead},
        {"same names, unknown effect, keyframes sorted, later duplicate wins",
         "sequence=a\nvisual_effect=Sparkle\n3\n30,,3,3,3,3\n10,,1,1,1,1\n30,,9,9,9,9\n"
         "sequence=a\nvisual_effect=\n0\n",
         "a||url:|1|10:1,1,1,1 30:9,9,9,9\na||url:|1|\n"},
        {"count and keyframes spread over white space",
         "sequence=a\nvisual_effect=\n \t2\n\n 5,, 1, 2, 3, 4\n\n6,,1,1,1,1",
         "a||url:|1|5:1,2,3,4 6:1,1,1,1\n"},
        {"numbers beyond 32 bits saturate",
         "sequence=a\nhypermedia_type=seek\nhypermedia_action=99999999999\nvisual_effect=\n"
         "99999999999\n1,,-99999999999,0,0,1\n",
         "a||seek:2147483647|1|1:-2147483648,0,0,1\n"},
        {"a huge count ends with the file",
         "sequence=a\nvisual_effect=\n2147483647\n1,,1,1,1,1\n" + next,
         "a||url:|1|1:1,1,1,1\n" + nextRead},
    };
    // Every tolerated fault is silent: no prompt may be shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadFixture f;
        f.Read(kHeader + c.body);
        EXPECT_EQ(Describe(f.doc), c.read);
        EXPECT_TRUE(f.prompt.shown.empty());
    }
}

// A line is read up to 1023 characters, its line feed included; the rest of a longer
// line is the next line.
TEST(HpvReadTest, LongLinesAreReadInPieces) {
    // A line here is 9 characters of "sequence=" plus the n's. With 1013 n's that makes 1022
    // characters plus the line feed, which is exactly the 1023-character buffer. With 1014 n's the
    // text alone fills the buffer.
    const std::string block = "visual_effect=\n1\n1,,1,1,1,1\n";
    struct Case {
        const char* what;
        std::string body;
        std::string read;
    };
    // In each case the stored name is cut to 254 characters. In the second case, the expected
    // result loses both the description and the keyframes after the lone line feed.
    const std::vector<Case> cases = {
        {"1022 characters and the line feed fit",
         "sequence=" + std::string(1013, 'n') + "\n" + block,
         std::string(254, 'n') + "||url:|1|1:1,1,1,1\n"},
        {"at 1023 characters the line feed is an empty line of its own",
         "sequence=" + std::string(1014, 'n') + "\ndescription=d\n" + block,
         std::string(254, 'n') + "||url:|1|\n"},
        {"the rest of a longer line is the next line",
         "sequence=" + std::string(1014, 'n') + "description=rest\n" + block,
         std::string(254, 'n') + "|rest|url:|1|1:1,1,1,1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadFixture f;
        f.Read(kHeader + c.body);
        EXPECT_EQ(Describe(f.doc), c.read);
        EXPECT_EQ(f.frame.selector.GetSelectedText(), std::string(254, 'n'));
    }
}

// Keyframe lines are read ahead in chunks of 64 KiB; a line cut by a chunk's end, at
// any place, reads as any other.
TEST(HpvReadTest, KeyframeLinesReadAlikeWhereverAChunkEnds) {
    std::string lines;
    std::string read;
    // Corners carry both signs. The expected text keeps each minus sign and drops the plus sign,
    // as in "2:1,-2,1,3".
    for (int i = 1; i <= 5000; ++i) {
        std::string corners = std::to_string(i % 7) + ",-" + std::to_string(i % 1000 + 1) + "," +
                              std::to_string(i) + ",+" + std::to_string(i * 3);
        lines += std::to_string(i * 2) + ",," + corners + "\n";
        read += (i > 1 ? " " : "") + std::to_string(i * 2) + ":" +
                corners.substr(0, corners.find('+')) + std::to_string(i * 3);
    }
    // Each extra byte in the description shifts every keyframe line one byte later. Over 24
    // paddings, roughly a line's length, the 64 KiB boundary falls at each place inside a line.
    for (std::size_t pad = 0; pad < 24; ++pad) {
        SCOPED_TRACE("padding " + std::to_string(pad));
        ReadFixture f;
        f.Read(kHeader + "sequence=a\ndescription=" + std::string(pad, 'd') +
               "\nvisual_effect=\n5000\n" + lines);
        EXPECT_EQ(Describe(f.doc), "a|" + std::string(pad, 'd') + "|url:|1|" + read + "\n");
    }
}

TEST(HpvReadTest, TheVideoPathIsReadWhole) {
    ReadFixture f;
    // At about 3000 characters the path is far longer than the 1023-character line limit, yet it
    // must come through whole and without its carriage return.
    std::string path = "/videos/" + std::string(3000, 'v') + ".avi";
    f.Read(Crlf("Reelmark HPV file\n--\n\n" + path + "\n" + kTwoBlocks));
    EXPECT_EQ(f.view.openedPaths.at(0), path);
    EXPECT_EQ(Describe(f.doc), kTwoBlocksRead);
}

// Positions are the file offset of each block scaled to 0..32767, exact beyond the
// 32-bit range of offset * 32767 (files over 64 KiB).
TEST(HpvReadTest, ProgressFollowsTheFileOffset) {
    // Offsets are taken before each block is added, so they are the file positions where the
    // blocks start.
    ReadFixture f;
    std::string bytes = Crlf(kHeader);
    std::vector<int64_t> offsets;
    for (int i = 0; i < 2000; ++i) {
        offsets.push_back(static_cast<int64_t>(bytes.size()));
        bytes += Crlf("sequence=s" + std::to_string(i) + "\nvisual_effect=\n1\n" +
                      std::to_string(i) + ",,1,2,3,4\n");
    }
    f.Read(bytes);
    ASSERT_EQ(f.frame.progress.size(), 1u);
    EXPECT_EQ(f.frame.progress[0].strMessage, "Loading");
    EXPECT_EQ(f.frame.progress[0].nSize, 100);
    EXPECT_EQ(f.frame.progress[0].nMaximum, 32767);
    std::vector<int> expected;
    // The product is done in 64 bits. For example, offset 70000 in a 140000-byte file gives 70000
    // * 32767 = 2,293,690,000, which is more than a 32-bit int holds, and the result is 16383.
    for (int64_t offset : offsets) {
        expected.push_back(static_cast<int>(offset * 32767 / static_cast<int64_t>(bytes.size())));
    }
    EXPECT_EQ(f.frame.progress[0].positions, expected);
    EXPECT_EQ(f.doc.GetSequences().GetCount(), 2000);
}

// Opening first offers to save a modified document, then shows the open dialog.
TEST(HpvReadTest, OpenCommandAsksToSaveThenShowsTheOpenDialog) {
    TempDir dir;
    const std::string path = dir.File("open.hpv");
    WriteBytes(path, kHeader + kTwoBlocks);

    {  // cancelling the question or the dialog changes nothing
        DocFixture f;
        f.doc.RecordKeyframe(3, -1, 1, 1, 2, 2);
        // The first call is answered Cancel and stops before any dialog. The second is answered
        // No, which skips the save, and then its dialog is cancelled. So only one file request is
        // made, and the recorded keyframe and modified flag survive.
        f.prompt.answers = {Prompt::Answer::Cancel, Prompt::Answer::No};
        f.prompt.files = {std::nullopt};
        f.doc.OnOpenSequenceFile();
        f.doc.OnOpenSequenceFile();
        EXPECT_EQ(Describe(f.doc), "sequence 001||url:|1|3:1,1,2,2\n");
        EXPECT_TRUE(f.doc.IsModified());
        ASSERT_EQ(f.prompt.fileRequests.size(), 1u);
        const Prompt::FileRequest& request = f.prompt.fileRequests[0];
        EXPECT_TRUE(request.bOpen);
        EXPECT_EQ(request.strTitle, "HPV Open Dialog");
        EXPECT_EQ(request.strDefaultExtension, "hpv");
    }
    {  // Yes saves first (a Save As, the document had no path), then reads
        DocFixture f;
        f.doc.RecordKeyframe(3, -1, 1, 1, 2, 2);
        f.prompt.answers = {Prompt::Answer::Yes};
        // The first file answers the Save As that Yes starts, because the document had no path.
        // The second file answers the open dialog.
        f.prompt.files = {dir.File("saved.hpv"), path};
        f.doc.OnOpenSequenceFile();
        EXPECT_EQ(f.prompt.shown,
                  std::vector<std::string>{"Feel like saving sequences, before proceeding ?"});
        // A saved keyframe line ends in CRLF.
        EXPECT_NE(ReadBytes(dir.File("saved.hpv")).find("3,,1,1,2,2\r\n"), std::string::npos);
        EXPECT_EQ(Describe(f.doc), kTwoBlocksRead);
        EXPECT_EQ(f.doc.GetFilePath(), path);
        EXPECT_FALSE(f.doc.IsModified());
    }
}

}  // namespace

namespace {

// A name ending in ".hpv", in any case, is enough on its own. Otherwise the first line must be
// exactly the signature followed by a line end, either LF or CRLF. A missing file with another
// extension is not a project.
TEST(HpvReadTest, ProjectsAreToldFromOtherFilesByNameOrFirstLine) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool bHpv;
    };
    const Case cases[] = {
        {"project.hpv", "anything", true},
        {"PROJECT.HPV", "", true},
        {"missing.Hpv", "", true},  // not written: the name alone decides
        {"project", kHeader, true},
        {"project.txt", "Reelmark HPV file\r\n", true},
        {"clip.avi", "RIFF....AVI LIST", false},
        {"almost", "Reelmark HPV files\n", false},
        {"short", "Reelmark HPV file", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        // missing.Hpv is never written, so only its extension can make it a project.
        if (std::string(c.name) != "missing.Hpv") WriteBytes(path, c.bytes);
        EXPECT_EQ(IsHpvFile(path), c.bHpv);
    }
    EXPECT_FALSE(IsHpvFile(dir.File("missing-video.avi")));
}

}  // namespace
