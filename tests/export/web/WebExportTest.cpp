/*
 * Tests the web export: the text helpers that turn sequence names and links into JSON and WebVTT
 * cues, the exporter writing a whole folder from the fixture project, and the command-line batch
 * mode run as a child process. The fixture project is made once per suite in SetUpTestSuite.
 * Before each test it is reloaded into a fresh WebProject, so every test starts from the same
 * sequences and writes into its own temporary folder. Written videos are checked by probing their
 * streams with GStreamer, and the hotspot data by parsing hotspots.json with Qt's JSON classes.
 */
#include <gst/pbutils/pbutils.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "WebFixtures.h"
#include "export/ExportProject.h"
#include "export/web/HotspotFiles.h"
#include "export/web/WebExporter.h"
#include "export/web/WebProject.h"
#include "platform/GstRef.h"
#include "platform/Surface.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CRLF line ends and multibyte text exactly as written, so comparisons see the
// file's own bytes.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes through a temporary stream, which is flushed and closed at the end of the statement.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The codec names of a file's streams, as GStreamer describes them.
std::vector<std::string> StreamCodecs(const std::string& path) {
    // The discoverer needs GStreamer set up before its first use.
    EnsureGstInitialised();
    // Twenty seconds is the longest the discoverer may spend on one file.
    GstPtr<GstDiscoverer> discoverer(gst_discoverer_new(20 * GST_SECOND, nullptr));
    GCharPtr uri(gst_filename_to_uri(path.c_str(), nullptr));
    GstPtr<GstDiscovererInfo> info(
        gst_discoverer_discover_uri(discoverer.get(), uri.get(), nullptr));
    std::vector<std::string> codecs;
    // A file GStreamer cannot probe gives no codecs, so the caller's comparison fails instead of
    // reading a null info.
    if (!info) return codecs;
    GList* streams = gst_discoverer_info_get_stream_list(info.get());
    for (GList* s = streams; s; s = s->next) {
        GstMiniPtr<GstCaps> caps(gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(s->data)));
        // Containers are skipped so only the audio and video streams are listed. Each stream is
        // named by the first structure of its caps, for example video/x-vp9.
        if (caps && !GST_IS_DISCOVERER_CONTAINER_INFO(s->data))
            codecs.push_back(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)));
    }
    // The stream list belongs to the caller and is freed here. Each stream's caps were released by
    // their holder at the end of their loop round.
    gst_discoverer_stream_info_list_free(streams);
    return codecs;
}

TEST(WebHotspotText, JsonStringsEscapeMarkupAndRepairBrokenText) {
    const struct {
        std::string text, json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"</script><b>&'", "\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\\u0027\""},
        {"tab\tline\r\n", "\"tab\\u0009line\\u000d\\u000a\""},
        {"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x8E\xAC", "\"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x8E\xAC\""},
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\\u2028b\\u2029\""},
        {"Latin-1 \xE9t\xE9", "\"Latin-1 \\ufffdt\\ufffd\""},
        {"cut \xE2\x82", "\"cut \\ufffd\\ufffd\""},
        {"overlong \xC0\xAF surrogate \xED\xA0\x80", "\"overlong \\ufffd\\ufffd surrogate \\ufffd\\ufffd\\ufffd\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

// Web, mail and streaming schemes and scheme-less paths are accepted whatever the case of the
// scheme; a colon after a slash or a question mark does not make a scheme. Script and data schemes
// are refused even with leading spaces or a tab or newline inside the scheme, as are file URLs and
// empty or blank text.
TEST(WebHotspotText, OnlyWebAndMailAddressesAndRelativePathsAreLinks) {
    for (const char* url : {"https://www.example.com/", "HTTP://x.test", "mailto:a@b.test",
                            "clips/next.smil", "next.rm", "/abs/path", "dir/a:b", "?q=1:2",
                            "rtsp://media.test/clip"})
        EXPECT_TRUE(IsSafeWebUrl(url)) << url;
    for (const char* url : {"javascript:alert(1)", "JavaScript:alert(1)", " javascript:x",
                            "java\tscript:x", "java\nscript:x", "data:text/html,<b>",
                            "vbscript:x", "file:///etc/passwd", "", "  "})
        EXPECT_FALSE(IsSafeWebUrl(url)) << url;
}

// At 30000/1001 frames a second, frame 30 starts at 30 × 1001 / 30000 = 1.001 s and frame 60 at
// 2.002 s. A span ends where the next keyframe starts, but the last span ends after its last
// frame: 91 × 1001 / 30000 ≈ 3.036 s. Cues from all sequences are sorted by start time.
TEST(WebHotspotText, VttHasOneCuePerSpanInTimeOrderWithLinksAsJson) {
    WebProject project;
    CSequence& late = project.AddSequence("late");
    late.SetSeekLink(3);
    for (auto [frame, x] : {std::pair{30, 0}, {60, 100}, {90, 200}}) {
        auto key = std::make_unique<CKeyframe>(frame);
        key->SetRect(x, 0, x + 50, 50);
        late.AddKeyframe(std::move(key));
    }
    // The arrow in this name is escaped in the cue text, so it cannot be read as a cue timing
    // line.
    CSequence& single = project.AddSequence("one --> frame");
    // A script URL is written as a link of type none, as the expected cue shows.
    single.SetUrlLink("javascript:alert(1)");
    // A lone keyframe makes a one-frame cue: frame 45 runs from about 1.502 s to 1.535 s.
    auto key = std::make_unique<CKeyframe>(45);
    key->SetRect(1, 2, 3, 4);
    single.AddKeyframe(std::move(key));
    WebVideoFacts video;
    video.nFpsN = 30000;
    video.nFpsD = 1001;

    // Each cue holds the keyframes bounding its span as [frame, x1, y1, x2, y2].
    EXPECT_EQ(HotspotVtt(project, video),
              "WEBVTT - Reelmark hotspots\n\n"
              "00:00:01.001 --> 00:00:02.002\n"
              "{\"sequence\":\"late\",\"link\":{\"type\":\"seek\",\"frame\":3},"
              "\"from\":[30,0,0,50,50],\"to\":[60,100,0,150,50]}\n\n"
              "00:00:01.502 --> 00:00:01.535\n"
              "{\"sequence\":\"one --\\u003e frame\",\"link\":{\"type\":\"none\"},"
              "\"from\":[45,1,2,3,4],\"to\":[45,1,2,3,4]}\n\n"
              "00:00:02.002 --> 00:00:03.036\n"
              "{\"sequence\":\"late\",\"link\":{\"type\":\"seek\",\"frame\":3},"
              "\"from\":[60,100,0,150,50],\"to\":[90,200,0,250,50]}\n");
}

// Encoding the clip is the slow part, so it is made once per suite. Each test reloads the project
// from disk and copies its document into its own WebProject, so no test sees another's changes.
// m_out is a new temporary folder for each test.
class WebExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_clips = new TempDir;
        std::string error;
        ASSERT_TRUE(webfixtures::MakeProject(s_clips->Path().string(), &error)) << error;
    }
    static void TearDownTestSuite() { delete s_clips; }

    void SetUp() override {
        // The loader's messages go to m_messages, which is printed if loading fails.
        ASSERT_TRUE(m_source.Load(s_clips->File("project.hpv"))) << m_messages.str();
        m_project.CopyDocument(m_source.Doc());
    }

    // Exports the copied project; the progress callback is empty unless a test passes one.
    WebExporter::Result Export(const fs::path& folder, const WebExporter::Options& options,
                               std::string* error,
                               const std::function<bool(double)>& progress = {}) {
        return WebExporter().Export(m_project, folder.string(), options, progress, error);
    }

    static TempDir* s_clips;
    // Declared before m_source, which is built with a reference to it; members are constructed in
    // declaration order.
    std::ostringstream m_messages;
    ExportProject m_source{m_messages};
    WebProject m_project;
    TempDir m_out;
};
TempDir* WebExportTest::s_clips = nullptr;

// Runs the whole export once per format. WebM must hold Vorbis and VP9 streams, MP4 MPEG audio and
// H.264 video.
TEST_F(WebExportTest, WritesAPlayableFolderInEitherFormat) {
    for (auto [format, codecs] :
         {std::pair{WebTranscoder::Format::WebM, std::vector<std::string>{"audio/x-vorbis", "video/x-vp9"}},
          {WebTranscoder::Format::Mp4, std::vector<std::string>{"audio/mpeg", "video/x-h264"}}}) {
        // Each format writes into a folder named after its video file, so the two runs never share
        // a folder.
        const fs::path folder = m_out.Path() / WebTranscoder::FileName(format);
        WebExporter::Options options;
        options.format = format;
        // Markup characters in the title must come back unchanged from the JSON.
        options.strTitle = "Title <&>";
        std::string error;
        ASSERT_EQ(Export(folder, options, &error), WebExporter::Result::Done) << error;

        std::vector<std::string> found = StreamCodecs((folder / WebTranscoder::FileName(format)).string());
        // Sorting makes the check independent of stream order; the expected lists are already
        // sorted.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, codecs);
        const QJsonObject json =
            QJsonDocument::fromJson(QByteArray::fromStdString(ReadText(folder / "hotspots.json"))).object();
        const QJsonObject video = json["video"].toObject();
        EXPECT_EQ(json["title"].toString(), "Title <&>");
        EXPECT_EQ(video["file"].toString(), WebTranscoder::FileName(format));
        EXPECT_EQ(video["width"].toInt(), webfixtures::kWidth);
        EXPECT_EQ(video["height"].toInt(), webfixtures::kHeight);
        EXPECT_EQ(video["frameRate"].toArray(), (QJsonArray{30, 1}));
        EXPECT_EQ(video["frameCount"].toInt(), webfixtures::kFrames);
        const QJsonArray sequences = json["sequences"].toArray();
        // Sequences keep the project's order: the fixture writes four, the one with the markup
        // name first.
        ASSERT_EQ(sequences.size(), 4);
        const QJsonObject hostile = sequences[0].toObject();
        EXPECT_EQ(hostile["name"].toString().toStdString(), webfixtures::kHostileName);
        EXPECT_EQ(hostile["effect"].toString(), "Outline");
        // Keyframes are listed as [frame, x1, y1, x2, y2] in the project's units; this is the
        // fixture's second keyframe of the first sequence.
        EXPECT_EQ(hostile["keyframes"].toArray()[1].toArray(), (QJsonArray{45, 400, 250, 600, 650}));
        EXPECT_EQ(sequences[1].toObject()["link"].toObject(),
                  (QJsonObject{{"type", "seek"}, {"frame", 75}}));
        // The third sequence's link has a tab inside its script scheme and is exported as no link.
        EXPECT_EQ(sequences[2].toObject()["link"].toObject(), (QJsonObject{{"type", "none"}}));

        const std::string page = ReadText(folder / "index.html");
        EXPECT_NE(page.find("\"format\":\"reelmark-hotspots\""), std::string::npos);
        // The fixture's description contains an img tag, which must not appear as raw markup in
        // the page.
        EXPECT_EQ(page.find("<img"), std::string::npos);
        EXPECT_EQ(page.find("javascript"), std::string::npos);
        EXPECT_TRUE(fs::exists(folder / "player.js"));
        EXPECT_TRUE(fs::exists(folder / "player.css"));
        // rfind at position 0 checks only that the file starts with the WebVTT signature.
        EXPECT_EQ(ReadText(folder / "hotspots.vtt").rfind("WEBVTT", 0), 0u);
    }
}

// With burnIn set, the callback gets every picture at full size, frames 0 to 89 in order. The JSON
// then drops Outline as the first sequence's effect and holds an empty effect instead.
TEST_F(WebExportTest, BurningInWorksOnEveryPictureInOrderAndLeavesThePageWithoutEffects) {
    std::vector<int> frames;
    WebExporter::Options options;
    options.burnIn = [&frames](Surface& picture, int frame) {
        EXPECT_EQ(picture.Width(), webfixtures::kWidth);
        EXPECT_EQ(picture.Height(), webfixtures::kHeight);
        frames.push_back(frame);
    };
    std::string error;
    ASSERT_EQ(Export(m_out.Path(), options, &error), WebExporter::Result::Done) << error;
    std::vector<int> all(webfixtures::kFrames);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(frames, all);
    const std::string json = ReadText(m_out.Path() / "hotspots.json");
    EXPECT_EQ(json.find("\"effect\":\"Outline\""), std::string::npos);
    EXPECT_NE(json.find("\"effect\":\"\""), std::string::npos);
}

// A folder holding files is refused with NotEmpty and nothing is written. With bOverwrite the
// export goes ahead, but files it did not make stay in place.
TEST_F(WebExportTest, RefusesAFolderWithFilesUnlessAskedAndKeepsTheirFiles) {
    WriteText(m_out.Path() / "notes.txt", "mine");
    std::string error;
    EXPECT_EQ(Export(m_out.Path(), {}, &error), WebExporter::Result::NotEmpty);
    EXPECT_EQ(error, "The folder " + m_out.Path().string() + " is not empty.");
    EXPECT_FALSE(fs::exists(m_out.Path() / "index.html"));

    WebExporter::Options options;
    options.bOverwrite = true;
    ASSERT_EQ(Export(m_out.Path(), options, &error), WebExporter::Result::Done) << error;
    EXPECT_TRUE(fs::exists(m_out.Path() / "index.html"));
    EXPECT_EQ(ReadText(m_out.Path() / "notes.txt"), "mine");
}

// A path naming a file, and a path below a file, fail with a message naming the path. The second
// message is checked only at its start, since a reason may follow.
TEST_F(WebExportTest, TellsWhyItCannotWriteAndLeavesNothingBehind) {
    WriteText(m_out.Path() / "file", "x");
    std::string error;
    EXPECT_EQ(Export(m_out.Path() / "file", {}, &error), WebExporter::Result::Failed);
    EXPECT_EQ(error, (m_out.Path() / "file").string() + " is a file, not a folder.");
    EXPECT_EQ(Export(m_out.Path() / "file" / "below", {}, &error), WebExporter::Result::Failed);
    EXPECT_EQ(error.rfind("Sorry, can't create the folder " + (m_out.Path() / "file/below").string(), 0), 0u)
        << error;

    // Stopped part way: no video under its final or temporary name, no page, and the
    // folder the export made is gone again.
    const fs::path folder = m_out.Path() / "stopped";
    // Returning false from the progress callback stops the export, and the folder it created must
    // then be removed.
    EXPECT_EQ(Export(folder, {}, &error, [](double) { return false; }), WebExporter::Result::Stopped);
    EXPECT_FALSE(fs::exists(folder));
}

// Each case writes a project holding only the header and a video line: no path, a path to no file,
// and a file that exists but is no video. Every case fails with a message starting as given, and
// the output folder is never created.
TEST_F(WebExportTest, ExplainsProjectsWhoseVideoCannotBeUsed) {
    const struct {
        std::string videoLine, message;
    } cases[] = {
        {"", "This project names no video: open one in Reelmark and save the project first."},
        {s_clips->File("missing.avi"), "Can't read the video " + s_clips->File("missing.avi")},
        {s_clips->File("project.hpv"), "Can't read the video " + s_clips->File("project.hpv")},
    };
    for (const auto& c : cases) {
        WriteText(m_out.Path() / "p.hpv",
                  "Reelmark HPV file\r\n-----------------------------\r\n\r\n" + c.videoLine + "\r\n");
        std::ostringstream messages;
        ExportProject source(messages);
        source.Load((m_out.Path() / "p.hpv").string());
        WebProject project;
        project.CopyDocument(source.Doc());
        std::string error;
        EXPECT_EQ(WebExporter().Export(project, (m_out.Path() / "out").string(), {}, {}, &error),
                  WebExporter::Result::Failed);
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_FALSE(fs::exists(m_out.Path() / "out"));
    }
}

// The batch command, run as a user would: no display at all.
int RunReelmark(const std::string& arguments, std::string* output) {
    // env -u removes the display variables so the program has no display to reach, and stderr is
    // merged into the captured output. The result is the exit code, or -1 when the process did not
    // exit normally.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " REELMARK_BIN_DIR
                                "/reelmark " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    output->clear();
    while (std::fgets(buffer, sizeof buffer, pipe)) *output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first run exports MP4 into a new folder. The second, into the now full folder, must exit
// with 1 and the hint about --force. The third forces it, burns in effects and, with no --format,
// writes WebM.
TEST_F(WebExportTest, CommandLineExportsWithoutADisplayAndChecksItsArguments) {
    const std::string project = s_clips->File("project.hpv");
    const std::string folder = (m_out.Path() / "site").string();
    std::string output;
    EXPECT_EQ(RunReelmark("--export-web " + project + " " + folder + " --format mp4", &output), 0) << output;
    EXPECT_TRUE(fs::exists(m_out.Path() / "site" / "video.mp4"));
    EXPECT_EQ(RunReelmark("--export-web " + project + " " + folder, &output), 1);
    EXPECT_NE(output.find("is not empty. Use --force to write into it anyway."), std::string::npos) << output;
    EXPECT_EQ(RunReelmark("--export-web " + project + " " + folder + " --force --burn-in", &output), 0)
        << output;
    EXPECT_TRUE(fs::exists(m_out.Path() / "site" / "video.webm"));

    // Each case must exit with 2 and print the usage text: a format with no value, an unknown
    // format, or an unknown option. When the case is empty, a surplus argument "extra" is appended
    // instead.
    for (const char* bad : {"", "--format ogg", "--format", "--shiny"}) {
        EXPECT_EQ(RunReelmark("--export-web " + project + " " + folder + " " + bad +
                                  (*bad ? "" : " extra"),
                              &output),
                  2)
            << bad;
        EXPECT_NE(output.find("usage: reelmark --export-web"), std::string::npos) << output;
    }
    // A project file that does not exist is a load failure with code 1, not a usage error.
    EXPECT_EQ(RunReelmark("--export-web " + m_out.File("none.hpv") + " " + folder, &output), 1);
    EXPECT_NE(output.find("File error!"), std::string::npos) << output;
}

}  // namespace
