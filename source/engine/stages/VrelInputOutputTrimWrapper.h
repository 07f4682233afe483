#pragma once

#include "dsp/dynamics/AutoGainStaging.h"
#include "dsp/smoothing/OnePoleSmoother.h"
#include "engine/stages/AutomationSegments.h"

#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
/// A trim in dB that takes effect at a sample of a block.
struct VrelTrimAutomationPoint
{
    int position = 0; ///< sample index within the block
    float value = 0.0f;
};

/// Input and output trim: a gain of -24..+24 dB each, smoothed with a 20 ms one-pole smoother so
/// a change glides instead of stepping. Non-finite samples passing a trim become 0. Plain value;
/// prepare and reset on the message thread, the rest on the audio thread.
class VrelInputOutputTrimWrapper
{
public:
    static constexpr float kMinTrimDb = -24.0f;
    static constexpr float kMaxTrimDb = 24.0f;
    static constexpr float kSmoothingTimeMs = 20.0f;

    /// Prepares both smoothers (20 ms) and gain stagings at the rate in Hz, then reset.
    void prepare(double sampleRate, int maxBlockSize) noexcept;

    /// Both trims at 0 dB at once; the targets stay 0 until the next setBlockTargets.
    void reset() noexcept;

    /// Stores the block's trim targets in dB (non-finite gives 0, else limited to -24..24).
    void setBlockTargets(float inputDb, float outputDb) noexcept;

    /// Applies the input trim in place; points (optional) change the target from their sample on.
    /// Nothing happens for unusable channels or points. Audio thread.
    void applyInputTrim(float* const* channels, int channelCount, int numSamples,
                        const VrelTrimAutomationPoint* points = nullptr, int pointCount = 0) noexcept;

    /// applyInputTrim without points, on samples known to be finite (such as the safety pass
    /// leaves them): resting at unity gain, the trim then has nothing to change. Audio thread.
    void applyInputTrimToFinite(float* const* channels, int channelCount, int numSamples) noexcept;

    /// Applies the output trim in place, like applyInputTrim. Audio thread.
    void applyOutputTrim(float* const* channels, int channelCount, int numSamples,
                         const VrelTrimAutomationPoint* points = nullptr, int pointCount = 0) noexcept;

    /// True when the trim rests on a target of unity gain: then it only turns non-finite samples
    /// into 0. Audio thread (remembers the gain of the target).
    bool inputRestsAtUnity() noexcept { return restsAtUnity(inputSmoother, inputGain, inputTargetDb); }
    bool outputRestsAtUnity() noexcept { return restsAtUnity(outputSmoother, outputGain, outputTargetDb); }

    /// The trims reached so far, in dB.
    float getCurrentInputTrimDb() const noexcept { return inputSmoother.getCurrentValue(); }
    float getCurrentOutputTrimDb() const noexcept { return outputSmoother.getCurrentValue(); }

    /// 0 for a non-finite value, else the value limited to -24..24 dB.
    static float sanitizeTrimDb(float db) noexcept;

    smoothing::OnePoleSmoother inputSmoother;
    smoothing::OnePoleSmoother outputSmoother;
    dynamics::AutoGainStaging inputStaging;
    dynamics::AutoGainStaging outputStaging;
    float inputTargetDb = 0.0f;
    float outputTargetDb = 0.0f;

private:
    /// dB to linear gain in double precision; remembers the last conversion, because a trim
    /// holds one value for long stretches (across blocks too) and its channels share each
    /// sample's gain.
    class GainMemo
    {
    public:
        /// Both trims ask every block: the hit is inline, only a new value calls out.
        double operator()(float db) noexcept { return db == lastDb ? lastGain : take(db); }

    private:
        double take(float db) noexcept;

        float lastDb = std::numeric_limits<float>::quiet_NaN();
        double lastGain = 1.0;
    };

    static bool restsAtUnity(const smoothing::OnePoleSmoother& smoother, GainMemo& gainOf, float targetDb) noexcept
    {
        return smoother.getTarget() == targetDb && detail::smootherAtRest(smoother) && gainOf(targetDb) == 1.0;
    }

    static void processTrim(smoothing::OnePoleSmoother& smoother, dynamics::AutoGainStaging& staging,
                            GainMemo& gainOf, float targetDb, float* const* channels, int channelCount,
                            int numSamples, const VrelTrimAutomationPoint* points, int pointCount) noexcept;

    GainMemo inputGain;
    GainMemo outputGain;
};
} // namespace tarvesh::dunmeresaucebuscomp
