#include "engine/lane_compressor/band_stage/VrelSectionCascades.h"

#include "support/FloatSweep.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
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

template <std::size_t kSignals>
using Designs = std::array<std::array<M::Coefficients, Cascades::kMaxSections>, kSignals>;

/// Outputs and state words of a run of several signals.
template <std::size_t kSignals>
struct Filtered
{
    std::array<std::vector<float>, kSignals> output{};
    std::array<std::array<M::SectionState, Cascades::kMaxSections>, kSignals> state{};
};

/// Each signal's own designs: every section of every signal differs.
template <std::size_t kSignals>
Designs<kSignals> designsOf()
{
    Designs<kSignals> designs{};
    for (int s = 0; s < static_cast<int>(kSignals); ++s)
        for (int k = 0; k < Cascades::kMaxSections; ++k)
            designs[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] =
                M::designSection(M::Mode::LowPass, 2000.0 + 500.0 * s + 100.0 * k, 48000.0, 0.6 + 0.1 * k);
    return designs;
}

constexpr int kSamples = 1500;

/// Runs signals with the given section counts side by side, in blocks of `block` samples with
/// signal `inPlace` (none when out of range) filtered in place; with `shared` every signal uses
/// the first one's coefficients (the same array, as the band stage's filters do).
template <std::size_t kSignals>
Filtered<kSignals> runSideBySide(const std::array<int, kSignals>& sectionCounts, int block, std::size_t inPlace,
                                 bool shared = false, Cascades::Kept* kept = nullptr)
{
    const Designs<kSignals> designs = designsOf<kSignals>();
    std::array<std::vector<float>, kSignals> input{};
    Filtered<kSignals> result;
    for (std::size_t s = 0; s < kSignals; ++s)
    {
        input[s] = hostileSignal(static_cast<int>(s), kSamples);
        result.output[s] = s == inPlace ? input[s] : std::vector<float>(static_cast<std::size_t>(kSamples), -1.0f);
    }
    for (int start = 0; start < kSamples; start += block)
    {
        std::array<Cascades::Signal, kSignals> signals{};
        for (std::size_t s = 0; s < kSignals; ++s)
        {
            const float* in = (s == inPlace ? result.output[s].data() : input[s].data()) + start;
            signals[s] = { in, result.output[s].data() + start, designs[shared ? 0 : s].data(),
                           result.state[s].data(), sectionCounts[s] };
        }
        Cascades::run(signals.data(), static_cast<int>(kSignals), std::min(block, kSamples - start), kept);
    }
    return result;
}

/// Expects two runs to hold the same bits in every output sample and state word.
template <std::size_t kSignals>
void expectSameBits(const Filtered<kSignals>& actual, const Filtered<kSignals>& expected)
{
    for (std::size_t s = 0; s < kSignals; ++s)
    {
        SCOPED_TRACE(s);
        for (std::size_t i = 0; i < expected.output[s].size(); ++i)
            ASSERT_TRUE(test_support::sameBits(actual.output[s][i], expected.output[s][i])) << "sample " << i;
        for (std::size_t k = 0; k < Cascades::kMaxSections; ++k)
        {
            EXPECT_TRUE(test_support::sameBits(actual.state[s][k].z1, expected.state[s][k].z1)) << "section " << k;
            EXPECT_TRUE(test_support::sameBits(actual.state[s][k].z2, expected.state[s][k].z2)) << "section " << k;
        }
    }
}

/// Runs signals side by side (see runSideBySide) and section by section, and compares.
template <std::size_t kSignals>
void expectCascadesMatchSteps(const std::array<int, kSignals>& sectionCounts, int block = 500,
                              std::size_t inPlace = 3, bool shared = false, Cascades::Kept* kept = nullptr)
{
    const Designs<kSignals> designs = designsOf<kSignals>();
    Filtered<kSignals> expected;
    for (std::size_t s = 0; s < kSignals; ++s)
    {
        expected.output[s] = hostileSignal(static_cast<int>(s), kSamples);
        for (float& x : expected.output[s])
            for (int k = 0; k < sectionCounts[s]; ++k)
                x = M::step(x, designs[shared ? 0 : s][static_cast<std::size_t>(k)],
                            expected.state[s][static_cast<std::size_t>(k)]);
    }
    expectSameBits(runSideBySide(sectionCounts, block, inPlace, shared, kept), expected);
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

TEST(VrelSectionCascades, PipelinedCascadesSharingCoefficientsMatchSectionBySectionSteps)
{
    // The band stage's filters: every band and lane runs the same coefficient array on its own
    // state, whose vectors the pipeline builds once; with the wide kernels and without.
    constexpr std::size_t kNone = 99;
    for (const bool wide : { false, true })
    {
        SCOPED_TRACE(wide ? "wide kernels" : "four-lane kernels");
        const test_support::WideVectorsScope scope(wide);
        for (const int block : { 1, 3, 64, 512 })
        {
            SCOPED_TRACE(block);
            expectCascadesMatchSteps(std::array<int, 2>{ 4, 4 }, block, kNone, true);
            expectCascadesMatchSteps(std::array<int, 6>{ 4, 4, 4, 4, 4, 4 }, block, kNone, true);
            expectCascadesMatchSteps(std::array<int, 7>{ 4, 4, 4, 4, 4, 4, 4 }, block, kNone, true);
            expectCascadesMatchSteps(std::array<int, 5>{ 2, 2, 2, 2, 2 }, block, kNone, true);
            expectCascadesMatchSteps(std::array<int, 6>{ 2, 2, 2, 2, 2, 2 }, block, kNone, true);
        }
    }
}
TEST(VrelSectionCascades, KeptRunsMatchSectionBySectionStepsWhateverTheyKept)
{
    // One record kept through runs of other signals, depths, counts, block lengths (shorter than
    // the pipeline is deep too), a signal filtered in place, own coefficients and the guard's
    // case: each run takes what it needs afresh and gives the section-by-section bits.
    constexpr std::size_t kNone = 99;
    for (const bool wide : { false, true })
    {
        SCOPED_TRACE(wide ? "wide kernels" : "four-lane kernels");
        const test_support::WideVectorsScope scope(wide);
        Cascades::Kept kept;
        for (const int block : { 1, 2, 3, 64, 512 })
        {
            SCOPED_TRACE(block);
            expectCascadesMatchSteps(std::array<int, 6>{ 4, 4, 4, 4, 4, 4 }, block, kNone, true, &kept);
            expectCascadesMatchSteps(std::array<int, 6>{ 4, 4, 4, 4, 4, 4 }, block, kNone, true, &kept);
            expectCascadesMatchSteps(std::array<int, 8>{ 4, 4, 4, 4, 4, 4, 4, 4 }, block, kNone, true, &kept);
            expectCascadesMatchSteps(std::array<int, 6>{ 2, 2, 2, 2, 2, 2 }, block, kNone, true, &kept);
            expectCascadesMatchSteps(std::array<int, 3>{ 2, 2, 2 }, block, kNone, true, &kept);
            expectCascadesMatchSteps(std::array<int, 6>{ 4, 4, 4, 4, 4, 4 }, block, 3, true, &kept);
            expectCascadesMatchSteps(std::array<int, 6>{ 4, 4, 4, 4, 4, 4 }, block, kNone, false, &kept);
            expectCascadesMatchSteps(std::array<int, 4>{ 4, 4, 4, 4 }, block, kNone, true, &kept);
            expectCascadesMatchSteps(std::array<int, 7>{ 4, 24, 0, 2, 12, 1, 7 }, block, 3, false, &kept);
        }
    }
}

TEST(VrelSectionCascades, KeptRunFollowsCoefficientsAndStateWrittenBetweenBlocks)
{
    // The band stage's use: the same arrays every block. Between blocks the shared coefficients
    // are designed afresh in place and the state is cleared, as a new rate or a reset does; the
    // kept run gives the bits of a run that keeps nothing.
    constexpr int kBlock = 64;
    struct Run
    {
        std::array<std::vector<float>, 6> input{};
        std::array<std::vector<float>, 6> output{};
        std::array<std::array<M::SectionState, 4>, 6> state{};
        std::array<M::Coefficients, 4> design{};
        std::array<std::array<float, kBlock>, 6> blockIn{};
        std::array<std::array<float, kBlock>, 6> blockOut{};
    };
    const auto runBlocks = [](Cascades::Kept* kept)
    {
        auto owned = std::make_unique<Run>();
        Run& r = *owned;
        for (std::size_t s = 0; s < r.input.size(); ++s)
        {
            r.input[s] = hostileSignal(static_cast<int>(s), kSamples);
            r.output[s].assign(static_cast<std::size_t>(kSamples), 0.0f);
        }
        for (int start = 0, block = 0; start + kBlock <= kSamples; start += kBlock, ++block)
        {
            if (block % 5 == 0)
                for (std::size_t k = 0; k < r.design.size(); ++k)
                    r.design[k] = M::designSection(M::Mode::LowPass, 3000.0 + 700.0 * block, 48000.0, 0.5 + 0.2 * k);
            if (block % 7 == 3)
                r.state = {};
            // Every block in the same arrays, as the band stage's buffers.
            std::array<Cascades::Signal, 6> signals{};
            for (std::size_t s = 0; s < signals.size(); ++s)
            {
                std::copy_n(r.input[s].begin() + start, kBlock, r.blockIn[s].begin());
                signals[s] = { r.blockIn[s].data(), r.blockOut[s].data(), r.design.data(), r.state[s].data(), 4 };
            }
            Cascades::run(signals.data(), static_cast<int>(signals.size()), kBlock, kept);
            for (std::size_t s = 0; s < signals.size(); ++s)
                std::copy_n(r.blockOut[s].begin(), kBlock, r.output[s].begin() + start);
        }
        return owned;
    };
    for (const bool wide : { false, true })
    {
        SCOPED_TRACE(wide ? "wide kernels" : "four-lane kernels");
        const test_support::WideVectorsScope scope(wide);
        Cascades::Kept kept;
        const std::unique_ptr<Run> keptRun = runBlocks(&kept);
        const std::unique_ptr<Run> plainRun = runBlocks(nullptr);
        const Run& actual = *keptRun;
        const Run& expected = *plainRun;
        for (std::size_t s = 0; s < actual.output.size(); ++s)
        {
            SCOPED_TRACE(s);
            for (std::size_t i = 0; i < actual.output[s].size(); ++i)
                ASSERT_TRUE(test_support::sameBits(actual.output[s][i], expected.output[s][i])) << "sample " << i;
            for (std::size_t k = 0; k < 4; ++k)
            {
                EXPECT_TRUE(test_support::sameBits(actual.state[s][k].z1, expected.state[s][k].z1));
                EXPECT_TRUE(test_support::sameBits(actual.state[s][k].z2, expected.state[s][k].z2));
            }
        }
    }
}

TEST(VrelSectionCascades, KeptRunSeesAnyOneWordOfItsSignalsChange)
{
    // The kept run compares its signals as whole vectors of words: one signal's section count,
    // array or coefficients changed between two blocks (the first, a middle or the last signal,
    // for counts that fill the vectors to different words) gives the bits of a run that keeps
    // nothing.
    constexpr int kBlock = 64;
    constexpr int kChanges = 5; // section count, input, output, state, coefficients
    struct World
    {
        std::array<std::array<float, kBlock>, 8> input{};
        std::array<std::array<float, kBlock>, 8> otherInput{};
        std::array<std::array<float, kBlock>, 8> output{};
        std::array<std::array<float, kBlock>, 8> otherOutput{};
        std::array<std::array<M::SectionState, 4>, 8> state{};
        std::array<std::array<M::SectionState, 4>, 8> otherState{};
        std::array<M::Coefficients, 4> design{};
        std::array<M::Coefficients, 4> otherDesign{};
    };
    const auto runTwoBlocks = [](World& w, int count, int which, int change, Cascades::Kept* kept)
    {
        const int depth = count >= 5 ? 4 : 2;
        for (std::size_t k = 0; k < 4; ++k)
        {
            w.design[k] = M::designSection(M::Mode::LowPass, 3000.0 + 300.0 * static_cast<double>(k), 48000.0, 0.6);
            w.otherDesign[k] = M::designSection(M::Mode::LowPass, 900.0 + 200.0 * static_cast<double>(k), 48000.0, 0.7);
        }
        for (std::size_t s = 0; s < 8; ++s)
            for (std::size_t j = 0; j < kBlock; ++j)
            {
                w.input[s][j] = std::sin(0.05f * static_cast<float>(j * (s + 1)));
                w.otherInput[s][j] = std::cos(0.03f * static_cast<float>(j * (s + 2)));
            }
        std::array<Cascades::Signal, 8> signals{};
        for (std::size_t s = 0; s < 8; ++s)
            signals[s] = { w.input[s].data(), w.output[s].data(), w.design.data(), w.state[s].data(), depth };
        Cascades::run(signals.data(), count, kBlock, kept);
        Cascades::Signal& changed = signals[static_cast<std::size_t>(which)];
        const auto at = static_cast<std::size_t>(which);
        switch (change)
        {
        case 0: changed.sections = depth == 4 ? 2 : 4; break;
        case 1: changed.input = w.otherInput[at].data(); break;
        case 2: changed.output = w.otherOutput[at].data(); break;
        case 3: changed.state = w.otherState[at].data(); break;
        default: changed.coefficients = w.otherDesign.data(); break;
        }
        Cascades::run(signals.data(), count, kBlock, kept);
    };
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        for (const int count : { 1, 3, 4, 5, 6, 7, 8 })
            for (const int which : { 0, count / 2, count - 1 })
                for (int change = 0; change < kChanges; ++change)
                {
                    SCOPED_TRACE(testing::Message() << "wide " << wide << ", signals " << count << ", signal "
                                                    << which << ", change " << change);
                    const auto kept = std::make_unique<World>();
                    const auto plain = std::make_unique<World>();
                    Cascades::Kept record;
                    runTwoBlocks(*kept, count, which, change, &record);
                    runTwoBlocks(*plain, count, which, change, nullptr);
                    for (std::size_t s = 0; s < 8; ++s)
                    {
                        for (std::size_t j = 0; j < kBlock; ++j)
                        {
                            ASSERT_TRUE(test_support::sameBits(kept->output[s][j], plain->output[s][j])) << s << " " << j;
                            ASSERT_TRUE(test_support::sameBits(kept->otherOutput[s][j], plain->otherOutput[s][j]));
                        }
                        for (std::size_t k = 0; k < 4; ++k)
                        {
                            ASSERT_TRUE(test_support::sameBits(kept->state[s][k].z1, plain->state[s][k].z1));
                            ASSERT_TRUE(test_support::sameBits(kept->state[s][k].z2, plain->state[s][k].z2));
                            ASSERT_TRUE(test_support::sameBits(kept->otherState[s][k].z1, plain->otherState[s][k].z1));
                            ASSERT_TRUE(test_support::sameBits(kept->otherState[s][k].z2, plain->otherState[s][k].z2));
                        }
                    }
                }
    }
}

TEST(VrelSectionCascades, WidePipelineMatchesFourLanePipelineBitForBit)
{
    // Four-section cascades that fill three or four eight-lane vectors (an odd count leaves half
    // a vector spare) and two-section cascades that fill one or two (with one to three spare
    // quarters), each section with its own design, over blocks shorter than the pipeline is
    // deep and blocks that meet NaN, infinities, 1e30, subnormals and silence: the wide kernels
    // give every output sample and state word the four-lane kernels give.
    if (!test_support::machineHasWideVectors())
        GTEST_SKIP() << "no AVX2 on this machine";
    constexpr std::size_t kNone = 99;
    const auto expectBothWaysEqual = [](const auto& counts, int block)
    {
        const auto runs = test_support::narrowAndWide([&] { return runSideBySide(counts, block, kNone); });
        ASSERT_TRUE(runs.wideRan);
        expectSameBits(runs.wide, runs.narrow);
    };
    for (const int block : { 1, 2, 3, 4, 5, 64, 512 })
    {
        SCOPED_TRACE(block);
        expectBothWaysEqual(std::array<int, 5>{ 4, 4, 4, 4, 4 }, block);
        expectBothWaysEqual(std::array<int, 6>{ 4, 4, 4, 4, 4, 4 }, block);
        expectBothWaysEqual(std::array<int, 7>{ 4, 4, 4, 4, 4, 4, 4 }, block);
        expectBothWaysEqual(std::array<int, 8>{ 4, 4, 4, 4, 4, 4, 4, 4 }, block);
        expectBothWaysEqual(std::array<int, 3>{ 2, 2, 2 }, block);
        expectBothWaysEqual(std::array<int, 4>{ 2, 2, 2, 2 }, block);
        expectBothWaysEqual(std::array<int, 5>{ 2, 2, 2, 2, 2 }, block);
        expectBothWaysEqual(std::array<int, 6>{ 2, 2, 2, 2, 2, 2 }, block);
        expectBothWaysEqual(std::array<int, 8>{ 2, 2, 2, 2, 2, 2, 2, 2 }, block);
    }
}

TEST(VrelSectionCascades, CascadesMatchSectionBySectionStepsWithTheWideKernelsOff)
{
    const test_support::WideVectorsScope off(false);
    expectCascadesMatchSteps(std::array<int, 6>{ 4, 4, 4, 4, 4, 4 }, 512, 99);
    expectCascadesMatchSteps(std::array<int, 8>{ 4, 4, 4, 4, 4, 4, 4, 4 }, 5, 99);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp
