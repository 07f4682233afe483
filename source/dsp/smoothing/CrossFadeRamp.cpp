/*
 * Produces a 0..1 gain that moves from a start value to a target over a given number of samples,
 * either in equal steps or along a half-cosine curve. Each start call runs through startInternal,
 * which sanitizes both ends and fixes the law for that ramp. After that, processSample hands out
 * the held value before calling step. A linear ramp of N samples therefore returns the start first
 * and exactly the target as its N-th value. prepare and setTimeMs only affect ramps started later
 * through start(), which converts the time with timeMsToSamples.
 */
#include "dsp/smoothing/CrossFadeRamp.h"

#include <climits>
#include <cmath>
#include <numbers>

namespace tarvesh::smoothing
{
void CrossFadeRamp::prepare(double newSampleRate) noexcept
{
    // The rate is kept finite and at least 1, so timeMsToSamples always multiplies by a positive,
    // finite number.
    sampleRate = std::isfinite(newSampleRate) ? (newSampleRate < 1.0 ? 1.0 : newSampleRate) : 1.0;
}

void CrossFadeRamp::setTimeMs(float newTimeMs) noexcept
{
    if (!std::isfinite(newTimeMs))
        newTimeMs = 5.0f;
    timeMs = newTimeMs < 0.0f ? 0.0f : (newTimeMs > 2000.0f ? 2000.0f : newTimeMs);
}

void CrossFadeRamp::setRampLaw(RampLaw law) noexcept
{
    rampLaw = law == RampLaw::HalfCosine ? RampLaw::HalfCosine : RampLaw::Linear;
}

void CrossFadeRamp::reset(float value) noexcept
{
    // The held value passes through the same 0..1 sanitizing as a ramp's ends, so a reset can
    // never hold a value that a ramp could not reach.
    value = sanitizeValue(value);
    currentValue = targetValue = startValue = value;
    samplesRemaining = 0;
    increment = 0.0f;
    rampLengthSamples = 0;
    stepIndex = 0;
}

void CrossFadeRamp::processBlock(float* out, int n) noexcept
{
    if (out == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        out[i] = processSample();
}

void CrossFadeRamp::skip(int n) noexcept
{
    for (int i = 0; i < n; ++i)
        processSample();
}

float CrossFadeRamp::sanitizeValue(float value) noexcept
{
    if (!std::isfinite(value) || value < 0.0f)
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

int CrossFadeRamp::timeMsToSamples(float ms) const noexcept
{
    // The negated test also sends NaN to 0 samples, which makes start() jump straight to the
    // target.
    if (!(ms > 0.0f))
        return 0;
    if (ms > 2000.0f)
        ms = 2000.0f;
    const double samples = static_cast<double>(ms) * sampleRate / 1000.0;
    // Very large rates can push the count past what an int holds, where lround's result would not
    // fit. Such counts saturate to INT_MAX instead.
    if (!(samples < static_cast<double>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(std::lround(samples));
}

void CrossFadeRamp::startInternal(float start, float target, int samples) noexcept
{
    start = sanitizeValue(start);
    target = sanitizeValue(target);
    currentValue = start;
    targetValue = target;
    // A ramp needs at least 2 samples because the linear law divides by samples - 1. A 1-sample or
    // 0-sample request, or one with equal ends, jumps straight to the target.
    if (start == target || samples < 2)
    {
        currentValue = target;
        samplesRemaining = 0;
        increment = 0.0f;
        return;
    }
    rampLengthSamples = samples;
    stepIndex = 0;
    activeLaw = rampLaw;
    startValue = start;
    samplesRemaining = samples;
    if (activeLaw == RampLaw::Linear)
    {
        // N outputs cover start..target inclusive, so the gap is split N - 1 ways. Example: 0 to 1
        // over 5 samples gives an increment of 0.25 and outputs 0, 0.25, 0.5, 0.75, 1.
        increment = (target - start) / static_cast<float>(samples - 1);
    }
    else
    {
        increment = 0.0f;
        // The first output already lies on the curve (weight at k = 0), not exactly at the start.
        // Later steps read the curve by stepIndex instead of accumulating an increment.
        currentValue = halfCosineValue(0);
    }
}

void CrossFadeRamp::step() noexcept
{
    // Each half-cosine step advances the index and reads the curve directly. Over N samples the
    // outputs are the curve at k = 0..N-1, and once the count reaches 0 the value sits on the
    // target.
    if (activeLaw == RampLaw::HalfCosine)
    {
        --samplesRemaining;
        ++stepIndex;
        if (samplesRemaining > 0)
        {
            currentValue = halfCosineValue(stepIndex);
        }
        else
        {
            currentValue = targetValue;
            increment = 0.0f;
        }
        return;
    }

    // samplesRemaining counts the outputs still to come. The step that brings it down to 1 loads
    // the exact target, and the following step ends the ramp.
    if (samplesRemaining > 1)
    {
        --samplesRemaining;
        // The N-th value returned is the target itself, never a float-accumulated neighbour.
        currentValue = samplesRemaining == 1 ? targetValue : currentValue + increment;
    }
    else
    {
        currentValue = targetValue;
        increment = 0.0f;
        samplesRemaining = 0;
    }
}

// Weights are taken at sample midpoints (k + 0.5) of N equal slices, so they are symmetric and
// stay strictly between 0 and 1. Example: N = 4 gives about 0.038 at k = 0 and 0.962 at k = 3, and
// the target itself follows after the last one.
float CrossFadeRamp::halfCosineValue(int k) const noexcept
{
    // The whole value is formed in double and rounded once; a float difference would lose a bit.
    const double w = (1.0 - std::cos((k + 0.5) * std::numbers::pi / rampLengthSamples)) / 2.0;
    const double start = startValue;
    return static_cast<float>(start + (static_cast<double>(targetValue) - start) * w);
}
} // namespace tarvesh::smoothing
