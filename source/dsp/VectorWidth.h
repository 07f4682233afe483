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

    /// True when any lane of m has a bit set.
    [[gnu::always_inline]] static bool any(const Mask& m) noexcept
    {
        std::uint64_t words[W / 2];
        std::memcpy(words, &m, sizeof words);
        std::uint64_t bits = 0;
        for (const std::uint64_t w : words)
            bits |= w;
        return bits != 0;
    }
};
} // namespace tarvesh::dsp
