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

        const CurveTerms terms = curveTerms(mode, amount);
        const float x2 = x * x;
        float s = x + terms.k3 * (x - x2 * x / 3.0f) + terms.k4 * (x2 - x2 * x2 / 4.0f);
        s = s / (1.0f + 0.5f * std::fabs(s));

        // The even-order term shifts the signal's mean; the blocker takes that offset out again.
        const bool dcBlock = blocksDc(mode);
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

    /// The odd (k3) and even (k4) order amounts of a colouring mode's curve at a drive amount.
    struct CurveTerms
    {
        float k3 = 0.0f;
        float k4 = 0.0f;
    };

    /// The curve terms of a valid mode other than Clean at a drive amount of 0..1.
    static CurveTerms curveTerms(BusCompressorColorMode mode, float amount) noexcept
    {
        switch (mode)
        {
        case BusCompressorColorMode::ClassicVca:
            return { 0.18f * amount, 0.0f };
        case BusCompressorColorMode::Console:
            return { 0.24f * amount, 0.05f * amount };
        default:
            return { 0.45f * amount, 0.08f * amount };
        }
    }

    /// True for the modes with an even-order term, whose offset the DC blocker removes.
    static bool blocksDc(BusCompressorColorMode mode) noexcept { return mode != BusCompressorColorMode::ClassicVca; }

    /// Records the mode, amount and DC blocking of the last coloured sample (telemetry).
    void remember(BusCompressorColorMode mode, float amount, bool dcBlock) noexcept
    {
        lastMode = mode;
        lastDriveAmount = amount;
        lastDcBlockActive = dcBlock;
    }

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

    /// Samples below this magnitude, or not finite, become 0 on the way in and out.
    static constexpr float kSmallestMagnitude = 1.0e-20f;
    /// The input is limited to +-kInputLimit, the output to +-kOutputLimit.
    static constexpr float kInputLimit = 64.0f;
    static constexpr float kOutputLimit = 128.0f;

private:
    static float sanitizeInput(float x) noexcept
    {
        if (!std::isfinite(x) || std::fabs(x) < kSmallestMagnitude)
            return 0.0f;
        return x < -kInputLimit ? -kInputLimit : (x > kInputLimit ? kInputLimit : x);
    }

    static float sanitizeOutput(float s) noexcept
    {
        if (!std::isfinite(s) || std::fabs(s) < kSmallestMagnitude)
            return 0.0f;
        return s < -kOutputLimit ? -kOutputLimit : (s > kOutputLimit ? kOutputLimit : s);
    }
};
} // namespace tarvesh::color
