#include "Effects.h"

#include <algorithm>
#include <vector>

#include "FastPaths.h"

namespace filters {
namespace {

Rect Clip(const Frame& f, const Hotspot& h) {
    return ClipToFrame(f, h.left, h.top, h.right, h.bottom);
}

// The ops below keep copies of the layout, not a reference to the frame: pixel stores
// could otherwise alias it, and the compiler would reload the masks for every pixel.

// Multiplies every channel by k / 256 (k < 256). Working on the channel in place, in
// 64 bits, floors exactly as the shifted-down channel would.
struct ScaleChannels {
    uint32_t mask[3];
    uint32_t other;
    uint32_t k;
    ScaleChannels(const Frame& f, uint32_t factor)
        : mask{f.channel[0].mask, f.channel[1].mask, f.channel[2].mask},
          other(f.otherBits),
          k(factor) {}
    uint32_t operator()(uint32_t p) const {
        uint32_t out = p & other;
        for (uint32_t m : mask)
            out |= static_cast<uint32_t>((static_cast<uint64_t>(p & m) * k) >> 8) & m;
        return out;
    }
};

// Moves every channel k / 256 of the way towards full intensity.
struct LiftChannels {
    uint32_t mask[3];
    uint32_t other;
    uint32_t k;
    LiftChannels(const Frame& f, uint32_t factor)
        : mask{f.channel[0].mask, f.channel[1].mask, f.channel[2].mask},
          other(f.otherBits),
          k(factor) {}
    uint32_t operator()(uint32_t p) const {
        uint32_t out = p & other;
        for (uint32_t m : mask) {
            const uint32_t v = p & m;
            out |= v + (static_cast<uint32_t>((static_cast<uint64_t>(m - v) * k) >> 8) & m);
        }
        return out;
    }
};

// Replaces the colour by its luma, computed on a common 16-bit scale so that channels of
// different widths (5-6-5) weigh alike. Channels of 8 bits, the common case, take a
// shorter road with the same result.
struct Grey {
    Channel ch[3];
    uint32_t other;
    uint32_t weight[3];  // Rec. 601 weights (sum 256), times the scale to 16 bits unless 8-bit
    bool bEightBit;
    explicit Grey(const Frame& f)
        : ch{f.channel[0], f.channel[1], f.channel[2]}, other(f.otherBits) {
        static constexpr uint32_t kWeight[3] = {77, 150, 29};
        bEightBit = ch[0].bits == 8 && ch[1].bits == 8 && ch[2].bits == 8;
        for (int i = 0; i < 3; ++i) weight[i] = kWeight[i] * (bEightBit ? 1 : 65535u / ch[i].max);
    }
    uint32_t operator()(uint32_t p) const {
        uint32_t y = 0;
        for (int i = 0; i < 3; ++i) y += weight[i] * ch[i].Get(p);
        y >>= 8;
        uint32_t out = p & other;
        if (bEightBit) return out | (y << ch[0].shift) | (y << ch[1].shift) | (y << ch[2].shift);
        for (const Channel& c : ch) out |= c.Put(std::min((y * (c.max + 1)) >> 16, c.max));
        return out;
    }
};

// Sets the channels to all ones (white) or all zeros (black), keeping other bits.
struct Paint {
    uint32_t other;
    bool bWhite;
    Paint(const Frame& f, bool white) : other(f.otherBits), bWhite(white) {}
    uint32_t operator()(uint32_t p) const { return bWhite ? (p | ~other) : (p & other); }
};

}  // namespace

void Outline(const Frame& f, const Hotspot& h) {
    // Black, white, black: visible on dark and bright pictures alike. Lines grow with the
    // frame so that the outline stays visible on large frames.
    const std::int64_t line = std::max(1, std::min(f.width, f.height) / 240);
    for (int band = 0; band < 3; ++band) {
        const Paint paint(f, band == 1);
        for (std::int64_t i = band * line; i < (band + 1) * line; ++i) {
            const std::int64_t l = h.left + i, t = h.top + i, r = h.right - i, b = h.bottom - i;
            if (l >= r || t >= b) return;
            MapInside(f, ClipToFrame(f, l, t, r, t + 1), paint);                         // top
            if (b - 1 > t) MapInside(f, ClipToFrame(f, l, b - 1, r, b), paint);          // bottom
            MapInside(f, ClipToFrame(f, l, t + 1, l + 1, b - 1), paint);                 // left
            if (r - 1 > l) MapInside(f, ClipToFrame(f, r - 1, t + 1, r, b - 1), paint);  // right
        }
    }
}

namespace {
constexpr uint32_t kSpotlightDim = 90;
constexpr uint32_t kBrightenLift = 100;
}  // namespace

namespace generic {

void Spotlight(const Frame& f, const Hotspot& h) {
    MapOutside(f, Clip(f, h), ScaleChannels(f, kSpotlightDim));
}

void Brighten(const Frame& f, const Hotspot& h) {
    MapInside(f, Clip(f, h), LiftChannels(f, kBrightenLift));
}

void GreyscaleOutside(const Frame& f, const Hotspot& h) { MapOutside(f, Clip(f, h), Grey(f)); }

}  // namespace generic

void Spotlight(const Frame& f, const Hotspot& h) {
    if (!fast::ScaleChannels(f, Clip(f, h), true, kSpotlightDim)) generic::Spotlight(f, h);
}

void Brighten(const Frame& f, const Hotspot& h) {
    if (!fast::LiftChannels(f, Clip(f, h), kBrightenLift)) generic::Brighten(f, h);
}

void GreyscaleOutside(const Frame& f, const Hotspot& h) {
    if (!fast::GreyOutside(f, Clip(f, h))) generic::GreyscaleOutside(f, h);
}

namespace {
// Blocks follow the hotspot's own corner and size, so the pattern moves with it and
// does not change as the hotspot slides off the frame.
int PixelateBlockSize(const Hotspot& h) {
    const std::int64_t shortSide = std::min(h.right - h.left, h.bottom - h.top);
    return static_cast<int>(std::clamp<std::int64_t>(shortSide / 8, 2, 64));
}
}  // namespace

void Pixelate(const Frame& f, const Hotspot& h) {
    if (!fast::Pixelate(f, Clip(f, h), h.left, h.top, PixelateBlockSize(h))) generic::Pixelate(f, h);
}

void generic::Pixelate(const Frame& f, const Hotspot& h) {
    const Rect r = Clip(f, h);
    if (r.Empty()) return;
    const int block = PixelateBlockSize(h);
    auto blockOf = [block](std::int64_t v, std::int64_t origin) {
        return static_cast<int>((v - origin) / block);
    };
    const int firstColumn = blockOf(r.left, h.left);
    const int columns = blockOf(r.right - 1, h.left) - firstColumn + 1;
    std::vector<uint32_t> sums(static_cast<std::size_t>(columns) * 4);

    DispatchPixelSize(f, [&]<int N>() {
        int y0 = r.top;
        while (y0 < r.bottom) {
            const std::int64_t blockBottom = h.top + (blockOf(y0, h.top) + 1) * std::int64_t{block};
            const int y1 = static_cast<int>(std::min<std::int64_t>(blockBottom, r.bottom));
            std::fill(sums.begin(), sums.end(), 0);
            for (int y = y0; y < y1; ++y) {
                const uint8_t* p = f.Row(y) + static_cast<std::ptrdiff_t>(r.left) * N;
                for (int x = r.left; x < r.right; ++x, p += N) {
                    const uint32_t v = LoadPixel<N>(p);
                    uint32_t* s =
                        &sums[static_cast<std::size_t>(blockOf(x, h.left) - firstColumn) * 4];
                    s[0] += f.channel[0].Get(v);
                    s[1] += f.channel[1].Get(v);
                    s[2] += f.channel[2].Get(v);
                    s[3] += 1;
                }
            }
            for (int c = 0; c < columns; ++c) {  // sums become the block's pixel bits
                uint32_t* s = &sums[static_cast<std::size_t>(c) * 4];
                const uint32_t n = s[3];
                s[0] = f.channel[0].Put((s[0] + n / 2) / n) | f.channel[1].Put((s[1] + n / 2) / n) |
                       f.channel[2].Put((s[2] + n / 2) / n);
            }
            for (int y = y0; y < y1; ++y) {
                uint8_t* p = f.Row(y) + static_cast<std::ptrdiff_t>(r.left) * N;
                for (int x = r.left; x < r.right; ++x, p += N) {
                    const uint32_t colour =
                        sums[static_cast<std::size_t>(blockOf(x, h.left) - firstColumn) * 4];
                    StorePixel<N>(p, (LoadPixel<N>(p) & f.otherBits) | colour);
                }
            }
            y0 = y1;
        }
    });
}

namespace {
// A box blur strong enough to hide faces and text, sized by the hotspot.
int BlurRadius(const Hotspot& h) {
    const std::int64_t shortSide = std::min(h.right - h.left, h.bottom - h.top);
    return static_cast<int>(std::clamp<std::int64_t>(shortSide / 16, 1, 32));
}
}  // namespace

void Blur(const Frame& f, const Hotspot& h) {
    if (!fast::Blur(f, Clip(f, h), BlurRadius(h))) generic::Blur(f, h);
}

void generic::Blur(const Frame& f, const Hotspot& h) {
    const Rect r = Clip(f, h);
    if (r.Empty()) return;
    // Samples beyond the rectangle's edges repeat the edge pixel, so nothing outside is
    // read.
    const int radius = BlurRadius(h);
    const int w = r.Width(), hgt = r.Height();
    const uint32_t taps = 2 * radius + 1;
    const uint64_t inverse = (uint64_t{1} << 32) / taps + 1;  // sum * inverse >> 32 == sum / taps
    auto divide = [inverse](uint32_t sum) {
        return static_cast<uint32_t>((static_cast<uint64_t>(sum) * inverse) >> 32);
    };
    auto clampX = [w](int x) { return std::clamp(x, 0, w - 1); };

    // Horizontal pass into three planes, then a vertical pass with running column sums
    // that writes the pixels back row by row.
    std::vector<uint16_t> planes(static_cast<std::size_t>(w) * hgt * 3);
    std::vector<uint32_t> line(static_cast<std::size_t>(w) * 3);
    DispatchPixelSize(f, [&]<int N>() {
        for (int y = 0; y < hgt; ++y) {
            const uint8_t* row = f.Row(r.top + y) + static_cast<std::ptrdiff_t>(r.left) * N;
            for (int x = 0; x < w; ++x) {
                const uint32_t v = LoadPixel<N>(row + static_cast<std::ptrdiff_t>(x) * N);
                for (int c = 0; c < 3; ++c)
                    line[static_cast<std::size_t>(c) * w + x] = f.channel[c].Get(v);
            }
            for (int c = 0; c < 3; ++c) {
                const uint32_t* in = &line[static_cast<std::size_t>(c) * w];
                uint16_t* out = &planes[(static_cast<std::size_t>(c) * hgt + y) * w];
                uint32_t sum = 0;
                for (int k = -radius; k <= radius; ++k) sum += in[clampX(k)];
                for (int x = 0; x < w; ++x) {
                    out[x] = static_cast<uint16_t>(divide(sum));
                    sum += in[clampX(x + radius + 1)];
                    sum -= in[clampX(x - radius)];
                }
            }
        }
        std::vector<uint32_t>& column = line;  // reused: running sums per column and channel
        auto planeRow = [&](int c, int y) {
            return &planes[(static_cast<std::size_t>(c) * hgt + std::clamp(y, 0, hgt - 1)) * w];
        };
        for (int c = 0; c < 3; ++c) {
            uint32_t* sum = &column[static_cast<std::size_t>(c) * w];
            std::fill(sum, sum + w, 0);
            for (int k = -radius; k <= radius; ++k) {
                const uint16_t* in = planeRow(c, k);
                for (int x = 0; x < w; ++x) sum[x] += in[x];
            }
        }
        for (int y = 0; y < hgt; ++y) {
            uint8_t* row = f.Row(r.top + y) + static_cast<std::ptrdiff_t>(r.left) * N;
            const uint32_t* s0 = &column[0];
            const uint32_t* s1 = &column[static_cast<std::size_t>(w)];
            const uint32_t* s2 = &column[static_cast<std::size_t>(w) * 2];
            for (int x = 0; x < w; ++x) {
                uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * N;
                StorePixel<N>(p, (LoadPixel<N>(p) & f.otherBits) | f.channel[0].Put(divide(s0[x])) |
                                     f.channel[1].Put(divide(s1[x])) |
                                     f.channel[2].Put(divide(s2[x])));
            }
            for (int c = 0; c < 3; ++c) {
                uint32_t* sum = &column[static_cast<std::size_t>(c) * w];
                const uint16_t* add = planeRow(c, y + radius + 1);
                const uint16_t* remove = planeRow(c, y - radius);
                for (int x = 0; x < w; ++x) sum[x] += add[x] - remove[x];
            }
        }
    });
}

}  // namespace filters
