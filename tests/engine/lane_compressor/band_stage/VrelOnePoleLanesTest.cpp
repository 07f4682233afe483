#include "engine/lane_compressor/band_stage/VrelOnePoleLanes.h"

#include "support/FloatSweep.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Lanes = VrelOnePoleLanes;

/// A sine of its own frequency per signal; with hostile set, every float class (NaN, infinities,
/// huge values) is sprinkled over the middle of the block.
std::vector<float> programme(std::size_t signal, int n, bool hostile)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = 0.6f * std::sin(0.013f * static_cast<float>(i * (signal + 2)));
    if (!hostile)
        return v;
    const std::vector<float> sweep = test_support::floatSweep(0x20000003u);
    for (std::size_t i = 0; i < sweep.size() && 200 + i * 7 + signal < v.size(); ++i)
        v[200 + i * 7 + signal] = sweep[i];
    return v;
}

/// Runs `count` signals side by side over several blocks of `block` samples (a divisor of 1200)
/// and one by one with step(), and compares outputs and states bit for bit. With kept, every
/// block runs in the same arrays (as the band stage's buffers) and every other block with halved
/// poles.
void expectLanesMatchSteps(const std::vector<float>& poles, bool hostile, Lanes::Kept* kept = nullptr,
                           int block = 400)
{
    const int n = 1200;
    const std::size_t count = poles.size();
    std::vector<std::vector<float>> input(count);
    std::vector<std::vector<float>> actual(count, std::vector<float>(static_cast<std::size_t>(n), -1.0f));
    std::vector<std::vector<float>> blockIn(count, std::vector<float>(static_cast<std::size_t>(block)));
    std::vector<std::vector<float>> blockOut(count, std::vector<float>(static_cast<std::size_t>(block)));
    std::vector<float> state(count, 0.25f);
    for (std::size_t s = 0; s < count; ++s)
        input[s] = programme(s, n, hostile);
    const auto poleAt = [&](std::size_t s, int start)
    { return kept != nullptr && (start / block) % 2 == 1 ? 0.5f * poles[s] : poles[s]; };

    for (int start = 0; start < n; start += block)
    {
        std::array<Lanes::Signal, Lanes::kMaxSignals> signals{};
        for (std::size_t s = 0; s < count; ++s)
        {
            std::copy_n(input[s].begin() + start, block, blockIn[s].begin());
            signals[s] = kept != nullptr
                             ? Lanes::Signal{ blockIn[s].data(), blockOut[s].data(), poleAt(s, start), &state[s] }
                             : Lanes::Signal{ input[s].data() + start, actual[s].data() + start, poles[s], &state[s] };
        }
        Lanes::run(signals.data(), static_cast<int>(count), block, kept);
        for (std::size_t s = 0; s < count && kept != nullptr; ++s)
            std::copy_n(blockOut[s].begin(), block, actual[s].begin() + start);
    }

    for (std::size_t s = 0; s < count; ++s)
    {
        SCOPED_TRACE(s);
        float expected = 0.25f;
        for (std::size_t i = 0; i < input[s].size(); ++i)
        {
            expected = Lanes::step(expected, poleAt(s, static_cast<int>(i)), input[s][i]);
            ASSERT_TRUE(test_support::sameBits(actual[s][i], expected)) << "sample " << i;
        }
        EXPECT_TRUE(test_support::sameBits(state[s], expected));
    }
}

TEST(VrelOnePoleLanes, SideBySideRecursionsMatchScalarStepsBitForBit)
{
    // One partly filled group, one full group, a full and a partly filled pair of groups, and
    // both groups full; poles of the edge detail's range, the extremes 0 and 1, and one that
    // grows until the state overflows and the guard clears it.
    const std::vector<std::vector<float>> cases{
        { 0.07f },
        { 0.07f, 0.5f, 0.93f, 0.0f },
        { 0.07f, 0.5f, 0.93f, 1.0f, 0.2f, 0.8f },
        { 0.07f, 0.5f, 0.93f, 1.0f, 0.2f, 0.8f, 0.0f, 0.35f },
        { 0.3f, -0.6f, 1.9f, 0.1f, 0.6f },
    };
    for (const bool hostile : { false, true })
        for (const std::vector<float>& poles : cases)
        {
            SCOPED_TRACE(testing::Message() << "hostile " << hostile << ", signals " << poles.size());
            expectLanesMatchSteps(poles, hostile);
        }
}

TEST(VrelOnePoleLanes, KeptRunFollowsItsSignalsFromBlockToBlock)
{
    // One record kept through other counts of signals, each run in the same arrays every block
    // with its poles changed every other block: the bits of the scalar steps.
    Lanes::Kept kept;
    for (const std::vector<float>& poles : std::vector<std::vector<float>>{
             { 0.07f, 0.5f, 0.93f, 1.0f, 0.2f, 0.8f }, { 0.07f }, { 0.3f, -0.6f, 1.9f, 0.1f, 0.6f, 0.2f, 0.4f, 0.9f } })
        for (const bool hostile : { false, true })
        {
            SCOPED_TRACE(testing::Message() << "hostile " << hostile << ", signals " << poles.size());
            expectLanesMatchSteps(poles, hostile, &kept);
        }
}

TEST(VrelOnePoleLanes, WideAndFourLaneRunsMatchScalarStepsAtEveryBlockLength)
{
    // The wide run takes four samples at a time and the rest one by one: blocks of every
    // remainder, a partly filled and a full vector, clean and hostile samples, kept and not.
    const std::vector<std::vector<float>> cases{ { 0.07f, 0.5f, 0.93f },
                                                 { 0.3f, -0.6f, 1.9f, 0.1f, 0.6f, 0.2f, 0.4f, 0.9f } };
    for (const bool wide : { false, true })
    {
        const test_support::WideVectorsScope scope(wide);
        Lanes::Kept kept;
        for (const int block : { 1, 2, 3, 5, 6, 400 })
            for (const std::vector<float>& poles : cases)
                for (const bool hostile : { false, true })
                {
                    SCOPED_TRACE(testing::Message() << "wide " << wide << ", block " << block << ", hostile "
                                                    << hostile << ", signals " << poles.size());
                    expectLanesMatchSteps(poles, hostile, nullptr, block);
                    expectLanesMatchSteps(poles, hostile, &kept, block);
                }
    }
}

TEST(VrelOnePoleLanes, ANonFiniteSampleClearsOnlyItsOwnSignal)
{
    std::vector<float> clean(8, 1.0f);
    std::vector<float> bad(8, 1.0f);
    bad[3] = std::nanf("");
    std::vector<float> cleanOut(8);
    std::vector<float> badOut(8);
    float cleanState = 0.0f;
    float badState = 0.0f;
    const std::array<Lanes::Signal, 2> signals{ { { clean.data(), cleanOut.data(), 0.5f, &cleanState },
                                                  { bad.data(), badOut.data(), 0.5f, &badState } } };
    Lanes::run(signals.data(), 2, 8);
    EXPECT_EQ(badOut[3], 0.0f);
    EXPECT_EQ(badOut[4], 0.5f);
    EXPECT_EQ(cleanOut[3], 0.9375f);
    EXPECT_GT(badState, 0.0f);
    EXPECT_GT(cleanState, badState);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp
