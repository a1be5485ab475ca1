#include "FastPaths.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// The loops below are written so that the compiler can work on many pixels at once:
// fixed channel positions, no branch per pixel, loads and stores through memcpy. This
// file is built with full optimisation, and on processors with AVX2 the same loops run
// compiled for it.

namespace filters::fast {
namespace {

// Channels on bytes 0, 1 and 2 of the pixel, in any order (32 or 24 bits).
bool ChannelsAreLowBytes(const Frame& f) {
    if (f.bytesPerPixel < 3) return false;
    uint32_t all = 0;
    for (const Channel& c : f.channel) {
        if (c.bits != 8 || c.shift % 8 != 0) return false;
        all |= c.mask;
    }
    return all == 0xFFFFFF;
}

// Three 5-bit channels filling bits 0 to 14 of a 16-bit pixel, in any order.
bool ChannelsAre555(const Frame& f) {
    if (f.bytesPerPixel != 2) return false;
    uint32_t all = 0;
    for (const Channel& c : f.channel) {
        if (c.bits != 5 || c.shift % 5 != 0) return false;
        all |= c.mask;
    }
    return all == 0x7FFF;
}

#define FAST_INLINE [[gnu::always_inline]] inline

std::atomic<bool> g_bUseVectorExtensions{true};

// Whether to take the roads compiled for AVX2.
bool UseAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool bAvx2 = __builtin_cpu_supports("avx2");
    return bAvx2 && g_bUseVectorExtensions.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// Applies op to the pixels [x0, x1) of a row of Word-sized pixels (or, for byte-wise
// ops, to the bytes [x0, x1)).
template <class Word, class Op>
FAST_INLINE void MapWords(uint8_t* row, int x0, int x1, const Op& op) {
    uint8_t* p = row + static_cast<std::ptrdiff_t>(x0) * static_cast<std::ptrdiff_t>(sizeof(Word));
    const int count = x1 - x0;
    for (int i = 0; i < count; ++i, p += sizeof(Word)) {
        Word value;
        std::memcpy(&value, p, sizeof(Word));
        value = op(value);
        std::memcpy(p, &value, sizeof(Word));
    }
}

// Calls span(row, x0, x1) for the pixels of r, or of the frame outside r.
template <class Span>
FAST_INLINE void ForEachSpan(const Frame& f, const Rect& r, bool bOutside, const Span& span) {
    if (!bOutside) {
        if (r.Empty()) return;
        for (int y = r.top; y < r.bottom; ++y) span(f.Row(y), r.left, r.right);
        return;
    }
    for (int y = 0; y < f.height; ++y) {
        if (r.Empty() || y < r.top || y >= r.bottom) {
            span(f.Row(y), 0, f.width);
        } else {
            span(f.Row(y), 0, r.left);
            span(f.Row(y), r.right, f.width);
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
template <class Span>
__attribute__((target("avx2"))) void ForEachSpanAvx2(const Frame& f, const Rect& r, bool bOutside,
                                                     const Span& span) {
    ForEachSpan(f, r, bOutside, span);
}
#endif

template <class Span>
void ForEachSpanPlain(const Frame& f, const Rect& r, bool bOutside, const Span& span) {
    ForEachSpan(f, r, bOutside, span);
}

template <class Span>
void Run(const Frame& f, const Rect& r, bool bOutside, const Span& span) {
#if defined(__x86_64__) || defined(__i386__)
    if (UseAvx2()) return ForEachSpanAvx2(f, r, bOutside, span);
#endif
    ForEachSpanPlain(f, r, bOutside, span);
}

// A span of Word-sized pixels, or of bytes for ops that treat every byte alike.
template <class Word, int Scale, class Op>
struct WordSpan {
    Op op;
    FAST_INLINE void operator()(uint8_t* row, int x0, int x1) const {
        MapWords<Word>(row, x0 * Scale, x1 * Scale, op);
    }
};
template <class Word, int Scale = 1, class Op>
WordSpan<Word, Scale, Op> SpanOf(Op op) {
    return {op};
}

// --- Scaling every channel by k / 256 -------------------------------------------------
// Two channels a byte apart from each other's reach share one multiplication: with
// k < 256 a product of one 8-bit channel stays inside its own 16 bits.

struct Scale32 {
    uint32_t k;
    FAST_INLINE uint32_t operator()(uint32_t p) const {
        return (p & 0xFF000000u) | ((((p & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) |
               ((((p & 0xFF00u) * k) >> 8) & 0xFF00u);
    }
};
struct ScaleByte {
    uint32_t k;
    FAST_INLINE uint8_t operator()(uint8_t c) const { return static_cast<uint8_t>((c * k) >> 8); }
};
// A 5-bit channel c times k / 256, in 16 bits (c * k < 2^13): the vectoriser keeps 16
// pixels to a vector where 32-bit products would halve them.
FAST_INLINE uint16_t Times(uint16_t c, uint16_t k) {
    return static_cast<uint16_t>(static_cast<uint16_t>(c * k) >> 8);
}
struct Scale555 {
    uint16_t k;
    FAST_INLINE uint16_t operator()(uint16_t p) const {
        return static_cast<uint16_t>((p & 0x8000) | Times((p >> 10) & 0x1F, k) << 10 |
                                     Times((p >> 5) & 0x1F, k) << 5 | Times(p & 0x1F, k));
    }
};

// --- Lifting every channel k / 256 of the way to full intensity ------------------------
// What a channel lacks to full intensity is its complement.

struct Lift32 {
    uint32_t k;
    FAST_INLINE uint32_t operator()(uint32_t p) const {
        const uint32_t lack = ~p;
        return p + ((((lack & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) +
               ((((lack & 0xFF00u) * k) >> 8) & 0xFF00u);
    }
};
struct LiftByte {
    uint32_t k;
    FAST_INLINE uint8_t operator()(uint8_t c) const {
        return static_cast<uint8_t>(c + (((255u - c) * k) >> 8));
    }
};
struct Lift555 {
    uint16_t k;
    FAST_INLINE uint16_t operator()(uint16_t p) const {
        const auto lack = static_cast<uint16_t>(~p);
        return static_cast<uint16_t>(p + (Times((lack >> 10) & 0x1F, k) << 10) +
                                     (Times((lack >> 5) & 0x1F, k) << 5) + Times(lack & 0x1F, k));
    }
};

// --- Luma -------------------------------------------------------------------------------
// Rec. 601 weights summing to 256, as the general code uses them.

template <int RedShift, int BlueShift>
struct Grey32 {
    FAST_INLINE uint32_t operator()(uint32_t p) const {
        const uint32_t y = (77 * ((p >> RedShift) & 0xFF) + 150 * ((p >> 8) & 0xFF) +
                            29 * ((p >> BlueShift) & 0xFF)) >>
                           8;
        return (p & 0xFF000000u) | y * 0x010101u;
    }
};

// 24-bit pixels are read as their three bytes.
template <int RedByte, int BlueByte>
struct Grey24Span {
    FAST_INLINE void operator()(uint8_t* row, int x0, int x1) const {
        uint8_t* p = row + static_cast<std::ptrdiff_t>(x0) * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
            const auto y = static_cast<uint8_t>((77 * p[RedByte] + 150 * p[1] + 29 * p[BlueByte]) >> 8);
            p[0] = p[1] = p[2] = y;
        }
    }
};

// The general code weighs 5-bit channels by 2114 (65535 / 31) and takes
// ((2114 * sum) >> 8) * 32 >> 16: the same as the high half of 2114 * sum shifted
// by 3, and sum (at most 256 * 31) fits in 16 bits.
struct Grey555 {
    FAST_INLINE uint16_t operator()(uint16_t p) const {
        const auto sum = static_cast<uint16_t>(77 * ((p >> 10) & 0x1F) + 150 * ((p >> 5) & 0x1F) +
                                               29 * (p & 0x1F));
        const auto high = static_cast<uint16_t>((static_cast<uint32_t>(sum) * 2114u) >> 16);
        const auto y = static_cast<uint16_t>(std::min<uint16_t>(high >> 3, 31));
        return static_cast<uint16_t>((p & 0x8000) | (y << 10) | (y << 5) | y);
    }
};

// --- Layouts known when compiling ------------------------------------------------------
// Spread, a pixel's three channels lie in one 64-bit word 21 bits apart: a block of up
// to 64 x 64 pixels of 8-bit channels sums to less than 2^21 in each field, so one
// addition sums all three.

template <int Bytes, uint32_t RedMask, uint32_t GreenMask, uint32_t BlueMask>
struct FixedLayout {
    static constexpr int kBytes = Bytes;
    static constexpr uint32_t kChannels = RedMask | GreenMask | BlueMask;
    static constexpr uint64_t kField = (uint64_t{1} << 21) - 1;

    static constexpr uint32_t kMask[3] = {RedMask, GreenMask, BlueMask};
    FAST_INLINE static uint32_t Get(uint32_t v, int c) {
        return (v & kMask[c]) >> std::countr_zero(kMask[c]);
    }
    FAST_INLINE static uint32_t Put(uint32_t value, int c) {
        return (value << std::countr_zero(kMask[c])) & kMask[c];
    }
    FAST_INLINE static uint64_t Spread(uint32_t v) {
        return static_cast<uint64_t>(Get(v, 0)) | static_cast<uint64_t>(Get(v, 1)) << 21 |
               static_cast<uint64_t>(Get(v, 2)) << 42;
    }

    // The spread sum of a row's pixels [x0, x1), at most 64 of them.
    FAST_INLINE static uint64_t SumRow(const uint8_t* row, int x0, int x1) {
        if constexpr (Bytes == 4 || Bytes == 2) {
            // Two 32-bit sums that a 64-pixel run cannot overflow, which the
            // vectoriser runs eight pixels at a time: the channels at the ends of the
            // pixel side by side, the middle one alone.
            using Word = std::conditional_t<Bytes == 4, uint32_t, uint16_t>;
            constexpr uint32_t kLow = Bytes == 4 ? 0xFF : 0x1F;
            constexpr uint32_t kMiddle = Bytes == 4 ? 0xFF00 : 0x3E0;
            constexpr uint32_t kHigh = Bytes == 4 ? 0xFF0000 : 0x7C00;
            constexpr int kHighShift = Bytes == 4 ? 0 : 6;  // the high channel to bit 16
            uint32_t ends = 0, middle = 0;
            for (int x = x0; x < x1; ++x) {
                Word v;
                std::memcpy(&v, row + static_cast<std::ptrdiff_t>(x) * Bytes, Bytes);
                ends += (v & kLow) | ((v & kHigh) << kHighShift);
                middle += v & kMiddle;
            }
            const uint32_t sums[3] = {ends & 0xFFFF, middle >> std::countr_zero(kMiddle),
                                      ends >> 16};
            // sums by position from the pixel's low end; the spread word by channel.
            auto at = [&sums](uint32_t mask) -> uint64_t {
                return sums[mask == kLow ? 0 : mask == kMiddle ? 1 : 2];
            };
            return at(RedMask) | at(GreenMask) << 21 | at(BlueMask) << 42;
        } else {
            uint64_t sum = 0;
            for (int x = x0; x < x1; ++x)
                sum += Spread(LoadPixel<Bytes>(row + static_cast<std::ptrdiff_t>(x) * Bytes));
            return sum;
        }
    }

    // The mean of n pixels whose spread values add up to sums, rounded as the general
    // code rounds it, as pixel bits.
    static uint32_t Mean(uint64_t sums, uint32_t n) {
        auto mean = [n](uint64_t sum) { return static_cast<uint32_t>((sum + n / 2) / n); };
        return Put(mean(sums & kField), 0) | Put(mean((sums >> 21) & kField), 1) |
               Put(mean(sums >> 42), 2);
    }
};

struct BlockGrid {
    const Frame* pFrame;
    Rect r;
    std::int64_t originY;
    int block;
    std::vector<int> columns;  // left edges of the block columns in r, then r.right
};

template <class Layout>
FAST_INLINE void PixelateBlocks(const BlockGrid& grid, std::vector<uint64_t>& sums,
                                std::vector<uint32_t>& colours) {
    constexpr int N = Layout::kBytes;
    const Frame& f = *grid.pFrame;
    const Rect& r = grid.r;
    const std::size_t count = grid.columns.size() - 1;
    int y0 = r.top;
    while (y0 < r.bottom) {
        const std::int64_t blockBottom =
            grid.originY + ((y0 - grid.originY) / grid.block + 1) * std::int64_t{grid.block};
        const int y1 = static_cast<int>(std::min<std::int64_t>(blockBottom, r.bottom));
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = f.Row(y);
            for (std::size_t c = 0; c < count; ++c)
                sums[c] += Layout::SumRow(row, grid.columns[c], grid.columns[c + 1]);
        }
        for (std::size_t c = 0; c < count; ++c) {
            const auto n = static_cast<uint32_t>((grid.columns[c + 1] - grid.columns[c]) * (y1 - y0));
            colours[c] = Layout::Mean(sums[c], n);
        }
        for (int y = y0; y < y1; ++y) {
            uint8_t* row = f.Row(y);
            for (std::size_t c = 0; c < count; ++c) {
                // Read once: to the compiler, the pixel stores below might change them.
                const uint32_t colour = colours[c];
                const int x0 = grid.columns[c], x1 = grid.columns[c + 1];
                for (int x = x0; x < x1; ++x) {
                    uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * N;
                    StorePixel<N>(p, (LoadPixel<N>(p) & ~Layout::kChannels) | colour);
                }
            }
        }
        y0 = y1;
    }
}

#if defined(__x86_64__) || defined(__i386__)
template <class Layout>
__attribute__((target("avx2"))) void PixelateBlocksAvx2(const BlockGrid& grid,
                                                        std::vector<uint64_t>& sums,
                                                        std::vector<uint32_t>& colours) {
    PixelateBlocks<Layout>(grid, sums, colours);
}
#endif

template <class Layout>
void PixelateBlocksPlain(const BlockGrid& grid, std::vector<uint64_t>& sums,
                         std::vector<uint32_t>& colours) {
    PixelateBlocks<Layout>(grid, sums, colours);
}

template <class Layout>
void RunPixelate(const BlockGrid& grid) {
    std::vector<uint64_t> sums(grid.columns.size() - 1);
    std::vector<uint32_t> colours(sums.size());
#if defined(__x86_64__) || defined(__i386__)
    if (UseAvx2()) return PixelateBlocksAvx2<Layout>(grid, sums, colours);
#endif
    PixelateBlocksPlain<Layout>(grid, sums, colours);
}

// --- Box blur, a pixel at a time ------------------------------------------------------------
// The road for processors without AVX2 (the vector road follows below): the general
// code's two passes and roundings. The horizontal pass takes its running
// sums from prefix sums of the row (edge pixels repeated) with the three channels
// spread over one 64-bit word, 21 bits apart: one addition per pixel for all three, and
// a difference of two prefix sums holds each channel's window sum whole, as sums of
// integers do whatever they add up to. Everything else runs many pixels at a time.

struct BlurBuffers {
    std::vector<uint16_t> planes;  // per channel, the rows after the horizontal pass
    std::vector<uint64_t> prefix;  // spread sums of a row's first i pixels, edges repeated
    std::vector<uint32_t> column;  // per channel, the vertical running sums
};

template <class Layout>
FAST_INLINE void BlurRect(const Frame& f, const Rect& r, int radius, BlurBuffers& b) {
    constexpr int N = Layout::kBytes;
    constexpr uint64_t kField = (uint64_t{1} << 21) - 1;
    const int w = r.Width(), hgt = r.Height();
    const int taps = 2 * radius + 1;
    const uint64_t inverse = (uint64_t{1} << 32) / static_cast<uint32_t>(taps) + 1;
    auto divide = [inverse](uint32_t sum) {
        return static_cast<uint32_t>((static_cast<uint64_t>(sum) * inverse) >> 32);
    };
    const auto plane = static_cast<std::size_t>(w) * static_cast<std::size_t>(hgt);
    uint64_t* prefix = b.prefix.data();
    for (int y = 0; y < hgt; ++y) {
        const uint8_t* row = f.Row(r.top + y) + static_cast<std::ptrdiff_t>(r.left) * N;
        const uint64_t first = Layout::Spread(LoadPixel<N>(row));
        const uint64_t last =
            Layout::Spread(LoadPixel<N>(row + static_cast<std::ptrdiff_t>(w - 1) * N));
        uint64_t run = 0;
        std::size_t i = 0;
        prefix[i++] = 0;
        for (int k = 0; k < radius; ++k) prefix[i++] = run += first;
        for (int x = 0; x < w; ++x)
            prefix[i++] = run += Layout::Spread(LoadPixel<N>(row + static_cast<std::ptrdiff_t>(x) * N));
        for (int k = 0; k < radius; ++k) prefix[i++] = run += last;

        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        uint16_t* out0 = &b.planes[at];
        uint16_t* out1 = &b.planes[plane + at];
        uint16_t* out2 = &b.planes[2 * plane + at];
        for (int x = 0; x < w; ++x) {
            const uint64_t window = prefix[x + taps] - prefix[x];
            out0[x] = static_cast<uint16_t>(divide(static_cast<uint32_t>(window & kField)));
            out1[x] = static_cast<uint16_t>(divide(static_cast<uint32_t>((window >> 21) & kField)));
            out2[x] = static_cast<uint16_t>(divide(static_cast<uint32_t>(window >> 42)));
        }
    }
    auto planeRow = [&](int c, int y) {
        return &b.planes[static_cast<std::size_t>(c) * plane +
                         static_cast<std::size_t>(std::clamp(y, 0, hgt - 1)) *
                             static_cast<std::size_t>(w)];
    };
    uint32_t* sums[3];
    for (int c = 0; c < 3; ++c) {
        sums[c] = &b.column[static_cast<std::size_t>(c) * static_cast<std::size_t>(w)];
        std::fill(sums[c], sums[c] + w, 0);
        for (int k = -radius; k <= radius; ++k) {
            const uint16_t* in = planeRow(c, k);
            for (int x = 0; x < w; ++x) sums[c][x] += in[x];
        }
    }
    for (int y = 0; y < hgt; ++y) {
        uint8_t* row = f.Row(r.top + y) + static_cast<std::ptrdiff_t>(r.left) * N;
        const uint32_t *s0 = sums[0], *s1 = sums[1], *s2 = sums[2];
        for (int x = 0; x < w; ++x) {
            uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * N;
            StorePixel<N>(p, (LoadPixel<N>(p) & ~Layout::kChannels) | Layout::Put(divide(s0[x]), 0) |
                                 Layout::Put(divide(s1[x]), 1) | Layout::Put(divide(s2[x]), 2));
        }
        for (int c = 0; c < 3; ++c) {
            const uint16_t* add = planeRow(c, y + radius + 1);
            const uint16_t* remove = planeRow(c, y - radius);
            uint32_t* sum = sums[c];
            for (int x = 0; x < w; ++x) sum[x] += add[x] - remove[x];
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
// --- Box blur, a vector of pixels at a time (AVX2) ------------------------------------------
// For 32-bit and 24-bit frames whose channels are bytes 0 to 2, eight pixels to a
// vector, and for 5-5-5 frames, sixteen. A vector of pixels is split into parts that
// hold one channel value (or byte) in each 16-bit lane: a window of at most 65 values
// sums to less than 2^16, lanes add and subtract modulo 2^16 without carrying into each
// other, and BoxDivisor divides a sum exactly in one 16-bit multiplication. The
// horizontal pass turns bands of rows on their side, so that its running sums also move
// a whole vector at a time; the vertical pass keeps a running sum for every lane of a
// row.

#define AVX2_FN __attribute__((target("avx2")))

// floor(sum / taps) as ((sum * multiplier) >> 16) >> shift, for odd taps from 3 to 65
// and sums up to 255 * taps. With 2^shift < taps < 2^(shift + 1), the multiplier
// ceil(2^(16 + shift) / taps) fits in 16 bits, and multiplier * taps exceeds
// 2^(16 + shift) by some e < taps. The quotient then comes out sum * e / 2^(16 + shift)
// / taps above sum / taps, and sum * e < 16575 * 2^(shift + 1) < 2^(16 + shift): less
// than 1 / taps, which never carries a quotient to the next integer.
struct BoxDivisor {
    int shift;
    uint16_t multiplier;
    explicit BoxDivisor(int taps)
        : shift(std::bit_width(static_cast<unsigned>(taps)) - 1),
          multiplier(static_cast<uint16_t>(
              ((uint32_t{1} << (16 + shift)) + static_cast<uint32_t>(taps) - 1) /
              static_cast<uint32_t>(taps))) {}
};

struct VectorDivisor {
    __m256i multiplier;
    __m128i shift;
    AVX2_FN explicit VectorDivisor(const BoxDivisor& d)
        : multiplier(_mm256_set1_epi16(static_cast<short>(d.multiplier))),
          shift(_mm_cvtsi32_si128(d.shift)) {}
    // The window mean of every 16-bit lane from its window sum.
    AVX2_FN __m256i Divide(__m256i sums) const {
        return _mm256_srl_epi16(_mm256_mulhi_epu16(sums, multiplier), shift);
    }
};

AVX2_FN inline __m256i LoadVector(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
AVX2_FN inline void StoreVector(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// Rows of eight 32-bit values become columns and columns rows.
AVX2_FN inline void Transpose(__m256i (&v)[8]) {
    __m256i t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(v[i], v[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(v[i], v[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        v[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
        v[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
    }
}

// The same for sixteen rows of sixteen 16-bit values: each half of the vectors is
// transposed in 8 x 8 blocks, then the blocks trade places.
AVX2_FN inline void Transpose(__m256i (&v)[16]) {
    __m256i a[16], b[16];
    for (int i = 0; i < 16; i += 2) {  // a[i]: columns 0-3 of rows i and i + 1, a[i + 1]: 4-7
        a[i] = _mm256_unpacklo_epi16(v[i], v[i + 1]);
        a[i + 1] = _mm256_unpackhi_epi16(v[i], v[i + 1]);
    }
    for (int i = 0; i < 16; i += 4) {  // b[i + k]: columns 2k and 2k + 1 of rows i to i + 3
        b[i] = _mm256_unpacklo_epi32(a[i], a[i + 2]);
        b[i + 1] = _mm256_unpackhi_epi32(a[i], a[i + 2]);
        b[i + 2] = _mm256_unpacklo_epi32(a[i + 1], a[i + 3]);
        b[i + 3] = _mm256_unpackhi_epi32(a[i + 1], a[i + 3]);
    }
    for (int i = 0; i < 16; i += 8) {  // a[i + c]: column c of rows i to i + 7
        for (int k = 0; k < 4; ++k) {
            a[i + 2 * k] = _mm256_unpacklo_epi64(b[i + k], b[i + 4 + k]);
            a[i + 2 * k + 1] = _mm256_unpackhi_epi64(b[i + k], b[i + 4 + k]);
        }
    }
    for (int c = 0; c < 8; ++c) {  // each 128-bit half holds columns c and c + 8
        v[c] = _mm256_permute2x128_si256(a[c], a[8 + c], 0x20);
        v[c + 8] = _mm256_permute2x128_si256(a[c], a[8 + c], 0x31);
    }
}

// Eight 32-bit pixels; the parts are the even and the odd bytes.
struct Bytes32 {
    static constexpr int kBytes = 4, kPixels = 8, kParts = 2;
    AVX2_FN static __m256i Load(const uint8_t* p) { return LoadVector(p); }
    // Byte 3 of the frame's pixels stays as it is.
    AVX2_FN static void Store(uint8_t* p, __m256i v) {
        StoreVector(p, _mm256_blendv_epi8(v, LoadVector(p),
                                          _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
    }
    AVX2_FN static void Split(__m256i v, __m256i (&parts)[kParts]) {
        parts[0] = _mm256_and_si256(v, _mm256_set1_epi16(0xFF));
        parts[1] = _mm256_srli_epi16(v, 8);
    }
    AVX2_FN static __m256i Join(const __m256i (&parts)[kParts]) {
        return _mm256_or_si256(parts[0], _mm256_slli_epi16(parts[1], 8));
    }
};

// Eight 24-bit pixels, each widened to four bytes (the fourth zero) as Bytes32 works on
// them; exactly their 24 bytes are read and written.
struct Bytes24 : Bytes32 {
    static constexpr int kBytes = 3;
    AVX2_FN static __m256i Load(const uint8_t* p) {
        const __m256i bytes =
            _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
        // Pixels 0-3 are bytes 0-11 of the low half, pixels 4-7 bytes 4-15 of the high half.
        const __m256i widen =
            _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                             4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
        return _mm256_shuffle_epi8(bytes, widen);
    }
    AVX2_FN static void Store(uint8_t* p, __m256i v) {
        const __m256i narrow =
            _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                             0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i packed = _mm256_shuffle_epi8(v, narrow);
        const __m128i high = _mm256_extracti128_si256(packed, 1);
        // Bytes 12-15 of the first store are pixel 4's, which the second store writes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 12), high);
        const auto last = static_cast<uint32_t>(_mm_extract_epi32(high, 2));
        std::memcpy(p + 20, &last, 4);
    }
};

// Sixteen 5-5-5 pixels; the parts are the three channels.
struct Bits555 {
    static constexpr int kBytes = 2, kPixels = 16, kParts = 3;
    AVX2_FN static __m256i Load(const uint8_t* p) { return LoadVector(p); }
    // Bit 15 of the frame's pixels stays as it is.
    AVX2_FN static void Store(uint8_t* p, __m256i v) {
        const __m256i kept =
            _mm256_and_si256(LoadVector(p), _mm256_set1_epi16(static_cast<short>(0x8000)));
        StoreVector(p, _mm256_or_si256(v, kept));
    }
    AVX2_FN static void Split(__m256i v, __m256i (&parts)[kParts]) {
        const __m256i channel = _mm256_set1_epi16(0x1F);
        parts[0] = _mm256_and_si256(v, channel);
        parts[1] = _mm256_and_si256(_mm256_srli_epi16(v, 5), channel);
        parts[2] = _mm256_and_si256(_mm256_srli_epi16(v, 10), channel);
    }
    AVX2_FN static __m256i Join(const __m256i (&parts)[kParts]) {
        return _mm256_or_si256(_mm256_or_si256(parts[0], _mm256_slli_epi16(parts[1], 5)),
                               _mm256_slli_epi16(parts[2], 10));
    }
};

// The first n pixels of a vector at p, through a buffer when n is short of a whole
// vector so that nothing beyond them is read or written.
template <class Pixels>
AVX2_FN __m256i LoadSome(const uint8_t* p, int n) {
    if (n == Pixels::kPixels) return Pixels::Load(p);
    uint8_t buffer[32] = {};
    std::memcpy(buffer, p, static_cast<std::size_t>(n) * Pixels::kBytes);
    return Pixels::Load(buffer);
}
template <class Pixels>
AVX2_FN void StoreSome(uint8_t* p, int n, __m256i v) {
    if (n == Pixels::kPixels) return Pixels::Store(p, v);
    uint8_t buffer[32] = {};
    const std::size_t bytes = static_cast<std::size_t>(n) * Pixels::kBytes;
    std::memcpy(buffer, p, bytes);
    Pixels::Store(buffer, v);
    std::memcpy(p, buffer, bytes);
}

// Adds the parts of add and subtracts those of remove.
template <class Pixels>
AVX2_FN void Slide(__m256i (&sums)[Pixels::kParts], __m256i add, __m256i remove) {
    __m256i in[Pixels::kParts], out[Pixels::kParts];
    Pixels::Split(add, in);
    Pixels::Split(remove, out);
    for (int k = 0; k < Pixels::kParts; ++k)
        sums[k] = _mm256_sub_epi16(_mm256_add_epi16(sums[k], in[k]), out[k]);
}

template <class Pixels>
AVX2_FN __m256i Means(const VectorDivisor& divisor, const __m256i (&sums)[Pixels::kParts]) {
    __m256i means[Pixels::kParts];
    for (int k = 0; k < Pixels::kParts; ++k) means[k] = divisor.Divide(sums[k]);
    return Pixels::Join(means);
}

// The rectangle's rows after the horizontal pass live in a ring: a band of P rows (P
// the pixels of a vector) adds P rows while the vertical pass still needs the
// 2 * radius + 1 above the next row it writes. The frame's rows are still in the cache
// when the vertical pass writes them back.
struct VectorBlur {
    const Frame* pFrame;
    Rect r;
    int radius;
    VectorDivisor divisor;
    std::size_t rowBytes;  // of a row of the ring, whole vectors
    int ringRows;
    uint8_t* ring;   // rows after the horizontal pass, as the vectors hold them
    uint8_t* band;   // a band of rows on its side, one column of it per vector
    uint16_t* sums;  // the vertical running sums, the parts of every vector of a row

    // Row y of the horizontal means, edge rows repeated beyond the rectangle.
    uint8_t* MeansRow(int y) const {
        const int row = std::clamp(y, 0, r.Height() - 1) % ringRows;
        return ring + static_cast<std::size_t>(row) * rowBytes;
    }
};

// The horizontal pass over the band of rows from y0: the band is turned on its side,
// with the edge columns repeated radius times beyond either end, and the window slides
// down it.
template <class Pixels>
AVX2_FN void MeansOfBand(const VectorBlur& b, int y0) {
    constexpr int P = Pixels::kPixels;
    const Frame& f = *b.pFrame;
    const int w = b.r.Width(), hgt = b.r.Height(), taps = 2 * b.radius + 1;
    const int columns = static_cast<int>(b.rowBytes / 32) * P + taps;  // the band's vectors
    const VectorDivisor divisor = b.divisor;
    uint8_t* const band = b.band;
    auto column = [band](int i) { return band + static_cast<std::ptrdiff_t>(i) * 32; };
    const uint8_t* rows[P];
    uint8_t* means[P];
    for (int i = 0; i < P; ++i) {
        rows[i] = f.Row(b.r.top + std::min(y0 + i, hgt - 1)) +
                  static_cast<std::ptrdiff_t>(b.r.left) * Pixels::kBytes;
        means[i] = b.MeansRow(y0 + i);
    }
    for (int x = 0; x < w; x += P) {
        const int n = std::min(P, w - x);
        __m256i v[P];
        for (int i = 0; i < P; ++i)
            v[i] = LoadSome<Pixels>(rows[i] + static_cast<std::ptrdiff_t>(x) * Pixels::kBytes, n);
        Transpose(v);
        for (int j = 0; j < n; ++j) StoreVector(column(b.radius + x + j), v[j]);
    }
    const __m256i first = LoadVector(column(b.radius));
    const __m256i last = LoadVector(column(b.radius + w - 1));
    for (int i = 0; i < b.radius; ++i) StoreVector(column(i), first);
    for (int i = b.radius + w; i < columns; ++i) StoreVector(column(i), last);

    __m256i sums[Pixels::kParts] = {};
    for (int i = 0; i < taps; ++i)
        Slide<Pixels>(sums, LoadVector(column(i)), _mm256_setzero_si256());
    for (int x = 0; x < w; x += P) {
        __m256i out[P];
        for (int j = 0; j < P; ++j) {
            out[j] = Means<Pixels>(divisor, sums);
            Slide<Pixels>(sums, LoadVector(column(x + j + taps)), LoadVector(column(x + j)));
        }
        Transpose(out);
        for (int i = 0; i < P && y0 + i < hgt; ++i)
            StoreVector(means[i] + static_cast<std::ptrdiff_t>(x / P) * 32, out[i]);
    }
}

// The vertical running sums for the rectangle's first row.
template <class Pixels>
AVX2_FN void StartColumnSums(const VectorBlur& b) {
    constexpr int K = Pixels::kParts;
    uint16_t* const sums = b.sums;
    const std::size_t vectors = b.rowBytes / 32;
    std::fill(sums, sums + vectors * K * 16, 0);
    for (int k = -b.radius; k <= b.radius; ++k) {
        const uint8_t* means = b.MeansRow(k);
        for (std::size_t c = 0; c < vectors; ++c) {
            __m256i s[K];
            for (int i = 0; i < K; ++i) s[i] = LoadVector(sums + (c * K + i) * 16);
            Slide<Pixels>(s, LoadVector(means + c * 32), _mm256_setzero_si256());
            for (int i = 0; i < K; ++i) StoreVector(sums + (c * K + i) * 16, s[i]);
        }
    }
}

// The vertical pass writes row y into the frame and moves the running sums to row y + 1.
template <class Pixels>
AVX2_FN void WriteRow(const VectorBlur& b, int y) {
    constexpr int K = Pixels::kParts, P = Pixels::kPixels;
    const int w = b.r.Width(), vectors = static_cast<int>(b.rowBytes / 32);
    uint8_t* const out =
        b.pFrame->Row(b.r.top + y) + static_cast<std::ptrdiff_t>(b.r.left) * Pixels::kBytes;
    const uint8_t* const add = b.MeansRow(y + b.radius + 1);
    const uint8_t* const remove = b.MeansRow(y - b.radius);
    const VectorDivisor divisor = b.divisor;
    uint16_t* const sums = b.sums;
    for (int c = 0; c < vectors; ++c) {
        __m256i s[K];
        for (int i = 0; i < K; ++i) s[i] = LoadVector(sums + (c * K + i) * 16);
        StoreSome<Pixels>(out + static_cast<std::ptrdiff_t>(c) * P * Pixels::kBytes,
                          std::min(P, w - c * P), Means<Pixels>(divisor, s));
        Slide<Pixels>(s, LoadVector(add + c * 32), LoadVector(remove + c * 32));
        for (int i = 0; i < K; ++i) StoreVector(sums + (c * K + i) * 16, s[i]);
    }
}

template <class Pixels>
AVX2_FN void BlurBands(const VectorBlur& b) {
    const int hgt = b.r.Height();
    int next = 0;  // the next row to write into the frame
    for (int y0 = 0; y0 < hgt; y0 += Pixels::kPixels) {
        MeansOfBand<Pixels>(b, y0);
        const int ready = std::min(y0 + Pixels::kPixels, hgt);
        // Row y needs the means of rows up to y + radius + 1 (the last row repeated).
        const int end = ready == hgt ? hgt : ready - b.radius - 1;
        if (next == 0 && end > 0) StartColumnSums<Pixels>(b);
        for (; next < end; ++next) WriteRow<Pixels>(b, next);
    }
}

template <class Pixels>
void BlurAvx2(const Frame& f, const Rect& r, int radius) {
    constexpr std::size_t P = Pixels::kPixels;
    const std::size_t vectors = (static_cast<std::size_t>(r.Width()) + P - 1) / P;
    const int ringRows = 2 * radius + 1 + Pixels::kPixels;
    std::vector<uint8_t> ring(vectors * 32 * static_cast<std::size_t>(ringRows));
    std::vector<uint8_t> band((vectors * P + 2 * static_cast<std::size_t>(radius) + 1) * 32);
    std::vector<uint16_t> sums(vectors * Pixels::kParts * 16);
    const VectorBlur b{
        &f,           r,        radius,      VectorDivisor(BoxDivisor(2 * radius + 1)),
        vectors * 32, ringRows, ring.data(), band.data(),
        sums.data()};
    BlurBands<Pixels>(b);
}

// The vector blur when the processor and the frame's layout allow it.
bool BlurVectors(const Frame& f, const Rect& r, int radius) {
    if (!UseAvx2() || radius < 1 || radius > 32) return false;
    if (ChannelsAreLowBytes(f) && f.bytesPerPixel == 4) {
        BlurAvx2<Bytes32>(f, r, radius);
    } else if (ChannelsAreLowBytes(f) && f.bytesPerPixel == 3) {
        BlurAvx2<Bytes24>(f, r, radius);
    } else if (ChannelsAre555(f)) {
        BlurAvx2<Bits555>(f, r, radius);
    } else {
        return false;
    }
    return true;
}
#else
bool BlurVectors(const Frame&, const Rect&, int) { return false; }
#endif

template <class Layout>
void RunBlur(const Frame& f, const Rect& r, int radius) {
    const auto w = static_cast<std::size_t>(r.Width());
    const std::size_t padded = w + 2 * static_cast<std::size_t>(radius);
    BlurBuffers b;
    b.planes.resize(w * static_cast<std::size_t>(r.Height()) * 3);
    b.prefix.resize(padded + 1);
    b.column.resize(w * 3);
    BlurRect<Layout>(f, r, radius, b);
}

bool HasMasks(const Frame& f, int bytes, uint32_t red, uint32_t green, uint32_t blue) {
    return f.bytesPerPixel == bytes && f.channel[0].mask == red && f.channel[1].mask == green &&
           f.channel[2].mask == blue;
}

// Runs the op that fits the frame's layout over r, or outside it; false, having done
// nothing, for a layout none fits. Channel ops need not know which channel is which.
template <class Op32, class OpByte, class Op555>
bool MapByLayout(const Frame& f, const Rect& r, bool bOutside, Op32 op32, OpByte opByte,
                 Op555 op555) {
    if (ChannelsAreLowBytes(f)) {
        if (f.bytesPerPixel == 4) {
            Run(f, r, bOutside, SpanOf<uint32_t>(op32));
        } else {
            Run(f, r, bOutside, SpanOf<uint8_t, 3>(opByte));
        }
        return true;
    }
    if (ChannelsAre555(f)) {
        Run(f, r, bOutside, SpanOf<uint16_t>(op555));
        return true;
    }
    return false;
}

// Calls work.template operator()<Layout>() with the frame's layout when it is one of
// the program's own; false, having done nothing, otherwise.
template <class Work>
bool WithProgramLayout(const Frame& f, Work&& work) {
    if (HasMasks(f, 4, 0xFF0000, 0xFF00, 0xFF)) {
        work.template operator()<FixedLayout<4, 0xFF0000, 0xFF00, 0xFF>>();
    } else if (HasMasks(f, 4, 0xFF, 0xFF00, 0xFF0000)) {
        work.template operator()<FixedLayout<4, 0xFF, 0xFF00, 0xFF0000>>();
    } else if (HasMasks(f, 3, 0xFF0000, 0xFF00, 0xFF)) {
        work.template operator()<FixedLayout<3, 0xFF0000, 0xFF00, 0xFF>>();
    } else if (HasMasks(f, 3, 0xFF, 0xFF00, 0xFF0000)) {
        work.template operator()<FixedLayout<3, 0xFF, 0xFF00, 0xFF0000>>();
    } else if (HasMasks(f, 2, 0x7C00, 0x03E0, 0x001F)) {
        work.template operator()<FixedLayout<2, 0x7C00, 0x03E0, 0x001F>>();
    } else {
        return false;
    }
    return true;
}

}  // namespace

void UseVectorExtensions(bool bUse) { g_bUseVectorExtensions.store(bUse, std::memory_order_relaxed); }

bool ScaleChannels(const Frame& f, const Rect& r, bool bOutside, uint32_t k) {
    return MapByLayout(f, r, bOutside, Scale32{k}, ScaleByte{k}, Scale555{static_cast<uint16_t>(k)});
}

bool LiftChannels(const Frame& f, const Rect& r, uint32_t k) {
    return MapByLayout(f, r, false, Lift32{k}, LiftByte{k}, Lift555{static_cast<uint16_t>(k)});
}

bool GreyOutside(const Frame& f, const Rect& r) {
    const bool bRgb = f.channel[0].shift == 16 && f.channel[2].shift == 0;
    const bool bBgr = f.channel[0].shift == 0 && f.channel[2].shift == 16;
    if (ChannelsAreLowBytes(f) && (bRgb || bBgr)) {
        if (f.bytesPerPixel == 4) {
            if (bRgb) Run(f, r, true, SpanOf<uint32_t>(Grey32<16, 0>{}));
            else Run(f, r, true, SpanOf<uint32_t>(Grey32<0, 16>{}));
        } else {
            if (bRgb) Run(f, r, true, Grey24Span<2, 0>{});
            else Run(f, r, true, Grey24Span<0, 2>{});
        }
        return true;
    }
    if (ChannelsAre555(f) && f.channel[0].shift == 10 && f.channel[2].shift == 0) {
        Run(f, r, true, SpanOf<uint16_t>(Grey555{}));
        return true;
    }
    return false;
}

bool Pixelate(const Frame& f, const Rect& r, std::int64_t originX, std::int64_t originY,
              int block) {
    if (r.Empty()) return true;
    BlockGrid grid{&f, r, originY, block, {r.left}};
    for (std::int64_t column = (r.left - originX) / block + 1;; ++column) {
        const std::int64_t edge = originX + column * block;
        if (edge >= r.right) break;
        grid.columns.push_back(static_cast<int>(edge));
    }
    grid.columns.push_back(r.right);
    return WithProgramLayout(f, [&]<class Layout>() { RunPixelate<Layout>(grid); });
}

bool Blur(const Frame& f, const Rect& r, int radius) {
    if (r.Empty() || BlurVectors(f, r, radius)) return true;
    return WithProgramLayout(f, [&]<class Layout>() { RunBlur<Layout>(f, r, radius); });
}

}  // namespace filters::fast
