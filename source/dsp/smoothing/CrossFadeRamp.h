#pragma once

#include <cstdint>

namespace tarvesh::smoothing
{
/// Shape of a crossfade ramp.
enum class RampLaw : std::int32_t
{
    Linear = 0,
    HalfCosine = 1,
};

/// A gain in 0..1 that travels from a start to a target value in a given number of samples,
/// along a straight line or a half-cosine. Plain value; audio thread.
class CrossFadeRamp
{
public:
    /// Sets the rate (non-finite gives 1 Hz, never below 1 Hz); nothing else changes.
    void prepare(double newSampleRate) noexcept;

    /// Ramp time in ms for start(): non-finite gives 5, clamped to 0..2000.
    void setTimeMs(float newTimeMs) noexcept;
    float getTimeMs() const noexcept { return timeMs; }

    /// Law of the next ramp; unknown laws give Linear.
    void setRampLaw(RampLaw law) noexcept;
    RampLaw getRampLaw() const noexcept { return rampLaw; }

    /// Holds value (sanitized to 0..1) with no ramp running.
    void reset(float value) noexcept;
    /// Holds the present target with no ramp running.
    void reset() noexcept { reset(targetValue); }

    /// Starts a ramp of `samples` samples from start (or the present value) to target.
    void startSamples(float start, float target, int samples) noexcept { startInternal(start, target, samples); }
    void startSamples(float target, int samples) noexcept { startInternal(currentValue, target, samples); }

    /// Starts a ramp lasting the ramp time.
    void start(float target) noexcept { startInternal(currentValue, target, timeMsToSamples(timeMs)); }
    void start(float start, float target) noexcept { startInternal(start, target, timeMsToSamples(timeMs)); }

    /// Returns the value held before the step, then steps.
    float processSample() noexcept
    {
        const float value = currentValue;
        if (samplesRemaining > 0)
            step();
        return value;
    }

    /// n values of processSample() into out (nothing when out is null).
    void processBlock(float* out, int n) noexcept;
    /// n steps, outputs discarded.
    void skip(int n) noexcept;

    float getCurrentValue() const noexcept { return currentValue; }
    float getTargetValue() const noexcept { return targetValue; }
    float getInverseValue() const noexcept { return 1.0f - currentValue; }
    bool isRamping() const noexcept { return samplesRemaining > 0; }
    int getSamplesRemaining() const noexcept { return samplesRemaining; }
    double getSampleRate() const noexcept { return sampleRate; }

    /// 0 for a non-finite or negative value, 1 above 1, else the value.
    static float sanitizeValue(float value) noexcept;

    /// Samples in ms at the present rate: 0 for ms <= 0, ms above 2000 taken as 2000; the
    /// count is clamped to what an int holds, however absurd the rate.
    int timeMsToSamples(float ms) const noexcept;

    double sampleRate = 48000.0;
    float timeMs = 5.0f;
    float currentValue = 0.0f;
    float targetValue = 0.0f;
    float increment = 0.0f;
    int samplesRemaining = 0;
    RampLaw rampLaw = RampLaw::Linear;
    RampLaw activeLaw = RampLaw::Linear;
    float startValue = 0.0f;
    int rampLengthSamples = 0;
    int stepIndex = 0;

private:
    void startInternal(float start, float target, int samples) noexcept;
    void step() noexcept;
    float halfCosineValue(int k) const noexcept;
};
} // namespace tarvesh::smoothing
