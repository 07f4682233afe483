/*
 * Tests BusCompressorColorDrive per sample and per block: curve values for each mode, clamping of
 * drive and input, DC blocker effect, state and pole, and how invalid modes, zero drive and bad
 * pointers leave samples and state. Tests read and write the public members dcPreviousInput,
 * dcPreviousOutput and dcCoefficient directly. Most cases build a fresh object so no blocker
 * history carries over between them.
 */
#include "dsp/color/BusCompressorColorDrive.h"
#include "support/NonFiniteFloats.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace tarvesh::color
{
namespace
{
using Mode = BusCompressorColorMode;

TEST(BusCompressorColorDrive, CurvesGiveTheirValues)
{
    struct Case
    {
        const char* name;
        Mode mode;
        float drive;
        float x;
        float y;
    };
    // Expected outputs are written as a curve value over a normaliser; each case runs on a new
    // object, so every sample is the blocker's first.
    const Case cases[] = {
        { "classic vca", Mode::ClassicVca, 100.0f, 0.5f, 0.5825f / 1.29125f },
        { "drive (first blocker output equals its input)", Mode::Drive, 100.0f, 0.5f, 0.725f / 1.3625f },
        { "console", Mode::Console, 100.0f, 0.5f, 0.62171875f / 1.310859375f },
        { "classic vca half drive", Mode::ClassicVca, 50.0f, -0.5f, -0.54125f / 1.270625f },
        { "drive 250 acts as 100", Mode::ClassicVca, 250.0f, 0.5f, 0.5825f / 1.29125f },
        { "drive -5 acts as 0", Mode::Drive, -5.0f, 0.5f, 0.5f },
        { "drive NaN acts as 0", Mode::Console, kNaN, 0.5f, 0.5f },
        { "clean", Mode::Clean, 100.0f, 0.7f, 0.7f },
        { "clean passes large values up to 64", Mode::Clean, 100.0f, 80.0f, 64.0f },
        { "input 1000 is 64: the cubic folds it back", Mode::ClassicVca, 100.0f, 1000.0f, -1.9997445f },
        { "NaN input is 0", Mode::ClassicVca, 100.0f, kNaN, 0.0f },
        { "infinite input is 0", Mode::Drive, 100.0f, -kInf, 0.0f },
        { "tiny input is 0", Mode::Clean, 0.0f, 1e-21f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BusCompressorColorDrive drive;
        // The absolute 2e-6 tolerance allows float rounding in the curve but would catch a wrong
        // coefficient.
        EXPECT_NEAR(drive.processSample(c.x, c.mode, c.drive), c.y, 2e-6);
    }
}

TEST(BusCompressorColorDrive, InvalidModeReturnsTheSampleAndChangesNothing)
{
    BusCompressorColorDrive drive;
    // One Console sample first gives the blocker a nonzero state and the telemetry a mode, so the
    // invalid-mode calls can be shown to change neither.
    drive.processSample(0.5f, Mode::Console, 100.0f);
    const float previousInput = drive.dcPreviousInput;
    const auto seven = static_cast<Mode>(7);
    EXPECT_EQ(drive.processSample(0.3f, seven, 100.0f), 0.3f);
    EXPECT_EQ(drive.processSample(kNaN, seven, 100.0f), 0.0f); // never passes a non-finite value on
    EXPECT_EQ(drive.processSample(-kInf, seven, 100.0f), 0.0f);
    // 200 is above the 64 the curves clamp to yet comes back unchanged: an invalid mode skips the
    // input clamp but still replaces non-finite samples with 0.
    EXPECT_EQ(drive.processSample(200.0f, seven, 100.0f), 200.0f);
    EXPECT_EQ(drive.dcPreviousInput, previousInput);
    EXPECT_EQ(drive.telemetry().mode, Mode::Console);
    // The earlier call used drive 100 and telemetry shows 1, so it stores drive as a 0..1
    // fraction.
    EXPECT_EQ(drive.telemetry().driveAmount, 1.0f);
}

TEST(BusCompressorColorDrive, DcBlockerRemovesTheEvenOrderOffset)
{
    struct Case
    {
        Mode mode;
        bool blocks;
    };
    for (const auto& c :
         { Case{ Mode::Console, true }, Case{ Mode::Drive, true }, Case{ Mode::ClassicVca, false } })
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        BusCompressorColorDrive drive;
        // 96000 samples are 200 periods of 100 Hz, so the measured second holds whole periods and
        // a clean sine alone would average to zero.
        drive.prepare(48000.0f);
        double sum = 0.0, sumSquares = 0.0;
        const int n = 96000; // 2 s of a 100 Hz sine at 0.8; the last second is measured
        for (int i = 0; i < n; ++i)
        {
            const auto x = static_cast<float>(0.8 * std::sin(2.0 * std::numbers::pi * 100.0 * i / 48000.0));
            const float y = drive.processSample(x, c.mode, 100.0f);
            if (i >= n / 2)
            {
                sum += y;
                sumSquares += static_cast<double>(y) * y;
            }
        }
        const double mean = sum / (n / 2);
        EXPECT_LT(std::fabs(mean), 1e-3);
        EXPECT_GT(std::sqrt(sumSquares / (n / 2)), 0.4); // the signal itself passes
        // ClassicVca reports no active blocker yet still meets the mean bound, because its curve
        // is odd, as the mirrored outputs checked next show.
        EXPECT_EQ(drive.telemetry().dcBlockActive, c.blocks);
    }

    // Without the blocker the even term leaves a clear offset: check that it is there to remove.
    const float positive = BusCompressorColorDrive{}.processSample(0.8f, Mode::ClassicVca, 100.0f);
    const float negative = BusCompressorColorDrive{}.processSample(-0.8f, Mode::ClassicVca, 100.0f);
    EXPECT_EQ(positive, -negative);
    BusCompressorColorDrive a, b;
    a.dcCoefficient = 1.0f; // a blocker that never forgets: its output is the raw curve
    b.dcCoefficient = 1.0f;
    // A zero first sample primes each blocker; adding the outputs for +0.8 and -0.8 then cancels
    // the curve's odd part and leaves twice its even part.
    a.processSample(0.0f, Mode::Drive, 100.0f);
    b.processSample(0.0f, Mode::Drive, 100.0f);
    EXPECT_GT(a.processSample(0.8f, Mode::Drive, 100.0f) + b.processSample(-0.8f, Mode::Drive, 100.0f),
              0.01f);
}

TEST(BusCompressorColorDrive, ZeroDriveFreezesTheBlockerState)
{
    BusCompressorColorDrive drive;
    // Two Console samples give the blocker a nonzero input and output history for the zero-drive
    // call to leave alone.
    drive.processSample(0.5f, Mode::Console, 100.0f);
    drive.processSample(0.25f, Mode::Console, 100.0f);
    const float in = drive.dcPreviousInput;
    const float out = drive.dcPreviousOutput;
    // Drive 0 bypasses the blocker instead of running it on an unchanged sample, which would move
    // its history.
    EXPECT_EQ(drive.processSample(0.4f, Mode::Console, 0.0f), 0.4f);
    EXPECT_EQ(drive.dcPreviousInput, in);
    EXPECT_EQ(drive.dcPreviousOutput, out);
    EXPECT_FALSE(drive.telemetry().dcBlockActive);
    EXPECT_EQ(drive.telemetry().mode, Mode::Console);
}

TEST(BusCompressorColorDrive, OutputStaysBoundedForAnyInput)
{
    for (Mode mode : { Mode::ClassicVca, Mode::Console, Mode::Drive })
    {
        BusCompressorColorDrive drive;
        // ±64 is repeated after the extreme and NaN inputs so that any state those left in the
        // blocker is exercised again.
        for (float x : { 64.0f, -64.0f, 1e30f, -1e30f, 3.0f, -3.0f, 1.5f, kNaN, 64.0f, -64.0f })
        {
            const float y = drive.processSample(x, mode, 100.0f);
            EXPECT_TRUE(std::isfinite(y));
            EXPECT_LE(std::fabs(y), 8.0f) << static_cast<int>(mode) << " " << x;
        }
    }
}

TEST(BusCompressorColorDrive, PrepareSetsTheBlockerPole)
{
    struct Case
    {
        float rate;
        float usedRate;
        float coefficient;
    };
    // Expected poles follow 1 - 62.831856 / rate, so 44100 gives about 0.998575; rates below 1
    // become 1 and above 384000 become 384000, non-finite, zero and negative rates use 48000, and
    // a pole that would fall below about 0.001, as at 62 Hz, is held there.
    for (const auto& c : { Case{ 48000.0f, 48000.0f, 0.998691f }, Case{ 0.5f, 1.0f, 0.0009999871f },
                           Case{ kNaN, 48000.0f, 0.998691f }, Case{ 0.0f, 48000.0f, 0.998691f },
                           Case{ -44100.0f, 48000.0f, 0.998691f }, Case{ 1e6f, 384000.0f, 0.9998364f },
                           Case{ 384000.0f, 384000.0f, 0.9998364f }, Case{ 62.0f, 62.0f, 0.0009999871f },
                           Case{ 44100.0f, 44100.0f, 1.0f - 62.831856f / 44100.0f },
                           Case{ 100.0f, 100.0f, 1.0f - 0.62831856f } })
    {
        SCOPED_TRACE(c.rate);
        BusCompressorColorDrive drive;
        // A sample processed before prepare leaves state for prepare to clear: the blocker input
        // back to 0 and telemetry back to Clean.
        drive.processSample(0.5f, Mode::Drive, 100.0f);
        drive.prepare(c.rate);
        EXPECT_EQ(drive.sampleRateHz(), c.usedRate);
        EXPECT_FLOAT_EQ(drive.getDcCoefficient(), c.coefficient);
        EXPECT_EQ(drive.dcPreviousInput, 0.0f);
        EXPECT_EQ(drive.telemetry().mode, Mode::Clean);
    }
    // A default-constructed object already holds the 48 kHz pole.
    EXPECT_FLOAT_EQ(BusCompressorColorDrive{}.getDcCoefficient(), 0.998691f);
}

TEST(BusCompressorColorDrive, BlockMatchesSamplesWithPerSampleDrive)
{
    // The NaN and the changing drives, including 0, show the block path sanitises and reads drive
    // per sample exactly as processSample does, bit for bit.
    std::vector<float> data{ 0.1f, -0.4f, 0.9f, kNaN, 0.3f };
    const std::vector<float> drives{ 0.0f, 50.0f, 100.0f, 100.0f, 25.0f };
    BusCompressorColorDrive block, single;
    std::vector<float> expected;
    for (std::size_t i = 0; i < data.size(); ++i)
        expected.push_back(single.processSample(data[i], Mode::Drive, drives[i]));
    block.processBlock(data.data(), 5, Mode::Drive, drives.data());
    EXPECT_EQ(data, expected);

    const std::vector<float> before = data;
    // Invalid mode, null drives, null data and a zero count each return without writing, so the
    // data keeps its earlier values.
    block.processBlock(data.data(), 5, static_cast<Mode>(4), drives.data());
    block.processBlock(data.data(), 5, Mode::Drive, nullptr);
    block.processBlock(nullptr, 5, Mode::Drive, drives.data());
    block.processBlock(data.data(), 0, Mode::Drive, drives.data());
    EXPECT_EQ(data, before);
}
} // namespace
} // namespace tarvesh::color
