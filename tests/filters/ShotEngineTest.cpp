#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "TestFrame.h"

namespace {

using Picture = std::function<Rgb(int x, int y)>;

// Three pictures with different layouts and colours.
Rgb Bars(int x, int) {
    static const Rgb kBars[] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};
    return kBars[(x / 8) % 8];
}
Rgb Gradient(int x, int y) { return {x * 3, 60 + y * 2, 220 - x * 2}; }
Rgb Checker(int x, int y) { return ((x / 16) + (y / 12)) % 2 ? Rgb{200, 40, 30} : Rgb{30, 90, 40}; }

Picture Shifted(Picture p, int dx) {
    return [p, dx](int x, int y) { return p(((x + dx) % 64 + 64) % 64, y); };
}
Picture Scaled(Picture p, double k) {
    return [p, k](int x, int y) {
        const Rgb c = p(x, y);
        return Rgb{static_cast<int>(c.r * k), static_cast<int>(c.g * k), static_cast<int>(c.b * k)};
    };
}

struct Shot {
    int start, end;
    bool operator==(const Shot&) const = default;
};

// Feeds frames to the engine the way the program does and collects the shots it reports.
class EngineRun {
public:
    explicit EngineRun(const TestFormat& format = kFormats[5]) : m_format(format) {}

    // Shows picture p as frame n; bFresh asks for a fresh analysis.
    void Show(int n, const Picture& p, bool bFresh = false, int width = 64, int height = 48) {
        TestFrame frame(m_format, width, height);
        frame.Fill(p);
        ShotChangeParams params{};
        params.nResult = bFresh ? 1 : 0;
        params.fThreshold = threshold;
        frame.Run(FilterIndex("Shot-change engine"), 0, 0, 0, 0, n, &params);
        if (params.nResult > 0) {
            shots.push_back({params.nShotStart, params.nShotEnd});
        } else {
            EXPECT_EQ(params.nShotStart + params.nShotEnd, 0) << "a shot without a cut at " << n;
        }
    }

    float threshold = 12.0f;
    std::vector<Shot> shots;

private:
    TestFormat m_format;
};

// Hard cuts between pictures in slow motion, at both sensitivities the program uses.
TEST(ShotEngineTest, ReportsEachShotAtAHardCut) {
    struct Case {
        const TestFormat& format;
        float threshold;
    };
    for (const Case& c :
         {Case{kFormats[5], 12.0f}, Case{kFormats[0], 2.0f}, Case{kFormats[2], 2.0f},
          Case{kFormats[3], 12.0f}, Case{kFormats[5], 0.0f}}) {
        SCOPED_TRACE(std::string(c.format.name) + " " + std::to_string(c.threshold));
        EngineRun run(c.format);
        run.threshold = c.threshold;
        const Picture pictures[] = {Bars, Gradient, Checker, Bars};
        for (int n = 0; n < 40; ++n) run.Show(n, Shifted(pictures[n / 10], n % 10), n == 0);
        EXPECT_EQ(run.shots, (std::vector<Shot>{{0, 9}, {10, 19}, {20, 29}}));
    }
}

TEST(ShotEngineTest, FadesAndMotionAreNotCuts) {
    EngineRun run;
    int n = 0;
    run.Show(n++, Bars, true);
    for (int i = 11; i >= 0; --i) run.Show(n++, Scaled(Bars, i / 12.0));  // fade out
    for (int i = 1; i <= 12; ++i)
        run.Show(n++, Scaled(Gradient, i / 12.0));                        // fade in another picture
    for (int i = 0; i < 12; ++i) run.Show(n++, Shifted(Checker, i * 3));  // fast pan
    for (int i = 0; i < 12; ++i)
        run.Show(n++, Shifted(Gradient, i * 5));  // a pan over the gradient
    // Only the cuts between the four parts.
    EXPECT_EQ(run.shots, (std::vector<Shot>{{0, 24}, {25, 36}}));
}

TEST(ShotEngineTest, SensitivityComesFromTheProgram) {
    EngineRun run;
    run.threshold = 1000.0f;  // nothing is that different
    for (int n = 0; n < 30; ++n) run.Show(n, n < 15 ? Picture(Bars) : Picture(Checker), n == 0);
    EXPECT_TRUE(run.shots.empty());
}

// A cut is confirmed by the frame after it: a single odd frame (a flash) is no shot.
TEST(ShotEngineTest, AFlashIsNotACut) {
    EngineRun run;
    for (int n = 0; n < 20; ++n) run.Show(n, n == 10 ? Picture(Checker) : Shifted(Bars, n), n == 0);
    EXPECT_TRUE(run.shots.empty());
    run.Show(20, Gradient);
    EXPECT_TRUE(run.shots.empty()) << "not before the next frame";
    run.Show(21, Gradient);
    EXPECT_EQ(run.shots, (std::vector<Shot>{{0, 19}}));
}

// Restarts, redraws, seeks and another video never report a shot across them.
TEST(ShotEngineTest, StartsAfreshWhenThePlaybackDoesNotContinue) {
    EngineRun run;
    for (int n = 0; n < 6; ++n) run.Show(n, Bars, n == 0);
    run.Show(6, Gradient, true);  // fresh analysis asked for: no cut reported, a shot starts
    run.Show(6, Gradient);        // the same frame redrawn
    run.Show(7, Checker);
    run.Show(7, Checker);  // redrawn
    run.Show(8, Checker);
    EXPECT_EQ(run.shots, (std::vector<Shot>{{6, 6}}));

    run.Show(9, Bars);  // a cut, but a seek backwards follows before it is confirmed
    run.Show(3, Bars);
    run.Show(4, Bars);
    run.Show(40, Gradient);  // seek forwards
    run.Show(41, Gradient);
    run.Show(42, Bars, true, 80, 48);  // another video: the program starts afresh
    run.Show(43, Bars, false, 80, 48);
    run.Show(44, Checker, false, 80, 48);
    run.Show(45, Checker, false, 80, 48);
    EXPECT_EQ(run.shots, (std::vector<Shot>{{6, 6}, {42, 43}}));

    // Frames dropped in playback still count as continuing: the cut ends the shot just
    // before it. Being into a brighter picture, it is told once that is no flash.
    for (int n = 48; n <= 52; ++n) run.Show(n, Gradient, false, 80, 48);
    EXPECT_EQ(run.shots.back(), (Shot{44, 47}));
}

// Two views of one scene: the same colours in another layout.
TEST(ShotEngineTest, ACutBetweenTwoViewsOfOneSceneIsFound) {
    const Picture left = Gradient;
    const Picture right = [](int x, int y) { return Gradient(63 - x, 47 - y); };
    EngineRun run;
    for (int n = 0; n < 30; ++n) run.Show(n, n < 15 ? left : right, n == 0);
    EXPECT_EQ(run.shots, (std::vector<Shot>{{0, 14}}));
}

// Two views of a dim, low-contrast scene: every colour falls in the same histogram
// bins and the layout changes by little more than its limit, but nothing moves on
// either side of the cut. One odd frame of the other view is no cut.
TEST(ShotEngineTest, ACutBetweenTwoViewsOfADimLowContrastSceneIsFound) {
    const Picture left = [](int x, int y) { return Rgb{20 + x * 3 / 5, 30 + y / 2, 40 - x / 4}; };
    const Picture right = [left](int x, int y) { return left(63 - x, 47 - y); };
    EngineRun run;
    for (int n = 0; n < 30; ++n) run.Show(n, n == 10 ? right : left, n == 0);
    EXPECT_TRUE(run.shots.empty());
    for (int n = 30; n < 40; ++n) run.Show(n, right);
    EXPECT_EQ(run.shots, (std::vector<Shot>{{0, 29}}));
}

// Bright frames amid a slow pan, for 1 to 4 frames, then a real cut to a brighter
// picture: only the cut is a shot.
TEST(ShotEngineTest, FlashesOfUpToFourFramesAreNotCuts) {
    const auto flash = [](Picture p) {
        return [p](int x, int y) {
            const Rgb c = p(x, y);
            return Rgb{std::min(255, c.r + 110), std::min(255, c.g + 110),
                       std::min(255, c.b + 110)};
        };
    };
    for (int length = 1; length <= 4; ++length) {
        SCOPED_TRACE(length);
        EngineRun run;
        for (int n = 0; n < 40; ++n) {
            const Picture scene = Shifted(Checker, n);
            run.Show(n, n >= 12 && n < 12 + length ? flash(scene) : scene, n == 0);
        }
        EXPECT_TRUE(run.shots.empty());
        for (int n = 40; n < 50; ++n) run.Show(n, flash(Gradient));
        EXPECT_EQ(run.shots, (std::vector<Shot>{{0, 39}}));
    }
}

// The program shows the first frame black: that frame is no shot of its own.
TEST(ShotEngineTest, ABlankFirstFrameBelongsToTheShotAfterIt) {
    EngineRun run;
    run.Show(
        0,
        [](int, int) {
            return Rgb{0, 0, 0};
        },
        true);
    for (int n = 1; n < 20; ++n) run.Show(n, n < 10 ? Shifted(Bars, n) : Picture(Checker));
    EXPECT_EQ(run.shots, (std::vector<Shot>{{0, 9}}));
}

// A window resized during playback changes the frame size, not the shot.
TEST(ShotEngineTest, AShotGoesOnAcrossAChangeOfFrameSize) {
    const auto scaled = [](Picture p, int width, int height) {
        return [p, width, height](int x, int y) { return p(x * 64 / width, y * 48 / height); };
    };
    EngineRun run;
    for (int n = 1; n <= 6; ++n) run.Show(n, Gradient, n == 1);
    for (int n = 7; n <= 10; ++n) run.Show(n, scaled(Gradient, 96, 72), false, 96, 72);
    for (int n = 11; n <= 13; ++n) run.Show(n, scaled(Checker, 96, 72), false, 96, 72);
    EXPECT_EQ(run.shots, (std::vector<Shot>{{1, 10}}));
}

}  // namespace
