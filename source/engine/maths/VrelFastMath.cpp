#include "engine/maths/VrelFastMath.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes4.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"
#include "engine/maths/VrelExactMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// Lanes where mask is set take `exact` applied to that lane of `in`; the rest keep `value`.
template <typename Exact>
__m128 patchLanes(__m128 value, __m128 in, int mask, Exact exact) noexcept
{
    alignas(16) float values[4];
    alignas(16) float inputs[4];
    _mm_store_ps(values, value);
    _mm_store_ps(inputs, in);
    for (int lane = 0; lane < 4; ++lane)
        if ((mask >> lane) & 1)
            values[lane] = exact(inputs[lane]);
    return _mm_load_ps(values);
}

/// The four-lane block forms: the form of every machine, and the rare path of the eight-lane one.
void decibelsToGainNarrow(const float* db, float* gain, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(gain + i, VrelFastMath::decibelsToGain4(_mm_loadu_ps(db + i)));
    if (i < n)
    {
        alignas(16) float rest[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        std::copy(db + i, db + n, rest);
        _mm_store_ps(rest, VrelFastMath::decibelsToGain4(_mm_load_ps(rest)));
        std::copy(rest, rest + (n - i), gain + i);
    }
}

void magnitudesToDecibelsNarrow(const float* magnitude, float* db, int n, float smallest, float floorDb) noexcept
{
    const auto levels = [smallest, floorDb](__m128 m)
    { return VrelExactMath::levelsOfMagnitudes4(m, smallest, floorDb, VrelFastMath::gainToDecibels4); };
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(db + i, levels(_mm_loadu_ps(magnitude + i)));
    if (i < n)
    {
        alignas(16) float rest[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        std::copy(magnitude + i, magnitude + n, rest);
        _mm_store_ps(rest, levels(_mm_load_ps(rest)));
        std::copy(rest, rest + (n - i), db + i);
    }
}
} // namespace

// The eight-lane block kernels: the same kernels as the four-lane forms, compiled for AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "engine/maths/VrelFastMathKernels.inl"
} // namespace wide

using Wide = tarvesh::dsp::VectorLanes8;

/// Lanes 0..count-1 set (count 1..7): the mask of a block's last, partial group of eight.
__m256i wideTailMask(int count) noexcept
{
    alignas(32) static constexpr std::int32_t kLanes[16] = { -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0 };
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLanes + 8 - count));
}

/// decibelsToGainBlock's conversion of eight values; unusual gets the lanes it could not convert.
struct WideGainKernel
{
    [[gnu::always_inline]] __m256 operator()(__m256 db, int& unusual) const noexcept
    {
        return wide::fastDecibelsToGain<Wide>(db, unusual);
    }
    void narrow(const float* db, float* gain, int n) const noexcept { decibelsToGainNarrow(db, gain, n); }
};

/// magnitudesToDecibelsBlock's level rule for eight magnitudes; unusual gets the lanes it could
/// not convert.
struct WideLevelKernel
{
    float smallest;
    float floorDb;

    [[gnu::always_inline]] __m256 operator()(__m256 m, int& unusual) const noexcept
    {
        __m256 usable;
        const __m256 converted = wide::fastLevelsOfMagnitudes<Wide>(m, Wide::splat(smallest), usable, unusual);
        return wide::floorLevels<Wide>(converted, usable, Wide::splat(floorDb));
    }
    void narrow(const float* m, float* db, int n) const noexcept
    {
        magnitudesToDecibelsNarrow(m, db, n, smallest, floorDb);
    }
};

/// The arrays of the row conversions: one pair (in, out) or rows of them.
struct OneRow
{
    const float* in;
    float* out;
    const float* input(int) const noexcept { return in; }
    float* output(int) const noexcept { return out; }
};

struct RowArrays
{
    const float* const* in;
    float* const* out;
    const float* input(int r) const noexcept { return in[r]; }
    float* output(int r) const noexcept { return out[r]; }
};

/// Where a pass over rows stopped: row `row` from value `at` on (row == rows: all done).
struct Stop
{
    int row = 0;
    int at = 0;
};

/// The rows' values from `from` on, eight at a time (the last partial group of a row through
/// masked loads and stores, its spare lanes converting zeros), up to the first group with a
/// lane the kernel could not convert, which is left unwritten. No call, so that the constants
/// stay in registers and no stack frame is needed.
template <class Kernel, class Rows>
[[gnu::always_inline]] inline Stop convertRowsWideUntilUnusual(const Kernel& kernel, Rows arrays, int rows, int n,
                                                               Stop from) noexcept
{
    if (n > 0 && n % 8 == 0 && from.row < rows)
    {
        // Whole groups only: one loop over every row's groups, which moves to the next row's
        // arrays where a row ends instead of leaving and entering a loop per row.
        int r = from.row;
        const float* x = arrays.input(r) + from.at;
        const float* end = arrays.input(r) + n;
        float* y = arrays.output(r) + from.at;
        for (;;)
        {
            int unusual = 0;
            const __m256 v = kernel(Wide::load(x), unusual);
            if (unusual != 0) [[unlikely]]
                return { r, static_cast<int>(x - arrays.input(r)) };
            Wide::store(y, v);
            x += 8;
            y += 8;
            if (x == end)
            {
                if (++r == rows)
                    return { rows, 0 };
                x = arrays.input(r);
                end = x + n;
                y = arrays.output(r);
            }
        }
    }
    for (int r = from.row; r < rows; ++r)
    {
        const float* x = arrays.input(r);
        float* y = arrays.output(r);
        int i = r == from.row ? from.at : 0;
        for (; i + 8 <= n; i += 8)
        {
            int unusual = 0;
            const __m256 v = kernel(Wide::load(x + i), unusual);
            if (unusual != 0) [[unlikely]]
                return { r, i };
            Wide::store(y + i, v);
        }
        if (i < n)
        {
            const __m256i mask = wideTailMask(n - i);
            int unusual = 0;
            const __m256 v = kernel(_mm256_maskload_ps(x + i, mask), unusual);
            if (unusual != 0) [[unlikely]]
                return { r, i };
            _mm256_maskstore_ps(y + i, mask, v);
        }
    }
    return { rows, 0 };
}

/// convertRowsWideUntilUnusual's rare path: each group it stopped at goes through the
/// four-lane form (whose exact fallback converts the unusual lanes), and the pass goes on.
template <class Kernel, class Rows>
[[gnu::noinline]] void convertRowsWideFrom(Kernel kernel, Rows arrays, int rows, int n, Stop stop) noexcept
{
    while (stop.row < rows)
    {
        const int count = std::min(8, n - stop.at);
        kernel.narrow(arrays.input(stop.row) + stop.at, arrays.output(stop.row) + stop.at, count);
        stop = stop.at + 8 < n ? Stop{ stop.row, stop.at + 8 } : Stop{ stop.row + 1, 0 };
        stop = convertRowsWideUntilUnusual(kernel, arrays, rows, n, stop);
    }
}

template <class Kernel, class Rows>
void convertRowsWide(Kernel kernel, Rows arrays, int rows, int n) noexcept
{
    const Stop stop = convertRowsWideUntilUnusual(kernel, arrays, rows, n, Stop{});
    if (stop.row < rows) [[unlikely]]
        convertRowsWideFrom(kernel, arrays, rows, n, stop);
}

void decibelsToGainWide(const float* db, float* gain, int n) noexcept
{
    convertRowsWide(WideGainKernel{}, OneRow{ db, gain }, 1, n);
}

void magnitudesToDecibelsWide(const float* const* magnitudes, float* const* db, int rows, int n, float smallest,
                              float floorDb) noexcept
{
    convertRowsWide(WideLevelKernel{ smallest, floorDb }, RowArrays{ magnitudes, db }, rows, n);
}

void magnitudesToDecibelsWide(const float* magnitude, float* db, int n, float smallest, float floorDb) noexcept
{
    convertRowsWide(WideLevelKernel{ smallest, floorDb }, OneRow{ magnitude, db }, 1, n);
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

__m128 VrelFastMath::exactDecibels(__m128 value, __m128 gain, int mask) noexcept
{
    return patchLanes(value, gain, mask, [](float x) { return VrelExactMath::gainToDecibels(x); });
}

__m128 VrelFastMath::exactGains(__m128 value, __m128 db, int mask) noexcept
{
    return patchLanes(value, db, mask, [](float x) { return VrelExactMath::decibelsToGain(x); });
}

void VrelFastMath::decibelsToGainBlock(const float* db, float* gain, int n) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
        decibelsToGainWide(db, gain, n);
    else
        decibelsToGainNarrow(db, gain, n);
}

void VrelFastMath::magnitudesToDecibelsBlock(const float* magnitude, float* db, int n, float smallest,
                                             float floorDb) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
        magnitudesToDecibelsWide(magnitude, db, n, smallest, floorDb);
    else
        magnitudesToDecibelsNarrow(magnitude, db, n, smallest, floorDb);
}

void VrelFastMath::magnitudesToDecibelsRows(const float* const* magnitudes, float* const* db, int rows, int n,
                                            float smallest, float floorDb) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
    {
        magnitudesToDecibelsWide(magnitudes, db, rows, n, smallest, floorDb);
        return;
    }
    for (int r = 0; r < rows; ++r)
        magnitudesToDecibelsNarrow(magnitudes[r], db[r], n, smallest, floorDb);
}
} // namespace tarvesh::dunmeresaucebuscomp
