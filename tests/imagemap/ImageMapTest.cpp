/*
 * Builds image maps from a document's sequences with BuildImageMap and checks the timed shapes it
 * gives. The checks cover which frames get a shape, each shape's start and end in milliseconds,
 * their order, their link action and their coordinates. MsFromFrame and the line format of
 * ImageMapText are checked too. The fixture empties the sequence list so only the sequences a test
 * adds are exported. Build fills an ImageMapRequest with a 1000 by 1000 picture, last frame 1000
 * and 25 frames per second unless told otherwise.
 */
#include <gtest/gtest.h>

#include <memory>

#include "doc/CMovieDoc.h"
#include "imagemap/ImageMapBuilder.h"
#include "support/ScriptedPrompt.h"

namespace {

struct Key {
    int32_t frame, x1, y1, x2, y2;
};

// A document whose only sequences are those added.
class ImageMapTest : public ::testing::Test {
protected:
    // Removing the default sequence a new document starts with keeps it out of every map.
    ImageMapTest() { m_doc.GetSequences().RemoveAll(); }

    CSequence& AddSequence(const std::vector<Key>& keys, const std::string& url = "page.html") {
        CSequence* sequence = m_doc.CreateSequence();
        for (const Key& k : keys) {
            auto keyframe = std::make_unique<CKeyframe>(k.frame);
            keyframe->SetRect(k.x1, k.y1, k.x2, k.y2);
            sequence->AddKeyframe(std::move(keyframe));
        }
        sequence->SetUrlLink(url);
        return *sequence;
    }

    ImageMap Build(int step, int lastFrame = 1000, FrameRate rate = {25, 1}, int width = 1000,
                   int height = 1000) {
        ImageMapRequest request;
        request.width = width;
        request.height = height;
        request.lastFrame = lastFrame;
        request.step = step;
        request.rate = rate;
        return BuildImageMap(m_doc, request);
    }

    ScriptedPrompt m_prompt;
    CMovieDoc m_doc{m_prompt};
};

std::vector<std::pair<int32_t, int32_t>> Spans(const ImageMap& map) {
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const ImageMapShape& shape : map.shapes) spans.push_back({shape.startMs, shape.endMs});
    return spans;
}

TEST_F(ImageMapTest, StepOfFiveHoldsEachShapeUntilTheNextUpdateAndStopsBeforeTheLastKeyframe) {
    // At 25 fps a frame lasts 40 ms. Keyframes 10 and 22 with step 5 give shapes at frames 10, 15
    // and 20 (400, 600, 800 ms); each ends where the next starts, and the last ends at frame 22,
    // 880 ms.
    AddSequence({{10, 0, 0, 100, 100}, {22, 0, 0, 100, 100}});
    EXPECT_EQ(Spans(Build(5)), (std::vector<std::pair<int32_t, int32_t>>{
                                   {400, 600}, {600, 800}, {800, 880}}));
}

TEST_F(ImageMapTest, StepOfOneGivesAShapeAtEveryFrameUpToTheOneBeforeTheLastKeyframe) {
    // Frames 3 to 6 get shapes, from 120 to 280 ms. Frame 5 is half way from x1 0 to 400, and a
    // 1000-wide picture keeps the scale at one, so x1 is 200.
    AddSequence({{3, 0, 0, 100, 100}, {7, 400, 0, 500, 100}});
    const ImageMap map = Build(1);
    ASSERT_EQ(map.shapes.size(), 4u);
    EXPECT_EQ(map.shapes.front().startMs, 120);
    EXPECT_EQ(map.shapes.back().endMs, 280);
    EXPECT_EQ(map.shapes[2].x1, 200);  // interpolated half way
}

TEST_F(ImageMapTest, ShapesComeInFrameOrderWithSequencesInListOrderWithinAFrame) {
    AddSequence({{4, 0, 0, 10, 10}, {8, 0, 0, 10, 10}}, "b.html");
    AddSequence({{0, 0, 0, 10, 10}, {6, 0, 0, 10, 10}}, "a.html");
    CSequence* current = m_doc.GetCurrentSequence();
    std::vector<std::pair<int32_t, std::string>> order;
    // At a rate of 1000/1 a frame lasts 1 ms, so start times equal frame numbers. At frame 4 both
    // sequences have a shape, and the one added first comes first.
    for (const ImageMapShape& shape : Build(2, 1000, {1000, 1}).shapes)
        order.push_back({shape.startMs, shape.target});
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, std::string>>{
                         {0, "a.html"}, {2, "a.html"}, {4, "b.html"}, {4, "a.html"}, {6, "b.html"}}));
    EXPECT_EQ(m_doc.GetCurrentSequence(), current);
}

TEST_F(ImageMapTest, FramesFromTheLastExportedOneOnGetNoShapes) {
    AddSequence({{0, 0, 0, 10, 10}, {100, 0, 0, 10, 10}});
    // Last frame 35 with step 10: frames 0, 10, 20 and 30 get shapes, and the map ends at 35 × 40
    // = 1400 ms.
    const ImageMap map = Build(10, 35);
    EXPECT_EQ(map.shapes.size(), 4u);  // 0, 10, 20, 30
    EXPECT_EQ(map.endMs, 1400);
}

TEST_F(ImageMapTest, ASequenceWithOneKeyframeGivesNoShape) {
    AddSequence({{5, 0, 0, 10, 10}});
    EXPECT_TRUE(Build(1).shapes.empty());
}

TEST_F(ImageMapTest, PlayFileLinksAreTheRealMediaExtensionsInAnyCase) {
    // The extensions rm, smil, ram, ra and smi match in any case, and "clip.rmx" shows that the
    // whole extension must match.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"clip.rm", true},     {"CLIP.Smil", true}, {"show.ram", true},    {"a.ra", true},
        {"b.smi", true},       {"page.html", false}, {"nodot", false},     {"dir.old/file", false},
        {"ends.", false},      {"clip.rmx", false}};
    for (const auto& [url, bPlay] : cases) {
        // Each case starts from an empty list, so only its own shape is built.
        m_doc.GetSequences().RemoveAll();
        AddSequence({{0, 0, 0, 10, 10}, {1, 0, 0, 10, 10}}, url);
        const ImageMap map = Build(1);
        ASSERT_EQ(map.shapes.size(), 1u) << url;
        EXPECT_EQ(map.shapes[0].action, bPlay ? ImageMapAction::PlayFile : ImageMapAction::Url)
            << url;
        EXPECT_EQ(map.shapes[0].target, url);
    }
}

TEST_F(ImageMapTest, SeekLinksSeekToTheFramesTimeAndEmptyUrlsDoNothing) {
    CSequence& seek = AddSequence({{0, 0, 0, 10, 10}, {1, 0, 0, 10, 10}});
    // 250 frames at 25 fps is 10000 ms, the seekMs expected below.
    seek.SetSeekLink(250);
    AddSequence({{0, 0, 0, 10, 10}, {1, 0, 0, 10, 10}}, "");
    const ImageMap map = Build(1);
    ASSERT_EQ(map.shapes.size(), 2u);
    EXPECT_EQ(map.shapes[0].action, ImageMapAction::Seek);
    EXPECT_EQ(map.shapes[0].seekMs, 10000);
    EXPECT_EQ(map.shapes[1].action, ImageMapAction::None);
}

TEST_F(ImageMapTest, CoordinatesScaleToThePictureAndNegativeOnesBecomeZero) {
    // Coordinates on a 0–1000 scale are mapped to the picture. At 320 by 240, x2 500 becomes 160,
    // y1 250 becomes 60 and y2 2000 becomes 480, which is not held to the picture, while x1 -20
    // becomes 0.
    AddSequence({{0, -20, 250, 500, 2000}, {1, -20, 250, 500, 2000}});
    const ImageMap map = Build(1, 1000, {25, 1}, 320, 240);
    ASSERT_EQ(map.shapes.size(), 1u);
    const ImageMapShape& shape = map.shapes[0];
    EXPECT_EQ(std::vector<int>({shape.x1, shape.y1, shape.x2, shape.y2}),
              std::vector<int>({0, 60, 160, 480}));
}

TEST(MsFromFrameTest, TimesComeFromTheExactRate) {
    EXPECT_EQ(MsFromFrame(30, {30000, 1001}), 1001);  // not 1034 as at a truncated 29 fps
    // Times are cut to whole milliseconds: 29 × 1001 / 30 = 967.6 gives 967, and 1001 / 24 = 41.7
    // gives 41. A zero rate gives 0.
    EXPECT_EQ(MsFromFrame(29, {30000, 1001}), 967);
    EXPECT_EQ(MsFromFrame(17982, {30000, 1001}), 599999);  // ten minutes in, no drift
    EXPECT_EQ(MsFromFrame(250, {25, 1}), 10000);
    EXPECT_EQ(MsFromFrame(1, {24000, 1001}), 41);
    EXPECT_EQ(MsFromFrame(5, {0, 1}), 0);
}

TEST(ImageMapTextTest, EveryLineHasAllItsFieldsAndTextsAreEscaped) {
    ImageMap map;
    map.endMs = 880;
    map.width = 320;
    map.height = 240;
    ImageMapShape url;
    url.x2 = 10;
    url.y2 = 20;
    url.endMs = 40;
    url.action = ImageMapAction::Url;
    url.target = "http://x/a\tb";
    url.text = "two\nlines \\ and\r";
    ImageMapShape seek = url;
    seek.action = ImageMapAction::Seek;
    seek.seekMs = 1001;
    seek.text.clear();
    ImageMapShape none;
    none.action = ImageMapAction::None;
    ImageMapShape play = none;
    play.action = ImageMapAction::PlayFile;
    play.target = "clip.rm";
    map.shapes = {url, seek, none, play};
    // The text starts with a header and a map line (0, end 880, width, height), then has one shape
    // line per shape. Each shape line holds the corners, the start and end in ms, the action word,
    // the target or seek ms, and the text. Tab, line feed, carriage return and backslash become
    // \t, \n, \r and \\, and empty fields keep their tabs.
    EXPECT_EQ(ImageMapText(map),
              "Reelmark image map 1\n"
              "map\t0\t880\t320\t240\n"
              "shape\t0\t0\t10\t20\t0\t40\turl\thttp://x/a\\tb\ttwo\\nlines \\\\ and\\r\n"
              "shape\t0\t0\t10\t20\t0\t40\tseek\t1001\t\n"
              "shape\t0\t0\t0\t0\t0\t0\tnone\t\t\n"
              "shape\t0\t0\t0\t0\t0\t0\tplay\tclip.rm\t\n");
}

}  // namespace
