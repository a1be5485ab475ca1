#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <random>

#include "platform/BilinearScale.h"

namespace {

// Noise, so that a sample taken one pixel off or a weight one step off shows.
QImage NoisePicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = random() | 0xff000000u;
    }
    return picture;
}

// What the painter draws for the same picture scaled smoothly over a whole image.
QImage ScaledByQt(const QImage& source, int width, int height) {
    QImage target(width, height, QImage::Format_RGB32);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(0, 0, width, height), source);
    return target;
}

QImage Scaled(const QImage& source, int width, int height, bool bPlain) {
    QImage target(width, height, QImage::Format_RGB32);
    const PictureBytes bytes{source.constBits(), source.width(), source.height(),
                             static_cast<int>(source.bytesPerLine())};
    (bPlain ? ScaleBilinearPlain : ScaleBilinear)(bytes, target.bits(), width, height,
                                                  static_cast<int>(target.bytesPerLine()));
    return target;
}

int LargestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i) largest = std::max(largest, std::abs(p[i] - q[i]));
    }
    return largest;
}

struct ScaleCase {
    int sourceWidth, sourceHeight, width, height;
    bool bCoarseRun;  // shrunk to less than half across: the painter's vector code mixes a run
};

// Qt picks its vector code by the processor; ours follows the AVX2 one. Elsewhere the
// painter's coarse run may fall on other pixels, a few levels apart.
int AllowedDifference(const ScaleCase& c) {
    return c.bCoarseRun && !__builtin_cpu_supports("avx2") ? 16 : 0;
}

class BilinearScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(BilinearScaleTest, GivesThePaintersPixelsAndTheFastCodeMatchesThePlainOne) {
    const ScaleCase c = GetParam();
    const QImage source = NoisePicture(c.sourceWidth, c.sourceHeight);
    const QImage fast = Scaled(source, c.width, c.height, false);
    EXPECT_EQ(fast, Scaled(source, c.width, c.height, true));
    EXPECT_LE(LargestChannelDifference(fast, ScaledByQt(source, c.width, c.height)),
              AllowedDifference(c));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BilinearScaleTest,
    ::testing::Values(ScaleCase{1920, 1080, 1280, 720, false},
                      ScaleCase{1920, 1080, 1000, 563, false},
                      ScaleCase{640, 360, 1280, 720, false}, ScaleCase{720, 576, 1024, 576, false},
                      ScaleCase{33, 17, 100, 50, false}, ScaleCase{101, 3, 61, 2, false},
                      ScaleCase{1, 1, 5, 3, false}, ScaleCase{3, 1, 7, 2, false},
                      ScaleCase{1920, 1080, 1920, 1080, false},
                      ScaleCase{1920, 1080, 840, 620, true}, ScaleCase{1920, 1080, 400, 300, true},
                      ScaleCase{3840, 2160, 1273, 700, true}, ScaleCase{50, 40, 21, 90, true},
                      ScaleCase{37, 5, 3, 2, true},
                      // Rows wider than the painter's pieces of 2048 pixels.
                      ScaleCase{1280, 72, 3000, 170, false}, ScaleCase{5000, 100, 2500, 60, true}));

}  // namespace
