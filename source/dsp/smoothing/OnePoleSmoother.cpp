/*
 * Computes the coefficients of the exponential follower whose per-sample step sits inline in the
 * class. The rate and time setters clamp their input and then call recalculateCoefficient.
 * processBlock sets the target once and then steps n times.
 */
#include "dsp/smoothing/OnePoleSmoother.h"

namespace tarvesh::smoothing
{
namespace
{
constexpr float kLargestBelowOne = 0.99999994f;
constexpr float kSmallestStep = 5.9604645e-8f; // 2^-24
} // namespace

void OnePoleSmoother::prepare(double newSampleRate) noexcept
{
    sampleRate = std::isfinite(newSampleRate) ? (newSampleRate < 1.0 ? 1.0 : newSampleRate) : 1.0;
    recalculateCoefficient();
}

void OnePoleSmoother::setTimeMs(float newTimeMs) noexcept
{
    if (!std::isfinite(newTimeMs))
        newTimeMs = 20.0f;
    timeMs = newTimeMs < 0.0f ? 0.0f : (newTimeMs > 2000.0f ? 2000.0f : newTimeMs);
    recalculateCoefficient();
}

void OnePoleSmoother::recalculateCoefficient() noexcept
{
    // A zero time gives pole 0, which processSample treats as an instant jump to the target.
    if (timeMs <= 0.0f)
    {
        pole = 0.0f;
        inputGain = 1.0f;
        return;
    }
    // pole = exp(-1 / (time in s × rate)). Example: 20 ms at 48000 Hz gives exp(-1/960) ≈ 0.99896,
    // so inputGain ≈ 0.00104.
    pole = std::exp(-1.0f / (timeMs / 1000.0f * static_cast<float>(sampleRate)));
    // When exp rounds to 1.0f, the follower would never move. The pole is held at the largest
    // float below one, and inputGain is its exact complement 2^-24, so the two still sum to one.
    if (pole > kLargestBelowOne)
    {
        pole = kLargestBelowOne;
        inputGain = kSmallestStep;
    }
    else
    {
        inputGain = 1.0f - pole;
    }
}

void OnePoleSmoother::processBlock(float newTarget, float* out, int n) noexcept
{
    if (out == nullptr || n <= 0)
        return;
    setTarget(newTarget);
    for (int i = 0; i < n; ++i)
        out[i] = processSample();
}

void OnePoleSmoother::skip(int n) noexcept
{
    for (int i = 0; i < n; ++i)
        processSample();
}
} // namespace tarvesh::smoothing
