#pragma once

#include "dsp/smoothing/OnePoleSmoother.h"

#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
/// A wet percentage that takes effect at a sample of a block.
struct DryWetAutomationPoint
{
    int position = 0; ///< sample index within the block
    float value = 0.0f;
};

/// What the dry/wet stage is doing. Plain value.
struct DryWetTelemetry
{
    float currentWetPct = 100.0f;
    int dryDelaySamples = 0;
};

/// Mixes the dry signal with the processed (wet) one by a wet percentage smoothed over 20 ms.
/// Dry and wet samples of the same index are mixed: the stage keeps no delay line, and its dry
/// delay is only reported. Plain value; prepare and reset on the message thread, the rest on the
/// audio thread.
class VrelDryWetWrapper
{
public:
    static constexpr float kSmoothingTimeMs = 20.0f;
    static constexpr float kFullyWetPct = 100.0f;

    /// Starts fully wet, with the smoother at 48 kHz.
    VrelDryWetWrapper() noexcept;

    /// Rate in Hz (48000 when unusable), block limit (512 when not above 0, at most 8192) and dry
    /// delay (0 or more); the smoother starts at the stored wet percentage. Message thread.
    void prepare(double sampleRate, int maxBlockSize, int dryDelaySamples) noexcept;

    /// Fully wet at once.
    void reset() noexcept;

    /// Sets the wet target in percent (see sanitizeWetPercent). Audio thread.
    void setWetPercent(float wetPct) noexcept;

    /// Stores the reported dry delay in samples (negative gives 0). Audio thread.
    void setDryDelaySamples(int samples) noexcept { dryDelaySamples = sanitizeDryDelaySamples(samples); }

    /// out = dry x (1 - b) + wet x b per sample, b the smoothed wet fraction; points (optional)
    /// change the target from their sample on. Out may be the dry or the wet buffers of the same
    /// channels. Nothing happens for an unusable call. Audio thread.
    void processBlock(const float* const* dry, const float* const* wet, float* const* out, int channelCount,
                      int numSamples, const DryWetAutomationPoint* points = nullptr,
                      int pointCount = 0) noexcept;

    /// True when processBlock without points, on channels it accepts, would mix every sample of
    /// the block at one wet fraction: prepared, 1 or 2 channels, 0..maxBlockSize samples and the
    /// smoother at rest. Gives that fraction (0.01 x the wet percentage); mixSample's rule
    /// applies to it. Audio thread.
    bool restingWetFraction(int channelCount, int numSamples, float& fraction) const noexcept;

    /// The mix of one sample at wet fraction b: the wet sample for b not finite or at least 1,
    /// the dry one for b at most 0, else dry x (1 - b) + wet x b.
    static float mixSample(float dry, float wet, float b) noexcept
    {
        if (!std::isfinite(b) || b >= 1.0f)
            return wet;
        if (b <= 0.0f)
            return dry;
        return dry * (1.0f - b) + wet * b;
    }

    DryWetTelemetry telemetry() const noexcept { return { wetSmoother.getCurrentValue(), dryDelaySamples }; }

    /// True when the call can run: prepared, 1 or 2 channels, 0..maxBlockSize samples, present
    /// arrays and channels, out's channel 1 clear of every channel 0, usable points.
    bool validateProcessCall(const float* const* dry, const float* const* wet, float* const* out,
                             int channelCount, int numSamples, const DryWetAutomationPoint* points,
                             int pointCount) const noexcept;

    /// 100 for a non-finite value, else limited to 0..100.
    static float sanitizeWetPercent(float wetPct) noexcept;
    static int sanitizeDryDelaySamples(int samples) noexcept { return samples < 0 ? 0 : samples; }
    static int sanitizeMaxBlockSize(int samples) noexcept;
    static double sanitizeSampleRate(double rate) noexcept;
    /// False for a null pointer or n <= 0, else whether the ranges of n floats overlap.
    static bool rangesOverlap(const float* a, const float* b, int n) noexcept;

    smoothing::OnePoleSmoother wetSmoother;
    float wetTargetPct = kFullyWetPct;
    int dryDelaySamples = 0;
    int maxBlockSize = 512;
    bool prepared = false;

private:
    void mixSpan(const float* const* dry, const float* const* wet, float* const* out, int channelCount,
                 int begin, int end) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
