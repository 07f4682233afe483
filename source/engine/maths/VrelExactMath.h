#pragma once

#include "engine/maths/VrelExactMathTables.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <emmintrin.h>
#include <xmmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// Fast paths for the libm results the engine rounds to float: each function returns exactly the
/// float that the plain expression in its comment gives, for every input.
///
/// Why the results are exact: a short table-driven polynomial evaluates the function in double
/// precision with a relative error below 2^-46, and libm's double result (exp, log10) lies within
/// a few units in the last place of the true value. Both therefore round to the same float unless
/// the true value lies within about 2^-40 of a midpoint between two floats. Such arguments, and
/// arguments outside the polynomial's domain (non-finite, subnormal, overflowing), are detected
/// and handed to libm itself. The check looks at the 29 bits that the rounding from double to
/// float drops. (When written, both functions were also compared with libm for every float.)
/// Stateless; any thread.
class VrelExactMath
{
public:
    static constexpr double kLn10Over20 = 0.11512925464970228420089957273422;

    /// static_cast<float>(std::exp(static_cast<double>(db) * kLn10Over20)): 10^(db / 20).
    static float decibelsToGain(float db) noexcept
    {
        const double x = static_cast<double>(db) * kLn10Over20;
        if (x >= kExpLowest && x <= kExpHighest)
        {
            const double approximation = expApproximation(x);
            if (roundsSafely(approximation, kDoubleMargin))
                return static_cast<float>(approximation);
        }
        return static_cast<float>(std::exp(x));
    }

    /// static_cast<float>(20.0 * std::log10(static_cast<double>(gain))).
    static float gainToDecibels(float gain) noexcept
    {
        const auto bits = std::bit_cast<std::uint32_t>(gain);
        // Positive, normal and finite only (unsigned wrap-around rejects the rest).
        if (bits - kSmallestNormalBits < kInfinityBits - kSmallestNormalBits)
        {
            const double approximation = decibelsApproximation(bits);
            if (roundsSafely(approximation, kDoubleMargin))
                return static_cast<float>(approximation);
        }
        return static_cast<float>(20.0 * std::log10(static_cast<double>(gain)));
    }

    /// decibelsToGain of n values, two at a time in vector registers (db and gain may be the
    /// same array).
    static void decibelsToGainBlock(const float* db, float* gain, int n) noexcept;

    /// gainToDecibels of n values, four at a time in vector registers (gain and db may be the
    /// same array).
    static void gainToDecibelsBlock(const float* gain, float* db, int n) noexcept;

    /// A level rule in dB for n magnitudes, four at a time: floorDb for a magnitude that is not
    /// finite or below `smallest`, else the larger of gainToDecibels(magnitude) and floorDb
    /// (magnitude and db may be the same array).
    static void magnitudesToDecibelsBlock(const float* magnitude, float* db, int n, float smallest,
                                          float floorDb) noexcept;

    /// gainToDecibels of the four lanes of a vector.
    static __m128 gainToDecibels4(__m128 gain) noexcept;

    /// The level rule of magnitudesToDecibelsBlock for four magnitudes, with `convert` (a
    /// four-lane 20 log10) for the usable ones.
    template <typename Convert>
    static __m128 levelsOfMagnitudes4(__m128 m, float smallest, float floorDb, Convert convert) noexcept
    {
        // Magnitudes that take the floor are replaced by 1 so that the conversion stays fast.
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(m, m), _mm_setzero_ps());
        const __m128 usable = _mm_andnot_ps(_mm_cmplt_ps(m, _mm_set1_ps(smallest)), finite);
        const __m128 converted = convert(_mm_or_ps(_mm_and_ps(usable, m), _mm_andnot_ps(usable, _mm_set1_ps(1.0f))));
        const __m128 floor = _mm_set1_ps(floorDb);
        // std::max(converted, floor) keeps converted unless converted < floor, as maxps(floor,
        // converted) does (NaN included).
        const __m128 raised = _mm_max_ps(floor, converted);
        return _mm_or_ps(_mm_and_ps(usable, raised), _mm_andnot_ps(usable, floor));
    }

    /// std::exp(x) of the four float lanes of x (libm's expf), bit for bit: a double
    /// approximation rounded to float where that is safe, libm itself for the other lanes.
    static __m128 expFloat4(__m128 x) noexcept
    {
        const __m128d xLow = _mm_cvtps_pd(x);
        const __m128d xHigh = _mm_cvtps_pd(_mm_movehl_ps(x, x));
        // Filter coefficients mostly need e^x of a small x, which a short series gives sooner.
        const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
        const bool small = _mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(kSmallExpArgument))) == 15;
        const __m128d low = small ? expOfSmall2(xLow) : expOfFloat2(xLow);
        const __m128d high = small ? expOfSmall2(xHigh) : expOfFloat2(xHigh);
        // The low 32-bit word of each double holds its 29 dropped bits: gather the four words.
        const __m128i words =
            _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(low), _mm_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i dropped =
            _mm_sub_epi32(_mm_and_si128(words, _mm_set1_epi32(0x1fffffff)), _mm_set1_epi32(0x10000000));
        const __m128i safe = _mm_or_si128(_mm_cmpgt_epi32(dropped, _mm_set1_epi32(kFloatExpMargin)),
                                          _mm_cmplt_epi32(dropped, _mm_set1_epi32(-kFloatExpMargin)));
        // A NaN fails both compares.
        const __m128 inDomain = _mm_and_ps(_mm_cmpge_ps(x, _mm_set1_ps(static_cast<float>(kExpLowest))),
                                           _mm_cmple_ps(x, _mm_set1_ps(static_cast<float>(kExpHighest))));
        const __m128 rounded = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
        const int fallback = ~_mm_movemask_ps(_mm_and_ps(_mm_castsi128_ps(safe), inDomain)) & 15;
        if (fallback == 0) [[likely]]
            return rounded;
        return expFloat4Fallback(x, rounded, fallback);
    }

    /// expFloat4's rare path: rounded with std::exp(x) in the lanes set in `lanes` (bits 0..3).
    [[gnu::noinline]] static __m128 expFloat4Fallback(__m128 x, __m128 rounded, int lanes) noexcept;

    /// 2^(k / 32) of the two doubles whose low bits hold k (the rounding shift's result): the
    /// table's 2^((k mod 32) / 32) with k / 32 added to its exponent.
    static __m128d exp2TableScale2(__m128i kBits) noexcept
    {
        const auto index0 = static_cast<std::size_t>(_mm_cvtsi128_si32(kBits) & 31);
        const auto index1 = static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(kBits, 8)) & 31);
        const __m128i table = _mm_set_epi64x(static_cast<long long>(detail::kExactMathExp2Table[index1]),
                                             static_cast<long long>(detail::kExactMathExp2Table[index0]));
        return _mm_castsi128_pd(_mm_add_epi64(table, _mm_slli_epi64(kBits, 47)));
    }

    /// e^x for two doubles that are floats in kExpLowest..kExpHighest, relative error below
    /// 2^-39 (enough for expFloat4): z = 32 x / ln2 = k + r with |r| <= 1/2, e^x = 2^(k / 32)
    /// 2^(r / 32), the first from the table, the second as a degree-4 Taylor series. The
    /// reduction has one rounding (of z, below 2^-41 absolute since |z| < 2^12), and the series
    /// is evaluated in a short dependency chain: its result feeds the next sample.
    static __m128d expOfFloat2(__m128d x) noexcept
    {
        const __m128d z = _mm_mul_pd(x, _mm_set1_pd(kThirtyTwoOverLn2));
        const __m128d shifted = _mm_add_pd(z, _mm_set1_pd(kRoundingShift));
        const __m128i kBits = _mm_castpd_si128(shifted);
        const __m128d r = _mm_sub_pd(z, _mm_sub_pd(shifted, _mm_set1_pd(kRoundingShift)));
        const __m128d scale = exp2TableScale2(kBits);
        // (1 + c1 r + c2 r^2) + r^3 (c3 + c4 r), cn = (ln2 / 32)^n / n!.
        const auto c = [](int n) { return _mm_set1_pd(kExp2Over32Series[n]); };
        const __m128d r2 = _mm_mul_pd(r, r);
        const __m128d head = _mm_add_pd(_mm_add_pd(c(0), _mm_mul_pd(r, c(1))), _mm_mul_pd(r2, c(2)));
        const __m128d tail = _mm_mul_pd(_mm_mul_pd(r2, r), _mm_add_pd(c(3), _mm_mul_pd(r, c(4))));
        return _mm_mul_pd(scale, _mm_add_pd(head, tail));
    }

    /// e^x for two doubles with |x| <= kSmallExpArgument, relative error below 2^-41: the
    /// degree-4 Taylor series (1 + x + x^2 / 2) + x^3 (1/6 + x / 24).
    static __m128d expOfSmall2(__m128d x) noexcept
    {
        const __m128d x2 = _mm_mul_pd(x, x);
        const __m128d head = _mm_add_pd(_mm_add_pd(_mm_set1_pd(1.0), x), _mm_mul_pd(x2, _mm_set1_pd(0.5)));
        const __m128d tail =
            _mm_mul_pd(_mm_mul_pd(x2, x), _mm_add_pd(_mm_set1_pd(1.0 / 6.0), _mm_mul_pd(x, _mm_set1_pd(1.0 / 24.0))));
        return _mm_add_pd(head, tail);
    }
    static constexpr float kSmallExpArgument = 0.0078125f; // 2^-7

    /// expFloat4's margin in double units around a float midpoint. libm's expf (glibc) rounds a
    /// double whose relative error is below 1.69 x 2^-34 (its documented bound, 0.502 float ulp
    /// after rounding): under 2^20 of the 2^29 double units of a float ulp. expOfFloat2 and
    /// expOfSmall2 add under 2^14 units. Outside 2^22 units from a midpoint both therefore lie
    /// on the same side of it and round alike, with a factor of 3.5 to spare; 2^23 / 2^29 =
    /// 1.6% of arguments fall back to libm. (When written, expFloat4 was also compared with
    /// libm for every float, with and without denormals flushed.)
    static constexpr std::int32_t kFloatExpMargin = std::int32_t{ 1 } << 22;
    static constexpr double kLn2Over32 = 0.69314718055994530942 / 32.0;
    /// (ln 2 / 32)^n / n! for n = 0..4.
    static constexpr double kExp2Over32Series[5] = { 1.0, kLn2Over32, kLn2Over32 * kLn2Over32 / 2.0,
                                                     kLn2Over32 * kLn2Over32 * kLn2Over32 / 6.0,
                                                     kLn2Over32 * kLn2Over32 * kLn2Over32 * kLn2Over32 / 24.0 };

    /// e^x with a relative error below 2^-48 for x in kExpLowest..kExpHighest: x = k ln2 / 32 + r
    /// with |r| <= ln2 / 64, 2^(k / 32) from the table and a degree-5 Taylor series for e^r.
    static double expApproximation(double x) noexcept
    {
        const double shifted = x * kThirtyTwoOverLn2 + kRoundingShift;
        // The shift leaves k = round(32 x / ln2) in the low bits of the double.
        const auto kBits = std::bit_cast<std::uint64_t>(shifted);
        const double k = shifted - kRoundingShift;
        const double r = (x - k * kLn2Over32High) - k * kLn2Over32Low;
        const std::uint64_t scaleBits = detail::kExactMathExp2Table[kBits & 31] + (kBits << 47);
        return std::bit_cast<double>(scaleBits) * expOfReduced(r);
    }

    /// e^r for |r| <= ln2 / 64: degree-5 Taylor series (relative error below 2^-48). D is double
    /// or a vector of doubles; every lane performs the same operations.
    template <typename D>
    static D expOfReduced(D r) noexcept
    {
        const D r2 = r * r;
        return (splat<D>(1.0) + r) + r2 * ((splat<D>(0.5) + r * splat<D>(1.0 / 6.0)) +
                                           r2 * (splat<D>(1.0 / 24.0) + r * splat<D>(1.0 / 120.0)));
    }

    /// 20 log10(1 + r) for |r| <= 2^-7: degree-7 series (relative error below 2^-52). D is double
    /// or a vector of doubles; every lane performs the same operations.
    template <typename D>
    static D decibelsOfOnePlus(D r) noexcept
    {
        const D r2 = r * r;
        const auto c = [](int i) { return splat<D>(kLog1p[i]); };
        return r * c(0) + r2 * ((c(1) + r * c(2)) + r2 * ((c(3) + r * c(4)) + r2 * (c(5) + r * c(6))));
    }

    /// v as a D: the double itself, or v in every lane of a vector (written out so that the
    /// compiler keeps whole vector constants rather than broadcasting per use).
    template <typename D>
    static constexpr D splat(double v) noexcept
    {
        if constexpr (std::is_same_v<D, double>)
            return v;
        else
            return D{ v, v };
    }

    /// 20 log10(x) for the bits of a positive normal float, relative error below 2^-46:
    /// x = 2^k z with z in the table interval of centre c, r = z / c - 1 (exact),
    /// 20 log10 x = 20 log10(2) k + 20 log10 c + 20 log10(1 + r), the last as a degree-7 series.
    static double decibelsApproximation(std::uint32_t bits) noexcept
    {
        const std::uint32_t fromOffset = bits - kLogOffsetBits;
        const auto& entry = detail::kExactMathLogTable[(fromOffset >> 17) & 63];
        const int k = static_cast<std::int32_t>(fromOffset) >> 23;
        const auto z = static_cast<double>(std::bit_cast<float>(bits - (fromOffset & 0xff800000u)));
        const double r = z * entry.inverseCentre - 1.0;
        return static_cast<double>(k) * kTwentyLog10Of2 + (entry.centreDecibels + decibelsOfOnePlus(r));
    }

    /// True when every double within `margin` units in the last place of value rounds to the
    /// same float as value: the 29 bits dropped by the rounding are that far from 0x10000000,
    /// the pattern of a midpoint between two floats.
    static bool roundsSafely(double value, std::int64_t margin) noexcept
    {
        const auto dropped =
            static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(value) & kDroppedBits) - kMidpoint;
        return dropped > margin || dropped < -margin;
    }

    /// Domain of expApproximation: results stay normal floats.
    static constexpr double kExpLowest = -87.0;
    static constexpr double kExpHighest = 88.0;
    /// 2^12 double units (2^-40 relative) around a midpoint: libm's double exp and log10 are
    /// within a few units of the truth, the approximations within 2^7.
    static constexpr std::int64_t kDoubleMargin = std::int64_t{ 1 } << 12;

    // Constants of the approximations.
    static constexpr double kThirtyTwoOverLn2 = 46.166241308446828384;
    static constexpr double kRoundingShift = 0x1.8p52;
    // ln 2 / 32 split so that k x kLn2Over32High is exact for |k| < 2^20.
    static constexpr double kLn2Over32High = 6.93147180369123816490e-01 / 32.0;
    static constexpr double kLn2Over32Low = 1.90821492927058770002e-10 / 32.0;
    static constexpr std::uint64_t kDroppedBits = (std::uint64_t{ 1 } << 29) - 1;
    static constexpr std::int64_t kMidpoint = std::int64_t{ 1 } << 28;

    static constexpr std::uint32_t kSmallestNormalBits = 0x00800000u;
    static constexpr std::uint32_t kInfinityBits = 0x7f800000u;
    static constexpr std::uint32_t kLogOffsetBits = 0x3f330000u;
    static constexpr double kTwentyLog10Of2 = 6.0205999132796239042747778944899;
    static constexpr double kTwentyOverLn10 = 8.6858896380650365530225783783321;
    /// 20 / ln 10 times the coefficients of ln(1 + r): 1, -1/2, 1/3, ..., 1/7.
    static constexpr double kLog1p[7] = { kTwentyOverLn10,       -kTwentyOverLn10 / 2.0,
                                          kTwentyOverLn10 / 3.0, -kTwentyOverLn10 / 4.0,
                                          kTwentyOverLn10 / 5.0, -kTwentyOverLn10 / 6.0,
                                          kTwentyOverLn10 / 7.0 };
};
} // namespace tarvesh::dunmeresaucebuscomp
