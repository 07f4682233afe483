/*
 * Applies the input and output trims in place, both through processTrim. processTrim checks the
 * channels and points, then walks the block in automation spans. For each sample it steps the
 * smoother toward the span's target and turns the dB value into a gain through a GainMemo. Once
 * the smoother rests on the target, it applies the rest of the span at one gain. prepare must come
 * before processing and ends in reset.
 */
#include "engine/stages/VrelInputOutputTrimWrapper.h"

#include "dsp/filters/BufferOverlap.h"
#include "engine/stages/AutomationSegments.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// Channels pass only with every pointer present and no two channels overlapping over numSamples.
bool channelsUsable(float* const* channels, int channelCount, int numSamples) noexcept
{
    if (channels == nullptr || channelCount <= 0)
        return false;
    for (int c = 0; c < channelCount; ++c)
        if (channels[c] == nullptr)
            return false;
    for (int c = 0; c < channelCount; ++c)
        for (int d = c + 1; d < channelCount; ++d)
            if (filters::rangesOverlap(channels[c], channels[d], numSamples))
                return false;
    return true;
}

/// Multiplies numSamples samples of every channel from `offset` on by gain; a non-finite sample
/// or product becomes 0.
void applyGain(dynamics::AutoGainStaging& staging, float* const* channels, int channelCount, int offset,
               int numSamples, double gain) noexcept
{
    for (int c = 0; c < channelCount; ++c)
    {
        // Exactly unity gain takes processMonoUnity, which per the note above only turns
        // non-finite samples into 0.
        if (gain == 1.0)
            dynamics::AutoGainStaging::processMonoUnity(channels[c] + offset, numSamples, true);
        else
            staging.processMonoWithRamp(channels[c] + offset, numSamples, gain, 1.0, true);
    }
}
} // namespace

void VrelInputOutputTrimWrapper::prepare(double sampleRate, int maxBlockSize) noexcept
{
    for (smoothing::OnePoleSmoother* smoother : { &inputSmoother, &outputSmoother })
    {
        smoother->prepare(sampleRate);
        smoother->setTimeMs(kSmoothingTimeMs);
    }
    inputStaging.prepare(sampleRate, 1, maxBlockSize);
    outputStaging.prepare(sampleRate, 1, maxBlockSize);
    // The stagings are prepared before reset clears them, so both trims start at 0 dB with fresh
    // state.
    reset();
}

void VrelInputOutputTrimWrapper::reset() noexcept
{
    inputTargetDb = 0.0f;
    outputTargetDb = 0.0f;
    for (smoothing::OnePoleSmoother* smoother : { &inputSmoother, &outputSmoother })
    {
        smoother->setTarget(0.0f);
        // Target and current value are both 0, so no glide follows a reset.
        smoother->reset(0.0f);
    }
    inputStaging.reset();
    outputStaging.reset();
}

void VrelInputOutputTrimWrapper::setBlockTargets(float inputDb, float outputDb) noexcept
{
    // Only stored here; the gains change when applyInputTrim or applyOutputTrim next runs.
    inputTargetDb = sanitizeTrimDb(inputDb);
    outputTargetDb = sanitizeTrimDb(outputDb);
}

void VrelInputOutputTrimWrapper::applyInputTrim(float* const* channels, int channelCount, int numSamples,
                                                const VrelTrimAutomationPoint* points,
                                                int pointCount) noexcept
{
    processTrim(inputSmoother, inputStaging, inputGain, inputTargetDb, channels, channelCount, numSamples, points,
                pointCount);
}

void VrelInputOutputTrimWrapper::applyInputTrimToFinite(float* const* channels, int channelCount,
                                                        int numSamples) noexcept
{
    // With finite samples, a trim resting at unity would change nothing, so the pass is skipped.
    // The check also refreshes the input memo.
    if (!inputRestsAtUnity())
        applyInputTrim(channels, channelCount, numSamples);
}

void VrelInputOutputTrimWrapper::applyOutputTrim(float* const* channels, int channelCount, int numSamples,
                                                 const VrelTrimAutomationPoint* points,
                                                 int pointCount) noexcept
{
    processTrim(outputSmoother, outputStaging, outputGain, outputTargetDb, channels, channelCount, numSamples,
                points, pointCount);
}

float VrelInputOutputTrimWrapper::sanitizeTrimDb(float db) noexcept
{
    // For example, 30 gives 24, -40 gives -24 and NaN gives 0.
    return std::isfinite(db) ? std::clamp(db, kMinTrimDb, kMaxTrimDb) : 0.0f;
}

double VrelInputOutputTrimWrapper::GainMemo::take(float db) noexcept
{
    lastDb = db;
    // For example, 6 dB gives about 1.995. 0 dB gives exactly 1.0, which applyGain's unity test
    // relies on.
    lastGain = std::pow(10.0, static_cast<double>(db) / 20.0);
    return lastGain;
}

void VrelInputOutputTrimWrapper::processTrim(smoothing::OnePoleSmoother& smoother,
                                             dynamics::AutoGainStaging& staging, GainMemo& gainOf, float targetDb,
                                             float* const* channels, int channelCount, int numSamples,
                                             const VrelTrimAutomationPoint* points, int pointCount) noexcept
{
    // Validation comes before any smoother step, so a rejected call leaves the trim's state as it
    // was.
    if (numSamples <= 0 || !channelsUsable(channels, channelCount, numSamples) ||
        !detail::automationPointsUsable(points, pointCount, numSamples))
        return;

    // A point's target holds for the rest of this block only; the stored target stays.
    detail::forEachAutomationSpan(
        points, pointCount, numSamples, [&](float value) { targetDb = sanitizeTrimDb(value); },
        [&](int begin, int end)
        {
            for (int i = begin; i < end; ++i)
            {
                // The target is compared as well, because the smoother can rest on an older target
                // after a point changes targetDb. Its target only follows targetDb through
                // processSample.
                if (smoother.getTarget() == targetDb && detail::smootherAtRest(smoother))
                {
                    // Arrived: every remaining sample of the span gets the same gain.
                    applyGain(staging, channels, channelCount, i, end - i, gainOf(targetDb));
                    // Returns from this span only; the span after the next point starts the
                    // per-sample walk again.
                    return;
                }
                // One smoother step per sample, applied to every channel as a one-sample run at
                // the same gain.
                applyGain(staging, channels, channelCount, i, 1, gainOf(smoother.processSample(targetDb)));
            }
        });
}
} // namespace tarvesh::dunmeresaucebuscomp
