/*
 * Tests VrelColorWrapper, which blends a colour curve from color::BusCompressorColorDrive into the
 * signal by an amount set by the drive percentage and a per-sample gain-reduction trace. Expected
 * outputs come from a separate reference drive run sample by sample at full drive, leaving the
 * wrapper responsible for the mix weight, the drive glide, mode switching and call checks. Stereo
 * results are also compared bit for bit with mono stages under both vector widths. setBlockParams
 * stores mode and drive requests, and processBlock applies them in place on the channel buffers,
 * optionally split by drive automation points and weighted by the trace.
 */
#include "engine/stages/VrelColorWrapper.h"

#include "support/SineGain.h"
#include "support/WideVectorRuns.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using test_support::makeSine;

/// A colour stage prepared at 48 kHz whose drive has already arrived at drivePct.
VrelColorWrapper makeColor(ColorMode mode, float drivePct)
{
    VrelColorWrapper color;
    color.setBlockParams({ mode, drivePct });
    // The 512-sample limit set here is what makes the 513-sample case in
    // RefusedCallsLeaveTheAudioAlone go over.
    color.prepare(48000.0, 512);
    return color;
}

/// Runs a stereo block (the same signal on both channels) with a constant gain trace value.
std::vector<float> colorBlock(VrelColorWrapper& color, const std::vector<float>& x, const float* traceValue)
{
    // Processing happens in place, so the caller's signal is copied into both channels.
    std::vector<float> left = x;
    std::vector<float> right = x;
    float* channels[2] = { left.data(), right.data() };
    std::vector<float> trace;
    // The trace holds one gain value per sample; without a value the stage gets a null trace.
    if (traceValue != nullptr)
        trace.assign(x.size(), *traceValue);
    color.processBlock(channels, 2, static_cast<int>(x.size()), nullptr, 0,
                       traceValue != nullptr ? trace.data() : nullptr);
    // Identical inputs on the two channels must be coloured identically.
    EXPECT_EQ(left, right);
    return left;
}

TEST(VrelColorWrapper, NoGainReductionLeavesTheSignalUnchanged)
{
    const std::vector<float> x = makeSine(300.0, 48000.0, 512, 0.8);
    const float noReduction = 0.0f;
    const float negativeZero = -0.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const ColorMode mode :
         { ColorMode::Clean, ColorMode::ClassicVca, ColorMode::Console, ColorMode::Drive })
    {
        SCOPED_TRACE(static_cast<int>(mode));
        VrelColorWrapper color = makeColor(mode, 100.0f);
        // Zero, negative zero and NaN gain all give weight 0 (see
        // WeightRisesToTwelveDecibelsThenSettles), so even at full drive the output must equal the
        // input exactly.
        EXPECT_EQ(colorBlock(color, x, &noReduction), x);
        EXPECT_EQ(colorBlock(color, x, &negativeZero), x);
        EXPECT_EQ(colorBlock(color, x, &nan), x);
        EXPECT_EQ(colorBlock(color, x, nullptr), x) << "no trace, no colour";
    }
}

TEST(VrelColorWrapper, CleanModeAtZeroDrivePassesEverySample)
{
    // The blend y x 0 + x x 1 of the clean curve: every value passes, -0 comes out as +0.
    VrelColorWrapper color = makeColor(ColorMode::Clean, 0.0f);
    const float twelveDb = -12.0f;
    // Includes negative zero, a tiny value and large values, all of which must pass through
    // untouched.
    const std::vector<float> x = { 0.5f, -0.0f, 1e-30f, 100.0f, -3.0f };
    const std::vector<float> y = colorBlock(color, x, &twelveDb);
    EXPECT_EQ(y, x);
    // y == x passes even if -0 became +0, since the two compare equal; signbit checks the sign
    // itself.
    EXPECT_FALSE(std::signbit(y[1]));
}

TEST(VrelColorWrapper, TwelveDecibelsOfReductionGiveTheFullCurve)
{
    const std::vector<float> x = makeSine(300.0, 48000.0, 512, 0.8);
    const float twelveDb = -12.0f;
    for (const ColorMode mode : { ColorMode::ClassicVca, ColorMode::Console, ColorMode::Drive })
    {
        SCOPED_TRACE(static_cast<int>(mode));
        VrelColorWrapper color = makeColor(mode, 100.0f);
        // One reference drive processes the whole signal in order, so its sample-to-sample state
        // advances as the stage's does.
        color::BusCompressorColorDrive reference;
        reference.prepare(48000.0f);
        std::vector<float> expected(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            expected[i] = reference.processSample(x[i], VrelColorWrapper::mapMode(mode), 100.0f);
        const std::vector<float> y = colorBlock(color, x, &twelveDb);
        EXPECT_EQ(y, expected);
        // Guards against a curve that happens to leave the sine unchanged, which would make the
        // equality trivial.
        EXPECT_NE(y, x);
    }
}

TEST(VrelColorWrapper, StereoBlocksColourEachChannelAsAMonoBlockDoes)
{
    // Two channels are coloured side by side; each must come out bit for bit as a mono stage
    // colours it, awkward samples and a moving drive and reduction included.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> left = makeSine(300.0, 48000.0, 509, 0.9);
    // A different frequency and a peak of 1.7 keep the right channel unlike the left.
    std::vector<float> right = makeSine(1700.0, 48000.0, 509, 1.7);
    const std::vector<float> awkward{ nan, inf, -inf, 1.0e-21f, -1.0e-21f, 70.0f, -70.0f, 300.0f, -0.0f, 0.0f };
    for (std::size_t i = 0; i < awkward.size(); ++i)
    {
        // Strides 3 and 5 put the awkward values at different positions in the two channels: left
        // at 300, 303, …, right at 301, 306, ….
        left[300 + 3 * i] = awkward[i];
        right[301 + 5 * i] = awkward[i];
    }
    // The reduction sweeps every segment of the weight; its edges and awkward values are placed
    // at every position of a four-sample group.
    std::vector<float> trace(left.size());
    for (std::size_t i = 0; i < trace.size(); ++i)
        trace[i] = 1.0f - 21.0f * static_cast<float>(i) / static_cast<float>(trace.size());
    const std::vector<float> edges{ 0.0f,  -0.0f, -0.5f, -4.0f,  -6.0f, -9.0f, -12.0f, -18.0f, nan,
                                    -inf, inf,   -1e30f, -1e-40f, -0.49999997f, -12.000001f, -17.999998f };
    for (std::size_t i = 0; i < edges.size(); ++i)
        trace[20 + 5 * i] = edges[i];
    // Drive automation splits the blocks into spans of every length and alignment.
    const std::array<ColorAutomationPoint, 4> points{
        { { 37, 90.0f }, { 38, 20.0f }, { 41, 100.0f }, { 250, 55.0f } }
    };
    for (const bool wide : { false, true })
    {
        // Held for the loop body, this scope selects wide vector runs or four lanes, as the trace
        // message names.
        const test_support::WideVectorsScope widths(wide);
        for (const bool automated : { false, true })
        {
            for (const ColorMode mode : { ColorMode::ClassicVca, ColorMode::Console, ColorMode::Drive })
            {
                SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " automated " << automated
                                                << (wide ? " wide" : " four lanes"));
                const ColorAutomationPoint* automation = automated ? points.data() : nullptr;
                const int pointCount = automated ? static_cast<int>(points.size()) : 0;
                VrelColorWrapper stereo = makeColor(mode, 0.0f);
                // Each mono stage colours one channel; its drives[0] is compared with the stereo
                // stage's drives[c] below.
                std::array<VrelColorWrapper, 2> mono{ makeColor(mode, 0.0f), makeColor(mode, 0.0f) };
                // The outputs are processed in place block after block, so every block colours the
                // previous block's result and any difference would compound.
                std::array<std::vector<float>, 2> stereoOut{ left, right };
                std::array<std::vector<float>, 2> monoOut{ left, right };
                // Enough blocks for an unautomated drive to come to rest (its blends are then held).
                for (int block = 0; block < 40; ++block)
                {
                    // Drive steps to 40, then 80, then holds 100 from the third block on.
                    const float drive = block < 2 ? 40.0f * static_cast<float>(block + 1) : 100.0f;
                    stereo.setBlockParams({ mode, drive });
                    float* channels[2] = { stereoOut[0].data(), stereoOut[1].data() };
                    stereo.processBlock(channels, 2, static_cast<int>(left.size()), automation, pointCount,
                                        trace.data());
                    for (std::size_t c = 0; c < 2; ++c)
                    {
                        mono[c].setBlockParams({ mode, drive });
                        float* channel[1] = { monoOut[c].data() };
                        mono[c].processBlock(channel, 1, static_cast<int>(left.size()), automation, pointCount,
                                             trace.data());
                    }
                }
                for (std::size_t c = 0; c < 2; ++c)
                    for (std::size_t i = 0; i < left.size(); ++i)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(stereoOut[c][i]),
                                  std::bit_cast<std::uint32_t>(monoOut[c][i]))
                            << "channel " << c << ", sample " << i;
                for (std::size_t c = 0; c < 2; ++c)
                {
                    const color::BusCompressorColorDrive& a = stereo.drives[c];
                    const color::BusCompressorColorDrive& b = mono[c].drives[0];
                    // Beyond the audio, the per-channel DC filter memory and the reported
                    // telemetry must match the mono stage's.
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.dcPreviousInput),
                              std::bit_cast<std::uint32_t>(b.dcPreviousInput));
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(a.dcPreviousOutput),
                              std::bit_cast<std::uint32_t>(b.dcPreviousOutput));
                    EXPECT_EQ(a.telemetry().mode, b.telemetry().mode);
                    EXPECT_EQ(a.telemetry().driveAmount, b.telemetry().driveAmount);
                    EXPECT_EQ(a.telemetry().dcBlockActive, b.telemetry().dcBlockActive);
                }
            }
        }
    }
}

TEST(VrelColorWrapper, DriveFromMinusZeroToZeroStepsOntoPlusZero)
{
    // A drive at -0 with a +0 target sits on its target, yet its step gives +0: the stereo
    // blends must take that +0 as a mono stage does. Held at -0, the -0 samples would come out
    // -0 and the reported drive would stay -0.
    std::vector<float> signal = makeSine(440.0, 48000.0, 64, 0.5);
    // Every third sample is -0, which shows whether the blends used a -0 or a +0 drive.
    for (std::size_t i = 0; i < signal.size(); i += 3)
        signal[i] = -0.0f;
    const std::vector<float> trace(signal.size(), -12.0f);
    for (const ColorMode mode : { ColorMode::ClassicVca, ColorMode::Console, ColorMode::Drive })
    {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        VrelColorWrapper stereo = makeColor(mode, -0.0f);
        VrelColorWrapper mono = makeColor(mode, -0.0f);
        // Precondition: makeColor left the drive stored as -0.
        ASSERT_TRUE(std::signbit(stereo.telemetry().currentDrivePct));
        stereo.setBlockParams({ mode, 0.0f });
        mono.setBlockParams({ mode, 0.0f });
        std::vector<float> left = signal;
        std::vector<float> right = signal;
        std::vector<float> reference = signal;
        float* channels[2] = { left.data(), right.data() };
        float* channel[1] = { reference.data() };
        stereo.processBlock(channels, 2, static_cast<int>(signal.size()), nullptr, 0, trace.data());
        mono.processBlock(channel, 1, static_cast<int>(signal.size()), nullptr, 0, trace.data());
        for (std::size_t i = 0; i < signal.size(); ++i)
        {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(left[i]), std::bit_cast<std::uint32_t>(reference[i])) << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(right[i]), std::bit_cast<std::uint32_t>(reference[i])) << i;
        }
        // After the block the reported drive has stepped onto +0.
        EXPECT_FALSE(std::signbit(stereo.telemetry().currentDrivePct));
    }
}

TEST(VrelColorWrapper, MixFollowsDriveAndGainReduction)
{
    // Drive 50 % at 6 dB of reduction mixes 0.5 x 0.88 of the curve into the dry signal.
    const std::vector<float> x = makeSine(300.0, 48000.0, 256, 0.5);
    const float sixDb = -6.0f;
    VrelColorWrapper color = makeColor(ColorMode::Drive, 50.0f);
    color::BusCompressorColorDrive reference;
    reference.prepare(48000.0f);
    const std::vector<float> y = colorBlock(color, x, &sixDb);
    // 0.5 drive × 0.88 weight gives a mix of 0.44, so y = 0.44 × curve + 0.56 × x.
    const float mix = 50.0f * 0.01f * 0.88f;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The curve is taken at full drive; the drive only scales how much of it is mixed in.
        const float curve = reference.processSample(x[i], color::BusCompressorColorMode::Drive, 100.0f);
        ASSERT_FLOAT_EQ(y[i], curve * mix + x[i] * (1.0f - mix));
    }
}

TEST(VrelColorWrapper, WeightRisesToTwelveDecibelsThenSettles)
{
    struct Case
    {
        float reductionDb;
        float weight;
    };
    const Case cases[] = {
        { 0.0f, 0.0f },  { 0.49f, 0.0f }, { 0.5f, 0.0f },   { 4.0f, 0.3f },   { 6.0f, 0.88f },
        { 9.0f, 1.14f }, { 12.0f, 1.2f }, { 15.0f, 1.02f }, { 18.0f, 0.84f }, { 40.0f, 0.84f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reductionDb);
        // weightForGain takes the gain in dB, so a reduction of r dB is passed as -r.
        EXPECT_NEAR(VrelColorWrapper::weightForGain(-c.reductionDb), c.weight, 1e-5f);
    }
    // The segments join without steps, and only a reduction (a negative gain) colours.
    for (const float edge : { 0.5f, 4.0f, 6.0f, 9.0f, 12.0f, 18.0f })
        EXPECT_NEAR(VrelColorWrapper::weightForGain(-edge), VrelColorWrapper::weightForGain(-(edge - 1e-4f)),
                    1e-4f);
    EXPECT_EQ(VrelColorWrapper::weightForGain(3.0f), 0.0f);
    // A boost or a NaN gain gives no colour.
    EXPECT_EQ(VrelColorWrapper::weightForGain(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(VrelColorWrapper, ModeRequestsTakeEffectAtTheNextBlock)
{
    VrelColorWrapper color = makeColor(ColorMode::Clean, 0.0f);
    // An undefined mode value is ignored: the request stays Clean and nothing is pending.
    color.setBlockParams({ static_cast<ColorMode>(7), 0.0f });
    EXPECT_EQ(color.requestedMode, ColorMode::Clean);
    EXPECT_FALSE(color.modeChangePending);

    color.setBlockParams({ ColorMode::Console, 0.0f });
    // The requested mode waits as pending, and the active mode stays Clean until the next block
    // runs.
    EXPECT_TRUE(color.telemetry().modeChangePending);
    EXPECT_EQ(color.telemetry().activeMode, ColorMode::Clean);
    const std::vector<float> x(16, 0.1f);
    colorBlock(color, x, nullptr);
    EXPECT_EQ(color.telemetry().activeMode, ColorMode::Console);
    EXPECT_FALSE(color.telemetry().modeChangePending);

    color.setBlockParams({ ColorMode::Drive, 0.0f });
    // Asking for the active mode again clears the pending Drive request rather than queuing a
    // switch back.
    color.setBlockParams({ ColorMode::Console, 0.0f }); // back to the active mode
    EXPECT_FALSE(color.modeChangePending);
    EXPECT_EQ(color.requestedMode, ColorMode::Console);
}

TEST(VrelColorWrapper, DriveGlidesOverTwentyMilliseconds)
{
    VrelColorWrapper color = makeColor(ColorMode::Drive, 0.0f);
    // Drive is clamped to 100 %, and the glide starts from 0.
    color.setBlockParams({ ColorMode::Drive, 250.0f });
    EXPECT_EQ(color.driveTargetPct, 100.0f);
    const std::vector<float> x(480, 0.1f);
    colorBlock(color, x, nullptr);
    colorBlock(color, x, nullptr);
    // Two 480-sample blocks make 960 samples, 20 ms at 48 kHz; one time constant of a one-pole
    // glide covers 1 − e⁻¹ ≈ 63.2 % of the way.
    EXPECT_NEAR(color.telemetry().currentDrivePct, 100.0f * (1.0f - std::exp(-1.0f)), 0.1f);

    // An automation point at sample 0 with -5 % sets the target, clamped to 0.
    const ColorAutomationPoint points[] = { { 0, -5.0f } };
    std::vector<float> y(16, 0.1f);
    float* channels[1] = { y.data() };
    color.processBlock(channels, 1, 16, points, 1, nullptr);
    EXPECT_EQ(color.driveTargetPct, 0.0f);
}

TEST(VrelColorWrapper, RefusedCallsLeaveTheAudioAlone)
{
    std::vector<float> buffer(600, 0.5f);
    const std::vector<float> trace(600, -12.0f);
    // The second channel starts 10 samples into the first, so the two overlap.
    float* overlapping[2] = { buffer.data(), buffer.data() + 10 };
    float* single[1] = { buffer.data() };
    const ColorAutomationPoint unordered[] = { { 5, 1.0f }, { 2, 1.0f } };
    struct Case
    {
        const char* name;
        bool prepare;
        float* const* channels;
        int channelCount;
        int numSamples;
        const ColorAutomationPoint* points;
        int pointCount;
    };
    // Each case breaks one rule: prepared first, separate channels, at most two channels, at most
    // 512 samples, and strictly increasing point positions.
    const Case cases[] = {
        { "unprepared", false, single, 1, 64, nullptr, 0 },
        { "overlapping channels", true, overlapping, 2, 64, nullptr, 0 },
        { "three channels", true, overlapping, 3, 64, nullptr, 0 },
        { "longer than the limit", true, single, 1, 513, nullptr, 0 },
        { "points not increasing", true, single, 1, 64, unordered, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelColorWrapper color;
        // Drive 100 % with a -12 dB trace would colour the buffer, so an unchanged buffer shows
        // the call was refused.
        color.setBlockParams({ ColorMode::Drive, 100.0f });
        if (c.prepare)
            color.prepare(48000.0, 512);
        color.processBlock(c.channels, c.channelCount, c.numSamples, c.points, c.pointCount, trace.data());
        EXPECT_EQ(buffer, std::vector<float>(600, 0.5f));
    }
}

TEST(VrelColorWrapper, PrepareAndResetValues)
{
    VrelColorWrapper color;
    color.prepare(std::numeric_limits<double>::quiet_NaN(), 0);
    // A NaN rate falls back to 48 kHz and a zero block size to 512.
    EXPECT_EQ(color.maxBlockSize, 512);
    EXPECT_EQ(color.drives[0].sampleRateHz(), 48000.0f);
    color.prepare(96000.0, 10000);
    // Block sizes are capped at 8192.
    EXPECT_EQ(color.maxBlockSize, 8192);
    EXPECT_EQ(color.drives[1].sampleRateHz(), 96000.0f);

    color.setBlockParams({ ColorMode::Drive, 80.0f });
    // Reset returns both modes to Clean and the drive and its target to 0, dropping the pending
    // Drive request.
    color.reset();
    const ColorTelemetry t = color.telemetry();
    EXPECT_EQ(t.activeMode, ColorMode::Clean);
    EXPECT_EQ(t.requestedMode, ColorMode::Clean);
    EXPECT_EQ(t.currentDrivePct, 0.0f);
    EXPECT_FALSE(t.modeChangePending);
    EXPECT_EQ(color.driveTargetPct, 0.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
