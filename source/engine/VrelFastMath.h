#pragma once

#include <cstdint>
#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// Float approximations of the two conversions the lane compressor makes most often, for blocks
/// four values at a time. Unlike VrelExactMath they do not return libm's rounded result; their
/// errors are bounded and far below what anyone can hear:
/// - gainToDecibels: 20 log10(x) from x = 2^e m, with ln m = 2 atanh(s) by a three-term odd
///   minimax polynomial in float; within 1.3e-5 dB of the exact value for every float from 1e-7
///   to 1e6 (-140 to +120 dB) and 7.1e-5 dB for every positive normal float.
/// - decibelsToGain: 10^(dB / 20) = 2^k 2^f with 2^f by a degree-6 minimax polynomial in float
///   (exactly 1 at f = 0); within 6.6e-6 dB of the exact value for |dB| up to 120 and 2.4e-5 dB
///   up to 750.
/// (Worst cases found by converting every float of those ranges.)
/// Arguments outside those domains (zero, subnormal, non-finite, overflowing) take the exact
/// functions of VrelExactMath. The vector forms are inline so that block loops keep their
/// constants in registers. Stateless; any thread.
class VrelFastMath
{
public:
    /// 20 log10 of four gains (see the class comment).
    static __m128 gainToDecibels4(__m128 gain) noexcept
    {
        const __m128i bits = _mm_castps_si128(gain);
        // Positive normal finite lanes (compared unsigned by flipping the sign bits).
        const __m128i flip = _mm_set1_epi32(static_cast<std::int32_t>(0x80000000u));
        const __m128i normal =
            _mm_cmplt_epi32(_mm_xor_si128(_mm_sub_epi32(bits, _mm_set1_epi32(0x00800000)), flip),
                            _mm_set1_epi32(static_cast<std::int32_t>((0x7f800000u - 0x00800000u) ^ 0x80000000u)));
        // x = 2^e m with m in [sqrt(1/2), sqrt(2)): offsetting by the bits of sqrt(1/2) before
        // splitting puts the mantissas above sqrt(2) into the next exponent.
        const __m128i exponent = _mm_srai_epi32(_mm_sub_epi32(bits, _mm_set1_epi32(0x3f3504f3)), 23);
        const __m128 m = _mm_castsi128_ps(_mm_sub_epi32(bits, _mm_slli_epi32(exponent, 23)));
        // 20 log10 m = (20 / ln 10) 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.1716.
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 s = _mm_div_ps(_mm_sub_ps(m, one), _mm_add_ps(m, one));
        const __m128 s2 = _mm_mul_ps(s, s);
        __m128 series = _mm_add_ps(_mm_set1_ps(kAtanh3), _mm_mul_ps(s2, _mm_set1_ps(kAtanh5)));
        series = _mm_add_ps(_mm_set1_ps(kAtanh1), _mm_mul_ps(s2, series));
        const __m128 db =
            _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(exponent), _mm_set1_ps(kTwentyLog10Of2)), _mm_mul_ps(s, series));
        const int normalLanes = _mm_movemask_ps(_mm_castsi128_ps(normal));
        if (normalLanes != 15) [[unlikely]]
            return exactDecibels(db, gain, ~normalLanes & 15);
        return db;
    }

    /// 10^(dB / 20) of four values (see the class comment).
    static __m128 decibelsToGain4(__m128 db) noexcept
    {
        // 10^(dB / 20) = 2^t, t = k + f with k the nearest integer (cvtps2dq rounds to nearest)
        // and |f| <= 1/2.
        const __m128 t = _mm_mul_ps(db, _mm_set1_ps(kLog2OfTenOverTwenty));
        const __m128 inside = _mm_cmple_ps(_mm_and_ps(t, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))),
                                           _mm_set1_ps(kLargestExponent)); // false for NaN
        // Lanes outside are replaced below, whatever they hold.
        const __m128i kInteger = _mm_cvtps_epi32(t);
        // The constant's own rounding error, added back, keeps large levels accurate.
        const __m128 f = _mm_add_ps(_mm_sub_ps(t, _mm_cvtepi32_ps(kInteger)),
                                    _mm_mul_ps(db, _mm_set1_ps(kLog2OfTenOverTwentyRest)));
        __m128 p = _mm_add_ps(_mm_set1_ps(kExp2[4]), _mm_mul_ps(f, _mm_set1_ps(kExp2[5])));
        p = _mm_add_ps(_mm_set1_ps(kExp2[3]), _mm_mul_ps(f, p));
        p = _mm_add_ps(_mm_set1_ps(kExp2[2]), _mm_mul_ps(f, p));
        p = _mm_add_ps(_mm_set1_ps(kExp2[1]), _mm_mul_ps(f, p));
        p = _mm_add_ps(_mm_set1_ps(kExp2[0]), _mm_mul_ps(f, p));
        p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(f, p));
        const __m128i scale = _mm_slli_epi32(_mm_add_epi32(kInteger, _mm_set1_epi32(127)), 23);
        const __m128 gain = _mm_mul_ps(p, _mm_castsi128_ps(scale));
        const int insideLanes = _mm_movemask_ps(inside);
        if (insideLanes != 15) [[unlikely]]
            return exactGains(gain, db, ~insideLanes & 15);
        return gain;
    }

    /// decibelsToGain4 of n values (db and gain may be the same array).
    static void decibelsToGainBlock(const float* db, float* gain, int n) noexcept;

    /// The level rule of VrelExactMath::magnitudesToDecibelsBlock with gainToDecibels4: floorDb
    /// for a magnitude that is not finite or below `smallest`, else the larger of its level and
    /// floorDb (magnitude and db may be the same array).
    static void magnitudesToDecibelsBlock(const float* magnitude, float* db, int n, float smallest,
                                          float floorDb) noexcept;

private:
    static constexpr float kTwentyLog10Of2 = 6.0205999132796239f;
    /// 20 / ln 10 times the minimax odd series of 2 atanh(s) for |s| <= 0.1716: s, s^3, s^5.
    static constexpr float kAtanh1 = 17.371786550986766f;
    static constexpr float kAtanh3 = 5.78863026759133f;
    static constexpr float kAtanh5 = 3.606209307770551f;
    static constexpr float kLog2OfTenOverTwenty = 0.16609640474436813f; // log2(10) / 20
    static constexpr float kLog2OfTenOverTwentyRest = 5.495362692489847e-10f;       // log2(10) / 20 - the above
    /// Relative minimax polynomial of 2^f for |f| <= 1/2, f^1 .. f^6 (its constant term rounds
    /// to 1).
    static constexpr float kExp2[6] = { 0.6931472057372526f,    0.24022646890639573f,  0.055503287769976636f,
                                        0.009618488956522791f, 0.001339993120947414f, 0.00015345812158740183f };
    /// Largest |2-exponent| whose power of two is a normal float with room for 2^f (f in -0.5..0.5).
    static constexpr float kLargestExponent = 125.0f;

    /// value with the lanes set in mask replaced by VrelExactMath::gainToDecibels of gain's lanes.
    static __m128 exactDecibels(__m128 value, __m128 gain, int mask) noexcept;
    /// value with the lanes set in mask replaced by VrelExactMath::decibelsToGain of db's lanes.
    static __m128 exactGains(__m128 value, __m128 db, int mask) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
