/*
 * Saves a CMovieDoc through its save-as path into a temporary folder and checks the bytes written,
 * the file dialog request, the document's path and modified flag, the progress report and the
 * messages shown. WriteFixture builds the document, and SaveAs queues a path in the scripted
 * prompt before each save. The file-system cases cover read-only targets, symbolic and hard links,
 * kept mode and owner, folders that cannot be written, and a size limit hit part way through a
 * write. After each one, FilesIn checks that no extra file was left beside the target. Cases that
 * need missing permissions or a file size limit run in a forked child, so the parent process keeps
 * its rights and limits.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "hpv/HpvTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A document holding the sequence "intro" over c:\clips\door.avi, after the empty
// "sequence 001" every new document starts with.
struct WriteFixture : DocFixture {
    // The view reports a loaded video, and its path becomes the fourth line of the written file.
    // Effect 1 is "Glow" in the fixture's effect list, which is what visual_effect= holds in
    // kExample.
    WriteFixture() {
        view.bVideoLoaded = true;
        view.strVideoPath = "c:\\clips\\door.avi";
        CSequence* intro = doc.CreateSequence();
        intro->SetName("intro");
        intro->m_strDescription = "front door";
        intro->SetSeekLink(120);
        intro->m_nEffect = 1;
        AddKeyframe(*intro, 10, 0, 0, 100, 100);
        // The save stores and prints this keyframe as 40,0,140,100, as the first test checks.
        AddKeyframe(*intro, 14, 140, 100, 40, 0);  // corners given the other way round
    }
    static void AddKeyframe(CSequence& sequence, int32_t frame, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2) {
        // The keyframe is built with its frame number, then given its rectangle; the unique_ptr
        // hands ownership to the sequence.
        auto keyframe = std::make_unique<CKeyframe>(frame);
        keyframe->SetRect(x1, y1, x2, y2);
        sequence.AddKeyframe(std::move(keyframe));
    }
    // Index 1 because index 0 is the empty "sequence 001" that the document starts with.
    CSequence& Intro() { return *static_cast<CSequence*>(doc.GetSequences().GetAt(1)); }
    // Queues the answer the scripted file dialog will give, then saves with the dialog requested,
    // so the target is the queued path.
    bool SaveAs(const std::string& path) {
        prompt.files.push_back(path);
        return doc.WriteSequenceFile(true);
    }
    // Temporary folder that holds every file the tests create; it is the folder FilesIn lists.
    TempDir dir;
};

// Expected save of the fixture, with CR LF line ends throughout. It holds the header and dash
// rule, a blank line and the video path. Then, for each sequence, come its name, description, link
// type and value, effect name, keyframe count, and one "frame,,x1,y1,x2,y2" line per keyframe.
// "sequence 001" does not appear because a sequence without keyframes is left out.
const std::string kExample = Crlf(
    "Reelmark HPV file\n"
    "-----------------------------\n"
    "\n"
    "c:\\clips\\door.avi\n"
    "sequence=intro\n"
    "description=front door\n"
    "hypermedia_type=seek\n"
    "hypermedia_action=120\n"
    "visual_effect=Glow\n"
    "2\n"
    "10,,0,0,100,100\n"
    "14,,40,0,140,100\n");

// Files left in a folder besides the expected ones (a temporary file of a failed save).
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // Sorted so the comparison does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(HpvWriteTest, WritesTheExampleByteForByte) {
    WriteFixture f;
    const std::string path = f.dir.File("door.hpv");
    ASSERT_TRUE(f.SaveAs(path));
    EXPECT_EQ(ReadBytes(path), kExample);
    // The stored keyframe is normalised too, and holds its line.
    EXPECT_EQ(f.Intro().KeyframeAt(1)->m_nX1, 40);
    // A keyframe's Name() holds the exact line written for it, CR LF included.
    EXPECT_EQ(f.Intro().KeyframeAt(1)->Name(), "14,,40,0,140,100\r\n");

    ASSERT_EQ(f.prompt.fileRequests.size(), 1u);
    EXPECT_FALSE(f.prompt.fileRequests[0].bOpen);
    EXPECT_EQ(f.prompt.fileRequests[0].strTitle, "HPV SaveAs Dialog");
    EXPECT_EQ(f.prompt.fileRequests[0].strFileName, "sequences.hpv");
    EXPECT_EQ(f.doc.GetFilePath(), path);
    EXPECT_EQ(f.doc.GetFileName(), "door.hpv");
    EXPECT_FALSE(f.doc.IsModified());
    ASSERT_EQ(f.frame.progress.size(), 1u);
    EXPECT_EQ(f.frame.progress[0].strMessage, "Saving");
    // The maximum is 2, the number of sequences in the document, but only one position is reported
    // because the empty first sequence is not written.
    EXPECT_EQ(f.frame.progress[0].nMaximum, 2);
    EXPECT_EQ(f.frame.progress[0].positions, std::vector<int>{1});  // one sequence written
    EXPECT_TRUE(f.prompt.shown.empty());
}

TEST(HpvWriteTest, InterpolatedFormWritesEveryFrameAndReadsBackAsKeyframes) {
    WriteFixture f;
    // With keyframes at 10 and 14, each of the five frames gets a line, and x moves (40 - 0) / 4 =
    // 10 per frame. The empty URL makes both hypermedia fields empty.
    f.Intro().m_bSaveInterpolated = 1;
    f.Intro().KeyframeAt(1)->SetRect(40, 0, 140, 100);
    f.Intro().SetUrlLink("");
    const std::string path = f.dir.File("door.hpv");
    ASSERT_TRUE(f.SaveAs(path));
    std::string bytes = ReadBytes(path);
    EXPECT_NE(bytes.find(Crlf("hypermedia_type=\nhypermedia_action=\nvisual_effect=Glow\n5\n"
                              "10,,0,0,100,100\n11,,10,0,110,100\n12,,20,0,120,100\n"
                              "13,,30,0,130,100\n14,,40,0,140,100\n")),
              std::string::npos)
        << bytes;

    DocFixture back;
    // Reading back gives five plain keyframes with the interpolated flag off, since the written
    // lines carry no mark of interpolation.
    back.doc.ReadSequenceFile(path);
    EXPECT_EQ(Describe(back.doc),
              "intro|front door|url:|1|10:0,0,100,100 11:10,0,110,100 12:20,0,120,100 "
              "13:30,0,130,100 14:40,0,140,100\n");
    EXPECT_EQ(back.doc.GetCurrentSequence()->m_bSaveInterpolated, 0);
}

TEST(HpvWriteTest, OnlyTheFirstKeyframeOfAnInterpolatedSequenceIsNormalised) {
    WriteFixture f;
    f.Intro().m_bSaveInterpolated = 1;
    // Worked numbers: the first keyframe is written normalised as 0,0,100,100. Frames in between
    // run from it to the last keyframe as stored, so frame 11, a quarter of the way to
    // 140,100,40,0, is 35,25,85,75. Frame 14 keeps its reversed corners.
    f.Intro().KeyframeAt(0)->SetRect(100, 100, 0, 0);
    ASSERT_TRUE(f.SaveAs(f.dir.File("door.hpv")));
    std::string bytes = ReadBytes(f.dir.File("door.hpv"));
    EXPECT_NE(bytes.find("\r\n10,,0,0,100,100\r\n11,,35,25,85,75\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\r\n14,,140,100,40,0\r\n"), std::string::npos) << bytes;
}

TEST(HpvWriteTest, SequencesWithoutKeyframesAreLeftOut) {
    DocFixture f;
    TempDir dir;
    // The document holds only "sequence 001" and "empty too", both without keyframes, and no video
    // is loaded. The file is therefore just the header and an empty video path line.
    f.view.effectNames.clear();
    f.doc.CreateSequence()->SetName("empty too");
    f.prompt.files = {dir.File("empty.hpv")};
    ASSERT_TRUE(f.doc.WriteSequenceFile(true));
    EXPECT_EQ(ReadBytes(dir.File("empty.hpv")),
              Crlf("Reelmark HPV file\n-----------------------------\n\n\n"));

    DocFixture back;
    // Loading a file with no sequences shows a message and adds a default sequence with an empty
    // URL and effect 1.
    back.doc.ReadSequenceFile(dir.File("empty.hpv"));
    EXPECT_EQ(
        back.prompt.shown,
        std::vector<std::string>{"The file you have loaded hasn't any sequence. So we add one..."});
    EXPECT_EQ(Describe(back.doc), "sequence 001||url:|1|\n");
}

TEST(HpvWriteTest, WithoutAnEffectLibraryEffectsAreWrittenEmptyAndReadBackAsOne) {
    WriteFixture f;
    f.view.effectNames.clear();
    // With no effect names, the effect is written as an empty visual_effect= value; reading that
    // back with no library gives effect 1.
    f.Intro().m_nEffect = 0;
    ASSERT_TRUE(f.SaveAs(f.dir.File("door.hpv")));
    EXPECT_NE(ReadBytes(f.dir.File("door.hpv")).find("\r\nvisual_effect=\r\n2\r\n"),
              std::string::npos);

    DocFixture back;
    back.view.effectNames.clear();
    back.doc.ReadSequenceFile(f.dir.File("door.hpv"));
    EXPECT_EQ(back.doc.GetCurrentSequence()->m_nEffect, 1);
}

TEST(HpvWriteTest, ReplacesAReadOnlyFileAndFollowsSymbolicLinks) {
    WriteFixture f;
    const std::string real = f.dir.File("real.hpv");
    const std::string link = f.dir.File("link.hpv");
    WriteBytes(real, "old");
    // Read-only for everyone. The save still replaces the content through the link, and the file
    // ends up writable by its owner, as checked below.
    fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(real, link);
    ASSERT_TRUE(f.SaveAs(link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), kExample);
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);
    // Only the link and its target remain, so no temporary file was left behind.
    EXPECT_EQ(FilesIn(f.dir.Path()), (std::vector<std::string>{"link.hpv", "real.hpv"}));
}

// A save replaces the content only: the file keeps its mode, its owner and group (where
// the user may set them) and every name it has.
TEST(HpvWriteTest, ASaveKeepsModeOwnerLinksAndHardLinks) {
    WriteFixture f;
    {  // mode, and owner and group where they may be set (root may give them away)
        const std::string path = f.dir.File("shared.hpv");
        WriteBytes(path, "old");
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::group_write);
        // As root, the file is handed to uid and gid 65534, so the save must keep an owner other
        // than the process's own.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        ASSERT_TRUE(f.SaveAs(path));
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(ReadBytes(path), kExample);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    }
    {  // a dangling link, through another link: the file it names is created
        const std::string link = f.dir.File("link.hpv");
        fs::create_directory(f.dir.File("elsewhere"));
        // The chain is link.hpv to elsewhere/middle.hpv to target.hpv, each relative to its own
        // link's folder. target.hpv does not exist yet, so the save must create it at the end of
        // the chain and leave both links as links.
        fs::create_symlink("elsewhere/middle.hpv", link);  // relative to the link's folder
        fs::create_symlink("target.hpv", f.dir.File("elsewhere/middle.hpv"));
        ASSERT_TRUE(f.SaveAs(link));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::is_symlink(f.dir.File("elsewhere/middle.hpv")));
        EXPECT_EQ(ReadBytes(f.dir.File("elsewhere/target.hpv")), kExample);
    }
    {  // a second hard link sees the new content
        const std::string path = f.dir.File("one.hpv");
        const std::string other = f.dir.File("other.hpv");
        // The old content is longer than the new, so an exact match read through the other name
        // also proves the file was truncated.
        WriteBytes(path, std::string(1000, 'x'));  // longer than the new content
        fs::create_hard_link(path, other);
        ASSERT_TRUE(f.SaveAs(path));
        EXPECT_EQ(ReadBytes(other), kExample);
        // Still the same file, so the save rewrote this inode rather than putting a new file under
        // the name.
        EXPECT_TRUE(fs::equivalent(path, other));
    }
    // Only the files made above remain at the top level, so no temporary file was left.
    EXPECT_EQ(FilesIn(f.dir.Path()), (std::vector<std::string>{"elsewhere", "link.hpv", "one.hpv",
                                                               "other.hpv", "shared.hpv"}));
}

// Runs check in a child process without the right to bypass file permissions (root
// has it), and expects it to return an empty text; otherwise the text says what failed.
void ExpectInUnprivilegedChild(const std::function<std::string()>& check) {
    // EXPECT_EXIT forks, so changes that check makes to the fixture stay in the child, and the
    // parent can only inspect the files afterwards. A non-root run keeps its own user, which
    // already lacks the bypass right.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                std::fprintf(stderr, "cannot drop privileges\n");
                ::_exit(2);
            }
            std::string failure = check();
            std::fprintf(stderr, "%s\n", failure.c_str());
            ::_exit(failure.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Gives the failure text or nothing, so several checks can be joined with + and every failure
// reported at once.
std::string Expect(bool condition, const char* what) { return condition ? "" : what; }

TEST(HpvWriteTest, AnUnwritableTargetIsReportedAndTheOldFileKept) {
    WriteFixture f;
    {  // a folder in place of the file
        fs::create_directory(f.dir.File("folder.hpv"));
        EXPECT_FALSE(f.SaveAs(f.dir.File("folder.hpv")));
        EXPECT_EQ(f.prompt.shown, std::vector<std::string>{"Sorry, can't open the output file."});
        EXPECT_TRUE(f.doc.IsModified());
        // The next Save must not aim at the folder again.
        EXPECT_EQ(f.doc.GetFilePath(), CMovieDoc::kDefaultFileName);
    }
    // a folder that cannot be written
    const fs::path folder = f.dir.Path() / "locked";
    fs::create_directory(folder);
    const std::string old = (folder / "door.hpv").string();
    WriteBytes(old, "old");
    // The parent stays traversable by everyone, so the unprivileged child can reach "locked".
    // "locked" has no write bit for anyone, so no file can be created in it.
    fs::permissions(f.dir.Path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    ExpectInUnprivilegedChild([&] {
        f.prompt.shown.clear();
        bool bSaved = f.SaveAs(old);
        return Expect(!bSaved, "the save succeeded") +
               Expect(
                   f.prompt.shown == std::vector<std::string>{"Sorry, can't open the output file."},
                   "wrong message") +
               Expect(f.doc.IsModified(), "the document is unmodified");
    });
    EXPECT_EQ(ReadBytes(old), "old");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"door.hpv"});
    // Deleting a file needs write permission on its folder, so write permission is given back
    // before the temporary folder is cleared.
    fs::permissions(folder, fs::perms::owner_all);
}

// Without the right to make a temporary file beside it, a file the user may write is
// written in place.
TEST(HpvWriteTest, AWritableFileInALockedFolderIsWrittenInPlace) {
    WriteFixture f;
    const fs::path folder = f.dir.Path() / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "door.hpv").string();
    WriteBytes(path, std::string(1000, 'x'));  // longer than the new content
    // Writable by anyone, including the child's user, while the locked folder keeps the save from
    // making a temporary file beside it.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read |
                              fs::perms::others_write);
    fs::permissions(f.dir.Path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    ExpectInUnprivilegedChild([&] {
        bool bSaved = f.SaveAs(path);
        return Expect(bSaved, "the save failed") + Expect(f.prompt.shown.empty(), "a message") +
               Expect(!f.doc.IsModified(), "the document is modified");
    });
    // An exact match after 1000 bytes of old content proves the in-place write truncated the file.
    EXPECT_EQ(ReadBytes(path), kExample);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"door.hpv"});
    fs::permissions(folder, fs::perms::owner_all);
}

// A disk that fills up while the file is written: the old file stays as it was.
TEST(HpvWriteTest, AFailedWriteKeepsTheOldFileAndTheDocumentModified) {
    WriteFixture f;
    // 2980 more keyframes, one line each, make the file far larger than the 4096-byte limit set in
    // the child, so the write fails part way.
    for (int32_t frame = 20; frame < 3000; ++frame) {
        WriteFixture::AddKeyframe(f.Intro(), frame, 1, 2, 3, 4);
    }
    // Marked modified so the child can check that the failed save leaves the flag set.
    f.doc.SetModified(true);
    const std::string old = f.dir.File("door.hpv");
    WriteBytes(old, "old");
    // In the child, SIGXFSZ is ignored, so passing the size limit makes the write return an error
    // instead of ending the process. The save must return false, show the write message and keep
    // the document modified.
    EXPECT_EXIT(
        {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            bool bSaved = f.SaveAs(old);
            bool bReported =
                f.prompt.shown == std::vector<std::string>{"Sorry, can't write the output file."};
            ::_exit(!bSaved && bReported && f.doc.IsModified() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Checked in the parent: the old content and no extra file remain, whatever the child wrote.
    EXPECT_EQ(ReadBytes(old), "old");
    EXPECT_EQ(FilesIn(f.dir.Path()), std::vector<std::string>{"door.hpv"});
}

}  // namespace
