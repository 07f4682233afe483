#pragma once

#include <cstdint>
#include <cstring>

namespace tarvesh::dsp
{
/// Float and mask vectors of W lanes (4: SSE2, 8: AVX2) for kernels written once for both
/// widths. Such a kernel keeps its vectors inside functions always inlined into the caller that
/// picks the width (the AVX2 caller is defined in a KBC_WIDE_VECTOR_REGION and runs only where
/// wideVectorsAvailable says so), and passes them by reference only, so a 256-bit vector never
/// crosses a call of code built without AVX2. Stateless.
template <int W>
struct VectorWidth
{
    static_assert(W == 4 || W == 8);
    typedef float Float __attribute__((vector_size(4 * W)));
    typedef std::int32_t Mask __attribute__((vector_size(4 * W)));

    /// True when any lane of m has a bit set, reduced in registers: the halves are ORed together
    /// as vectors before one scalar test (a round trip through memory would cost a store and
    /// reloads).
    [[gnu::always_inline]] static bool any(const Mask& m) noexcept { return anyLaneOf(m); }

private:
    template <class M>
    [[gnu::always_inline]] static bool anyLaneOf(const M& m) noexcept
    {
        typedef std::int32_t Four __attribute__((vector_size(16)));
        typedef std::int64_t Two __attribute__((vector_size(16)));
        Four four;
        if constexpr (sizeof(M) == 32)
            four = __builtin_shufflevector(m, m, 0, 1, 2, 3) | __builtin_shufflevector(m, m, 4, 5, 6, 7);
        else
            four = m;
        const Two two = reinterpret_cast<Two>(four);
        return (two[0] | two[1]) != 0;
    }
};
} // namespace tarvesh::dsp
