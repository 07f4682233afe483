#include "engine/lane_compressor/band_stage/VrelBandStageCharacter.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorWidth.h"
#include "dsp/WideVectorRegion.h"

#include <cstdint>
#include <cstring>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
/// The ratio classes of adjustForShortRelease, chosen once per block.
enum class RatioClass : std::int32_t
{
    High,
    Middle,
    Low,
};

/// The ratio class of a plan, as adjustForShortRelease picks it.
[[gnu::always_inline]] inline RatioClass classOf(const VrelBandStagePlan& p) noexcept
{
    return p.highRatio ? RatioClass::High : (p.lowRatio ? RatioClass::Low : RatioClass::Middle);
}

/// adjustForShortRelease of the W values at in + j into out + j, with the same float operations
/// per value, for a plan of class kClass.
template <int W, RatioClass kClass>
[[gnu::always_inline]] inline void adjustVector(const float* in, float* out, int j) noexcept
{
    using Float = typename tarvesh::dsp::VectorWidth<W>::Float;
    using Mask = typename tarvesh::dsp::VectorWidth<W>::Mask;
    const Float zero{};
    const Float one = zero + 1.0f;
    Float v;
    std::memcpy(&v, in + j, sizeof v);
    const Float minusV = zero - v;
    // Only finite reductions below 0 are adjusted.
    const Mask live = ((v - v) == zero) & (v < zero);
    Float adjusted;
    if constexpr (kClass == RatioClass::High)
    {
        // std::max(1.93 v, -14.7): -14.7 only where 1.93 v is below it.
        const Float floor = zero - 14.7f;
        const Float deepened = 1.93f * v;
        adjusted = floor > deepened ? floor : deepened;
    }
    else if constexpr (kClass == RatioClass::Middle)
    {
        // Rounding is monotonic, so -v <= 0.25 gives t = +0 and -v >= 1 gives t = 1: only a
        // vector with a live -v between them needs the division.
        const Mask ramp = live & (minusV > 0.25f) & (minusV < one);
        Float t = minusV >= one ? one : zero;
        if (tarvesh::dsp::VectorWidth<W>::any(ramp))
        {
            const Float r = (minusV - 0.25f) / 0.75f;
            t = r < zero ? zero : (r > one ? one : r);
        }
        adjusted = v + t * (0.41f * v - 0.68f);
    }
    else
    {
        const Float q = (minusV - 0.02f) / 0.2f;
        const Float t = q < zero ? zero : (q > one ? one : q);
        const Float knee = 2.0f * (minusV - 0.5f);
        const Float c = knee < zero ? zero + 1.323f : (knee > one ? zero + 1.176f : 1.323f - 0.147f * knee);
        adjusted = v - c * t;
    }
    const Float result = live ? adjusted : v;
    std::memcpy(out + j, &result, sizeof result);
}

using Row = VrelBandStageCharacter::ShortReleaseRow;

/// The row at `from` and every row after it, before `end`, whose plan is of the same class
/// kClass, each W values at a time to `whole` (a multiple of W, at least W without a tail), then
/// the rest to n one by one when kTail; returns the first row not taken. The rows of one class
/// share the loop's constants and set-up.
template <int W, RatioClass kClass, bool kTail>
[[gnu::always_inline]] inline const Row* adjustRowsOfClass(const Row* from, const Row* end, int whole, int n) noexcept
{
    const Row* row = from;
    do
    {
        const float* in = row->in;
        float* out = row->out;
        if constexpr (kTail)
        {
            for (int j = 0; j < whole; j += W)
                adjustVector<W, kClass>(in, out, j);
            for (int j = whole; j < n; ++j)
                out[j] = VrelBandStageCharacter::adjustForShortRelease(in[j], *row->plan);
        }
        else
        {
            int j = 0;
            do
            {
                adjustVector<W, kClass>(in, out, j);
                j += W;
            } while (j < whole);
        }
        ++row;
    } while (row != end && classOf(*row->plan) == kClass);
    return row;
}

/// Every row, one after the other, by the runs of rows of one ratio class.
template <int W, bool kTail>
[[gnu::always_inline]] inline void adjustRowsByClass(const Row* rows, int count, int whole, int n) noexcept
{
    const Row* const end = rows + count;
    for (const Row* row = rows; row != end;)
    {
        switch (classOf(*row->plan))
        {
        case RatioClass::High: row = adjustRowsOfClass<W, RatioClass::High, kTail>(row, end, whole, n); break;
        case RatioClass::Middle: row = adjustRowsOfClass<W, RatioClass::Middle, kTail>(row, end, whole, n); break;
        case RatioClass::Low: row = adjustRowsOfClass<W, RatioClass::Low, kTail>(row, end, whole, n); break;
        }
    }
}

/// Every row W values at a time with the same float operations per value, the last n mod W one
/// by one. One implementation for both widths (see tarvesh::dsp::VectorWidth).
template <int W>
[[gnu::always_inline]] inline void adjustRows(const Row* rows, int count, int n) noexcept
{
    if (n <= 0 || count <= 0)
        return;
    const int whole = n - n % W;
    if (whole == n)
        adjustRowsByClass<W, false>(rows, count, whole, n);
    else
        adjustRowsByClass<W, true>(rows, count, whole, n);
}

/// The AVX2 form, only called where wideVectorsAvailable says the machine has AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
void adjustRowsWide(const Row* rows, int count, int n) noexcept
{
    adjustRows<8>(rows, count, n);
}
KBC_WIDE_VECTOR_REGION_END
} // namespace

void VrelBandStageCharacter::adjustForShortReleaseBlock(const float* in, float* out, int n,
                                                        const VrelBandStagePlan& p) noexcept
{
    const Row row{ in, out, &p };
    adjustForShortReleaseRows(&row, 1, n);
}

void VrelBandStageCharacter::adjustForShortReleaseRows(const ShortReleaseRow* rows, int count, int n) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
        adjustRowsWide(rows, count, n);
    else
        adjustRows<4>(rows, count, n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
