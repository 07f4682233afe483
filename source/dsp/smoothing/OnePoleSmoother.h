#pragma once

#include <cmath>

namespace tarvesh::smoothing
{
/// Follows a target exponentially with a time constant in milliseconds and lands exactly
/// on the target once float resolution stops its progress. Plain value; audio thread.
class OnePoleSmoother
{
public:
    OnePoleSmoother() noexcept { recalculateCoefficient(); }

    /// Sets the rate (non-finite gives 1 Hz, never below 1 Hz) and recomputes the pole.
    void prepare(double newSampleRate) noexcept;

    /// Time constant in ms: non-finite gives 20, clamped to 0..2000. 0 jumps on the next step.
    void setTimeMs(float newTimeMs) noexcept;

    /// Recomputes the pole from the time constant and the rate.
    void recalculateCoefficient() noexcept;

    /// Stores the target; a non-finite target is ignored so one NaN cannot latch.
    void setTarget(float newTarget) noexcept
    {
        if (std::isfinite(newTarget))
            targetValue = newTarget;
    }

    /// One step toward the target; returns the new value.
    float processSample() noexcept
    {
        if (pole == 0.0f)
        {
            currentValue = targetValue;
            return currentValue;
        }
        const float next = stepFromCurrent();
        currentValue = (next == currentValue && next != targetValue) ? targetValue : next;
        return currentValue;
    }

    /// The step's arithmetic from the current value toward the target (a pole above 0), before
    /// processSample's landing rule; lets a caller ask where a step goes without taking it.
    [[nodiscard]] float stepFromCurrent() const noexcept { return inputGain * targetValue + pole * currentValue; }

    /// setTarget, then one step.
    float processSample(float newTarget) noexcept
    {
        setTarget(newTarget);
        return processSample();
    }

    /// setTarget, then n steps written to out. Nothing when out is null or n <= 0.
    void processBlock(float newTarget, float* out, int n) noexcept;

    /// n steps, outputs discarded.
    void skip(int n) noexcept;

    /// Jumps to value (a non-finite value acts like reset()).
    void reset(float value) noexcept
    {
        if (std::isfinite(value))
            targetValue = value;
        currentValue = targetValue;
    }

    /// Jumps to the present target.
    void reset() noexcept { currentValue = targetValue; }

    float getCurrentValue() const noexcept { return currentValue; }
    float getTarget() const noexcept { return targetValue; }
    float getTimeMs() const noexcept { return timeMs; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getPole() const noexcept { return pole; }

    /// True when the value is within 1e-6 of the target.
    bool hasConverged() const noexcept
    {
        return currentValue == targetValue || std::fabs(currentValue - targetValue) < 1.0e-6f;
    }
    bool isSmoothing() const noexcept { return !hasConverged(); }

    double sampleRate = 48000.0;
    float timeMs = 20.0f;
    float pole = 0.0f;      // set by the constructor: exp(-1 / (0.02 * 48000))
    float inputGain = 1.0f; // 1 - pole
    float currentValue = 0.0f;
    float targetValue = 0.0f;
};
} // namespace tarvesh::smoothing
