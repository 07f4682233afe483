#pragma once

#include "dsp/VectorLanes4.h"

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
/// constants in registers; the block forms run eight values at a time where the machine has
/// AVX2 (dsp/CpuFeatures.h), with the same bits. Stateless; any thread.
class VrelFastMath
{
public:
    /// 20 log10 of four gains (see the class comment).
    static __m128 gainToDecibels4(__m128 gain) noexcept;

    /// 10^(dB / 20) of four values (see the class comment).
    static __m128 decibelsToGain4(__m128 db) noexcept;

    /// decibelsToGain4 of n values (db and gain may be the same array).
    static void decibelsToGainBlock(const float* db, float* gain, int n) noexcept;

    /// The level rule of VrelExactMath::magnitudesToDecibelsBlock with gainToDecibels4: floorDb
    /// for a magnitude that is not finite or below `smallest`, else the larger of its level and
    /// floorDb (magnitude and db may be the same array).
    static void magnitudesToDecibelsBlock(const float* magnitude, float* db, int n, float smallest,
                                          float floorDb) noexcept;

    /// magnitudesToDecibelsBlock of `rows` arrays of n values each (magnitudes[r] to db[r],
    /// which may be the same array), with one set-up for them all.
    static void magnitudesToDecibelsRows(const float* const* magnitudes, float* const* db, int rows, int n,
                                         float smallest, float floorDb) noexcept;

    /// The approximations' constants.
    struct Constants
    {
        static constexpr float kTwentyLog10Of2 = 6.0205999132796239f;
        /// 20 / ln 10 times the minimax odd series of 2 atanh(s) for |s| <= 0.1716: s, s^3, s^5.
        static constexpr float kAtanh1 = 17.371786550986766f;
        static constexpr float kAtanh3 = 5.78863026759133f;
        static constexpr float kAtanh5 = 3.606209307770551f;
        static constexpr float kLog2OfTenOverTwenty = 0.16609640474436813f; // log2(10) / 20
        static constexpr float kLog2OfTenOverTwentyRest = 5.495362692489847e-10f; // log2(10) / 20 - the above
        /// Relative minimax polynomial of 2^f for |f| <= 1/2, f^1 .. f^6 (its constant term rounds
        /// to 1).
        static constexpr float kExp2[6] = { 0.6931472057372526f,    0.24022646890639573f,  0.055503287769976636f,
                                            0.009618488956522791f, 0.001339993120947414f, 0.00015345812158740183f };
        /// Largest |2-exponent| whose power of two is a normal float with room for 2^f (f in -0.5..0.5).
        static constexpr float kLargestExponent = 125.0f;
    };

    /// value with the lanes set in mask replaced by VrelExactMath::gainToDecibels of gain's lanes.
    static __m128 exactDecibels(__m128 value, __m128 gain, int mask) noexcept;
    /// value with the lanes set in mask replaced by VrelExactMath::decibelsToGain of db's lanes.
    static __m128 exactGains(__m128 value, __m128 db, int mask) noexcept;
};

namespace detail::fast_math_narrow
{
#include "engine/maths/VrelFastMathKernels.inl"
} // namespace detail::fast_math_narrow

// Inline so that block loops keep the constants in registers.
inline __m128 VrelFastMath::gainToDecibels4(__m128 gain) noexcept
{
    int unusual = 0;
    const __m128 db = detail::fast_math_narrow::fastGainToDecibels<tarvesh::dsp::VectorLanes4>(gain, unusual);
    return __builtin_expect(unusual == 0, 1) ? db : exactDecibels(db, gain, unusual);
}

inline __m128 VrelFastMath::decibelsToGain4(__m128 db) noexcept
{
    int unusual = 0;
    const __m128 gain = detail::fast_math_narrow::fastDecibelsToGain<tarvesh::dsp::VectorLanes4>(db, unusual);
    return __builtin_expect(unusual == 0, 1) ? gain : exactGains(gain, db, unusual);
}
} // namespace tarvesh::dunmeresaucebuscomp
