/*
 * Checks the per-lane level detector: peak mode (0) reads each sample's magnitude in dB, RMS mode
 * (1) reads a one-pole running mean square with a 35 ms time constant, and blend mode (2) mixes
 * 0.65 of the peak with 0.35 of the larger of the peak minus 3.5 dB and the RMS, with a -120 dB
 * floor in every mode. A detector must be prepared and given params before processBlock or
 * processLevels; state carries over from block to block. PlainDetector restates the rules sample
 * by sample, and the later tests require the block, level-array, multi-detector and kept-batch
 * paths to match it or each other bit for bit, with four-lane and wide kernels alike.
 */
#include "engine/lane_compressor/detection/VrelDetectorWrapper.h"

#include "support/FloatSweep.h"
#include "support/NonFiniteFloats.h"
#include "support/WideVectorRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{

using Result = VrelDetectorWrapper::Result;

// Block size 512 and aux code 0; only the mode and lane count vary between tests.
VrelDetectorWrapper makeDetector(std::uint8_t mode, int channels = 2, double rate = 48000.0)
{
    VrelDetectorWrapper detector;
    detector.prepare(rate, 512, channels);
    detector.setParams({ 0, mode });
    return detector;
}

/// Runs one lane (lane B silent) through the detector; returns lane A's level per sample.
std::vector<float> levelsOf(VrelDetectorWrapper& detector, const std::vector<float>& signal)
{
    // Lane B gets silence of the same length so only lane A's level matters; one Result is
    // produced per sample.
    const std::vector<float> silent(signal.size(), 0.0f);
    const float* channels[2] = { signal.data(), silent.data() };
    std::vector<Result> results(signal.size());
    detector.processBlock(channels, 2, static_cast<int>(signal.size()), results.data());
    std::vector<float> levels;
    for (const auto& r : results)
        levels.push_back(r.levelDb[0]);
    return levels;
}

// Sample i is amplitude * sin(2 pi hz i / rate), so every sine starts at zero phase.
std::vector<float> sine(float amplitude, double hz, int n, double rate = 48000.0)
{
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
    return out;
}

TEST(VrelDetectorWrapper, PeakLevelOfSingleSamples)
{
    struct Case
    {
        const char* name;
        float x;
        float expectedDb;
    };
    // 20 log10(0.5) = -6.0206 and 20 log10(4) = 12.0412; magnitudes below 1e-6 and non-finite
    // samples read the -120 dB floor.
    const Case cases[] = {
        { "full scale", 1.0f, 0.0f },
        { "negative half", -0.5f, -6.0206f },
        { "just above floor", 1.0e-6f, -120.0f },
        { "below 1e-6", 1.0e-7f, -120.0f },
        { "NaN", kNaN, -120.0f },
        { "infinity", kInf, -120.0f },
        { "hot", 4.0f, 12.0412f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh detector per case, so no earlier case's state leaks in.
        auto detector = makeDetector(0);
        EXPECT_NEAR(levelsOf(detector, { c.x })[0], c.expectedDb, 1e-3);
    }
}

TEST(VrelDetectorWrapper, SteadyLevelsOfDcAndSineInEveryMode)
{
    // A sine's RMS sits 3.01 dB under its peak; the blend leans towards the peak.
    struct Case
    {
        const char* name;
        std::uint8_t mode;
        bool isSine;
        float expectedMaxDb; // highest level over the last cycles
        float expectedMinDb; // lowest level over the last cycles
    };
    // dc is 20 log10(0.5), and sineRms is 20 log10(0.5 / sqrt 2), 3.0103 dB lower.
    const float dc = -6.0206f;
    const float sineRms = -9.0309f;
    // At the crest the peak reads dc and the body is max(-9.5206, -9.0309) = -9.0309, so 0.65 *
    // -6.0206 + 0.35 * -9.0309 = -7.0742.
    const float sineBlendAtCrest = 0.65f * dc + 0.35f * std::max(dc - 3.5f, sineRms);
    const Case cases[] = {
        { "DC peak", 0, false, dc, dc },
        { "DC RMS", 1, false, dc, dc },
        { "DC blend", 2, false, dc, dc },
        { "sine RMS", 1, true, sineRms, sineRms },
        { "sine blend", 2, true, sineBlendAtCrest, -120.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto detector = makeDetector(c.mode);
        // One second at 48 kHz is about 28 time constants of 1680 samples, so the mean square has
        // settled.
        const auto input = c.isSine ? sine(0.5f, 1000.0, 48000) : std::vector<float>(48000, 0.5f);
        const auto levels = levelsOf(detector, input);
        // The last 480 samples are 10 ms, ten whole cycles of 1 kHz.
        const auto tail = std::vector<float>(levels.end() - 480, levels.end());
        EXPECT_NEAR(*std::max_element(tail.begin(), tail.end()), c.expectedMaxDb, 0.02);
        // The sine blend reaches the floor near zero crossings, so only its maximum is checked.
        if (c.expectedMinDb > -120.0f)
        {
            EXPECT_NEAR(*std::min_element(tail.begin(), tail.end()), c.expectedMinDb, 0.02);
        }
    }

    // The peak of a sine follows the waveform: its crest reads the amplitude.
    auto peak = makeDetector(0);
    // 4800 samples hold 100 cycles; the crest sample reads 20 log10(0.5).
    const auto levels = levelsOf(peak, sine(0.5f, 1000.0, 4800));
    EXPECT_NEAR(*std::max_element(levels.begin(), levels.end()), dc, 0.01);
}

TEST(VrelDetectorWrapper, RmsRisesWithThirtyFiveMillisecondTimeConstant)
{
    auto detector = makeDetector(1);
    const auto levels = levelsOf(detector, std::vector<float>(4800, 0.5f));
    // After one time constant (1680 samples) the mean square holds 1 - 1/e of its final value.
    const double expected = 10.0 * std::log10(0.25 * (1.0 - std::exp(-1.0)));
    // Index 1679 is the 1680th sample.
    EXPECT_NEAR(levels[1679], expected, 0.02);
    EXPECT_LT(levels[100], levels[1679]);
}

TEST(VrelDetectorWrapper, BlendMixesPeakAndRms)
{
    // A frozen mean square of 0.01 reads -20 dB RMS; the sample reads -6 dB peak.
    auto detector = makeDetector(2);
    // A coefficient of 1 freezes the mean square, since each update is 0 * square + 1 * old.
    detector.channelState[0].rmsCoefficient = 1.0f;
    detector.channelState[0].meanSquare = 0.01f;
    const float x = std::pow(10.0f, -6.0f / 20.0f);
    // The body is max(-6 - 3.5, -20) = -9.5, so the blend is -3.9 - 3.325 = -7.225.
    EXPECT_NEAR(levelsOf(detector, { x })[0], 0.65f * -6.0f + 0.35f * -9.5f, 1e-3); // -7.225

    // When the RMS body is above the peak minus 3.5 dB it wins.
    detector.channelState[0].meanSquare = 0.25f;
    EXPECT_NEAR(levelsOf(detector, { x })[0], 0.65f * -6.0f + 0.35f * -6.0206f, 1e-3);

    // A silent blend sits on the floor.
    auto fresh = makeDetector(2);
    // Both terms read -120 and the body is max(-123.5, -120) = -120, so 0.65 and 0.35 of -120 sum
    // back to the floor.
    EXPECT_NEAR(levelsOf(fresh, { 0.0f })[0], -120.0f, 1e-4);
}

TEST(VrelDetectorWrapper, NonFiniteSampleOnlyDecaysTheMeanSquare)
{
    auto detector = makeDetector(1);
    // 2000 samples of 0.5 leave a nonzero mean square for the bad samples to decay.
    levelsOf(detector, std::vector<float>(2000, 0.5f));
    const float before = detector.channelState[0].meanSquare;
    const float k = detector.channelState[0].rmsCoefficient;
    for (float bad : { kNaN, kInf, -kInf })
    {
        // A non-finite sample counts as a square of zero, so the update leaves only the
        // coefficient times the old value.
        const float expected = k * detector.channelState[0].meanSquare;
        const float level = levelsOf(detector, { bad })[0];
        EXPECT_FLOAT_EQ(detector.channelState[0].meanSquare, expected);
        EXPECT_TRUE(std::isfinite(level));
    }
    EXPECT_LT(detector.channelState[0].meanSquare, before);

    auto peak = makeDetector(0);
    EXPECT_EQ(levelsOf(peak, { kNaN })[0], -120.0f);

    // A huge sample is squared as 1e38 and never overflows the running value.
    auto hot = makeDetector(1);
    // 1e30 squared would exceed the float range; the update uses 1e38 in its place.
    const float level = levelsOf(hot, { 1.0e30f })[0];
    EXPECT_TRUE(std::isfinite(hot.channelState[0].meanSquare));
    EXPECT_TRUE(std::isfinite(level));
}

TEST(VrelDetectorWrapper, SwitchingModeContinuesTheRunningMeanSquare)
{
    auto detector = makeDetector(0);
    levelsOf(detector, std::vector<float>(48000, 0.5f));
    // The mean square kept running during the second of peak mode, so RMS mode reads the settled
    // level on its first sample.
    detector.setParams({ 0, 1 });
    EXPECT_NEAR(levelsOf(detector, { 0.5f })[0], -6.0206f, 0.01);
}

TEST(VrelDetectorWrapper, ParamsAreSanitizedAndCarriedIntoResults)
{
    VrelDetectorWrapper detector;
    detector.prepare(48000.0, 512, 2);
    // Aux code 5 reads back as 0 and mode 7 as 2.
    detector.setParams({ 5, 7 });
    EXPECT_EQ(detector.getTargetParams().auxCode, 0);
    EXPECT_EQ(detector.getTargetParams().mode, 2);

    detector.setParams({ 1, 0 });
    const float x = 1.0f;
    const float* channels[1] = { &x };
    Result result;
    // One lane handed over; the Result still carries the aux code and mode in force.
    detector.processBlock(channels, 1, 1, &result);
    EXPECT_EQ(result.auxCode, 1);
    EXPECT_EQ(result.mode, 0);
    // Lane B was not given, so it reads the floor.
    EXPECT_EQ(result.levelDb[1], -120.0f);

    // Reset returns the target params to aux code 0 and mode 2.
    detector.reset();
    EXPECT_EQ(detector.getTargetParams().auxCode, 0);
    EXPECT_EQ(detector.getTargetParams().mode, 2);
}

TEST(VrelDetectorWrapper, OnlyPreparedLanesAreMeasured)
{
    // Prepared for one lane, the detector leaves lane B at the floor even though its pointer is
    // given.
    auto detector = makeDetector(0, 1);
    const float a = 1.0f;
    const float b = 1.0f;
    const float* channels[2] = { &a, &b };
    Result result;
    detector.processBlock(channels, 2, 1, &result);
    EXPECT_NEAR(result.levelDb[0], 0.0f, 1e-6);
    EXPECT_EQ(result.levelDb[1], -120.0f);

    auto both = makeDetector(0, 2);
    both.processBlock(channels, 2, 1, &result);
    EXPECT_NEAR(result.levelDb[1], 0.0f, 1e-6);
}

TEST(VrelDetectorWrapper, LevelArraysOfLanesNotMeasuredHoldTheFloor)
{
    // The level arrays are written in place of the chunk's scratch: a lane the detector does not
    // measure (one-lane detector, missing lane, unprepared detector) still gets -120 in its level
    // and peak arrays, whatever they held.
    const std::vector<float> x(300, 0.5f);
    struct Case
    {
        int channels;
        bool prepared;
        bool missingLane;
        float laneA; ///< lane A's expected level (NaN: measured, not the floor)
    };
    // NaN in laneA means lane A is measured; a missing lane B or an unprepared detector floors
    // lane A too.
    for (const Case& c : { Case{ 1, true, false, kNaN }, Case{ 2, true, true, -120.0f },
                           Case{ 2, false, false, -120.0f } })
        for (const std::uint8_t mode : { 0, 1, 2 })
        {
            VrelDetectorWrapper detector;
            if (c.prepared)
                detector.prepare(48000.0, 512, c.channels);
            detector.setParams({ 0, mode });
            const float* channels[2] = { x.data(), c.missingLane ? nullptr : x.data() };
            // Every array starts at 7, so any sample the detector fails to write shows up.
            std::vector<float> levelA(x.size(), 7.0f), levelB(x.size(), 7.0f);
            std::vector<float> peakA(x.size(), 7.0f), peakB(x.size(), 7.0f);
            float* levels[2] = { levelA.data(), levelB.data() };
            float* peaks[2] = { peakA.data(), peakB.data() };
            detector.processLevels(channels, 2, static_cast<int>(x.size()), levels, peaks);
            for (std::size_t i = 0; i < x.size(); ++i)
            {
                ASSERT_EQ(levelB[i], -120.0f) << i;
                ASSERT_EQ(peakB[i], -120.0f) << i;
                if (std::isnan(c.laneA))
                {
                    ASSERT_NE(levelA[i], -120.0f) << i;
                    // A constant 0.5 input gives a peak of 20 log10(0.5) on every sample.
                    ASSERT_NEAR(peakA[i], -6.0206f, 1.0e-3f) << i;
                }
                else
                {
                    ASSERT_EQ(levelA[i], c.laneA) << i;
                    ASSERT_EQ(peakA[i], c.laneA) << i;
                }
            }
        }
}

TEST(VrelDetectorWrapper, UnusableCallsGiveFloorsOrNothing)
{
    const float x = 1.0f;
    const float* channels[2] = { &x, &x };
    Result sentinel;
    sentinel.levelDb = { 7.0f, 7.0f };

    // Never prepared, so it measures nothing and writes the floor.
    VrelDetectorWrapper unprepared;
    Result result = sentinel;
    unprepared.processBlock(channels, 2, 1, &result);
    EXPECT_EQ(result.levelDb[0], -120.0f);

    auto detector = makeDetector(0);
    result = sentinel;
    detector.processBlock(nullptr, 2, 1, &result);
    EXPECT_EQ(result.levelDb[0], -120.0f);
    result = sentinel;
    detector.processBlock(channels, 0, 1, &result);
    EXPECT_EQ(result.levelDb[0], -120.0f);
    const float* missingLane[2] = { &x, nullptr };
    result = sentinel;
    detector.processBlock(missingLane, 2, 1, &result);
    EXPECT_EQ(result.levelDb[0], -120.0f);

    result = sentinel;
    // With zero samples nothing is written, so the sentinel 7 survives.
    detector.processBlock(channels, 2, 0, &result);
    EXPECT_EQ(result.levelDb[0], 7.0f);
    // A null result pointer with one sample is tolerated.
    detector.processBlock(channels, 2, 1, nullptr); // must not crash
}

TEST(VrelDetectorWrapper, PeakLevelsAreReportedInEveryMode)
{
    const std::vector<float> a{ 1.0f, 0.5f, 1.0e-7f, kNaN };
    const std::vector<float> b{ -0.25f, 0.0f, 2.0f, 0.1f };
    for (const std::uint8_t mode : { 0, 1, 2 })
    {
        VrelDetectorWrapper detector;
        detector.prepare(48000.0, 16, 2);
        detector.setParams({ 0, mode });
        const float* channels[2] = { a.data(), b.data() };
        std::vector<float> peakA(4), peakB(4);
        float* peaks[2] = { peakA.data(), peakB.data() };
        std::vector<VrelDetectorWrapper::Result> results(4);
        detector.processBlock(channels, 2, 4, results.data(), peaks);
        for (std::size_t i = 0; i < 4; ++i)
        {
            // Peak arrays hold magnitudeToDb of |x| whatever the mode; only in peak mode is the
            // level the same value.
            EXPECT_EQ(peakA[i], VrelDetectorWrapper::magnitudeToDb(std::fabs(a[i])));
            EXPECT_EQ(peakB[i], VrelDetectorWrapper::magnitudeToDb(std::fabs(b[i])));
            if (mode == 0)
            {
                EXPECT_EQ(results[i].levelDb[0], peakA[i]);
            }
        }
        // 1e-7 is below the 1e-6 threshold and NaN is non-finite, so both read the floor; 2.0
        // reads 20 log10(2) = 6.0206.
        EXPECT_EQ(peakA[2], -120.0f);
        EXPECT_EQ(peakA[3], -120.0f);
        EXPECT_NEAR(peakB[2], 6.0206f, 1.0e-4f);
    }
}

/// The detector's rules sample by sample in their plain form (libm's log10 in double), as the
/// reference for the block measurement.
struct PlainDetector
{
    float meanSquare = 0.0f;
    float coefficient = 0.0f;

    static float toDb(float magnitude)
    {
        // Magnitudes below 1e-6 (under -120 dB) and non-finite ones go straight to the floor.
        if (!std::isfinite(magnitude) || magnitude < 1.0e-6f)
            return -120.0f;
        return std::max(static_cast<float>(20.0 * std::log10(static_cast<double>(magnitude))), -120.0f);
    }

    /// {level, peak level} of one sample in the mode.
    std::pair<float, float> next(float x, int mode)
    {
        // Clamping above 1e19 keeps the square at 1e38, which is 1e19 squared, so it never
        // overflows to infinity.
        const float square = !std::isfinite(x) ? 0.0f : (std::fabs(x) > 1.0e19f ? 1.0e38f : x * x);
        // One-pole smoothing: coefficient 0 would track the current square alone.
        meanSquare = (1.0f - coefficient) * square + coefficient * meanSquare;
        // Tiny or non-finite running values are flushed to zero so the decay ends exactly at
        // silence.
        if (!std::isfinite(meanSquare) || meanSquare < 1.0e-30f)
            meanSquare = 0.0f;
        const float peak = toDb(std::fabs(x));
        // A zero mean square reads the floor without taking the log of zero.
        const float rms = meanSquare != 0.0f ? toDb(std::sqrt(meanSquare)) : -120.0f;
        float level = -120.0f;
        if (mode == 0)
            level = peak;
        else if (mode == 1)
            level = rms;
        else
        {
            // The fallbacks -78 and -42 are 0.65 and 0.35 of the -120 floor.
            const float peakTerm = std::isfinite(peak) && peak >= -120.0f ? 0.65f * peak : -78.0f;
            // The peak minus 3.5 dB sets a lower bound for the body, so a low RMS cannot drag the
            // blend further down.
            const float body = std::max(peak - 3.5f, rms);
            level = peakTerm + (std::isfinite(body) && body >= -120.0f ? 0.35f * body : -42.0f);
        }
        // The peak comes back with the level, so one call checks both outputs.
        return { std::isfinite(level) ? level : -120.0f, peak };
    }
};

TEST(VrelDetectorWrapper, BlockMeasurementMatchesThePlainRuleBitForBit)
{
    // Hostile and ordinary samples alike: every float class, values around the -120 dB floor,
    // a long quiet tail so the mean square reaches its floor, in blocks longer than one chunk;
    // with the four-lane kernels and with the wide ones.
    std::vector<float> a = test_support::floatSweep(1000003);
    for (int i = 0; i < 700; ++i)
        a.push_back(0.3f * std::sin(0.05f * static_cast<float>(i)) * (i % 7 == 0 ? 1.0e-6f : 1.0f));
    a.insert(a.end(), 3000, 0.0f);
    // Lane B is lane A reversed, so it begins with the silence and ends with the sweep.
    std::vector<float> b(a.rbegin(), a.rend());
    const int n = static_cast<int>(a.size());
    for (const auto& [wide, mode] : { std::pair<bool, std::uint8_t>{ false, 0 }, { false, 1 }, { false, 2 },
                                      { true, 0 }, { true, 1 }, { true, 2 } })
    {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << (wide ? ", wide kernels" : ""));
        const test_support::WideVectorsScope scope(wide);
        VrelDetectorWrapper blockForm = makeDetector(mode);
        VrelDetectorWrapper levelForm = makeDetector(mode);
        VrelDetectorWrapper levelOnlyForm = makeDetector(mode); // without peak arrays
        // Each reference starts from a zero mean square and uses the wrapper's own coefficient for
        // its lane.
        PlainDetector plainA{ 0.0f, blockForm.channelState[0].rmsCoefficient };
        PlainDetector plainB{ 0.0f, blockForm.channelState[1].rmsCoefficient };
        const float* channels[2] = { a.data(), b.data() };
        std::vector<Result> results(a.size());
        std::vector<float> peakA(a.size()), peakB(a.size()), levelA(a.size()), levelB(a.size());
        std::vector<float> levelOnlyA(a.size()), levelOnlyB(a.size());
        float* peaks[2] = { peakA.data(), peakB.data() };
        float* levels[2] = { levelA.data(), levelB.data() };
        int mismatches = 0;
        for (int start = 0; start < n; start += 4096)
        {
            const int count = std::min(4096, n - start);
            const auto at = static_cast<std::size_t>(start);
            const float* from[2] = { channels[0] + at, channels[1] + at };
            float* peaksAt[2] = { peaks[0] + at, peaks[1] + at };
            float* levelsAt[2] = { levels[0] + at, levels[1] + at };
            // Blocks of 4096, with a shorter last block; state carries from one block to the next
            // in all three forms.
            blockForm.processBlock(from, 2, count, results.data() + at, peaksAt);
            std::vector<float> levelPeakA(static_cast<std::size_t>(count)), levelPeakB(levelPeakA.size());
            float* levelPeaks[2] = { levelPeakA.data(), levelPeakB.data() };
            // processLevels gets chunk-sized peak scratch, checked against the same reference
            // peaks.
            levelForm.processLevels(from, 2, count, levelsAt, levelPeaks);
            float* levelsOnlyAt[2] = { levelOnlyA.data() + at, levelOnlyB.data() + at };
            // A null peak-array pointer must not change the levels.
            levelOnlyForm.processLevels(from, 2, count, levelsOnlyAt, nullptr);
            for (int i = 0; i < count; ++i)
            {
                const auto j = at + static_cast<std::size_t>(i);
                const auto [expectedA, expectedPeakA] = plainA.next(a[j], mode);
                const auto [expectedB, expectedPeakB] = plainB.next(b[j], mode);
                using test_support::sameBits;
                const bool same = sameBits(results[j].levelDb[0], expectedA) &&
                                  sameBits(results[j].levelDb[1], expectedB) &&
                                  sameBits(levelA[j], expectedA) && sameBits(levelB[j], expectedB) &&
                                  sameBits(levelOnlyA[j], expectedA) && sameBits(levelOnlyB[j], expectedB) &&
                                  sameBits(peakA[j], expectedPeakA) && sameBits(peakB[j], expectedPeakB) &&
                                  sameBits(levelPeakA[static_cast<std::size_t>(i)], expectedPeakA) &&
                                  sameBits(levelPeakB[static_cast<std::size_t>(i)], expectedPeakB);
                // Only the first five mismatches are reported; the count still covers them all.
                if (!same && ++mismatches <= 5)
                    ADD_FAILURE() << "sample " << j << " (" << a[j] << ", " << b[j] << ")";
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(VrelDetectorWrapper, BlendOfWholeBlocksMatchesTheSampleBySampleBlendBitForBit)
{
    // Blocks blend four (with the wide kernels eight) samples at a time; a block of one sample
    // takes the plain path. Every pair of awkward peak and RMS levels gives the same bits
    // either way, from every starting offset (so each pair lands in every vector lane and in
    // the tails).
    const std::vector<float> values{ -120.0f, -120.00001f, -119.99999f, -3.5f, 0.0f, -0.0f, 6.0f, -200.0f,
                                     1.0e30f, -1.0e30f, kInf, -kInf, kNaN, -116.5f, -123.5f, 3.4e38f,
                                     1.0e-41f, -1.0e-41f };
    // 18 values paired with each other give 324 peak-RMS pairs.
    std::vector<float> peaks;
    std::vector<float> rms;
    for (const float p : values)
        for (const float r : values)
        {
            peaks.push_back(p);
            rms.push_back(r);
        }
    for (const bool wide : { false, true })
    {
        SCOPED_TRACE(wide ? "wide kernels" : "four-lane kernels");
        const test_support::WideVectorsScope scope(wide);
        // Offsets 0 to 8 shift every pair through each lane of a four- or eight-wide vector and
        // through the tails.
        for (std::size_t offset = 0; offset < 9; ++offset)
        {
            const int n = static_cast<int>(peaks.size() - offset);
            std::vector<float> blocked(peaks.size() - offset);
            // Mode 2 blends the whole shifted block at once.
            VrelDetectorWrapper::levelsOf(2, peaks.data() + offset, rms.data() + offset, blocked.data(), n);
            for (std::size_t i = offset; i < peaks.size(); ++i)
            {
                float single = 0.0f;
                // A one-sample call takes the plain path and is the reference.
                VrelDetectorWrapper::levelsOf(2, &peaks[i], &rms[i], &single, 1);
                // Comparing raw bits tells -0 from 0 and one NaN from another.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(blocked[i - offset]), std::bit_cast<std::uint32_t>(single))
                    << "peak " << peaks[i] << ", rms " << rms[i] << ", offset " << offset;
            }
        }
    }
}

/// Feeds of hostile and ordinary samples for one detector lane, different per seed.
std::vector<float> hostileFeed(int seed, int n)
{
    // The sweep's seed depends on the lane's seed, so each feed draws different samples.
    const std::vector<float> sweep = test_support::floatSweep(0x01000193u + static_cast<std::uint32_t>(seed));
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        // Every fifth sample, shifted by the seed, comes from the sweep at stride 7; even seeds go
        // silent after the midpoint, and the rest is a sine whose rate grows with the seed.
        if ((i + seed) % 5 == 0)
            v[at] = sweep[(at * 7 + static_cast<std::size_t>(seed)) % sweep.size()];
        else if (i > n / 2 && seed % 2 == 0)
            v[at] = 0.0f; // a silent stretch: the mean square decays to its floor
        else
            v[at] = 0.4f * std::sin(0.01f * static_cast<float>(i * (seed + 1)));
    }
    return v;
}

TEST(VrelDetectorWrapper, DetectorsMeasuredTogetherGiveWhatEachGivesAlone)
{
    // Bands with different modes, lane counts, rates, conversions and states, hostile feeds
    // (every float class, silence), an unprepared detector, a missing lane, a job without level
    // arrays and a detector that appears twice (its second job continues from its first):
    // measuring them in one call gives each job exactly what its own call gives, over blocks
    // longer than a chunk and short ones, with the wide kernels off and on.
    struct Band
    {
        int detector;
        std::uint8_t mode;
        int channels;
        double rate;
        bool exact;
        bool prepared;
        int given;        ///< lanes handed over
        bool missingLane; ///< lane 1's pointer is null
        bool levels;      ///< level arrays given
    };
    // Detector 0 appears in jobs 0 and 2; detector 3 is never prepared, detector 4 gets one lane,
    // detector 5 a null lane B, and detector 6 no level arrays.
    const Band jobsOf[] = { { 0, 0, 2, 48000.0, false, true, 2, false, true },
                            { 1, 1, 1, 44100.0, true, true, 2, false, true },
                            { 0, 0, 2, 48000.0, false, true, 2, false, true },
                            { 2, 2, 2, 96000.0, false, true, 2, false, true },
                            { 3, 2, 2, 48000.0, true, false, 2, false, true },
                            { 4, 1, 2, 48000.0, false, true, 1, false, true },
                            { 5, 2, 2, 48000.0, false, true, 2, true, true },
                            { 6, 2, 2, 48000.0, false, true, 2, false, false } };
    constexpr std::size_t kJobs = std::size(jobsOf);
    // Seven distinct detectors behind eight jobs.
    constexpr std::size_t kDetectors = 7;
    const auto run = [&](bool together)
    {
        std::vector<VrelDetectorWrapper> detectors(kDetectors);
        for (const Band& band : jobsOf)
        {
            VrelDetectorWrapper& d = detectors[static_cast<std::size_t>(band.detector)];
            // Preparing only once keeps detector 0's state when it shows up again as a second job.
            if (band.prepared && !d.isPrepared())
                d.prepare(band.rate, 512, band.channels);
            d.setParams({ 0, band.mode });
            d.exactLevels = band.exact;
        }
        std::vector<float> out;
        // Block sizes above, below and at the prepared 512, plus a single sample, with state
        // carried between them.
        for (const int n : { 700, 5, 512, 1 })
        {
            std::vector<std::vector<float>> feeds;
            // Four arrays per job (two levels, two peaks), all starting at 7 so unwritten samples
            // compare too.
            std::vector<std::vector<float>> results(4 * kJobs, std::vector<float>(static_cast<std::size_t>(n), 7.0f));
            std::vector<std::array<const float*, 2>> channels(kJobs);
            std::vector<std::array<float*, 2>> levels(kJobs);
            std::vector<std::array<float*, 2>> peaks(kJobs);
            std::vector<VrelDetectorWrapper::LevelsJob> jobs;
            for (std::size_t j = 0; j < kJobs; ++j)
            {
                // Feed seeds depend on the block size, so every block gets fresh samples.
                feeds.push_back(hostileFeed(static_cast<int>(2 * j) + n, n));
                feeds.push_back(hostileFeed(static_cast<int>(2 * j + 1) + n, n));
            }
            for (std::size_t j = 0; j < kJobs; ++j)
            {
                const Band& band = jobsOf[j];
                channels[j] = { feeds[2 * j].data(), band.missingLane ? nullptr : feeds[2 * j + 1].data() };
                levels[j] = { results[4 * j].data(), results[4 * j + 1].data() };
                peaks[j] = { results[4 * j + 2].data(), results[4 * j + 3].data() };
                // A job with no level arrays still gets its peak arrays.
                jobs.push_back({ &detectors[static_cast<std::size_t>(band.detector)], channels[j].data(), band.given,
                                 band.levels ? levels[j].data() : nullptr, peaks[j].data() });
            }
            // The separate calls run in job order, so detector 0's second job continues from its
            // first in both forms.
            if (together)
                VrelDetectorWrapper::processLevelsTogether(jobs.data(), static_cast<int>(jobs.size()), n);
            else
                for (const VrelDetectorWrapper::LevelsJob& job : jobs)
                    job.detector->processLevels(job.channels, job.channelCount, n, job.levelsDb, job.peakLevelsDb);
            for (const std::vector<float>& r : results)
                out.insert(out.end(), r.begin(), r.end());
            // Mean squares join the output, so state left behind has to match as well as the
            // levels.
            for (const VrelDetectorWrapper& d : detectors)
                for (const auto& c : d.channelState)
                    out.push_back(c.meanSquare);
        }
        return out;
    };
    const auto alone = test_support::narrowAndWide([&] { return run(false); });
    const auto together = test_support::narrowAndWide([&] { return run(true); });
    // Every run is compared with separate calls on narrow kernels.
    for (const auto* result : { &alone.wide, &together.narrow, &together.wide })
    {
        ASSERT_EQ(result->size(), alone.narrow.size());
        for (std::size_t i = 0; i < result->size(); ++i)
            ASSERT_TRUE(test_support::sameBits((*result)[i], alone.narrow[i])) << i;
    }
}

TEST(VrelDetectorWrapper, KeptBatchGivesWhatEveryBlockGatheredAnewGives)
{
    // Three detectors (Blend, RMS, Peak) measured block after block with one kept batch, and
    // between blocks each way their state changes from outside: mode switches through every mode,
    // a new rate, a reset, the exact conversion on and off, a running mean square written
    // directly, every detector set to one mode (the lanes sharing it) and one of them leaving it.
    // Every block gives exactly what a call without the kept batch gives, and what the detectors
    // give without wide vectors (no fused pass).
    enum class Change
    {
        None,
        PeakMode,
        BlendMode,
        RmsMode,
        NewRate,
        Reset,
        ExactOn,
        ExactOff,
        MeanSquareWritten,
        AllBlend,
        AllRms,
        AllPeak
    };
    const std::pair<Change, int> blocks[] = { { Change::None, 64 },        { Change::None, 64 },
                                              { Change::PeakMode, 64 },    { Change::BlendMode, 33 },
                                              { Change::None, 300 },       { Change::NewRate, 64 },
                                              { Change::Reset, 8 },        { Change::ExactOn, 64 },
                                              { Change::ExactOff, 64 },    { Change::MeanSquareWritten, 64 },
                                              { Change::RmsMode, 64 },     { Change::None, 64 },
                                              { Change::PeakMode, 100 },   { Change::None, 64 },
                                              { Change::None, 1 },         { Change::None, 64 },
                                              { Change::AllBlend, 64 },    { Change::None, 64 },
                                              { Change::RmsMode, 64 },     { Change::AllRms, 64 },
                                              { Change::BlendMode, 64 },   { Change::AllPeak, 64 },
                                              { Change::None, 64 },        { Change::BlendMode, 64 },
                                              { Change::AllBlend, 36 },    { Change::PeakMode, 64 } };
    // Detectors start in modes 2, 1 and 0, matching Blend, RMS and Peak.
    constexpr std::size_t kBands = 3;
    const auto run = [&](bool kept)
    {
        std::vector<VrelDetectorWrapper> detectors(kBands);
        for (std::size_t b = 0; b < kBands; ++b)
        {
            detectors[b].prepare(48000.0, 512, 2);
            detectors[b].setParams({ 0, static_cast<std::uint8_t>(2 - b) });
            detectors[b].exactLevels = false;
        }
        // One batch is kept across every block of the kept run.
        VrelDetectorWrapper::KeptBatch batch{};
        std::vector<std::vector<float>> feeds(2 * kBands);
        // Arrays are 512 long; each block writes and collects only its first n samples.
        std::vector<std::vector<float>> results(4 * kBands, std::vector<float>(512));
        std::array<std::array<const float*, 2>, kBands> channels{};
        std::array<std::array<float*, 2>, kBands> levels{};
        std::array<std::array<float*, 2>, kBands> peaks{};
        std::array<VrelDetectorWrapper::LevelsJob, kBands> jobs{};
        for (std::size_t b = 0; b < kBands; ++b)
        {
            feeds[2 * b] = hostileFeed(static_cast<int>(2 * b), 512);
            feeds[2 * b + 1] = hostileFeed(static_cast<int>(2 * b + 1), 512);
            channels[b] = { feeds[2 * b].data(), feeds[2 * b + 1].data() };
            levels[b] = { results[4 * b].data(), results[4 * b + 1].data() };
            peaks[b] = { results[4 * b + 2].data(), results[4 * b + 3].data() };
            jobs[b] = { &detectors[b], channels[b].data(), 2, levels[b].data(), peaks[b].data() };
        }
        std::vector<float> out;
        for (const auto& [change, n] : blocks)
        {
            // Most changes touch only the middle detector, so the other two stay in the batch
            // unchanged.
            VrelDetectorWrapper& d = detectors[1];
            switch (change)
            {
            case Change::None: break;
            case Change::PeakMode: d.setParams({ 0, 0 }); break;
            case Change::BlendMode: d.setParams({ 0, 2 }); break;
            case Change::RmsMode: d.setParams({ 0, 1 }); break;
            case Change::NewRate: d.prepare(96000.0, 512, 2); break;
            case Change::Reset: d.reset(); break;
            case Change::ExactOn: d.exactLevels = true; break;
            case Change::ExactOff: d.exactLevels = false; break;
            // Writing the mean square directly bypasses every setter; the next block must still
            // start from it.
            case Change::MeanSquareWritten: d.channelState[0].meanSquare = 0.25f; break;
            case Change::AllBlend:
            case Change::AllRms:
            case Change::AllPeak:
            {
                // Setting all three detectors to one mode makes them share it; the next
                // per-detector change takes one back out.
                const auto mode = static_cast<std::uint8_t>(
                    change == Change::AllBlend ? 2 : change == Change::AllRms ? 1 : 0);
                for (VrelDetectorWrapper& detector : detectors)
                    detector.setParams({ 0, mode });
                break;
            }
            }
            // The same jobs each block; only the batch differs between runs.
            if (kept)
                VrelDetectorWrapper::processLevelsTogether(jobs.data(), static_cast<int>(kBands), n, batch);
            else
                VrelDetectorWrapper::processLevelsTogether(jobs.data(), static_cast<int>(kBands), n);
            for (const std::vector<float>& r : results)
                out.insert(out.end(), r.begin(), r.begin() + n);
            for (const VrelDetectorWrapper& detector : detectors)
                for (const auto& c : detector.channelState)
                    out.push_back(c.meanSquare);
        }
        return out;
    };
    // Processing every block without a kept batch, on narrow kernels, is the reference.
    const auto anew = test_support::narrowAndWide([&] { return run(false); });
    const auto kept = test_support::narrowAndWide([&] { return run(true); });
    for (const auto* result : { &anew.wide, &kept.narrow, &kept.wide })
    {
        ASSERT_EQ(result->size(), anew.narrow.size());
        for (std::size_t i = 0; i < result->size(); ++i)
            ASSERT_TRUE(test_support::sameBits((*result)[i], anew.narrow[i])) << i;
    }
}

TEST(VrelDetectorWrapper, PrepareSanitizesRateAndChannels)
{
    struct Case
    {
        const char* name;
        double rate;
        float expectedCoefficient;
    };
    // The coefficient is exp(-1 / (0.035 * rate)): at 48 kHz exp(-1/1680) = 0.99940497, and a rate
    // held at 1 Hz gives exp(-1/0.035) = exp(-28.571428).
    const Case cases[] = {
        { "48 kHz", 48000.0, 0.99940497f },
        { "NaN counts as 48 kHz", std::nan(""), 0.99940497f },
        { "zero counts as 48 kHz", 0.0, 0.99940497f },
        { "below 1 Hz counts as 1 Hz", 0.25, std::exp(-28.571428f) },
        { "above 768 kHz counts as 768 kHz", 1.0e7, std::exp(-1.0f / (0.035f * 768000.0f)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelDetectorWrapper detector;
        detector.prepare(c.rate, 512, 2);
        // The 1e-7 tolerance holds for each rate, including the 768 kHz limit.
        EXPECT_NEAR(detector.channelState[0].rmsCoefficient, c.expectedCoefficient, 1e-7);
        EXPECT_EQ(detector.channelState[0].rmsTimeMs, 35.0f);
        EXPECT_TRUE(detector.isPrepared());
    }

    VrelDetectorWrapper detector;
    // Three lanes are limited to two.
    detector.prepare(48000.0, 512, 3);
    EXPECT_EQ(detector.channelCount, 2);
    // One lane stays one, and the detector can be prepared again with a new count.
    detector.prepare(48000.0, 512, 1);
    EXPECT_EQ(detector.channelCount, 1);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
