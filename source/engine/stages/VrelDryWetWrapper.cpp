/*
 * Applies a wet percentage, smoothed over kSmoothingTimeMs, to mix dry and wet buffers into out.
 * processBlock checks the call with validateProcessCall, then walks the block in automation spans.
 * Each point's value becomes the new sanitized target, and mixSpan mixes the samples between
 * points. When the smoother is at rest, mixSpan uses one fraction for the whole span. Otherwise it
 * steps the smoother once per sample and mixes every channel at that sample's fraction. No block
 * is accepted until prepare has run.
 */
#include "engine/stages/VrelDryWetWrapper.h"

#include "dsp/filters/BufferOverlap.h"
#include "engine/stages/AutomationSegments.h"
#include "engine/stages/StageDefaults.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// Out may be the same buffer as the source, so the in-place case leaves the samples untouched
// instead of copying a range onto itself.
void copySpan(const float* from, float* to, int begin, int end) noexcept
{
    if (from != to)
        std::copy(from + begin, from + end, to + begin);
}
} // namespace

VrelDryWetWrapper::VrelDryWetWrapper() noexcept
{
    wetSmoother.reset(kFullyWetPct);
}

void VrelDryWetWrapper::prepare(double sampleRate, int newMaxBlockSize, int newDryDelaySamples) noexcept
{
    maxBlockSize = sanitizeMaxBlockSize(newMaxBlockSize);
    dryDelaySamples = sanitizeDryDelaySamples(newDryDelaySamples);
    wetSmoother.prepare(sanitizeSampleRate(sampleRate));
    wetSmoother.setTimeMs(kSmoothingTimeMs);
    // Starting at the stored target means a prepare after setWetPercent begins at that percentage,
    // without a glide up from 100.
    wetSmoother.reset(wetTargetPct);
    prepared = true;
}

void VrelDryWetWrapper::reset() noexcept
{
    wetTargetPct = kFullyWetPct;
    wetSmoother.setTarget(kFullyWetPct);
    // Both the target and the current value are set, so no glide follows the reset.
    wetSmoother.reset(kFullyWetPct);
}

void VrelDryWetWrapper::setWetPercent(float wetPct) noexcept
{
    wetTargetPct = sanitizeWetPercent(wetPct);
    wetSmoother.setTarget(wetTargetPct);
}

float VrelDryWetWrapper::sanitizeWetPercent(float wetPct) noexcept
{
    // A non-finite request falls back to fully wet, not to dry.
    if (!std::isfinite(wetPct))
        return kFullyWetPct;
    return std::clamp(wetPct, 0.0f, kFullyWetPct);
}

int VrelDryWetWrapper::sanitizeMaxBlockSize(int samples) noexcept
{
    return detail::usableBlockSize(samples);
}

double VrelDryWetWrapper::sanitizeSampleRate(double rate) noexcept
{
    return detail::usableSampleRate(rate);
}

bool VrelDryWetWrapper::rangesOverlap(const float* a, const float* b, int n) noexcept
{
    return filters::rangesOverlap(a, b, n);
}

bool VrelDryWetWrapper::validateProcessCall(const float* const* dry, const float* const* wet,
                                            float* const* out, int channelCount, int numSamples,
                                            const DryWetAutomationPoint* points,
                                            int pointCount) const noexcept
{
    // These checks run before any pointer is read, so an unprepared stage never touches the
    // buffers.
    if (!prepared || (channelCount != 1 && channelCount != 2) || numSamples < 0 || numSamples > maxBlockSize)
        return false;
    if (dry == nullptr || wet == nullptr || out == nullptr || dry[0] == nullptr || wet[0] == nullptr ||
        out[0] == nullptr)
        return false;
    if (channelCount == 2)
    {
        if (dry[1] == nullptr || wet[1] == nullptr || out[1] == nullptr)
            return false;
        // Only out[1] is checked against the channel-0 buffers. Out may be the dry or the wet
        // buffer of its own channel, so out[0] equal to dry[0] is accepted.
        if (filters::rangesOverlap(out[1], dry[0], numSamples) ||
            filters::rangesOverlap(out[1], wet[0], numSamples) || filters::rangesOverlap(out[1], out[0], numSamples))
            return false;
    }
    return detail::automationPointsUsable(points, pointCount, numSamples);
}

bool VrelDryWetWrapper::restingWetFraction(int channelCount, int numSamples, float& fraction) const noexcept
{
    if (!prepared || (channelCount != 1 && channelCount != 2) || numSamples < 0 || numSamples > maxBlockSize ||
        !detail::smootherAtRest(wetSmoother))
        return false;
    // For example, a smoother resting at 50 gives 0.5.
    fraction = 0.01f * wetSmoother.getCurrentValue();
    return true;
}

void VrelDryWetWrapper::processBlock(const float* const* dry, const float* const* wet, float* const* out,
                                     int channelCount, int numSamples, const DryWetAutomationPoint* points,
                                     int pointCount) noexcept
{
    // An empty block returns before validation, so the smoother does not advance.
    if (numSamples == 0 || !validateProcessCall(dry, wet, out, channelCount, numSamples, points, pointCount))
        return;
    detail::forEachAutomationSpan(
        points, pointCount, numSamples,
        [this](float value)
        {
            // A point changes the stored target as well as the smoother's, so it holds beyond this
            // block.
            wetTargetPct = sanitizeWetPercent(value);
            wetSmoother.setTarget(wetTargetPct);
        },
        [&](int begin, int end) { mixSpan(dry, wet, out, channelCount, begin, end); });
}

void VrelDryWetWrapper::mixSpan(const float* const* dry, const float* const* wet, float* const* out,
                                int channelCount, int begin, int end) noexcept
{
    // Checked per span: after a point moves the target, the smoother is no longer at rest and the
    // per-sample path runs.
    if (detail::smootherAtRest(wetSmoother))
    {
        // One wet fraction for the whole span: a copy at either end, one mix loop between.
        const float b = 0.01f * wetSmoother.getCurrentValue();
        for (int c = 0; c < channelCount; ++c)
        {
            // For example, resting at 100 gives b = 1 and a copy of wet, resting at 0 gives a copy
            // of dry, and resting at 30 mixes with b = 0.3.
            if (!std::isfinite(b) || b >= 1.0f)
                copySpan(wet[c], out[c], begin, end);
            else if (b <= 0.0f)
                copySpan(dry[c], out[c], begin, end);
            else
                for (int i = begin; i < end; ++i)
                    out[c][i] = mixSample(dry[c][i], wet[c][i], b);
        }
        return;
    }
    for (int i = begin; i < end; ++i)
    {
        // One smoother step per sample, shared by both channels so they always mix at the same
        // fraction.
        const float b = 0.01f * wetSmoother.processSample();
        for (int c = 0; c < channelCount; ++c)
            out[c][i] = mixSample(dry[c][i], wet[c][i], b);
    }
}
} // namespace tarvesh::dunmeresaucebuscomp
