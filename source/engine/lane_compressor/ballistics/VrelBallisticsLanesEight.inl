// The eight-lane instance of VrelBallisticsLanes's law. Included by VrelBallisticsLanes.cpp once
// per eight-lane target, each time inside its own namespace within an anonymous one and within
// that target's region (KBC_WIDE_VECTOR_REGION for AVX2, KBC_WIDE_MASK_VECTOR_REGION for
// AVX-512), after every header it needs: it includes only the .inl files of the kernels, which
// include nothing, so no header's inline function is compiled for a wider target. Its one way
// in from baseline code is advanceBatch.
//
// 256-bit vectors cross no function boundary outside this region (std::bit_cast would be one:
// hence __builtin_bit_cast).

#include "engine/maths/VrelExactMathWide.inl"

/// Eight lanes in 256-bit registers.
struct Vector8
{
    using Float = tarvesh::dsp::VectorWidth<8>::Float;
    using Mask = tarvesh::dsp::VectorWidth<8>::Mask;
    static constexpr int kWidth = 8;

    static Float splat(float v) noexcept
    {
        return Float{ v, v, v, v, v, v, v, v };
    }

    static Mask splatInt(int v) noexcept
    {
        return Mask{ v, v, v, v, v, v, v, v };
    }

    static int bitsOf(Mask m) noexcept
    {
        return _mm256_movemask_ps(__builtin_bit_cast(__m256, m));
    }

    /// std::min(a, b): minps(x, y) is x < y ? x : y.
    static Float minOf(Float a, Float b) noexcept
    {
        return __builtin_bit_cast(Float, _mm256_min_ps(__builtin_bit_cast(__m256, b), __builtin_bit_cast(__m256, a)));
    }

    /// std::max(a, b): maxps(x, y) is x > y ? x : y.
    static Float maxOf(Float a, Float b) noexcept
    {
        return __builtin_bit_cast(Float, _mm256_max_ps(__builtin_bit_cast(__m256, b), __builtin_bit_cast(__m256, a)));
    }

    static Float expFloat(Float x) noexcept
    {
        return __builtin_bit_cast(Float, expFloat8(__builtin_bit_cast(__m256, x)));
    }

    static Float loadRow(const float* p) noexcept
    {
        return __builtin_bit_cast(Float, _mm256_loadu_ps(p));
    }

    static void storeRow(float* p, Float v) noexcept
    {
        _mm256_storeu_ps(p, __builtin_bit_cast(__m256, v));
    }

    /// columns[j][k] = rows[k][j] for the eight rows.
    static void transpose(const Float* rows, Float* columns) noexcept
    {
        // The rows go straight into the first shuffles: a copy loop would become a block copy,
        // which under an AVX-512 target the compilers make of 512-bit moves.
        // Unrolled, so that the vectors stay in registers from the rows to the columns.
        __m256 t[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; k += 2)
        {
            const __m256 even = __builtin_bit_cast(__m256, rows[k]);
            const __m256 odd = __builtin_bit_cast(__m256, rows[k + 1]);
            t[k] = _mm256_unpacklo_ps(even, odd);
            t[k + 1] = _mm256_unpackhi_ps(even, odd);
        }
        __m256 q[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; k += 4)
        {
            q[k] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(1, 0, 1, 0));
            q[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(3, 2, 3, 2));
            q[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(1, 0, 1, 0));
            q[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(3, 2, 3, 2));
        }
#pragma GCC unroll 8
        for (int k = 0; k < 4; ++k)
        {
            columns[k] = __builtin_bit_cast(Float, _mm256_permute2f128_ps(q[k], q[k + 4], 0x20));
            columns[k + 4] = __builtin_bit_cast(Float, _mm256_permute2f128_ps(q[k], q[k + 4], 0x31));
        }
    }
};

#include "engine/lane_compressor/ballistics/VrelBallisticsLanesLaw.inl"

/// VrelBallisticsLanesLaw<Vector8>::advanceBatch, the one way in from baseline code.
void advanceBatch(const Signal* batch, int batched, int n, unsigned char* storage, bool fresh, bool arraysHeld) noexcept
{
    VrelBallisticsLanesLaw<Vector8>::advanceBatch(batch, batched, n, storage, fresh, arraysHeld);
}
