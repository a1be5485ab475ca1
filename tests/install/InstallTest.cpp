// The build as a user or a packager gets it: installed into a temporary prefix and
// packed into a Debian package, with the installed programs run from there.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QMimeDatabase>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Holds the result of one shell command. nStatus stays -1 when the pipe could not be opened or
// when the command did not exit normally.
struct Outcome {
    int nStatus = -1;
    std::string strOutput;  // standard output and error together
};

// Runs the command through the shell with popen and reads its output in 4096-byte chunks until end
// of file, then waits for it to exit in pclose. Because a shell runs it, callers may use pipes and
// env.
Outcome RunCommand(const std::string& command) {
    Outcome outcome;
    // When the command is a pipeline, the appended redirect binds only to its last stage.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.strOutput.append(buffer, n);
    const int status = pclose(pipe);
    // A command killed by a signal gives -1, so it can never pass a check for status 0.
    outcome.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Reads in binary so line endings stay as written. A file that cannot be opened yields an empty
// string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The plug-in folder is relative to the prefix and comes from the build. Both file lists and every
// expected library path are built from it.
const std::string kPluginDir = REELMARK_PLUGINDIR;

// What every installed tree holds, relative to its prefix.
const std::vector<std::string> kInstalledFiles = {
    "bin/reelmark",
    "bin/hpvtool",
    kPluginDir + "/libfilters.so",
    "share/applications/reelmark.desktop",
    "share/mime/packages/reelmark.xml",
    "share/icons/hicolor/scalable/apps/reelmark.svg",
    "share/icons/hicolor/16x16/apps/reelmark.png",
    "share/icons/hicolor/48x48/apps/reelmark.png",
    "share/icons/hicolor/256x256/apps/reelmark.png",
    "share/man/man1/reelmark.1.gz",
    "share/man/man1/hpvtool.1.gz",
    "share/doc/reelmark/copyright",
    "share/doc/reelmark/README.md",
};

// Files outside the places an installed tree may use: the two programs, the plug-in
// folder, the desktop's folders and our notes. Test programs, benchmarks, build
// helpers or headers that slipped into the install would show here.
std::vector<std::string> Misplaced(const std::vector<std::string>& files) {
    // Entries ending in '/' admit a whole folder, while the two program entries are matched as
    // leading text. For example, "share/doc/reelmark/README.md" fits a place, but "include/x.h"
    // fits none and is reported.
    const std::vector<std::string> places = {
        "bin/reelmark",         "bin/hpvtool",          kPluginDir + "/",  "share/applications/",
        "share/mime/packages/", "share/icons/hicolor/", "share/man/man1/", "share/doc/reelmark/",
    };
    std::vector<std::string> misplaced;
    for (const std::string& file : files) {
        bool bPlaced = false;
        for (const std::string& place : places) bPlaced = bPlaced || file.starts_with(place);
        if (!bPlaced) misplaced.push_back(file);
    }
    return misplaced;
}

// Matching is exact on prefix-relative paths with '/' separators. Missing names are reported in
// the order kInstalledFiles lists them.
std::vector<std::string> Missing(const std::vector<std::string>& files) {
    std::vector<std::string> missing;
    for (const std::string& expected : kInstalledFiles) {
        if (std::find(files.begin(), files.end(), expected) == files.end())
            missing.push_back(expected);
    }
    return missing;
}

// The installed programs see no variable that would point them elsewhere.
std::string Installed(const fs::path& prefix, const std::string& program) {
    // Returns a command prefix, and callers append the arguments.
    return "env -u REELMARK_FILTERS " + (prefix / "bin" / program).string();
}

// One install into one temporary prefix serves every test in the suite. The tree test must run
// before the MIME test, because update-mime-database writes cache files into share/mime, outside
// the listed places. That MIME test also changes the process environment for every test after it.
class InstallTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pPrefix = std::make_unique<TempDir>();
        const Outcome install =
            RunCommand(std::string(REELMARK_CMAKE) + " --install " REELMARK_BUILD_DIR " --prefix " +
                       Prefix().string());
        ASSERT_EQ(install.nStatus, 0) << install.strOutput;
    }
    static void TearDownTestSuite() { s_pPrefix.reset(); }

    // This is only valid once SetUpTestSuite has created the prefix.
    static const fs::path& Prefix() { return s_pPrefix->Path(); }

    static inline std::unique_ptr<TempDir> s_pPrefix;
};

TEST_F(InstallTest, TreeHoldsTheProgramsPluginsAndDesktopFilesAndNothingElse) {
    std::vector<std::string> files;
    // Directories are skipped, so only files are compared, and each path is made relative so it
    // reads like "bin/reelmark".
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Prefix())) {
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), Prefix()).string());
    }
    // Comparing with an empty vector makes a failure print the offending names.
    EXPECT_EQ(Missing(files), std::vector<std::string>{});
    EXPECT_EQ(Misplaced(files), std::vector<std::string>{});
}

TEST_F(InstallTest, InstalledProgramsRunAndFindTheEffectsLibraryUnderAnyPrefix) {
    const Outcome version = RunCommand(Installed(Prefix(), "reelmark") + " --version");
    EXPECT_EQ(version.nStatus, 0);
    // The exact match includes the library's absolute path under this prefix, which shows that the
    // program located the library from where it was installed.
    EXPECT_EQ(version.strOutput, "reelmark " REELMARK_VERSION "\nVisual effects library: " +
                                     (Prefix() / kPluginDir / "libfilters.so").string() + "\n");

    const Outcome toolVersion = RunCommand(Installed(Prefix(), "hpvtool") + " --version");
    EXPECT_EQ(toolVersion.nStatus, 0);
    EXPECT_EQ(toolVersion.strOutput, "hpvtool " REELMARK_VERSION "\n");

    // The installed effects library translates effect names for the installed tool.
    const fs::path project = Prefix().parent_path() / (Prefix().filename().string() + ".hpv");
    // A minimal project: header, underline, clip name, one sequence naming its effect by text, and
    // one keyframe line.
    std::ofstream(project) << "Reelmark HPV file\n-----------------------------\n\nclip.avi\n"
                              "sequence=s\nvisual_effect=Pixelate\n1\n0,,0,0,10,10\n";
    const Outcome dump =
        RunCommand(Installed(Prefix(), "hpvtool") + " dump " + project.string() + " --filters " +
                   (Prefix() / kPluginDir / "libfilters.so").string());
    fs::remove(project);
    EXPECT_EQ(dump.nStatus, 0) << dump.strOutput;
    // The dump must show the effect as number 3, which requires the library passed with --filters
    // to map the name.
    EXPECT_NE(dump.strOutput.find("  effect: 3\n"), std::string::npos) << dump.strOutput;

    // A tree moved elsewhere still finds its own library, not the one it was installed with.
    TempDir moved;
    // copy_symlinks copies links as links rather than copying their targets, so the moved tree
    // keeps the same layout.
    fs::copy(Prefix(), moved.Path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const Outcome movedVersion = RunCommand(Installed(moved.Path(), "reelmark") + " --version");
    EXPECT_NE(movedVersion.strOutput.find("Visual effects library: " +
                                          (moved.Path() / kPluginDir / "libfilters.so").string()),
              std::string::npos)
        << movedVersion.strOutput;

    // Without its library the program says so and still answers.
    fs::remove(moved.Path() / kPluginDir / "libfilters.so");
    // After the library file is removed, the program must still exit with 0 and report the missing
    // file.
    const Outcome bare = RunCommand(Installed(moved.Path(), "reelmark") + " --version");
    EXPECT_EQ(bare.nStatus, 0);
    EXPECT_NE(bare.strOutput.find("libfilters.so was not found"), std::string::npos)
        << bare.strOutput;
}

TEST_F(InstallTest, DesktopEntryIsValidAndOffersProjectsAndVideos) {
    const fs::path entry = Prefix() / "share/applications/reelmark.desktop";
    // The validator can print warnings and still exit with 0, so its output must also be empty.
    const Outcome validate = RunCommand("desktop-file-validate " + entry.string());
    EXPECT_EQ(validate.nStatus, 0) << validate.strOutput;
    EXPECT_EQ(validate.strOutput, "");

    const std::string text = ReadText(entry);
    // The newlines on both sides tie each key to a whole line, so a longer value such as
    // "Name=Reelmark Studio" would not match.
    for (const char* line : {"\nName=Reelmark\n", "\nExec=reelmark %f\n", "\nIcon=reelmark\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    for (const char* type :
         {"=text/x-reelmark-hpv;", ";video/x-msvideo;", ";video/quicktime;", ";video/mpeg;"}) {
        EXPECT_NE(text.find(type), std::string::npos) << type;
    }
}

TEST_F(InstallTest, ProjectTypeIsKnownByExtensionAndByFirstLine) {
    // The prefix's data is the only data, for update-mime-database and for Qt, which
    // reads the database the way a desktop does (nothing here used it before).
    qputenv("XDG_DATA_HOME", (Prefix() / "share").c_str());
    // Both variables point to the prefix alone, so the system MIME database is left out.
    qputenv("XDG_DATA_DIRS", (Prefix() / "share").c_str());
    const fs::path mime = Prefix() / "share/mime";
    const Outcome update = RunCommand("update-mime-database " + mime.string());
    EXPECT_EQ(update.nStatus, 0);
    // Faulty XML produces warnings while the command still exits with 0.
    EXPECT_EQ(update.strOutput, "") << "the type's XML has faults";

    QMimeDatabase database;
    const QMimeType byName =
        database.mimeTypeForFile("/nowhere/Project.HPV", QMimeDatabase::MatchExtension);
    EXPECT_EQ(byName.name().toStdString(), "text/x-reelmark-hpv");
    EXPECT_EQ(byName.comment().toStdString(), "Reelmark hypervideo project");
    EXPECT_TRUE(byName.inherits("text/plain"));

    TempDir dir;
    // Both line endings must be recognised, while "Reelmark HPV files are text" shares the leading
    // text but must not match. That means the match has to cover the end of the first line.
    const struct {
        const char* name;
        const char* bytes;
        bool bProject;
    } cases[] = {
        {"project", "Reelmark HPV file\r\n-----------------------------\r\n", true},
        {"unix-project", "Reelmark HPV file\n", true},
        {"notes", "Reelmark HPV files are text\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before Qt reads them.
        std::ofstream(dir.File(c.name)) << c.bytes;
        const QMimeType type = database.mimeTypeForFile(QString::fromStdString(dir.File(c.name)),
                                                        QMimeDatabase::MatchContent);
        // Comparing booleans here lets the message print the type actually found.
        EXPECT_EQ(type.name() == "text/x-reelmark-hpv", c.bProject) << type.name().toStdString();
    }
}

TEST_F(InstallTest, ManualPagesCarryTheVersionAndRenderWithoutWarnings) {
    for (const char* page : {"reelmark.1.gz", "hpvtool.1.gz"}) {
        SCOPED_TRACE(page);
        const std::string path = (Prefix() / "share/man/man1" / page).string();
        // The version must appear inside double quotes in the page source.
        const Outcome source = RunCommand("gzip -dc " + path);
        EXPECT_NE(source.strOutput.find("\"Reelmark " REELMARK_VERSION "\""), std::string::npos);
        // -ww turns on all warnings and -z discards the formatted page, so any output at all is a
        // warning.
        const Outcome render = RunCommand("gzip -dc " + path + " | groff -man -ww -z");
        EXPECT_EQ(render.nStatus, 0);
        EXPECT_EQ(render.strOutput, "");
    }
}

// Builds its own package from the build folder with CPack, without using the fixture's prefix.
TEST(PackageTest, DebianPackageHoldsTheInstalledTreeAndNamesWhatItNeeds) {
    TempDir out;
    const Outcome pack =
        RunCommand(std::string(REELMARK_CPACK) + " -G DEB --config " +
                   REELMARK_BUILD_DIR "/CPackConfig.cmake -B " + out.Path().string());
    ASSERT_EQ(pack.nStatus, 0) << pack.strOutput;
    // The architecture is printed with a trailing newline, so "amd64\n" becomes "amd64" in the
    // expected file name.
    const std::string architecture = RunCommand("dpkg --print-architecture").strOutput;
    const fs::path deb = out.Path() / ("reelmark_" REELMARK_VERSION "_" +
                                       architecture.substr(0, architecture.find('\n')) + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << pack.strOutput;

    // "-rwxr-xr-x root/root 123 2026-01-01 00:00 ./usr/bin/reelmark", one line a file.
    std::istringstream contents(RunCommand("dpkg-deb --contents " + deb.string()).strOutput);
    std::vector<std::string> files;
    for (std::string line; std::getline(contents, line);) {
        // Lines for directories start with 'd' and are skipped. Links and plain files are kept.
        if (line.empty() || line[0] == 'd') continue;
        const std::size_t path = line.find(" ./usr/");
        ASSERT_NE(path, std::string::npos) << line;
        // Seven is the length of " ./usr/", so "./usr/bin/reelmark" becomes "bin/reelmark". That
        // lets the same prefix-relative checks run with /usr as the prefix.
        files.push_back(line.substr(path + 7));
    }
    EXPECT_EQ(Missing(files), std::vector<std::string>{});
    EXPECT_EQ(Misplaced(files), std::vector<std::string>{});

    const std::string depends =
        RunCommand("dpkg-deb --field " + deb.string() + " Depends").strOutput;
    for (const char* package :
         {"libqt6widgets6", "libgstreamer1.0-0", "libc6", "qt6-qpa-plugins",
          "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "gstreamer1.0-libav"}) {
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    }
    // The Section field must be exactly "video" followed by its newline.
    EXPECT_EQ(RunCommand("dpkg-deb --field " + deb.string() + " Section").strOutput, "video\n");
}

}  // namespace
