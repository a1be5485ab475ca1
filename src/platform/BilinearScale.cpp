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

void MixAlongRowPlain(const uint8_t* row, const Sample* samples, const int* /*weightPairs*/,
                      int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const uint8_t* pair = row + static_cast<size_t>(samples[x].nFirst) * 4;
        for (int c = 0; c < 4; ++c) out[x * 4 + c] = Mix(pair[c], pair[c + 4], samples[x].nWeight);
    }
}

// 4-bit weights: the sums are kept whole (at most 255 * 16 along a row, 255 * 256 for the
// four pixels) and divided by 256 once, so the order of the two steps makes no
// difference; along the row first lets a source row's sums serve two target rows.
void SumAlongRowCoarsePlain(const uint8_t* row, const Sample* samples,
                            const uint8_t* /*weightBytes*/, int width, uint16_t* out) {
    for (int x = 0; x < width; ++x) {
        const uint8_t* pair = row + static_cast<size_t>(samples[x].nFirst) * 4;
        const int weight = Coarse(samples[x].nWeight);
        for (int c = 0; c < 4; ++c)
            out[x * 4 + c] = static_cast<uint16_t>(pair[c] * (16 - weight) + pair[c + 4] * weight);
    }
}

void MixRowSumsCoarsePlain(const uint16_t* top, const uint16_t* bottom, int weight, int count,
                           uint8_t* out) {
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>((top[i] * (16 - weight) + bottom[i] * weight) >> 8);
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

// The pairs of source pixels four target pixels start on, two in each half. Four loads
// beat a gather on the processors at hand.
__attribute__((target("avx2"))) inline __m256i LoadFourPairsAvx2(const uint8_t* row,
                                                                 const Sample* samples) {
    const auto pair = [row, samples](int i) {
        return _mm_loadl_epi64(
            reinterpret_cast<const __m128i*>(row + static_cast<size_t>(samples[i].nFirst) * 4));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(0), pair(1))),
                                   _mm_unpacklo_epi64(pair(2), pair(3)), 1);
}

// Four target pixels: their source pairs gathered (pixels 0 and 2 in one register,
// 1 and 3 in the other, each channel beside its neighbour's), multiplied by the weight
// pairs and summed, giving 16-bit channels of pixels 0-1 | 2-3.
__attribute__((target("avx2"))) inline __m256i MixFourAvx2(const uint8_t* row,
                                                           const Sample* samples,
                                                           const int* weightPairs) {
    const __m256i pairs = LoadFourPairsAvx2(row, samples);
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
                                                     const int* weightPairs, int width,
                                                     uint8_t* out) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i low = MixFourAvx2(row, samples + x, weightPairs + x);
        const __m256i high = MixFourAvx2(row, samples + x + 4, weightPairs + x + 4);
        // Bytes of pixels 0-1, 4-5 | 2-3, 6-7: put the middle quarters in order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<size_t>(x) * 4), bytes);
    }
    MixAlongRowPlain(row, samples + x, nullptr, width - x, out + static_cast<size_t>(x) * 4);
}

// Four target pixels at a time: the pairs they start on, each channel beside its
// neighbour's, times the pairs of weight bytes (16ths fit in signed bytes).
__attribute__((target("avx2"))) void SumAlongRowCoarseAvx2(const uint8_t* row,
                                                           const Sample* samples,
                                                           const uint8_t* weightBytes, int width,
                                                           uint16_t* out) {
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3,
                         7, 8, 12, 9, 13, 10, 14, 11, 15);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m256i pairs = LoadFourPairsAvx2(row, samples + x);
        const __m256i weights = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(weightBytes + static_cast<size_t>(x) * 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<size_t>(x) * 4),
                            _mm256_maddubs_epi16(_mm256_shuffle_epi8(pairs, interleave), weights));
    }
    SumAlongRowCoarsePlain(row, samples + x, nullptr, width - x, out + static_cast<size_t>(x) * 4);
}

__attribute__((target("avx2"))) inline __m256i MixSixteenSumsAvx2(const uint16_t* top,
                                                                  const uint16_t* bottom,
                                                                  __m256i topWeight,
                                                                  __m256i bottomWeight) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(a, topWeight), _mm256_mullo_epi16(b, bottomWeight)), 8);
}

__attribute__((target("avx2"))) void MixRowSumsCoarseAvx2(const uint16_t* top,
                                                          const uint16_t* bottom, int weight,
                                                          int count, uint8_t* out) {
    const __m256i topWeight = _mm256_set1_epi16(static_cast<short>(16 - weight));
    const __m256i bottomWeight = _mm256_set1_epi16(static_cast<short>(weight));
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i low = MixSixteenSumsAvx2(top + i, bottom + i, topWeight, bottomWeight);
        const __m256i high =
            MixSixteenSumsAvx2(top + i + 16, bottom + i + 16, topWeight, bottomWeight);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xd8));
    }
    MixRowSumsCoarsePlain(top + i, bottom + i, weight, count - i, out + i);
}

#endif

// The loops over a row, without vector instructions or with AVX2.
struct RowKernels {
    void (*mixRows)(const uint8_t* top, const uint8_t* bottom, int weight, int bytes, uint8_t* out);
    void (*mixAlongRow)(const uint8_t* row, const Sample* samples, const int* weightPairs,
                        int width, uint8_t* out);
    void (*sumAlongRowCoarse)(const uint8_t* row, const Sample* samples, const uint8_t* weightBytes,
                              int width, uint16_t* out);
    void (*mixRowSumsCoarse)(const uint16_t* top, const uint16_t* bottom, int weight, int count,
                             uint8_t* out);
};

constexpr RowKernels kPlainKernels{MixRowsPlain, MixAlongRowPlain, SumAlongRowCoarsePlain,
                                   MixRowSumsCoarsePlain};

const RowKernels& FastestKernels() {
#if defined(__x86_64__) || defined(__i386__)
    static constexpr RowKernels kAvx2Kernels{MixRowsAvx2, MixAlongRowAvx2, SumAlongRowCoarseAvx2,
                                             MixRowSumsCoarseAvx2};
    static const bool bAvx2 = __builtin_cpu_supports("avx2");
    if (bAvx2) return kAvx2Kernels;
#endif
    return kPlainKernels;
}

// A source row's 4-bit sums along the row at the coarse runs' target columns.
struct CoarseRowSums {
    int nRow = -1;
    std::vector<uint16_t> sums;  // four per target column
};

// The tables of one scaling, kept between calls on a thread: the same sizes come frame
// after frame.
struct ScaleTables {
    ColumnPlan columns;
    std::vector<Sample> rows;
    std::vector<int> weightPairs;      // (256 - w) | w << 16
    std::vector<uint8_t> weightBytes;  // 16 - w, w four times over, in the coarse runs
    std::vector<uint8_t> mixedRow;
    CoarseRowSums coarseRows[2];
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
        weightPairs.resize(columns.samples.size());
        weightBytes.assign(columns.samples.size() * 8, 0);
        for (size_t i = 0; i < columns.samples.size(); ++i) {
            const int weight = columns.samples[i].nWeight;
            weightPairs[i] = (256 - weight) | (weight << 16);
        }
        for (const ColumnRun& run : columns.coarseRuns) {
            for (int i = run.nBegin; i < run.nEnd; ++i) {
                const int weight = Coarse(columns.samples[static_cast<size_t>(i)].nWeight);
                for (int c = 0; c < 4; ++c) {
                    weightBytes[static_cast<size_t>(i) * 8 + c * 2] =
                        static_cast<uint8_t>(16 - weight);
                    weightBytes[static_cast<size_t>(i) * 8 + c * 2 + 1] =
                        static_cast<uint8_t>(weight);
                }
            }
        }
        // One pixel more than the row: the last pixel again, for a pair that starts on it.
        mixedRow.resize(static_cast<size_t>(source.nWidth + 1) * 4);
        for (CoarseRowSums& sums : coarseRows) sums.sums.resize(static_cast<size_t>(width) * 4);
    }
};

void Scale(const PictureBytes& source, uint8_t* pTarget, int width, int height, int pitch,
           const RowKernels& kernels) {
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
    auto sourceRow = [&source](int y) {
        return source.pBits + static_cast<size_t>(y) * source.nPitch;
    };
    // The sums of a source row from this picture, kept for the next target row too;
    // keep is the row whose sums must stay.
    for (CoarseRowSums& sums : tables.coarseRows) sums.nRow = -1;
    auto coarseSumsOf = [&](int y, int keep) -> const uint16_t* {
        for (CoarseRowSums& sums : tables.coarseRows)
            if (sums.nRow == y) return sums.sums.data();
        CoarseRowSums& sums = tables.coarseRows[tables.coarseRows[0].nRow == keep ? 1 : 0];
        sums.nRow = y;
        for (const ColumnRun& run : columns.coarseRuns) {
            const auto begin = static_cast<size_t>(run.nBegin);
            const int count = run.nEnd - run.nBegin;
            kernels.sumAlongRowCoarse(sourceRow(y), columns.samples.data() + begin,
                                      tables.weightBytes.data() + begin * 8, count,
                                      sums.sums.data() + begin * 4);
        }
        return sums.sums.data();
    };

    Sample mixed{-1, -1};  // the source rows and weight the row buffer holds
    for (int y = 0; y < height; ++y) {
        const Sample& row = tables.rows[static_cast<size_t>(y)];
        const int bottomRow = std::min(row.nFirst + 1, source.nHeight - 1);
        const uint8_t* top = sourceRow(row.nFirst);
        const uint8_t* bottom = sourceRow(bottomRow);
        uint8_t* out = pTarget + static_cast<size_t>(y) * pitch;

        if (!columns.bShrinkByMoreThanTwo) {
            uint8_t* mixedRow = tables.mixedRow.data();
            if (row.nFirst != mixed.nFirst || row.nWeight != mixed.nWeight) {
                kernels.mixRows(top, bottom, row.nWeight, rowBytes, mixedRow);
                std::memcpy(mixedRow + rowBytes, mixedRow + rowBytes - 4, 4);
                mixed = row;
            }
            kernels.mixAlongRow(mixedRow, columns.samples.data(), tables.weightPairs.data(), width,
                                out);
            continue;
        }

        if (!columns.coarseRuns.empty()) {
            const uint16_t* topSums = coarseSumsOf(row.nFirst, bottomRow);
            const uint16_t* bottomSums = coarseSumsOf(bottomRow, row.nFirst);
            const int rowWeight = Coarse(row.nWeight);
            for (const ColumnRun& run : columns.coarseRuns) {
                const auto at = static_cast<size_t>(run.nBegin) * 4;
                const int count = (run.nEnd - run.nBegin) * 4;
                kernels.mixRowSumsCoarse(topSums + at, bottomSums + at, rowWeight, count, out + at);
            }
        }
        // The 8-bit pixels around and between the coarse runs.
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
    Scale(source, pTarget, width, height, pitch, FastestKernels());
}

void ScaleBilinearPlain(const PictureBytes& source, uint8_t* pTarget, int width, int height,
                        int pitch) {
    Scale(source, pTarget, width, height, pitch, kPlainKernels);
}
