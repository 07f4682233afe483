#pragma once

#include "dsp/color/BusCompressorColorMode.h"
#include "dsp/color/ColorDriveTelemetry.h"

#include <cmath>
#include <cstdint>

namespace tarvesh::color
{
/// Adds harmonic colour one sample at a time: a clean pass, a cubic saturation, or a cubic plus
/// even-order saturation followed by a 10 Hz DC blocker; every coloured sample then passes the
/// soft limiter s / (1 + |s| / 2), which keeps it within about +-2. Plain value; audio thread.
class BusCompressorColorDrive
{
public:
    /// True for the four defined modes.
    static bool isValidMode(BusCompressorColorMode mode) noexcept
    {
        return static_cast<std::uint8_t>(mode) <= 3;
    }

    /// Sets the rate in Hz and the DC blocker's pole, then reset. A non-finite or non-positive
    /// rate gives 48000; the rate is otherwise kept within 1..384000.
    void prepare(float newSampleRate) noexcept;

    /// Clears the DC blocker and the last-sample telemetry.
    void reset() noexcept;

    /// One sample through the mode's curve at drivePercent (0..100). An invalid mode changes
    /// nothing and returns x, or 0 when x is not finite.
    float processSample(float x, BusCompressorColorMode mode, float drivePercent) noexcept
    {
        if (!isValidMode(mode))
            return std::isfinite(x) ? x : 0.0f;
        x = sanitizeInput(x);
        const float amount = driveAmount(drivePercent);
        if (amount == 0.0f || mode == BusCompressorColorMode::Clean)
        {
            remember(mode, amount, false);
            return x;
        }

        float k3 = 0.0f;
        float k4 = 0.0f;
        switch (mode)
        {
        case BusCompressorColorMode::ClassicVca:
            k3 = 0.18f * amount;
            break;
        case BusCompressorColorMode::Console:
            k3 = 0.24f * amount;
            k4 = 0.05f * amount;
            break;
        default:
            k3 = 0.45f * amount;
            k4 = 0.08f * amount;
            break;
        }
        const float x2 = x * x;
        float s = x + k3 * (x - x2 * x / 3.0f) + k4 * (x2 - x2 * x2 / 4.0f);
        s = s / (1.0f + 0.5f * std::fabs(s));

        // The even-order term shifts the signal's mean; the blocker takes that offset out again.
        const bool dcBlock = mode != BusCompressorColorMode::ClassicVca;
        if (dcBlock)
        {
            const float y = dcCoefficient * dcPreviousOutput + (s - dcPreviousInput);
            dcPreviousInput = s;
            dcPreviousOutput = y;
            s = y;
        }
        s = sanitizeOutput(s);
        remember(mode, amount, dcBlock);
        return s;
    }

    /// data[i] = processSample(data[i], mode, drivePercent[i]) for n samples; nothing for a null
    /// pointer, an invalid mode or n <= 0.
    void processBlock(float* data, int n, BusCompressorColorMode mode, const float* drivePercent) noexcept;

    ColorDriveTelemetry telemetry() const noexcept
    {
        return { lastMode, lastDriveAmount, lastDcBlockActive };
    }
    float sampleRateHz() const noexcept { return sampleRate; }
    float getDcCoefficient() const noexcept { return dcCoefficient; }

    /// 0 for a non-finite or negative drive, 1 above 100 %, else drivePercent / 100.
    static float driveAmount(float drivePercent) noexcept
    {
        if (!(drivePercent >= 0.0f)) // also catches NaN
            return 0.0f;
        return drivePercent > 100.0f ? 1.0f : drivePercent / 100.0f;
    }

    float sampleRate = 48000.0f;
    float dcCoefficient = 0.998691f; // the pole for 48 kHz
    float dcPreviousInput = 0.0f;
    float dcPreviousOutput = 0.0f;
    BusCompressorColorMode lastMode = BusCompressorColorMode::Clean;
    float lastDriveAmount = 0.0f;
    bool lastDcBlockActive = false;

private:
    static float sanitizeInput(float x) noexcept
    {
        if (!std::isfinite(x) || std::fabs(x) < 1.0e-20f)
            return 0.0f;
        return x < -64.0f ? -64.0f : (x > 64.0f ? 64.0f : x);
    }

    static float sanitizeOutput(float s) noexcept
    {
        if (!std::isfinite(s) || std::fabs(s) < 1.0e-20f)
            return 0.0f;
        return s < -128.0f ? -128.0f : (s > 128.0f ? 128.0f : s);
    }

    void remember(BusCompressorColorMode mode, float amount, bool dcBlock) noexcept
    {
        lastMode = mode;
        lastDriveAmount = amount;
        lastDcBlockActive = dcBlock;
    }
};
} // namespace tarvesh::color
