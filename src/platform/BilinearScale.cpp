#include "platform/BilinearScale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr int64_t kFixedOne = 1 << 16;
constexpr int64_t kSampleOffset = kFixedOne / 2 + 1;

// A target pixel of one axis samples source pixels nFirst and nFirst + 1, the second
// with nWeight of 256.
struct Sample {
    int nFirst;
    int nWeight;
};

// The painter works along a row in pieces of this many pixels, each mapped afresh.
constexpr int kPieceLength = 2048;

// A run of target columns [nBegin, nEnd).
struct ColumnRun {
    int nBegin;
    int nEnd;
};

// The columns of a target row. Shrinking a row to less than half, the painter mixes a
// middle run of whole groups of eight pixels of each piece with 4-bit weights (16ths)
// and the rest with 8-bit ones: coarseRuns are those runs, in order.
struct ColumnPlan {
    std::vector<Sample> samples;
    bool bShrinkByMoreThanTwo = false;
    std::vector<ColumnRun> coarseRuns;
};

// Qt's fixed-point positions: the inverse of the scale, the target pixel's centre mapped
// into the source, half a source pixel taken off, and one unit more (the painter's
// samples land one 65536th of a pixel short of the exact place; kept, so that the
// pixels are the same). Along a row Qt maps the first centre and adds the truncated
// step from pixel to pixel; each row is mapped afresh.
double ScaleInverse(int sourceLength, int targetLength) {
    return 1.0 / (static_cast<double>(targetLength) / static_cast<double>(sourceLength));
}

bool IsInside(int64_t position, int sourceLength) {
    const int64_t first = position >> 16;
    return first >= 0 && first < sourceLength - 1;
}

Sample SampleAt(int64_t position, int sourceLength) {
    const auto first = static_cast<int>(position >> 16);
    // Past an edge both neighbours are the edge pixel: weight 0 on the edge pixel itself.
    if (first < 0) return {0, 0};
    if (first >= sourceLength - 1) return {sourceLength - 1, 0};
    return {first, static_cast<int>((position & 0xffff) >> 8)};
}

void PlanColumns(int sourceLength, int targetLength, ColumnPlan& plan) {
    const double inverse = ScaleInverse(sourceLength, targetLength);
    const auto step = static_cast<int64_t>(inverse * kFixedOne);
    plan.samples.resize(static_cast<size_t>(targetLength));
    plan.bShrinkByMoreThanTwo = step > 2 * kFixedOne;
    plan.coarseRuns.clear();
    for (int begin = 0; begin < targetLength; begin += kPieceLength) {
        const int end = std::min(begin + kPieceLength, targetLength);
        int64_t position =
            static_cast<int64_t>(inverse * (begin + 0.5) * kFixedOne) - kSampleOffset;
        int firstInside = -1;
        int64_t positionThere = 0;
        for (int i = begin; i < end; ++i) {
            if (firstInside < 0 && IsInside(position, sourceLength)) {
                firstInside = i;
                positionThere = position;
            }
            plan.samples[static_cast<size_t>(i)] = SampleAt(position, sourceLength);
            position += step;
        }
        if (!plan.bShrinkByMoreThanTwo || firstInside < 0) continue;
        // From the first pixel whose pair lies inside the source, as many whole groups of
        // eight as the last inside pixel allows.
        const int64_t insideCount =
            (static_cast<int64_t>(sourceLength - 1) * kFixedOne - positionThere) / step;
        const int64_t insideEnd = std::min<int64_t>(end, firstInside + insideCount);
        const int64_t groups = (insideEnd - firstInside) / 8;
        if (groups > 0)
            plan.coarseRuns.push_back({firstInside, firstInside + static_cast<int>(groups) * 8});
    }
}

void PlanRows(int sourceLength, int targetLength, std::vector<Sample>& samples) {
    const double inverse = ScaleInverse(sourceLength, targetLength);
    samples.resize(static_cast<size_t>(targetLength));
    for (int i = 0; i < targetLength; ++i) {
        const auto position = static_cast<int64_t>(inverse * (i + 0.5) * kFixedOne) - kSampleOffset;
        samples[static_cast<size_t>(i)] = SampleAt(position, sourceLength);
    }
}

int Coarse(int weight) { return (weight + 8) >> 4; }

// One byte channel of a pixel mixed with the next pixel's: (a * (256 - w) + b * w) / 256,
// truncated.
inline uint8_t Mix(int a, int b, int weight) {
    return static_cast<uint8_t>((a * (256 - weight) + b * weight) >> 8);
}

// 8-bit weights, down the column first, each step truncated.
void MixRowsPlain(const uint8_t* top, const uint8_t* bottom, int weight, int bytes, uint8_t* out) {
    for (int i = 0; i < bytes; ++i) out[i] = Mix(top[i], bottom[i], weight);
}

void MixAlongRowPlain(const uint8_t* row, const Sample* samples, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const uint8_t* pair = row + static_cast<size_t>(samples[x].nFirst) * 4;
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = Mix(pair[c], pair[c + 4], samples[x].nWeight);
    }
}

// 4-bit weights: the column sums kept whole (at most 255 * 16) and the row's sum of
// them divided by 256 once.
void SumRowsCoarsePlain(const uint8_t* top, const uint8_t* bottom, int weight, int bytes,
                        uint16_t* out) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint16_t>(top[i] * (16 - weight) + bottom[i] * weight);
}

void MixAlongRowCoarsePlain(const uint16_t* sums, const Sample* samples, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const uint16_t* pair = sums + static_cast<size_t>(samples[x].nFirst) * 4;
        const int weight = Coarse(samples[x].nWeight);
        for (int c = 0; c < 4; ++c)
            out[x * 4 + c] =
                static_cast<uint8_t>((pair[c] * (16 - weight) + pair[c + 4] * weight) >> 8);
    }
}

// The 8-bit mix of one target pixel straight from the two source rows.
void MixPixel(const uint8_t* top, const uint8_t* bottom, int sourceWidth, const Sample& column,
              int rowWeight, uint8_t* out) {
    const size_t left = static_cast<size_t>(column.nFirst) * 4;
    const size_t right = static_cast<size_t>(std::min(column.nFirst + 1, sourceWidth - 1)) * 4;
    for (int c = 0; c < 4; ++c) {
        out[c] = Mix(Mix(top[left + c], bottom[left + c], rowWeight),
                     Mix(top[right + c], bottom[right + c], rowWeight), column.nWeight);
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void MixRowsAvx2(const uint8_t* top, const uint8_t* bottom,
                                                 int weight, int bytes, uint8_t* out) {
    const __m256i topWeight = _mm256_set1_epi16(static_cast<short>(256 - weight));
    const __m256i bottomWeight = _mm256_set1_epi16(static_cast<short>(weight));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        const __m256i low = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), topWeight),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), bottomWeight)),
            8);
        const __m256i high = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), topWeight),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), bottomWeight)),
            8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    MixRowsPlain(top + i, bottom + i, weight, bytes - i, out + i);
}

// Four target pixels: their source pairs gathered (pixels 0 and 2 in one register,
// 1 and 3 in the other, each channel beside its neighbour's), multiplied by the weight
// pairs and summed, giving 16-bit channels of pixels 0-1 | 2-3.
__attribute__((target("avx2"))) inline __m256i MixFourAvx2(const uint8_t* row, const int* firsts,
                                                           const int* weightPairs) {
    // Four loads beat a gather on the processors at hand.
    const auto pair = [row, firsts](int i) {
        return _mm_loadl_epi64(
            reinterpret_cast<const __m128i*>(row + static_cast<size_t>(firsts[i]) * 4));
    };
    const __m256i pairs =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(0), pair(1))),
                                _mm_unpacklo_epi64(pair(2), pair(3)), 1);
    const __m256i evenPairs = _mm256_shuffle_epi8(
        pairs, _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4,
                                -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1));
    const __m256i oddPairs = _mm256_shuffle_epi8(
        pairs, _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1,
                                12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1));
    const __m256i weights =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weightPairs)));
    const __m256i evenWeights =
        _mm256_permutevar8x32_epi32(weights, _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2));
    const __m256i oddWeights =
        _mm256_permutevar8x32_epi32(weights, _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3));
    const __m256i even = _mm256_srli_epi32(_mm256_madd_epi16(evenPairs, evenWeights), 8);
    const __m256i odd = _mm256_srli_epi32(_mm256_madd_epi16(oddPairs, oddWeights), 8);
    return _mm256_packus_epi32(even, odd);
}

__attribute__((target("avx2"))) void MixAlongRowAvx2(const uint8_t* row, const Sample* samples,
                                                     const int* firsts, const int* weightPairs,
                                                     int width, uint8_t* out) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i low = MixFourAvx2(row, firsts + x, weightPairs + x);
        const __m256i high = MixFourAvx2(row, firsts + x + 4, weightPairs + x + 4);
        // Bytes of pixels 0-1, 4-5 | 2-3, 6-7: put the middle quarters in order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<size_t>(x) * 4), bytes);
    }
    MixAlongRowPlain(row, samples + x, width - x, out + static_cast<size_t>(x) * 4);
}

__attribute__((target("avx2"))) void SumRowsCoarseAvx2(const uint8_t* top, const uint8_t* bottom,
                                                       int weight, int bytes, uint16_t* out) {
    // Weights of 16ths fit in signed bytes: each channel beside the one below it,
    // multiplied and summed in one step.
    const __m256i weights = _mm256_set1_epi16(static_cast<short>((weight << 8) | (16 - weight)));
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        // Bytes 0-7 and 16-23, then 8-15 and 24-31.
        const __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights);
        const __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16),
                            _mm256_permute2x128_si256(low, high, 0x31));
    }
    SumRowsCoarsePlain(top + i, bottom + i, weight, bytes - i, out + i);
}

// Two target pixels, one in each half: the pair of column sums each starts on, each
// channel beside its neighbour's, multiplied by the weight pair and summed.
__attribute__((target("avx2"))) inline __m256i MixTwoCoarseAvx2(const uint16_t* sums,
                                                                const int* firsts,
                                                                const int* weightPairs) {
    const __m256i pairs = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(
            reinterpret_cast<const __m128i*>(sums + static_cast<size_t>(firsts[0]) * 4))),
        _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(sums + static_cast<size_t>(firsts[1]) * 4)),
        1);
    const __m256i interleaved = _mm256_shuffle_epi8(
        pairs, _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2,
                                3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
    const __m256i weights = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_set1_epi32(weightPairs[0])), _mm_set1_epi32(weightPairs[1]), 1);
    return _mm256_srli_epi32(_mm256_madd_epi16(interleaved, weights), 8);
}

__attribute__((target("avx2"))) void MixAlongRowCoarseAvx2(const uint16_t* sums,
                                                           const Sample* samples, const int* firsts,
                                                           const int* weightPairs, int width,
                                                           uint8_t* out) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        // Channels of pixels 0, 2 | 1, 3 and 4, 6 | 5, 7; bytes 0, 2, 4, 6 | 1, 3, 5, 7.
        const __m256i low =
            _mm256_packus_epi32(MixTwoCoarseAvx2(sums, firsts + x, weightPairs + x),
                                MixTwoCoarseAvx2(sums, firsts + x + 2, weightPairs + x + 2));
        const __m256i high =
            _mm256_packus_epi32(MixTwoCoarseAvx2(sums, firsts + x + 4, weightPairs + x + 4),
                                MixTwoCoarseAvx2(sums, firsts + x + 6, weightPairs + x + 6));
        const __m256i bytes = _mm256_permutevar8x32_epi32(
            _mm256_packus_epi16(low, high), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<size_t>(x) * 4), bytes);
    }
    MixAlongRowCoarsePlain(sums, samples + x, width - x, out + static_cast<size_t>(x) * 4);
}

bool HasAvx2() {
    static const bool bAvx2 = __builtin_cpu_supports("avx2");
    return bAvx2;
}
#endif

// The tables of one scaling, kept between calls on a thread: the same sizes come frame
// after frame.
struct ScaleTables {
    ColumnPlan columns;
    std::vector<Sample> rows;
    std::vector<int> firsts;
    std::vector<int> weightPairs;  // (256 - w) | w << 16, or in 16ths for the coarse run
    std::vector<uint8_t> mixedRow;
    std::vector<uint16_t> rowSums;
    int nSourceWidth = 0, nSourceHeight = 0, nWidth = 0, nHeight = 0;  // what they are for

    void Plan(const PictureBytes& source, int width, int height) {
        if (source.nWidth == nSourceWidth && source.nHeight == nSourceHeight && width == nWidth &&
            height == nHeight)
            return;
        nSourceWidth = source.nWidth;
        nSourceHeight = source.nHeight;
        nWidth = width;
        nHeight = height;
        PlanColumns(source.nWidth, width, columns);
        PlanRows(source.nHeight, height, rows);
        firsts.resize(columns.samples.size());
        weightPairs.resize(columns.samples.size());
        for (size_t i = 0; i < columns.samples.size(); ++i) {
            const int weight = columns.samples[i].nWeight;
            firsts[i] = columns.samples[i].nFirst;
            weightPairs[i] = (256 - weight) | (weight << 16);
        }
        for (const ColumnRun& run : columns.coarseRuns) {
            for (int i = run.nBegin; i < run.nEnd; ++i) {
                const int weight = Coarse(columns.samples[static_cast<size_t>(i)].nWeight);
                weightPairs[static_cast<size_t>(i)] = (16 - weight) | (weight << 16);
            }
        }
        // One pixel more than the row: the last pixel again, for a pair that starts on it.
        mixedRow.resize(static_cast<size_t>(source.nWidth + 1) * 4);
        rowSums.resize(static_cast<size_t>(source.nWidth + 1) * 4);
    }
};

void Scale(const PictureBytes& source, uint8_t* pTarget, int width, int height, int pitch,
           bool bVector) {
    if (source.nWidth <= 0 || source.nHeight <= 0 || width <= 0 || height <= 0) return;
    if (source.nWidth == width && source.nHeight == height) {
        for (int y = 0; y < height; ++y)
            std::memcpy(pTarget + static_cast<size_t>(y) * pitch,
                        source.pBits + static_cast<size_t>(y) * source.nPitch,
                        static_cast<size_t>(width) * 4);
        return;
    }
    thread_local ScaleTables tables;
    tables.Plan(source, width, height);
    const ColumnPlan& columns = tables.columns;
    const int rowBytes = source.nWidth * 4;
#if !defined(__x86_64__) && !defined(__i386__)
    bVector = false;
#endif

    Sample mixed{-1, -1};  // the source rows and weight the row buffer holds
    for (int y = 0; y < height; ++y) {
        const Sample& row = tables.rows[static_cast<size_t>(y)];
        const uint8_t* top = source.pBits + static_cast<size_t>(row.nFirst) * source.nPitch;
        const uint8_t* bottom = row.nFirst + 1 < source.nHeight ? top + source.nPitch : top;
        uint8_t* out = pTarget + static_cast<size_t>(y) * pitch;
        const bool bNewRow = row.nFirst != mixed.nFirst || row.nWeight != mixed.nWeight;
        mixed = row;

        if (!columns.bShrinkByMoreThanTwo) {
            uint8_t* mixedRow = tables.mixedRow.data();
            if (bNewRow) {
#if defined(__x86_64__) || defined(__i386__)
                if (bVector) MixRowsAvx2(top, bottom, row.nWeight, rowBytes, mixedRow);
#endif
                if (!bVector) MixRowsPlain(top, bottom, row.nWeight, rowBytes, mixedRow);
                std::memcpy(mixedRow + rowBytes, mixedRow + rowBytes - 4, 4);
            }
#if defined(__x86_64__) || defined(__i386__)
            if (bVector)
                MixAlongRowAvx2(mixedRow, columns.samples.data(), tables.firsts.data(),
                                tables.weightPairs.data(), width, out);
#endif
            if (!bVector) MixAlongRowPlain(mixedRow, columns.samples.data(), width, out);
            continue;
        }

        // The coarse runs, then the rest.
        uint16_t* sums = tables.rowSums.data();
        if (bNewRow && !columns.coarseRuns.empty()) {
            const int rowWeight = Coarse(row.nWeight);
#if defined(__x86_64__) || defined(__i386__)
            if (bVector) SumRowsCoarseAvx2(top, bottom, rowWeight, rowBytes, sums);
#endif
            if (!bVector) SumRowsCoarsePlain(top, bottom, rowWeight, rowBytes, sums);
        }
        for (const ColumnRun& run : columns.coarseRuns) {
            const auto begin = static_cast<size_t>(run.nBegin);
            const int count = run.nEnd - run.nBegin;
#if defined(__x86_64__) || defined(__i386__)
            if (bVector)
                MixAlongRowCoarseAvx2(sums, columns.samples.data() + begin,
                                      tables.firsts.data() + begin,
                                      tables.weightPairs.data() + begin, count, out + begin * 4);
#endif
            if (!bVector)
                MixAlongRowCoarsePlain(sums, columns.samples.data() + begin, count,
                                       out + begin * 4);
        }
        // The 8-bit pixels around and between the coarse runs, from rows now in the cache.
        int x = 0;
        for (size_t run = 0; run <= columns.coarseRuns.size(); ++run) {
            const int fineEnd =
                run < columns.coarseRuns.size() ? columns.coarseRuns[run].nBegin : width;
            for (; x < fineEnd; ++x) {
                MixPixel(top, bottom, source.nWidth, columns.samples[static_cast<size_t>(x)],
                         row.nWeight, out + static_cast<size_t>(x) * 4);
            }
            if (run < columns.coarseRuns.size()) x = columns.coarseRuns[run].nEnd;
        }
    }
}

}  // namespace

void ScaleBilinear(const PictureBytes& source, uint8_t* pTarget, int width, int height, int pitch) {
#if defined(__x86_64__) || defined(__i386__)
    Scale(source, pTarget, width, height, pitch, HasAvx2());
#else
    Scale(source, pTarget, width, height, pitch, false);
#endif
}

void ScaleBilinearPlain(const PictureBytes& source, uint8_t* pTarget, int width, int height,
                        int pitch) {
    Scale(source, pTarget, width, height, pitch, false);
}
