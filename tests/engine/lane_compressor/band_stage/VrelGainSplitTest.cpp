/*
 * Checks that VrelGainSplit::run, given several signals each with two rows of decibel reductions
 * and an input, writes the gains and the low and detail parts with exactly the bits you get by
 * converting each row with the block conversions and forming the parts by hand.
 * expectSplitMatchesSteps builds every signal, runs the split once for all of them, then
 * recomputes each signal on its own and compares. The test sweeps block lengths, hostile floats,
 * exact versus fast conversion, and wide vectors off and on.
 */
#include "engine/lane_compressor/band_stage/VrelGainSplit.h"

#include "engine/maths/VrelExactMath.h"
#include "engine/maths/VrelFastMath.h"
#include "support/FloatSweep.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
// Signals handed to one run call. Only signal 0 converts in place, so the rest cover the
// separate-array path.
constexpr int kSignals = 3;

/// Reductions of a compressor at work (0 to -30 dB); with hostile set, every float class (NaN,
/// infinities, values far outside the fast conversion's range) lands among them.
std::vector<float> reductions(int signal, int n, bool hostile, int row)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = -15.0f - 15.0f * std::sin(0.05f * static_cast<float>(i * (signal + row + 1)));
    if (!hostile)
        return v;
    const std::vector<float> sweep = test_support::floatSweep(0x01000193u);
    // Every fifth value is overwritten. The sweep index is offset by signal and by 7 per row, so A
    // and B rows meet different hostile classes.
    for (std::size_t i = 0; i < v.size(); i += 5)
        v[i] = sweep[(i * 3 + static_cast<std::size_t>(signal + 7 * row)) % sweep.size()];
    return v;
}

// Compares by raw bits so that NaN results count as equal when their bits match, which a float
// comparison would reject.
std::uint32_t bitsOf(float v)
{
    return std::bit_cast<std::uint32_t>(v);
}

/// Splits kSignals signals (the first converting gA in place, as the band stage's adjusted
/// reductions do) and compares every part and gain with both rows converted by the block forms
/// and the parts made from those gains, bit for bit.
void expectSplitMatchesSteps(int n, bool hostile, bool exact)
{
    const auto size = static_cast<std::size_t>(n);
    std::array<std::vector<float>, kSignals> a;
    std::array<std::vector<float>, kSignals> b;
    std::array<std::vector<float>, kSignals> x;
    std::array<std::vector<float>, kSignals> gainA;
    std::array<std::vector<float>, kSignals> low;
    std::array<std::vector<float>, kSignals> detail;
    std::array<VrelGainSplit::Signal, kSignals> signals{};
    std::array<const float*, kSignals> inputs{};
    for (int s = 0; s < kSignals; ++s)
    {
        const auto at = static_cast<std::size_t>(s);
        a[at] = reductions(s, n, hostile, 0);
        b[at] = reductions(s, n, hostile, 1);
        x[at].resize(size);
        for (std::size_t i = 0; i < size; ++i)
            x[at][i] = 0.7f * std::cos(0.031f * static_cast<float>(i + at));
        // Outputs not converted in place start at -1, so an unwritten value shows up as a
        // mismatch.
        gainA[at] = s == 0 ? a[at] : std::vector<float>(size, -1.0f);
        low[at].assign(size, -1.0f);
        detail[at].assign(size, -1.0f);
        // For signal 0 the reduction pointer and the gain pointer are the same array. The run must
        // read each value before overwriting it.
        signals[at] = { s == 0 ? gainA[at].data() : a[at].data(), b[at].data(), gainA[at].data(), low[at].data(),
                        detail[at].data() };
        inputs[at] = x[at].data();
    }
    // All signals in one call, so any mixing between signals would break the per-signal comparison
    // below.
    VrelGainSplit::run(signals.data(), inputs.data(), kSignals, n, exact);

    for (int s = 0; s < kSignals; ++s)
    {
        const auto at = static_cast<std::size_t>(s);
        std::vector<float> expectA(size);
        std::vector<float> expectB(size);
        if (exact)
        {
            VrelExactMath::decibelsToGainBlock(a[at].data(), expectA.data(), n);
            VrelExactMath::decibelsToGainBlock(b[at].data(), expectB.data(), n);
        }
        else
        {
            VrelFastMath::decibelsToGainBlock(a[at].data(), expectA.data(), n);
            VrelFastMath::decibelsToGainBlock(b[at].data(), expectB.data(), n);
        }
        for (std::size_t i = 0; i < size; ++i)
        {
            // The expected parts are low = x·gainB and detail = x·gainA − low, so low + detail
            // recovers x·gainA up to rounding.
            const float lo = x[at][i] * expectB[i];
            const float d = x[at][i] * expectA[i] - lo;
            ASSERT_EQ(bitsOf(gainA[at][i]), bitsOf(expectA[i])) << "signal " << s << " value " << i;
            ASSERT_EQ(bitsOf(low[at][i]), bitsOf(lo)) << "signal " << s << " value " << i;
            ASSERT_EQ(bitsOf(detail[at][i]), bitsOf(d)) << "signal " << s << " value " << i;
        }
    }
}

TEST(VrelGainSplit, PartsAndGainsMatchTheBlockConversionsBitForBitAtEveryWidth)
{
    struct Case
    {
        int n;
        bool hostile;
        bool exact;
    };
    // Covers lengths 64, 61, 5 and 1, hostile blocks of 512 and 203, and two exact-conversion
    // cases.
    static constexpr std::array<Case, 8> kCases{ { { 64, false, false },
                                                   { 61, false, false },
                                                   { 5, false, false },
                                                   { 512, true, false },
                                                   { 203, true, false },
                                                   { 64, false, true },
                                                   { 203, true, true },
                                                   { 1, true, false } } };
    for (const bool wide : { false, true })
    {
        // Each case runs with the wide kernels off and then on, under the scope's setting.
        const test_support::WideVectorsScope scope(wide);
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(testing::Message() << "n " << c.n << (c.hostile ? " hostile" : "") << (c.exact ? " exact" : "")
                                            << (wide ? " wide" : " four lanes"));
            expectSplitMatchesSteps(c.n, c.hostile, c.exact);
        }
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp
