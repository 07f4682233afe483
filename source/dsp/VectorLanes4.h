#pragma once

#include <cstdint>
#include <emmintrin.h>
#include <xmmintrin.h>

namespace tarvesh::dsp
{
/// The float and integer lane operations of the width-generic kernels, four lanes per SSE2
/// instruction. VectorLanes8 offers the same operations eight lanes wide; a kernel written
/// against either performs the same float operation in every lane, so both give the same bits.
/// Each function is the one instruction its name says (comparisons are false for NaN).
struct VectorLanes4
{
    using Float = __m128;
    using Int = __m128i;
    using Double = __m128d; ///< half of a Float's lanes, widened
    static constexpr int kWidth = 4;
    static constexpr int kAllLanes = 0xf;

    static Float load(const float* p) noexcept { return _mm_loadu_ps(p); }
    static void store(float* p, Float v) noexcept { _mm_storeu_ps(p, v); }
    static Float splat(float v) noexcept { return _mm_set1_ps(v); }
    static Int splatInt(std::int32_t v) noexcept { return _mm_set1_epi32(v); }

    static Float add(Float a, Float b) noexcept { return _mm_add_ps(a, b); }
    static Float sub(Float a, Float b) noexcept { return _mm_sub_ps(a, b); }
    static Float mul(Float a, Float b) noexcept { return _mm_mul_ps(a, b); }
    static Float div(Float a, Float b) noexcept { return _mm_div_ps(a, b); }
    /// a > b ? a : b per lane (b where either is NaN).
    static Float max(Float a, Float b) noexcept { return _mm_max_ps(a, b); }
    /// a < b ? a : b per lane (b where either is NaN).
    static Float min(Float a, Float b) noexcept { return _mm_min_ps(a, b); }

    static Float zero() noexcept { return _mm_setzero_ps(); }
    static Float bitAnd(Float a, Float b) noexcept { return _mm_and_ps(a, b); }
    static Float bitOr(Float a, Float b) noexcept { return _mm_or_ps(a, b); }
    /// ~a & b.
    static Float bitAndNot(Float a, Float b) noexcept { return _mm_andnot_ps(a, b); }
    static Float bitXor(Float a, Float b) noexcept { return _mm_xor_ps(a, b); }
    /// a where mask is set, b elsewhere (mask lanes all ones or all zeros).
    static Float select(Float mask, Float a, Float b) noexcept { return bitOr(bitAnd(mask, a), bitAndNot(mask, b)); }
    /// |v|: v with its sign bit cleared (a NaN stays a NaN).
    static Float abs(Float v) noexcept { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))); }

    static Float equal(Float a, Float b) noexcept { return _mm_cmpeq_ps(a, b); }
    static Float less(Float a, Float b) noexcept { return _mm_cmplt_ps(a, b); }
    static Float lessOrEqual(Float a, Float b) noexcept { return _mm_cmple_ps(a, b); }
    static Float greater(Float a, Float b) noexcept { return _mm_cmpgt_ps(a, b); }
    static Float greaterOrEqual(Float a, Float b) noexcept { return _mm_cmpge_ps(a, b); }

    static Int addInt(Int a, Int b) noexcept { return _mm_add_epi32(a, b); }
    static Int subInt(Int a, Int b) noexcept { return _mm_sub_epi32(a, b); }
    static Int xorInt(Int a, Int b) noexcept { return _mm_xor_si128(a, b); }
    /// Signed a > b per 32-bit lane.
    static Int greaterInt(Int a, Int b) noexcept { return _mm_cmpgt_epi32(a, b); }
    template <int kBits>
    static Int shiftRightArithmetic(Int a) noexcept
    {
        return _mm_srai_epi32(a, kBits);
    }
    template <int kBits>
    static Int shiftLeft(Int a) noexcept
    {
        return _mm_slli_epi32(a, kBits);
    }

    static Float asFloat(Int a) noexcept { return _mm_castsi128_ps(a); }
    static Int asInt(Float a) noexcept { return _mm_castps_si128(a); }
    static Float toFloat(Int a) noexcept { return _mm_cvtepi32_ps(a); }
    /// The nearest integers in the current rounding mode (0x80000000 where out of range).
    static Int toNearestInt(Float a) noexcept { return _mm_cvtps_epi32(a); }
    /// Bit k set when lane k's sign bit is (a mask's true lanes).
    static int signBits(Float a) noexcept { return _mm_movemask_ps(a); }

    /// The first and the second half of the lanes as doubles (exact).
    static Double widenLow(Float a) noexcept { return _mm_cvtps_pd(a); }
    static Double widenHigh(Float a) noexcept { return _mm_cvtps_pd(_mm_movehl_ps(a, a)); }
    static Double zeroDouble() noexcept { return _mm_setzero_pd(); }
    static Double addDouble(Double a, Double b) noexcept { return _mm_add_pd(a, b); }
    static Double mulDouble(Double a, Double b) noexcept { return _mm_mul_pd(a, b); }
    /// Stores kWidth / 2 doubles (unaligned).
    static void storeDouble(double* p, Double v) noexcept { _mm_storeu_pd(p, v); }

    /// Four frames of kWidth channels turned so that frames[t] holds sample at + t of channel
    /// c in lane c (a null channel reads zeros).
    static void loadFrames(const float* const* channels, int at, Float (&frames)[4]) noexcept
    {
        for (int c = 0; c < 4; ++c)
            frames[c] = channels[c] != nullptr ? _mm_loadu_ps(channels[c] + at) : _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(frames[0], frames[1], frames[2], frames[3]);
    }
};
} // namespace tarvesh::dsp
