/*
 * Chooses which of four caller-supplied two-channel buffers reaches the output, and crossfades
 * linearly when the choice changes. setParams turns the settings into a target source and starts
 * the ramp from settledSource. processBlock blends fromSource into targetSource sample by sample
 * while the ramp runs, marks the target as settled once the ramp ends, and copies the target for
 * the rest of the block. prepare must run first, because processBlock and takeProcessedAsIs refuse
 * every block until it has.
 */
#include "engine/stages/VrelBypassListenWrapper.h"

#include "engine/stages/StageDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr int kSamplesAt48k = 240; // 5 ms
} // namespace

VrelBypassListenWrapper::VrelBypassListenWrapper() noexcept
{
    ramp.setRampLaw(smoothing::RampLaw::Linear);
    // Resetting the ramp at 1 leaves it finished, so no crossfade runs and the processed source is
    // heard whole.
    ramp.reset(1.0f);
}

void VrelBypassListenWrapper::prepare(double sampleRate, int newMaxBlockSize) noexcept
{
    ramp.prepare(detail::usableSampleRate(sampleRate));
    ramp.setRampLaw(smoothing::RampLaw::Linear);
    // Takes the raw rate because computeCrossfadeSamples does its own fallback; at 96000 Hz the
    // crossfade is 480 samples.
    crossfadeSamples = computeCrossfadeSamples(sampleRate);
    prepared = true;
    // Any positive value is kept as it is; 0 or less gives 512.
    maxBlockSize = newMaxBlockSize > 0 ? newMaxBlockSize : detail::kFallbackBlockSize;
}

void VrelBypassListenWrapper::reset() noexcept
{
    params = {};
    settledSource = Source::Processed;
    fromSource = Source::Processed;
    targetSource = Source::Processed;
    // With the ramp at 1 no crossfade runs, so the processed source is heard at once.
    ramp.reset(1.0f);
}

void VrelBypassListenWrapper::setParams(const BypassListenParams& newParams) noexcept
{
    params.bypass = newParams.bypass;
    params.sidechainListen = newParams.sidechainListen;
    // Listen codes other than 1 and 2 are stored as 0, so selectSource and telemetry only ever see
    // valid codes.
    params.listen = (newParams.listen == 1 || newParams.listen == 2) ? newParams.listen : 0;
    const Source selected = selectSource(params);
    // Repeating the current choice neither restarts nor disturbs a running crossfade.
    if (selected == targetSource)
        return;
    // A change during a crossfade starts again from the last source fully reached.
    fromSource = settledSource;
    // Example: halfway through a fade from Processed to Dry, selecting sidechain listen fades from
    // Processed, because Dry never settled, and Dry's partial share drops out at once.
    targetSource = selected;
    // The ramp runs from 0 to 1 over crossfadeSamples, and processBlock uses its value as the
    // weight of the target.
    ramp.startSamples(0.0f, 1.0f, crossfadeSamples);
}

BypassListenTelemetry VrelBypassListenWrapper::telemetry() const noexcept
{
    BypassListenTelemetry t;
    // Reports the selection rather than what is audible, so it is true from the first sample of a
    // fade towards Dry.
    t.bypassActive = targetSource == Source::Dry;
    if (targetSource == Source::SidechainListen)
        t.listening = 1;
    else if (targetSource == Source::ChannelListen)
        t.listening = sanitizeListenMode(params.listen);
    t.crossfading = ramp.isRamping();
    return t;
}

std::uint8_t VrelBypassListenWrapper::sanitizeListenMode(std::uint8_t listen) noexcept
{
    if (listen == 1)
        return 2;
    if (listen == 2)
        return 3;
    return 0;
}

VrelBypassListenWrapper::Source VrelBypassListenWrapper::selectSource(const BypassListenParams& p) noexcept
{
    if (p.sidechainListen != 0)
        return Source::SidechainListen;
    if (p.listen == 1 || p.listen == 2)
        return Source::ChannelListen;
    return p.bypass == 1 ? Source::Dry : Source::Processed;
}

int VrelBypassListenWrapper::computeCrossfadeSamples(double sampleRate) noexcept
{
    if (!(std::isfinite(sampleRate) && sampleRate > 0.0))
        return kSamplesAt48k;
    // Scales 240 samples at 48000 Hz in proportion: 44100 Hz gives 220.5, which lround takes to
    // 221.
    const double samples = kSamplesAt48k * sampleRate / 48000.0;
    // Rates that would overflow int are capped at its maximum rather than converted.
    if (!(samples < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    // The floor of 1 keeps a crossfade at very low rates: 40 Hz gives 0.2, which rounds to 0 and
    // is raised to 1.
    return std::max(1, static_cast<int>(std::lround(samples)));
}

const float* const* VrelBypassListenWrapper::sourceChannels(Source source, const float* const* dry,
                                                            const float* const* processed,
                                                            const float* const* sidechainListen,
                                                            const float* const* channelListen) noexcept
{
    switch (source)
    {
    case Source::Dry:
        return dry;
    case Source::SidechainListen:
        return sidechainListen;
    case Source::ChannelListen:
        return channelListen;
    default:
        return processed;
    }
}

bool VrelBypassListenWrapper::requiredSourcePresent(Source source, const float* const* dry,
                                                    const float* const* processed,
                                                    const float* const* sidechainListen,
                                                    const float* const* channelListen,
                                                    int channelCount) noexcept
{
    const float* const* channels = sourceChannels(source, dry, processed, sidechainListen, channelListen);
    if (channels == nullptr)
        return false;
    // Only the first channelCount entries are checked, and a null array fails before any of them
    // is read.
    for (int c = 0; c < channelCount; ++c)
        if (channels[c] == nullptr)
            return false;
    return true;
}

bool VrelBypassListenWrapper::validateProcessCall(float* const* out, const float* const* dry,
                                                  const float* const* processed,
                                                  const float* const* sidechainListen,
                                                  const float* const* channelListen, int channelCount,
                                                  int numSamples) const noexcept
{
    // Only exactly two channels are accepted, and a block above the prepared limit is refused
    // rather than split.
    if (channelCount != kChannels || numSamples < 0 || !prepared || numSamples > maxBlockSize)
        return false;
    if (out == nullptr || out[0] == nullptr || out[1] == nullptr)
        return false;
    if (!requiredSourcePresent(targetSource, dry, processed, sidechainListen, channelListen, kChannels))
        return false;
    // The leaving source is needed only while the ramp runs, so a settled stage accepts null for
    // it.
    return !ramp.isRamping() ||
           requiredSourcePresent(fromSource, dry, processed, sidechainListen, channelListen, kChannels);
}

bool VrelBypassListenWrapper::takeProcessedAsIs(int numSamples) noexcept
{
    // A running crossfade or any other selection returns false with nothing changed, and the
    // caller must then use processBlock.
    if (!prepared || numSamples < 0 || numSamples > maxBlockSize || ramp.isRamping() ||
        targetSource != Source::Processed)
        return false;
    // Marks the processed source as settled, as processBlock would after a block with no ramp.
    settledSource = targetSource;
    return true;
}

bool VrelBypassListenWrapper::processBlock(float* const* out, const float* const* dry,
                                           const float* const* processed, const float* const* sidechainListen,
                                           const float* const* channelListen, int channelCount,
                                           int numSamples) noexcept
{
    if (!validateProcessCall(out, dry, processed, sidechainListen, channelListen, channelCount, numSamples))
        return false;
    // An empty block returns true after validation and leaves the ramp and settledSource
    // untouched.
    if (numSamples == 0)
        return true;
    const float* const* from = sourceChannels(fromSource, dry, processed, sidechainListen, channelListen);
    const float* const* to = sourceChannels(targetSource, dry, processed, sidechainListen, channelListen);

    int i = 0;
    for (; i < numSamples && ramp.isRamping(); ++i)
    {
        float v = ramp.processSample();
        if (!ramp.isRamping())
            v = 1.0f; // this step ended the crossfade
        // Each output sample reads only the same index of both sources, before it is written, so
        // out may be one of them.
        for (int c = 0; c < kChannels; ++c)
            out[c][i] = from[c][i] * (1.0f - v) + to[c][i] * v;
    }
    // A block that ends mid-fade leaves the target unsettled, so a change in the next block still
    // starts from the old source.
    if (!ramp.isRamping())
        settledSource = targetSource;
    // Once no crossfade runs the rest of the block is the target source as it is.
    for (int c = 0; c < kChannels; ++c)
        if (out[c] != to[c])
            std::copy(to[c] + i, to[c] + numSamples, out[c] + i);
    return true;
}
} // namespace tarvesh::dunmeresaucebuscomp
