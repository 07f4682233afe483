#include "dsp/metering/LibraryLogWide.h"

#include "dsp/WideVectorRegion.h"
#include "dsp/metering/LevelAndGainReductionMeterCore.h"
#include "dsp/metering/Log10OfNormal.h"

#include <immintrin.h>
#include <limits>

KBC_WIDE_VECTOR_REGION_BEGIN
namespace tarvesh::metering
{
namespace
{
namespace wide
{
// The library's table: for 16 intervals of the reduced argument, 1/c and ln(c) for a c near the
// interval's middle, and its ln(2) and polynomial for ln(1 + r).
alignas(32) constexpr double kInverseC[16] = {
    0x1.661ec79f8f3bep+0, 0x1.571ed4aaf883dp+0, 0x1.49539f0f010b0p+0, 0x1.3c995b0b80385p+0,
    0x1.30d190c8864a5p+0, 0x1.25e227b0b8ea0p+0, 0x1.1bb4a4a1a343fp+0, 0x1.12358f08ae5bap+0,
    0x1.0953f419900a7p+0, 0x1.0000000000000p+0, 0x1.e608cfd9a47acp-1, 0x1.ca4b31f026aa0p-1,
    0x1.b2036576afce6p-1, 0x1.9c2d163a1aa2dp-1, 0x1.886e6037841edp-1, 0x1.767dcf5534862p-1
};
alignas(32) constexpr double kLogC[16] = {
    -0x1.57bf7808caadep-2, -0x1.2bef0a7c06ddbp-2, -0x1.01eae7f513a67p-2, -0x1.b31d8a68224e9p-3,
    -0x1.6574f0ac07758p-3, -0x1.1aa2bc79c8100p-3, -0x1.a4e76ce8c0e5ep-4, -0x1.1973c5a611cccp-4,
    -0x1.252f438e10c1ep-5, 0x0.0p+0,              0x1.aa5aa5df25984p-5,  0x1.c5e53aa362eb4p-4,
    0x1.526e57720db08p-3,  0x1.bc2860d224770p-3,  0x1.1058bc8a07ee1p-2,  0x1.4043057b6ee09p-2
};
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kA0 = -0x1.00ea348b88334p-2;
constexpr double kA1 = 0x1.5575b0be00b6ap-2;
constexpr double kA2 = -0x1.ffffef20a4123p-2;

/// table[i] for the four indices (the masked form: GCC 12 warns of the plain one's undefined start).
[[gnu::always_inline]] inline __m256d gather(const double* table, __m128i i) noexcept
{
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, i, all, 8);
}

/// std::log of four floats from their reduction below: interval i, exponent k, bits iz of z.
[[gnu::always_inline]] inline __m128 logsOfReduced(__m128i i, __m128i k, __m128i iz) noexcept
{
    const __m256d inverseC = gather(kInverseC, i);
    const __m256d logC = gather(kLogC, i);
    const __m256d z = _mm256_cvtps_pd(_mm_castsi128_ps(iz));
    // ln(x) = ln(1 + r) + ln(c) + k ln(2) with r = z/c - 1, in the library's order.
    const __m256d r = _mm256_sub_pd(_mm256_mul_pd(z, inverseC), _mm256_set1_pd(1.0));
    const __m256d y0 = _mm256_add_pd(logC, _mm256_mul_pd(_mm256_cvtepi32_pd(k), _mm256_set1_pd(kLn2)));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kA1), r), _mm256_set1_pd(kA2));
    y = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kA0), r2), y);
    y = _mm256_add_pd(_mm256_mul_pd(y, r2), _mm256_add_pd(y0, r));
    return _mm256_cvtpd_ps(y);
}

/// std::log of eight floats given by their bits, each in [0.5, 2) (any bits give some value):
/// the reduction on all eight, the double-precision rest on each half.
[[gnu::always_inline]] inline __m256 naturalLogs(__m256i ix) noexcept
{
    // x = 2^k z with z in [0x3f330000, 2 x that) as bits; interval i of z picks c.
    const __m256i tmp = _mm256_sub_epi32(ix, _mm256_set1_epi32(0x3f330000));
    const __m256i i = _mm256_and_si256(_mm256_srli_epi32(tmp, 19), _mm256_set1_epi32(15));
    const __m256i k = _mm256_srai_epi32(tmp, 23);
    const __m256i iz =
        _mm256_sub_epi32(ix, _mm256_and_si256(tmp, _mm256_set1_epi32(static_cast<int>(0xff800000u))));
    return _mm256_set_m128(logsOfReduced(_mm256_extracti128_si256(i, 1), _mm256_extracti128_si256(k, 1),
                                         _mm256_extracti128_si256(iz, 1)),
                           logsOfReduced(_mm256_castsi256_si128(i), _mm256_castsi256_si128(k),
                                         _mm256_castsi256_si128(iz)));
}

/// linearToDbfs of eight levels: the limits, log10OfNormal's reduction and sums, the clamp.
[[gnu::always_inline]] inline __m256 dbfsOfEight(__m256 levels) noexcept
{
    using Core = LevelAndGainReductionMeterCore;
    const __m256i bits = _mm256_and_si256(_mm256_castps_si256(levels), _mm256_set1_epi32(0x7fffffff));
    const __m256 magnitude = _mm256_castsi256_ps(bits);
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    const __m256 silence = _mm256_set1_ps(Core::kSilenceDb);
    const __m256 top = _mm256_set1_ps(Core::kMaxLevelDb);
    // Finite and above the silence limit, so normal; NaN fails both comparisons.
    const __m256 usable = _mm256_and_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(1.0e-8f), _CMP_GT_OQ),
                                        _mm256_cmp_ps(magnitude, infinity, _CMP_LT_OQ));
    const __m256 unusableLevel = _mm256_blendv_ps(silence, top, _mm256_cmp_ps(magnitude, infinity, _CMP_EQ_OQ));
    // The exponent k and the mantissa in [1, 2), or [0.5, 1) with k one higher when the exponent
    // is negative (below is -1 there).
    const __m256i exponent = _mm256_sub_epi32(_mm256_srai_epi32(bits, 23), _mm256_set1_epi32(127));
    const __m256i below = _mm256_cmpgt_epi32(_mm256_setzero_si256(), exponent);
    const __m256 k = _mm256_cvtepi32_ps(_mm256_sub_epi32(exponent, below));
    const __m256i mantissa =
        _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x007fffff)),
                        _mm256_slli_epi32(_mm256_add_epi32(_mm256_set1_epi32(0x7f), below), 23));
    const __m256 logs = naturalLogs(mantissa);
    const __m256 log10 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(logs, _mm256_set1_ps(kLog10OfE)),
                                                     _mm256_mul_ps(k, _mm256_set1_ps(kLog10Of2Low))),
                                       _mm256_mul_ps(k, _mm256_set1_ps(kLog10Of2High)));
    // std::max and std::min, as linearToDbfs's clamp: the level is finite and never equals a
    // limit's opposite, so the vector forms pick the same value.
    const __m256 level =
        _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_set1_ps(20.0f), log10), silence), top);
    return _mm256_blendv_ps(unusableLevel, level, usable);
}

/// LevelAndGainReductionMeterCore::rootMeanSquare of four lanes: the same division, root and
/// rounding per lane.
[[gnu::always_inline]] inline __m128 rootsMeanSquare(const double* sumSquares, const int* channels,
                                                     __m256d frames) noexcept
{
    const __m256d divisor =
        _mm256_mul_pd(frames, _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(channels))));
    return _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_div_pd(_mm256_loadu_pd(sumSquares), divisor)));
}

/// levelsDbOfLanesWide of the eight lanes at the pointers.
[[gnu::always_inline]] inline void levelsDbOfEightLanes(const float* envelopes, const double* sumSquares,
                                                        const int* channels, __m256d frames, float* peakDb,
                                                        float* rmsDb) noexcept
{
    const __m128 low = rootsMeanSquare(sumSquares, channels, frames);
    const __m128 high = rootsMeanSquare(sumSquares + 4, channels + 4, frames);
    _mm256_storeu_ps(peakDb, dbfsOfEight(_mm256_loadu_ps(envelopes)));
    _mm256_storeu_ps(rmsDb, dbfsOfEight(_mm256_set_m128(high, low)));
}

/// The first `lanes` of eight lanes set (all of them for 8 or more).
[[gnu::always_inline]] inline __m256i firstLanes(int lanes) noexcept
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
} // namespace wide
} // namespace

void naturalLogsOfMantissasWide(const float* mantissas, float* logs, int count) noexcept
{
    for (int i = 0; i < count; i += 8) // a short last group reads 0 past the end and stores nothing there
    {
        const __m256i lanes = wide::firstLanes(count - i);
        _mm256_maskstore_ps(logs + i, lanes,
                            wide::naturalLogs(_mm256_castps_si256(_mm256_maskload_ps(mantissas + i, lanes))));
    }
}

void linearToDbfsBlockWide(const float* x, float* db, int count) noexcept
{
    // Every group through masks, so the constants are set up once.
    for (int i = 0; i < count; i += 8) // a short last group reads 0 past the end and stores nothing there
    {
        const __m256i lanes = wide::firstLanes(count - i);
        _mm256_maskstore_ps(db + i, lanes, wide::dbfsOfEight(_mm256_maskload_ps(x + i, lanes)));
    }
}

void levelsDbOfLanesWide(const float* envelopes, const double* sumSquares, const int* channels, int frameCount,
                         int count, float* peakDb, float* rmsDb) noexcept
{
    // Straight code for the first eight (the usual count) and the next: a loop would keep its
    // constants on the stack.
    const __m256d frames = _mm256_set1_pd(static_cast<double>(frameCount));
    wide::levelsDbOfEightLanes(envelopes, sumSquares, channels, frames, peakDb, rmsDb);
    if (count > 8)
        wide::levelsDbOfEightLanes(envelopes + 8, sumSquares + 8, channels + 8, frames, peakDb + 8, rmsDb + 8);
}
} // namespace tarvesh::metering
KBC_WIDE_VECTOR_REGION_END
