/*
 * Sets up a colour drive for a sample rate by choosing the DC blocker's pole, clears its state,
 * and runs a buffer through processSample one sample at a time, with the drive read per sample
 * from its own array.
 */
#include "dsp/color/BusCompressorColorDrive.h"

namespace tarvesh::color
{
namespace
{
constexpr float kDefaultSampleRate = 48000.0f;
constexpr float kDefaultDcCoefficient = 0.998691f; // 1 - 2 pi 10 / 48000
constexpr float kMaxSampleRate = 384000.0f;
constexpr float kMaxRateDcCoefficient = 0.9998364f;    // 1 - 2 pi 10 / 384000
constexpr float kFastestDcCoefficient = 0.0009999871f; // for rates too low for a 10 Hz pole
constexpr float kTwoPiTenHz = 62.831856f;
} // namespace

void BusCompressorColorDrive::prepare(float newSampleRate) noexcept
{
    // A NaN rate would fail every later comparison and reach the last branch, so non-finite rates
    // are caught here first.
    if (!std::isfinite(newSampleRate) || newSampleRate <= 0.0f)
    {
        sampleRate = kDefaultSampleRate;
        dcCoefficient = kDefaultDcCoefficient;
    }
    else if (newSampleRate < 1.0f)
    {
        sampleRate = 1.0f;
        dcCoefficient = kFastestDcCoefficient;
    }
    else if (newSampleRate > kMaxSampleRate)
    {
        sampleRate = kMaxSampleRate;
        dcCoefficient = kMaxRateDcCoefficient;
    }
    else
    {
        sampleRate = newSampleRate;
        // The pole is 1 - 2 pi 10 / rate: at 96000 Hz q = 0.0006545 and the coefficient is
        // 0.9993455; below about 62.9 Hz q passes 0.999 and the fastest coefficient is used
        // instead.
        const float q = kTwoPiTenHz / newSampleRate;
        dcCoefficient = q > 0.999f ? kFastestDcCoefficient : (1.0f - q > 0.9999f ? 0.9999f : 1.0f - q);
    }
    // The blocker's history is cleared so a state built at the old pole does not carry into the
    // new one.
    reset();
}

void BusCompressorColorDrive::reset() noexcept
{
    dcPreviousInput = 0.0f;
    dcPreviousOutput = 0.0f;
    lastMode = BusCompressorColorMode::Clean;
    lastDriveAmount = 0.0f;
    lastDcBlockActive = false;
}

void BusCompressorColorDrive::processBlock(float* data, int n, BusCompressorColorMode mode,
                                           const float* drivePercent) noexcept
{
    if (data == nullptr || drivePercent == nullptr || !isValidMode(mode) || n <= 0)
        return;
    for (int i = 0; i < n; ++i)
        data[i] = processSample(data[i], mode, drivePercent[i]);
}
} // namespace tarvesh::color
