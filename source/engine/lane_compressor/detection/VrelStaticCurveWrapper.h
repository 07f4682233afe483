#pragma once

#include "dsp/smoothing/OnePoleSmoother.h"

#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
/// Gain computer of one band in one lane: the static gain change of a soft-knee compressor for a
/// level in dB, with threshold, ratio, knee, makeup and automatic makeup gliding over 20 ms so
/// setting changes never step the gain. Plain value; audio thread after prepare.
class VrelStaticCurveWrapper
{
public:
    /// Requested settings, sanitized by setParams.
    struct Params
    {
        float thresholdDb = 0.0f;
        float ratio = 4.0f;
        float kneeDb = 2.5f;
        float makeupDb = 0.0f;
        bool autoMakeup = false;
    };

    /// One evaluation: the static gain change (0 or below) and the smoothed values it used.
    struct Result
    {
        float gainDb = 0.0f;
        float makeupDb = 0.0f;
        float autoMakeupDb = 0.0f;
        float totalMakeupDb = 0.0f; ///< makeupDb + autoMakeupDb limited to -12..24
        float thresholdDb = 0.0f;
        float ratio = 4.0f;
        float kneeDb = 2.5f;
    };

    /// A settings change that takes effect at a sample of a block.
    struct AutomationPoint
    {
        int sample = 0;
        Params params{};
    };

    static constexpr float kSmoothingTimeMs = 20.0f;

    VrelStaticCurveWrapper() noexcept;
    VrelStaticCurveWrapper(const VrelStaticCurveWrapper&) = default;
    VrelStaticCurveWrapper& operator=(const VrelStaticCurveWrapper&) = default;
    /// Takes over the other's targets and glides on from its current smoothed values.
    VrelStaticCurveWrapper(VrelStaticCurveWrapper&& other) noexcept;
    VrelStaticCurveWrapper& operator=(VrelStaticCurveWrapper&& other) noexcept;

    /// Stores the rate (non-finite or not above 0 gives 48000), prepares the smoothers and snaps
    /// them to the stored targets. The block size is not used. Message thread.
    void prepare(double newSampleRate, int maxBlockSize) noexcept;

    /// Neutral curve at once: threshold 0, ratio 4, knee 2.5, no makeup.
    void reset() noexcept;

    /// Sanitizes the settings and aims the smoothers at them. Audio thread.
    void setParams(const Params& params) noexcept;

    /// Advances the smoothers one sample and returns the curve's gain change for levelDb.
    /// Unprepared: the neutral result, smoothers untouched. Audio thread.
    Result evaluate(float levelDb) noexcept;

    /// One result per sample; automation points apply at their sample when their positions never
    /// decrease (else all are ignored). A null level array gives neutral results. Audio thread.
    void evaluateBlock(const float* levelsDb, Result* results, int numSamples, const AutomationPoint* points,
                       int pointCount) noexcept;

    /// evaluateBlock without automation points that keeps only each result's gainDb and
    /// totalMakeupDb, as two arrays. Nothing when an array is null or numSamples < 1. Audio thread.
    void evaluateGains(const float* levelsDb, float* gainDb, float* totalMakeupDb, int numSamples) noexcept;

    /// Prepares the five smoothers at the rate with the 20 ms time.
    void configureSmoothers(double rate) noexcept;
    /// Sets each smoother's current value and target.
    void snapSmoothersTo(float threshold, float ratioValue, float knee, float makeup,
                         float autoMakeupValue) noexcept;
    /// Copies the other's targets, rate and state; the smoothers continue from its current values.
    void replaceWithMovedState(const VrelStaticCurveWrapper& other) noexcept;

    /// True when none of the five smoothers moves on its next step (nor on any after it).
    bool smoothersAtRest() const noexcept;
    /// A result without gain from the smoothed threshold, ratio, knee, makeup and automatic makeup.
    static Result smoothedResult(float t, float r, float k, float m, float a) noexcept;
    /// evaluateBlock with smoothers at rest: the same results as evaluate per sample.
    void evaluateSettled(const float* levelsDb, Result* results, int numSamples) const noexcept;

    /// The stored (sanitized) targets.
    Params getTargetParams() const noexcept;
    /// The smoothers' current threshold, ratio, knee and makeup with the stored auto-makeup switch.
    Params getEffectiveParams() const noexcept;
    bool isPrepared() const noexcept { return prepared; }

    /// The soft-knee curve for fixed settings, sanitized once: level limited to -1000..1000,
    /// threshold to -40..20, a non-finite ratio counts as 4 and a ratio below 1 gives 0, knee
    /// limited to 0..12 (2.5 when not finite). Any thread.
    struct Curve
    {
        /// The curve of threshold (dB), ratio and knee (dB).
        static Curve of(float threshold, float ratioValue, float knee) noexcept;

        /// Gain change in dB (0 or below) for a level in dB.
        float gainDb(float levelDb) const noexcept
        {
            if (flat)
                return 0.0f;
            // NaN and -inf read as the lowest level so an unusable level never compresses.
            const float x = (std::isnan(levelDb) || levelDb < -1000.0f)
                                ? -1000.0f
                                : (levelDb < 1000.0f ? levelDb : 1000.0f);
            const float over = x - thresholdDb;
            float gain = 0.0f;
            if (width == 0.0f)
            {
                if (x > thresholdDb)
                    gain = over * slopeMinusOne;
            }
            else if (x > kneeTop)
            {
                gain = over * slopeMinusOne;
            }
            else if (x >= kneeBottom)
            {
                const float into = over + halfWidth;
                gain = into * into * slopeMinusOne / twiceWidth;
            }
            if (!std::isfinite(gain) || gain >= 0.0f)
                return 0.0f; // also turns a negative zero into 0
            return gain > -1000.0f ? gain : -1000.0f;
        }

        /// gainDb of n levels, four per vector instruction with gainDb's float operations
        /// (levels and gains may be the same array).
        void gainsDb(const float* levelsDb, float* gains, int n) const noexcept;

        bool flat = false; ///< every level gives 0
        float thresholdDb = 0.0f;
        float slopeMinusOne = -0.75f;
        float width = 2.5f;
        float halfWidth = 1.25f;
        float kneeTop = 1.25f;
        float kneeBottom = -1.25f;
        float twiceWidth = 5.0f;
    };

    /// Gain change in dB (0 or below) of the soft-knee curve for a level (see Curve).
    static float curveGainDb(float levelDb, float threshold, float ratioValue, float knee) noexcept
    {
        return Curve::of(threshold, ratioValue, knee).gainDb(levelDb);
    }

    /// True when evaluateGains would evaluate one fixed curve over the whole block (prepared,
    /// smoothers at rest); then curve is that curve and totalMakeupDb every sample's total
    /// makeup. Audio thread.
    bool settledCurve(Curve& curve, float& totalMakeupDb) const noexcept;

    /// The result of an unprepared stage: no gain change, neutral settings.
    static constexpr Result neutralResult() noexcept { return Result{}; }

    tarvesh::smoothing::OnePoleSmoother thresholdSmoother;
    tarvesh::smoothing::OnePoleSmoother ratioSmoother;
    tarvesh::smoothing::OnePoleSmoother kneeSmoother;
    tarvesh::smoothing::OnePoleSmoother makeupSmoother;
    tarvesh::smoothing::OnePoleSmoother autoMakeupSmoother;

    float thresholdDb = 0.0f;
    float ratio = 4.0f;
    float kneeDb = 2.5f;
    float makeupDb = 0.0f;
    bool autoMakeup = false;
    float autoMakeupDb = 0.0f;

    double sampleRate = 48000.0;
    bool prepared = false;
};
} // namespace tarvesh::dunmeresaucebuscomp
