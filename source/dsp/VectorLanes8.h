/*
 * Gives the width-generic kernels the eight-lane form of each lane operation. Each is a single AVX
 * or AVX2 intrinsic, tagged for that target and forced inline so it folds into its AVX2-compiled
 * caller. A kernel template takes this struct or VectorLanes4 as its lane type and uses kWidth and
 * kAllLanes to size its steps and to test full masks. The tagging macro is removed at the end so
 * it does not reach includers.
 */
#pragma once

#include <cstdint>
#include <immintrin.h>

// The operations of VectorLanes4, eight lanes per AVX2 instruction. Every function carries the
// AVX2 target itself, so this header may be included anywhere, but only code compiled for AVX2
// (inside a KBC_WIDE_VECTOR_REGION, see dsp/WideVectorRegion.h) can call them, and only after
// tarvesh::dsp::wideVectorsAvailable() said yes.
#define KBC_WIDE_LANE_FUNCTION static inline __attribute__((target("avx2"), always_inline))

namespace tarvesh::dsp
{
/// VectorLanes4's operations on eight lanes (see there); the compare predicates are the ones
/// of the SSE2 compares, so every lane gives the same mask.
struct VectorLanes8
{
    using Float = __m256;
    using Int = __m256i;
    using Double = __m256d;
    static constexpr int kWidth = 8;
    // This is the signBits result when every lane of a mask is true.
    static constexpr int kAllLanes = 0xff;

    KBC_WIDE_LANE_FUNCTION Float load(const float* p) noexcept { return _mm256_loadu_ps(p); }
    KBC_WIDE_LANE_FUNCTION void store(float* p, Float v) noexcept { _mm256_storeu_ps(p, v); }
    KBC_WIDE_LANE_FUNCTION Float splat(float v) noexcept { return _mm256_set1_ps(v); }
    KBC_WIDE_LANE_FUNCTION Int splatInt(std::int32_t v) noexcept { return _mm256_set1_epi32(v); }

    KBC_WIDE_LANE_FUNCTION Float add(Float a, Float b) noexcept { return _mm256_add_ps(a, b); }
    KBC_WIDE_LANE_FUNCTION Float sub(Float a, Float b) noexcept { return _mm256_sub_ps(a, b); }
    KBC_WIDE_LANE_FUNCTION Float mul(Float a, Float b) noexcept { return _mm256_mul_ps(a, b); }
    KBC_WIDE_LANE_FUNCTION Float div(Float a, Float b) noexcept { return _mm256_div_ps(a, b); }
    // The operand order is the same as in SSE max and min: where either lane is NaN the result is
    // b, so both widths treat NaN alike.
    KBC_WIDE_LANE_FUNCTION Float max(Float a, Float b) noexcept { return _mm256_max_ps(a, b); }
    KBC_WIDE_LANE_FUNCTION Float min(Float a, Float b) noexcept { return _mm256_min_ps(a, b); }

    KBC_WIDE_LANE_FUNCTION Float zero() noexcept { return _mm256_setzero_ps(); }
    KBC_WIDE_LANE_FUNCTION Float bitAnd(Float a, Float b) noexcept { return _mm256_and_ps(a, b); }
    KBC_WIDE_LANE_FUNCTION Float bitOr(Float a, Float b) noexcept { return _mm256_or_ps(a, b); }
    KBC_WIDE_LANE_FUNCTION Float bitAndNot(Float a, Float b) noexcept { return _mm256_andnot_ps(a, b); }
    KBC_WIDE_LANE_FUNCTION Float bitXor(Float a, Float b) noexcept { return _mm256_xor_ps(a, b); }
    // It is built from and, and-not and or, as in VectorLanes4, so even a mask lane that is not
    // all ones or all zeros mixes bits the same way in both widths.
    KBC_WIDE_LANE_FUNCTION Float select(Float mask, Float a, Float b) noexcept
    {
        return bitOr(bitAnd(mask, a), bitAndNot(mask, b));
    }
    KBC_WIDE_LANE_FUNCTION Float abs(Float v) noexcept
    {
        return _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
    }

    // The ordered predicates make every comparison with a NaN false.
    KBC_WIDE_LANE_FUNCTION Float equal(Float a, Float b) noexcept { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    KBC_WIDE_LANE_FUNCTION Float less(Float a, Float b) noexcept { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    KBC_WIDE_LANE_FUNCTION Float lessOrEqual(Float a, Float b) noexcept { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
    KBC_WIDE_LANE_FUNCTION Float greater(Float a, Float b) noexcept { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
    KBC_WIDE_LANE_FUNCTION Float greaterOrEqual(Float a, Float b) noexcept
    {
        return _mm256_cmp_ps(a, b, _CMP_GE_OS);
    }

    // The 32-bit integer operations need AVX2 proper; the float ones above are AVX instructions,
    // which the avx2 target also enables.
    KBC_WIDE_LANE_FUNCTION Int addInt(Int a, Int b) noexcept { return _mm256_add_epi32(a, b); }
    KBC_WIDE_LANE_FUNCTION Int subInt(Int a, Int b) noexcept { return _mm256_sub_epi32(a, b); }
    KBC_WIDE_LANE_FUNCTION Int xorInt(Int a, Int b) noexcept { return _mm256_xor_si256(a, b); }
    KBC_WIDE_LANE_FUNCTION Int greaterInt(Int a, Int b) noexcept { return _mm256_cmpgt_epi32(a, b); }
    template <int kBits>
    KBC_WIDE_LANE_FUNCTION Int shiftRightArithmetic(Int a) noexcept
    {
        // A count of 32 or more fills each lane with its sign bit.
        return _mm256_srai_epi32(a, kBits);
    }
    template <int kBits>
    KBC_WIDE_LANE_FUNCTION Int shiftLeft(Int a) noexcept
    {
        // A count of 32 or more gives zero lanes.
        return _mm256_slli_epi32(a, kBits);
    }

    KBC_WIDE_LANE_FUNCTION Float asFloat(Int a) noexcept { return _mm256_castsi256_ps(a); }
    KBC_WIDE_LANE_FUNCTION Int asInt(Float a) noexcept { return _mm256_castps_si256(a); }
    KBC_WIDE_LANE_FUNCTION Float toFloat(Int a) noexcept { return _mm256_cvtepi32_ps(a); }
    KBC_WIDE_LANE_FUNCTION Int toNearestInt(Float a) noexcept { return _mm256_cvtps_epi32(a); }
    KBC_WIDE_LANE_FUNCTION int signBits(Float a) noexcept { return _mm256_movemask_ps(a); }

    // Lanes 0 to 3 become four doubles; the cast takes the low 128 bits without an instruction.
    KBC_WIDE_LANE_FUNCTION Double widenLow(Float a) noexcept { return _mm256_cvtps_pd(_mm256_castps256_ps128(a)); }
    // Lanes 4 to 7 become four doubles.
    KBC_WIDE_LANE_FUNCTION Double widenHigh(Float a) noexcept { return _mm256_cvtps_pd(_mm256_extractf128_ps(a, 1)); }
    KBC_WIDE_LANE_FUNCTION Double zeroDouble() noexcept { return _mm256_setzero_pd(); }
    KBC_WIDE_LANE_FUNCTION Double addDouble(Double a, Double b) noexcept { return _mm256_add_pd(a, b); }
    KBC_WIDE_LANE_FUNCTION Double mulDouble(Double a, Double b) noexcept { return _mm256_mul_pd(a, b); }
    // It writes four doubles, 32 bytes, with no alignment required.
    KBC_WIDE_LANE_FUNCTION void storeDouble(double* p, Double v) noexcept { _mm256_storeu_pd(p, v); }

    /// VectorLanes4::loadFrames for eight channels: two four-by-four turns joined.
    KBC_WIDE_LANE_FUNCTION void loadFrames(const float* const* channels, int at, Float (&frames)[4]) noexcept
    {
        __m128 low[4];
        __m128 high[4];
        for (int c = 0; c < 4; ++c)
        {
            // channels must hold eight pointers, and each non-null one must have four floats
            // readable from at.
            low[c] = channels[c] != nullptr ? _mm_loadu_ps(channels[c] + at) : _mm_setzero_ps();
            high[c] = channels[c + 4] != nullptr ? _mm_loadu_ps(channels[c + 4] + at) : _mm_setzero_ps();
        }
        _MM_TRANSPOSE4_PS(low[0], low[1], low[2], low[3]);
        _MM_TRANSPOSE4_PS(high[0], high[1], high[2], high[3]);
        for (int t = 0; t < 4; ++t)
            frames[t] = _mm256_insertf128_ps(_mm256_castps128_ps256(low[t]), high[t], 1);
    }

    /// Lanes 0..3 and 4..7 as two four-lane vectors, and back.
    KBC_WIDE_LANE_FUNCTION __m128 lowHalf(Float a) noexcept { return _mm256_castps256_ps128(a); }
    // This extract needs an instruction, while lowHalf is only a reinterpretation.
    KBC_WIDE_LANE_FUNCTION __m128 highHalf(Float a) noexcept { return _mm256_extractf128_ps(a, 1); }
    // fromHalves(lowHalf(a), highHalf(a)) gives a back.
    KBC_WIDE_LANE_FUNCTION Float fromHalves(__m128 low, __m128 high) noexcept
    {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    }
};
} // namespace tarvesh::dsp

#undef KBC_WIDE_LANE_FUNCTION
