// Draws the sample clip, a scene that looks like footage, and writes the project that
// goes with it:
//   make-sample-scene frames      raw BGRx pictures on standard output
//   make-sample-scene project CLIP  the HPV project over CLIP on standard output
// Three shots of textured objects moving, turning and growing over textured ground,
// seen by a slowly panning camera. Each object follows straight runs between the
// keyframes of its sequence, so the project's hotspots follow the objects exactly.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "hpv/HpvWriter.h"
#include "model/CSequence.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kShotLength = 50;  // frames; three shots, cuts at 50 and 100
constexpr int kFrames = 3 * kShotLength;

// --- Textures ------------------------------------------------------------------------

// Smooth value noise in [0, 1]: hashed lattice values, blended with a smooth step,
// several octaves.
double Lattice(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

double Noise(double x, double y, uint32_t seed, int octaves = 4) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // floor rather than a cast, so negative coordinates still pick the lattice cell below and
        // the fraction stays in [0, 1).
        const int ix = static_cast<int>(std::floor(x));
        const int iy = static_cast<int>(std::floor(y));
        const double fx = x - ix, fy = y - iy;
        // Smooth step 3t² − 2t³ has zero slope at the cell edges, so the cells join without
        // creases; for example fx = 0.25 gives sx = 0.15625.
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double top =
            Lattice(ix, iy, seed + o) * (1 - sx) + Lattice(ix + 1, iy, seed + o) * sx;
        const double bottom =
            Lattice(ix, iy + 1, seed + o) * (1 - sx) + Lattice(ix + 1, iy + 1, seed + o) * sx;
        // Each octave counts half as much as the one before and has twice its detail, because x
        // and y are doubled after it. Dividing by the sum of the weights keeps the result in [0,
        // 1]; with 4 octaves that sum is 1 + 0.5 + 0.25 + 0.125 = 1.875.
        sum += weight * (top * (1 - sy) + bottom * sy);
        total += weight;
        weight *= 0.5;
        x *= 2;
        y *= 2;
    }
    return sum / total;
}

QColor Mix(QColor a, QColor b, double t) {
    // Clamping lets callers pass sums that leave [0, 1], such as the grass and cloud terms, and
    // get the end colour. fromRgbF is left at its default alpha of 1, so the result is opaque
    // whatever the alpha of a and b.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A picture of the given size, each pixel from its position.
QImage Texture(int width, int height, const std::function<QColor(double x, double y)>& colour) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        // Both formats used here hold one 32-bit QRgb per pixel, so each row is filled directly
        // rather than through setPixel. The colour function gets integer pixel coordinates.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = colour(x, y).rgba();
    }
    return image;
}

// Backgrounds twice the clip's width, so that the camera can pan over them.
QImage Countryside() {
    return Texture(2 * kWidth, kHeight, [](double x, double y) {
        // The horizon wanders between 200 and 240 pixels along x. The noise is read at a fixed y,
        // so it varies in one direction only.
        const double horizon = 200 + 40 * Noise(x / 180, 0.5, 7, 3);
        if (y < horizon) {
            // Only noise above 0.45 makes cloud. Scaling by 2.2 lets the strongest spots reach
            // about 1.2, which Mix clamps to white.
            const double cloud = std::max(0.0, Noise(x / 90, y / 40, 3) - 0.45) * 2.2;
            return Mix(Mix(QColor(90, 140, 210), QColor(190, 215, 240), y / horizon), Qt::white,
                       cloud);
        }
        const double grass = Noise(x / 25, y / 6, 11);
        // The (y − horizon) / 600 term lightens the grass towards the bottom edge.
        return Mix(QColor(60, 110, 40), QColor(150, 170, 70),
                   grass * 1.3 - 0.2 + (y - horizon) / 600);
    });
}

QImage WoodenTable() {
    return Texture(2 * kWidth, kHeight, [](double x, double y) {
        // The sine of y draws horizontal bands about 44 pixels apart (2π·7). Slow noise bends
        // those bands into wood grain.
        const double grain = std::sin(y / 7 + 6 * Noise(x / 200, y / 60, 5)) * 0.5 + 0.5;
        return Mix(QColor(110, 65, 30), QColor(190, 130, 70),
                   grain * 0.7 + 0.3 * Noise(x / 8, y / 3, 9));
    });
}

QImage Street() {
    return Texture(2 * kWidth, kHeight, [](double x, double y) {
        if (y < 170) {  // brick wall
            // Rows are 18 pixels high. Odd rows shift by 20 pixels, half a 40-pixel brick, so the
            // bricks are staggered.
            const int row = static_cast<int>(y / 18);
            const double bx = x + (row % 2) * 20;
            const bool bMortar = std::fmod(y, 18) < 2 || std::fmod(bx, 40) < 2;
            // Whole-number inputs with one octave land exactly on a lattice point, so each brick
            // gets one flat colour from Lattice.
            const QColor brick = Mix(QColor(140, 50, 40), QColor(190, 90, 60),
                                     Noise(static_cast<int>(bx / 40), row, 21, 1));
            return bMortar ? QColor(180, 175, 165)
                           : Mix(brick, Qt::black, 0.3 * Noise(x / 4, y / 4, 2));
        }
        return Mix(QColor(70, 70, 75), QColor(120, 120, 125), Noise(x / 3, y / 3, 31, 3));
    });
}

// Round objects, so that turning keeps them inside their hotspot.
QImage Balloon() {
    return Texture(256, 256, [](double x, double y) {
        const double dx = x / 128 - 1, dy = y / 128 - 1;
        if (dx * dx + dy * dy > 1) return QColor(0, 0, 0, 0);
        // atan2 + π lies in [0, 2π], and dividing by π/6 makes 12 sectors. Their parity alternates
        // red and yellow.
        const bool bStripe = static_cast<int>((std::atan2(dy, dx) + M_PI) / (M_PI / 6)) % 2;
        // Shade peaks at the point (−0.4, −0.4), so the highlight sits up and to the left.
        const double shade = 1 - 0.5 * std::hypot(dx + 0.4, dy + 0.4);
        return Mix(Qt::black, bStripe ? QColor(220, 40, 40) : QColor(250, 210, 60), 0.3 + shade);
    });
}

QImage Wheel() {
    return Texture(256, 256, [](double x, double y) {
        const double dx = x / 128 - 1, dy = y / 128 - 1;
        const double r = std::hypot(dx, dy);
        if (r > 1) return QColor(0, 0, 0, 0);
        if (r > 0.8) return Mix(QColor(20, 20, 20), QColor(60, 60, 60), Noise(x / 3, y / 3, 4, 2));
        // |sin 3θ| is zero every 60°, which gives six thin spokes where it is below 0.12.
        const double spoke = std::fabs(std::sin(3 * std::atan2(dy, dx)));
        return r < 0.15 || spoke < 0.12 ? QColor(200, 200, 210) : QColor(40, 40, 45, 0);
    });
}

QImage Coin() {
    return Texture(256, 256, [](double x, double y) {
        const double dx = x / 128 - 1, dy = y / 128 - 1;
        const double r = std::hypot(dx, dy);
        if (r > 1) return QColor(0, 0, 0, 0);
        // The bools act as 0 or 1. The inner disc gets noise relief and the rim past 0.85 gets a
        // flat 0.6. The band from 0.8 to 0.85 gets neither, which leaves a dark groove.
        const double relief = Noise(x / 14, y / 14, 17, 2) * (r < 0.8) + (r > 0.85) * 0.6;
        // 0.3·(dx − dy) lightens the coin towards the upper right.
        return Mix(QColor(150, 110, 30), QColor(250, 220, 120), relief + 0.3 * (dx - dy));
    });
}

QImage Ball() {
    return Texture(256, 256, [](double x, double y) {
        const double dx = x / 128 - 1, dy = y / 128 - 1;
        const double r = std::hypot(dx, dy);
        if (r > 1) return QColor(0, 0, 0, 0);
        const bool bPatch = Noise(x / 30, y / 30, 41, 1) > 0.6;
        return Mix(Qt::black, bPatch ? QColor(30, 30, 30) : QColor(240, 240, 240),
                   1.1 - 0.8 * std::hypot(dx + 0.35, dy + 0.35));
    });
}

// --- The scene -------------------------------------------------------------------------

// A rectangle in thousandths of the picture at a frame.
struct Key {
    int nFrame;
    // In thousandths, so (1000, 1000) is the bottom-right corner. The same numbers go to both the
    // drawing and the project, which is why hotspots and objects agree.
    HotspotRect rect;
};

// An object of one shot: its picture, where it is at its keyframes (straight runs in
// between), how far it has turned at its first and last frame, and its sequence.
struct SceneObject {
    const char* name;
    const char* description;
    const char* url;  // empty: a jump to seekFrame
    // Used only when url is empty.
    int nSeekFrame;
    // An index into the effect names in WriteProject, for example 2 is "Spotlight".
    int nEffect;  // in the effects library's order
    std::function<QImage()> picture;
    // Sorted by frame. The first and last keys bound the frames in which the object is drawn.
    std::vector<Key> keys;
    double dTurnFrom, dTurnTo;  // degrees
};

const std::vector<SceneObject>& Objects() {
    // Built once, on the first call. WriteFrames pairs pictures[i] with entry i, so the order
    // matters. The first and second objects belong to shot one, and the third and fourth to shots
    // two and three. Scaling x by 640 and y by 360 turns balloon key {80, 300, 200, 513} into 76.8
    // × 76.7 pixels, nearly square.
    static const std::vector<SceneObject> objects = {
        {"balloon",
         "a balloon drifting up and closer",
         "https://www.example.com/",
         0,
         2,
         Balloon,
         {{0, {80, 300, 200, 513}}, {25, {260, 200, 420, 484}}, {49, {480, 60, 700, 451}}},
         -8,
         8},
        {"wheel",
         "the cart's wheel rolling away",
         "",
         100,
         1,
         Wheel,
         {{0, {700, 560, 900, 916}}, {49, {420, 640, 520, 818}}},
         0,
         -300},
        {"coin",
         "a coin spun on the table",
         "https://www.example.org/",
         0,
         3,
         Coin,
         {{50, {400, 250, 600, 606}}, {75, {300, 300, 550, 744}}, {99, {150, 200, 350, 556}}},
         0,
         720},
        {"ball",
         "a ball bouncing down the street",
         "",
         10,
         6,
         Ball,
         {{100, {50, 100, 150, 278}},
          {112, {250, 650, 380, 881}},
          {125, {420, 300, 560, 549}},
          {137, {580, 620, 740, 904}},
          {149, {760, 380, 940, 700}}},
         0,
         360},
    };
    return objects;
}

// The object's place at frame f, and whether it is in the picture then.
bool PlaceAt(const SceneObject& object, int f, QRectF* place, double* turn) {
    const std::vector<Key>& keys = object.keys;
    // Outside its keyframe span the object is not drawn, and place and turn are left unchanged.
    if (f < keys.front().nFrame || f > keys.back().nFrame) return false;
    std::size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].nFrame <= f) ++i;
    const Key& a = keys[i];
    // At the final key there is no next key, so b = a and t = 0.
    const Key& b = i + 1 < keys.size() ? keys[i + 1] : keys[i];
    const double t = b.nFrame == a.nFrame ? 0 : double(f - a.nFrame) / (b.nFrame - a.nFrame);
    const auto lerp = [t](int p, int q) { return p + (q - p) * t; };
    place->setCoords(lerp(a.rect.nX1, b.rect.nX1) * kWidth / 1000,
                     lerp(a.rect.nY1, b.rect.nY1) * kHeight / 1000,
                     lerp(a.rect.nX2, b.rect.nX2) * kWidth / 1000,
                     lerp(a.rect.nY2, b.rect.nY2) * kHeight / 1000);
    // Turning is spread evenly over the object's whole life, not per run. For the wheel at f = 25,
    // turn = −300 · 25/49 ≈ −153°.
    const double u = double(f - keys.front().nFrame) / (keys.back().nFrame - keys.front().nFrame);
    *turn = object.dTurnFrom + (object.dTurnTo - object.dTurnFrom) * u;
    return true;
}

int WriteFrames() {
    const QImage backgrounds[] = {Countryside(), WoodenTable(), Street()};
    std::vector<QImage> pictures;
    for (const SceneObject& object : Objects()) pictures.push_back(object.picture());
    // RGB32 stores 0xffRRGGBB, which in little-endian memory reads B, G, R, x, the raw layout
    // written out below.
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    for (int f = 0; f < kFrames; ++f) {
        const int shot = f / kShotLength;
        const int inShot = f % kShotLength;
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        // The camera pans a little across each shot's ground.
        painter.drawImage(QPointF(-inShot * 3.0 - shot * 60, 0), backgrounds[shot]);
        for (std::size_t i = 0; i < Objects().size(); ++i) {
            QRectF place;
            double turn = 0;
            if (!PlaceAt(Objects()[i], f, &place, &turn)) continue;
            // save and restore give each object an untransformed painter. The translate, rotate,
            // translate-back sequence turns the picture about the centre of its place.
            painter.save();
            painter.translate(place.center());
            painter.rotate(turn);
            painter.translate(-place.width() / 2, -place.height() / 2);
            painter.drawImage(QRectF(QPointF(0, 0), place.size()), pictures[i]);
            painter.restore();
        }
        // A lens darkens the corners a little.
        QRadialGradient vignette(kWidth / 2.0, kHeight / 2.0, kWidth * 0.7);
        vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
        vignette.setColorAt(1.0, QColor(0, 0, 0, 110));
        painter.fillRect(frame.rect(), vignette);
        // The painter must end before the scan lines are read, so the frame holds every drawn
        // layer.
        painter.end();
        for (int y = 0; y < kHeight; ++y) {
            // 4 bytes per pixel, one row at a time. A short write stops the program with status 1.
            if (std::fwrite(frame.constScanLine(y), 4, kWidth, stdout) != kWidth) return 1;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int WriteProject(const std::string& clip) {
    CItemList sequences;
    for (const SceneObject& object : Objects()) {
        auto sequence = std::make_unique<CSequence>();
        sequence->SetName(object.name);
        sequence->m_strDescription = object.description;
        // An empty url starts with its terminating zero, so the object gets a seek link instead.
        if (*object.url) {
            sequence->SetUrlLink(object.url);
        } else {
            sequence->SetSeekLink(object.nSeekFrame);
        }
        sequence->m_nEffect = object.nEffect;
        for (const Key& key : object.keys) {
            auto keyframe = std::make_unique<CKeyframe>(key.nFrame);
            keyframe->SetRect(key.rect.nX1, key.rect.nY1, key.rect.nX2, key.rect.nY2);
            sequence->AddKeyframe(std::move(keyframe));
        }
        sequences.AddTail(std::move(sequence));
    }
    static const char* const kEffects[] = {
        "No effect", "Outline", "Spotlight", "Pixelate", "Blur", "Greyscale outside", "Brighten"};
    // The writer looks up effect names through this callback, which returns false for any index
    // outside the table.
    HpvWriter writer([](int index, std::string* name) {
        if (index < 0 || index >= static_cast<int>(std::size(kEffects))) return false;
        *name = kEffects[index];
        return true;
    });
    std::cout << writer.Format(clip, sequences);
    return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    // Each command needs its exact argument count. Anything else prints the usage and exits with
    // 2.
    if (command == "frames" && argc == 2) return WriteFrames();
    if (command == "project" && argc == 3) return WriteProject(argv[2]);
    std::fprintf(stderr, "usage: %s frames | project CLIP\n", argv[0]);
    return 2;
}
