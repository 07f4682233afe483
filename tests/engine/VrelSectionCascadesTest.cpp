#include "engine/VrelSectionCascades.h"

#include "support/FloatSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Cascades = VrelSectionCascades;
using M = VrelLaneCompressorMath;

/// A signal with hostile samples: a sine, then every float class, then silence.
std::vector<float> hostileSignal(int seed, int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = 0.7f * std::sin(0.01f * static_cast<float>(i * (seed + 3)));
    const std::vector<float> sweep = test_support::floatSweep(0x10000001u);
    for (std::size_t i = 0; i < sweep.size() && 300 + i * 13 < v.size(); ++i)
        v[300 + i * 13] = sweep[i];
    for (int i = n - 400; i < n; ++i)
        v[static_cast<std::size_t>(i)] = 0.0f;
    return v;
}

/// Runs signals with the given section counts side by side, in blocks of `block` samples with
/// signal `inPlace` (none when out of range) filtered in place, and section by section, and
/// compares.
template <std::size_t kSignals>
void expectCascadesMatchSteps(const std::array<int, kSignals>& sectionCounts, int block = 500,
                              std::size_t inPlace = 3)
{
    const int n = 1500;
    std::array<std::array<M::Coefficients, Cascades::kMaxSections>, kSignals> designs{};
    for (int s = 0; s < static_cast<int>(kSignals); ++s)
        for (int k = 0; k < Cascades::kMaxSections; ++k)
            designs[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] =
                M::designSection(M::Mode::LowPass, 2000.0 + 500.0 * s + 100.0 * k, 48000.0, 0.6 + 0.1 * k);

    std::array<std::vector<float>, kSignals> input{};
    std::array<std::vector<float>, kSignals> actual{};
    std::array<std::vector<float>, kSignals> expected{};
    std::array<std::array<M::SectionState, Cascades::kMaxSections>, kSignals> state{};
    std::array<std::array<M::SectionState, Cascades::kMaxSections>, kSignals> plainState{};
    for (std::size_t s = 0; s < kSignals; ++s)
    {
        input[s] = hostileSignal(static_cast<int>(s), n);
        actual[s] = s == inPlace ? input[s] : std::vector<float>(static_cast<std::size_t>(n), -1.0f);
        expected[s] = input[s];
    }

    for (int start = 0; start < n; start += block)
    {
        std::array<Cascades::Signal, kSignals> signals{};
        for (std::size_t s = 0; s < kSignals; ++s)
        {
            const float* in = (s == inPlace ? actual[s].data() : input[s].data()) + start;
            signals[s] = { in, actual[s].data() + start, designs[s].data(), state[s].data(),
                           sectionCounts[s] };
        }
        Cascades::run(signals.data(), static_cast<int>(kSignals), std::min(block, n - start));
    }
    for (std::size_t s = 0; s < kSignals; ++s)
        for (float& x : expected[s])
            for (int k = 0; k < sectionCounts[s]; ++k)
                x = M::step(x, designs[s][static_cast<std::size_t>(k)],
                            plainState[s][static_cast<std::size_t>(k)]);

    for (std::size_t s = 0; s < kSignals; ++s)
    {
        SCOPED_TRACE(s);
        for (std::size_t i = 0; i < expected[s].size(); ++i)
            ASSERT_TRUE(test_support::sameBits(actual[s][i], expected[s][i])) << "sample " << i;
        for (std::size_t k = 0; k < Cascades::kMaxSections; ++k)
        {
            EXPECT_TRUE(test_support::sameBits(state[s][k].z1, plainState[s][k].z1)) << "section " << k;
            EXPECT_TRUE(test_support::sameBits(state[s][k].z2, plainState[s][k].z2)) << "section " << k;
        }
    }
}

TEST(VrelSectionCascades, SideBySideCascadesMatchSectionBySectionStepsBitForBit)
{
    // Signals with their own designs and section counts 0..24 in two vector groups (the second
    // partly filled), cascades of equal depth (the band stage's) and of mixed depth (tone
    // filters), one signal filtered in place, over several blocks.
    {
        SCOPED_TRACE("mixed depths");
        expectCascadesMatchSteps(std::array<int, 7>{ 4, 24, 0, 2, 12, 1, 7 });
    }
    {
        SCOPED_TRACE("four sections each");
        expectCascadesMatchSteps(std::array<int, 6>{ 4, 4, 4, 4, 4, 4 });
    }
    {
        SCOPED_TRACE("two sections each");
        expectCascadesMatchSteps(std::array<int, 5>{ 2, 2, 2, 2, 2 });
    }
}

TEST(VrelSectionCascades, PipelinedCascadesMatchSectionBySectionStepsBitForBit)
{
    // Cascades of two or four sections with nothing filtered in place run as a pipeline: every
    // count of signals a batch can hold (an odd count of two-section cascades leaves half a
    // vector spare), blocks shorter than the pipeline is deep, and blocks that meet the hostile
    // samples (the pipeline gives way to the guarded run) next to clean ones.
    constexpr std::size_t kNone = 99;
    for (const int block : { 1, 2, 3, 5, 100, 512 })
    {
        SCOPED_TRACE(block);
        expectCascadesMatchSteps(std::array<int, 1>{ 4 }, block, kNone);
        expectCascadesMatchSteps(std::array<int, 2>{ 4, 4 }, block, kNone);
        expectCascadesMatchSteps(std::array<int, 3>{ 4, 4, 4 }, block, kNone);
        expectCascadesMatchSteps(std::array<int, 6>{ 4, 4, 4, 4, 4, 4 }, block, kNone);
        expectCascadesMatchSteps(std::array<int, 8>{ 4, 4, 4, 4, 4, 4, 4, 4 }, block, kNone);
        expectCascadesMatchSteps(std::array<int, 1>{ 2 }, block, kNone);
        expectCascadesMatchSteps(std::array<int, 3>{ 2, 2, 2 }, block, kNone);
        expectCascadesMatchSteps(std::array<int, 6>{ 2, 2, 2, 2, 2, 2 }, block, kNone);
        expectCascadesMatchSteps(std::array<int, 7>{ 2, 2, 2, 2, 2, 2, 2 }, block, kNone);
        expectCascadesMatchSteps(std::array<int, 9>{ 4, 4, 4, 4, 4, 4, 4, 4, 4 }, block, kNone);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp
