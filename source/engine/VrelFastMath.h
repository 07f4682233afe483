#pragma once

#include <xmmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// Float approximations of the two conversions the lane compressor makes most often, for blocks
/// four values at a time. Unlike VrelExactMath they do not return libm's rounded result; their
/// errors are bounded and far below what anyone can hear:
/// - gainToDecibels: 20 log10(x) from x = 2^e m, with ln m by its atanh series in float; within
///   1.3e-5 dB of the exact value for every float from 1e-7 to 1e6 (-140 to +120 dB).
/// - decibelsToGain: 10^(dB / 20) = 2^k 2^f with 2^f by its Taylor series in float; within
///   7e-6 dB of the exact value for |dB| up to 120 and 2.6e-5 dB up to 750.
/// (Worst cases found by converting every float of those ranges.)
/// Arguments outside those domains (zero, subnormal, non-finite, overflowing) take the exact
/// functions of VrelExactMath. Stateless; any thread.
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
};
} // namespace tarvesh::dunmeresaucebuscomp
