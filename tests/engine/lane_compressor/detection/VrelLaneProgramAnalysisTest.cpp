/*
 * Tests VrelLaneProgramAnalysis, which classifies a lane's programme from the crest and sign
 * changes at its start and starts over after silence. prepare turns the sample rate into window
 * lengths. analyse then takes blocks of any size and keeps running sums, so splitting the input
 * differently must not change the outcome. During the first millisecond the class is a provisional
 * one from sign changes, and at the end of the window it is a final one from the crest. When
 * buffers are given, analyse writes a per-sample active time and silence-reset flag. The last test
 * checks that a whole block and the same samples fed one at a time agree to the bit, even with
 * hostile values and an active run near the int limit.
 */
#include "engine/lane_compressor/detection/VrelLaneProgramAnalysis.h"

#include "support/EngineTestConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{

/// Spikes of 1 every `period` samples, zero in between: crest = 10 log10(period) dB.
std::vector<float> spikes(int period, int n)
{
    // A spike of 1 every `period` samples gives peak² = 1 and mean square 1/period, so the crest
    // is 10·log10(period). A period of 10 gives 10 dB and a period of 20 gives about 13 dB.
    std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
    for (int i = 0; i < n; i += period)
        v[static_cast<std::size_t>(i)] = 1.0f;
    return v;
}

/// A sine starting at a phase of 0.3 rad, so that no sample is an exact zero.
std::vector<float> sine(double hz, int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * hz * i / kRate + 0.3));
    return v;
}

// Mirrors the four public flags, so that each case states its expected outcome in one brace list.
struct Flags
{
    bool analysed, medium, high, low;
};

void expectFlags(const VrelLaneProgramAnalysis& a, const Flags& expected)
{
    EXPECT_EQ(a.analysed, expected.analysed);
    EXPECT_EQ(a.mediumCrest, expected.medium);
    EXPECT_EQ(a.highCrest, expected.high);
    EXPECT_EQ(a.lowCrest, expected.low);
}

// 44100 Hz gives a 100 ms window of 4410 samples, a 1 ms provisional span of 44.1 truncated to 44,
// and a 50 ms silence span of 2205. A rate of 1 Hz would round both windows to 0, yet they stay at
// 1 sample.
TEST(VrelLaneProgramAnalysis, WindowsFollowTheRate)
{
    VrelLaneProgramAnalysis a;
    a.prepare(44100.0);
    EXPECT_EQ(a.windowSamples, 4410);
    EXPECT_EQ(a.provisionalSamples, 44);
    EXPECT_EQ(a.silenceSamples, 2205);
    a.prepare(1.0);
    EXPECT_EQ(a.windowSamples, 1);
    EXPECT_EQ(a.provisionalSamples, 1);
}

TEST(VrelLaneProgramAnalysis, FinalClassFromTheCrestOfTheFirst100Ms)
{
    const struct Case
    {
        const char* name;
        std::vector<float> signal;
        Flags expected;
    } cases[] = {
        { "sine: 3 dB crest", sine(1000.0, 4800), { true, false, false, true } },
        { "spikes every 10: 10 dB", spikes(10, 4800), { true, true, false, false } },
        { "spikes every 20: 13 dB", spikes(20, 4800), { true, false, true, false } },
    };
    // A sine has peak 0.5 and RMS 0.5/√2, so its crest is 3 dB: low. Spikes every 10 samples read
    // as medium and spikes every 20 as high.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelLaneProgramAnalysis a;
        a.prepare(kRate);
        // After 4799 samples the window is not complete, so no final class exists yet. The 4800th
        // sample, in a separate one-sample call, fixes it exactly at the window's end.
        a.analyse(c.signal.data(), 4799, nullptr, nullptr);
        EXPECT_FALSE(a.analysed);
        a.analyse(c.signal.data() + 4799, 1, nullptr, nullptr);
        expectFlags(a, c.expected);
    }
}

TEST(VrelLaneProgramAnalysis, ProvisionalClassFromSignChangesOfTheFirstMillisecond)
{
    const struct Case
    {
        const char* name;
        double hz;
        Flags expected;
    } cases[] = {
        { "500 Hz: no change yet", 500.0, { false, false, false, true } },
        { "4 kHz: 7 changes", 4000.0, { false, true, false, false } },
        { "9 kHz: many changes", 9000.0, { false, false, true, false } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelLaneProgramAnalysis a;
        a.prepare(kRate);
        const std::vector<float> s = sine(c.hz, 48);
        // With only 48 samples the window has not closed, so analysed stays false and the flags
        // come from the provisional class. More sign changes move it from low to medium to high.
        a.analyse(s.data(), 48, nullptr, nullptr);
        expectFlags(a, c.expected);
    }
}

TEST(VrelLaneProgramAnalysis, FiftyMillisecondsOfSilenceStartOver)
{
    VrelLaneProgramAnalysis a;
    a.prepare(kRate);
    const std::vector<float> s = sine(1000.0, 4800);
    // 4800 active samples leave activeRun at 4800, one per non-silent sample.
    a.analyse(s.data(), 4800, nullptr, nullptr);
    ASSERT_TRUE(a.analysed);
    EXPECT_EQ(a.activeRun, 4800);

    const std::vector<float> silence(2400, 0.0f);
    std::vector<int> time(2400);
    std::vector<std::uint8_t> reset(2400);
    // The reset fires on the 2400th consecutive silent sample and not one sample earlier. On that
    // sample the active time reads 0, and the call returns true because a reset happened in the
    // block.
    EXPECT_TRUE(a.analyse(silence.data(), 2400, time.data(), reset.data()));
    EXPECT_EQ(reset[2398], 0);
    EXPECT_EQ(reset[2399], 1);
    EXPECT_EQ(time[2399], 0);
    EXPECT_FALSE(a.analysed);
    EXPECT_FALSE(a.lowCrest);
    EXPECT_FALSE(a.active);

    // The next signal counts its active time from 1.
    const float next[2] = { 0.5f, std::numeric_limits<float>::quiet_NaN() };
    // Counting restarts at 1 on the first active sample. The NaN that follows neither advances nor
    // clears the count.
    a.analyse(next, 2, time.data(), reset.data());
    EXPECT_EQ(time[0], 1);
    EXPECT_EQ(time[1], 1); // a NaN counts as a silent sample
}
/// Everything an analysis holds and reports, for comparing two runs.
struct Observed
{
    // Per-sample outputs and the return value of each call. The block path makes one call, while
    // the sample path makes one call per sample.
    std::vector<int> activeTime;
    std::vector<std::uint8_t> silenceReset;
    std::vector<bool> returned;
    VrelLaneProgramAnalysis end;
};

void expectSame(const Observed& a, const Observed& b)
{
    EXPECT_EQ(a.activeTime, b.activeTime);
    EXPECT_EQ(a.silenceReset, b.silenceReset);
    // One block call must return true exactly when any of the per-sample calls returned true.
    EXPECT_EQ(a.returned.back(), std::find(b.returned.begin(), b.returned.end(), true) != b.returned.end());
    const auto& x = a.end;
    const auto& y = b.end;
    // Bit patterns are compared so that NaN, -0.0 and the accumulated sums must match exactly, not
    // merely within a tolerance.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(x.peak), std::bit_cast<std::uint32_t>(y.peak));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(x.previousSample), std::bit_cast<std::uint32_t>(y.previousSample));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x.sumOfSquares), std::bit_cast<std::uint64_t>(y.sumOfSquares));
    EXPECT_EQ(x.sampleCount, y.sampleCount);
    EXPECT_EQ(x.signChanges, y.signChanges);
    EXPECT_EQ(x.silentRun, y.silentRun);
    EXPECT_EQ(x.activeRun, y.activeRun);
    EXPECT_EQ(x.active, y.active);
    expectFlags(x, { y.analysed, y.mediumCrest, y.highCrest, y.lowCrest });
}

/// The block analysed in one call (the block-wise paths) or one sample per call (the sample
/// rule itself).
Observed observe(VrelLaneProgramAnalysis a, const std::vector<float>& block, bool oneByOne)
{
    const int n = static_cast<int>(block.size());
    // Both outputs are pre-filled with sentinels (-1 and 9). A slot written on one path but left
    // unwritten on the other then shows up as a difference.
    Observed o{ std::vector<int>(block.size(), -1), std::vector<std::uint8_t>(block.size(), 9), {}, a };
    if (oneByOne)
        for (int i = 0; i < n; ++i)
            o.returned.push_back(a.analyse(block.data() + i, 1, o.activeTime.data() + i, o.silenceReset.data() + i));
    else
        o.returned.push_back(a.analyse(block.data(), n, o.activeTime.data(), o.silenceReset.data()));
    o.end = a;
    return o;
}

TEST(VrelLaneProgramAnalysis, WholeBlocksGiveWhatSampleBySampleGives)
{
    // After the analysis window, blocks without silence only count; one silent, denormal or
    // non-finite sample anywhere (every position of every length, vector tails included) must
    // send the block through the sample rule. The active time saturates at its largest value.
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              0.0f,
                              -0.0f,
                              std::numeric_limits<float>::denorm_min(),
                              9.99e-9f,
                              -1.0e-9f,
                              1.0e-8f,
                              std::numeric_limits<float>::max(),
                              -1.0e30f };
    VrelLaneProgramAnalysis settled;
    settled.prepare(kRate);
    const std::vector<float> programme = sine(440.0, 5000);
    // 5000 samples pass the 4800-sample window, so the analysis has settled and later blocks take
    // the path after the window.
    settled.analyse(programme.data(), static_cast<int>(programme.size()), nullptr, nullptr);
    ASSERT_TRUE(settled.analysed);
    VrelLaneProgramAnalysis nearLimit = settled;
    // Starting five below 2147483646, blocks of up to 13 samples run across that value, while
    // atLimit starts on it. Both paths must then stop counting at the same value.
    nearLimit.activeRun = 2147483646 - 5;
    VrelLaneProgramAnalysis atLimit = settled;
    atLimit.activeRun = 2147483646;
    for (const VrelLaneProgramAnalysis& start : { settled, nearLimit, atLimit })
    {
        for (int n = 1; n <= 13; ++n)
        {
            std::vector<float> block = sine(1000.0, n);
            expectSame(observe(start, block, false), observe(start, block, true));
            for (int at = 0; at < n; ++at)
                for (const float h : hostile)
                {
                    std::vector<float> spoilt = block;
                    spoilt[static_cast<std::size_t>(at)] = h;
                    SCOPED_TRACE(testing::Message() << "n " << n << " at " << at << " value " << h);
                    expectSame(observe(start, spoilt, false), observe(start, spoilt, true));
                }
        }
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::dsp
