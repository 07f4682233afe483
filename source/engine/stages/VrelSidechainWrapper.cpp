/*
 * Builds the detector feed and, when listening is on, the listen feed. processBlock checks the
 * settings, buffers and block size, then either zero-fills or calls fillFeeds, which tries both
 * channels' filters together and otherwise runs them channel by channel. setParams sanitizes
 * settings and passes only real changes to the filters. The move operations copy settings but not
 * filter state: a prepared source leads to a fresh prepare.
 */
#include "engine/stages/VrelSidechainWrapper.h"

#include "engine/stages/StageDefaults.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// Limits for the filter rate; an out-of-range finite positive rate is clamped, e.g. 22050 runs as
// 44100 and 384000 as 192000.
constexpr double kMinRate = 44100.0;
constexpr double kMaxRate = 192000.0;
constexpr std::uint8_t kMaxHighPassCode = 8;

// Zeroes the first count channels, skipping a null array and any null channel, so it can be used
// on buffers that failed validation.
void fillZeros(float* const* channels, int count, int numSamples) noexcept
{
    if (channels == nullptr)
        return;
    for (int k = 0; k < count; ++k)
        if (channels[k] != nullptr)
            std::fill(channels[k], channels[k] + numSamples, 0.0f);
}
} // namespace

VrelSidechainWrapper::VrelSidechainWrapper(VrelSidechainWrapper&& other) noexcept
{
    replaceWithMovedState(other);
}

VrelSidechainWrapper& VrelSidechainWrapper::operator=(VrelSidechainWrapper&& other) noexcept
{
    if (this != &other)
        replaceWithMovedState(other);
    return *this;
}

// The filter arrays are never copied. A prepared source leads to prepare with the copied rate,
// block size and channel count, which also applies the settings. An unprepared source only hands
// the settings to the default filters, leaving this object unprepared.
void VrelSidechainWrapper::replaceWithMovedState(const VrelSidechainWrapper& other) noexcept
{
    params = other.params;
    sampleRateHz = other.sampleRateHz;
    maxBlockSizeSamples = other.maxBlockSizeSamples;
    maxSidechainChannelCount = other.maxSidechainChannelCount;
    if (other.prepared)
        prepare(sampleRateHz, maxBlockSizeSamples, maxSidechainChannelCount);
    else
        applyParamsToDelegates();
}

void VrelSidechainWrapper::prepare(double sampleRate, int maxBlockSize, int sidechainChannels) noexcept
{
    // Rates below 44.1 kHz run the filters as at 44.1 kHz.
    sampleRateHz = (std::isfinite(sampleRate) && sampleRate > 0.0)
                       ? std::clamp(sampleRate, kMinRate, kMaxRate)
                       : detail::kFallbackSampleRate;
    maxBlockSizeSamples = detail::usableBlockSize(maxBlockSize);
    // Requests are clamped to 1..kMaxChannels, e.g. 3 becomes 2 and 0 or -1 become 1.
    maxSidechainChannelCount = sidechainChannels > 0 ? std::min(sidechainChannels, kMaxChannels) : 1;
    // Both channels' filters are prepared whatever the channel count, so every pair is ready for
    // any accepted block.
    for (int k = 0; k < kMaxChannels; ++k)
    {
        highPass[static_cast<std::size_t>(k)].prepare(sampleRateHz, maxBlockSizeSamples);
        tilt[static_cast<std::size_t>(k)].prepare(sampleRateHz);
    }
    // The stored settings are applied after the filters are prepared, and prepared is set last.
    applyParamsToDelegates();
    prepared = true;
}

void VrelSidechainWrapper::setParams(const Params& newParams) noexcept
{
    const Params sanitized = sanitizeParams(newParams);
    // The filters ignore a setting they already hold, so only changes are handed on; that keeps
    // the tilt design out of the per-block path.
    const bool filtersChange =
        sanitized.highPassCode != params.highPassCode || sanitized.tiltDbPerOct != params.tiltDbPerOct;
    params = sanitized;
    if (filtersChange)
        applyParamsToDelegates();
}

void VrelSidechainWrapper::reset() noexcept
{
    for (int k = 0; k < kMaxChannels; ++k)
    {
        highPass[static_cast<std::size_t>(k)].reset();
        tilt[static_cast<std::size_t>(k)].reset();
    }
}

void VrelSidechainWrapper::applyParamsToDelegates() noexcept
{
    const filters::CutoffSelection cutoff = mapHpf(params.highPassCode);
    for (int k = 0; k < kMaxChannels; ++k)
    {
        highPass[static_cast<std::size_t>(k)].setSelection(cutoff);
        tilt[static_cast<std::size_t>(k)].setTiltDbPerOctave(params.tiltDbPerOct);
    }
}

VrelSidechainWrapper::Params VrelSidechainWrapper::sanitizeParams(const Params& p) noexcept
{
    Params out = p;
    // Any source value other than 1 selects the internal source.
    out.source = p.source == 1 ? 1 : 0;
    // Out-of-range codes are not clamped to the highest: 9 or 255 become 0 (off).
    out.highPassCode = p.highPassCode > kMaxHighPassCode ? 0 : p.highPassCode;
    const float tiltValue = std::isfinite(p.tiltDbPerOct) ? p.tiltDbPerOct : 0.0f;
    // Adding 0 turns -0 into +0.
    out.tiltDbPerOct = std::clamp(tiltValue, -kMaxTiltDbPerOct, kMaxTiltDbPerOct) + 0.0f;
    return out;
}

filters::CutoffSelection VrelSidechainWrapper::mapHpf(std::uint8_t code) noexcept
{
    // The code's value is used directly as the enumerator.
    if (code >= 1 && code <= kMaxHighPassCode)
        return static_cast<filters::CutoffSelection>(code);
    return filters::CutoffSelection::Off;
}

VrelSidechainWrapper::Result VrelSidechainWrapper::makeResult(bool externalMissing,
                                                              bool useExternal) const noexcept
{
    return { params.source, useExternal,         externalMissing,
             params.listen, params.highPassCode, params.tiltDbPerOct };
}

bool VrelSidechainWrapper::outputsUsable(const OutputBlock& out) const noexcept
{
    // The detector count must lie within 1..maxSidechainChannelCount and every detector pointer
    // must be present; listen buffers are checked only when listening is on.
    if (!prepared || out.detectorChannelCount < 1 || out.detectorChannelCount > maxSidechainChannelCount ||
        out.detectorChannels == nullptr)
        return false;
    for (int k = 0; k < out.detectorChannelCount; ++k)
        if (out.detectorChannels[k] == nullptr)
            return false;
    if (!params.listen)
        return true;
    // The listen array may hold more channels than the detector, but not fewer.
    if (out.listenChannels == nullptr || out.listenChannelCount < out.detectorChannelCount)
        return false;
    for (int k = 0; k < out.detectorChannelCount; ++k)
        if (out.listenChannels[k] == nullptr)
            return false;
    return true;
}

bool VrelSidechainWrapper::sourceUsable(const InputBlock& in, int detectorChannelCount) const noexcept
{
    if (params.source == 1 && !in.useExternal)
        return true; // the source is silence
    const float* const* source = params.source == 1 ? in.sidechainChannels : in.mainChannels;
    const int sourceCount = params.source == 1 ? in.sidechainChannelCount : in.mainChannelCount;
    if (source == nullptr || sourceCount < 1)
        return false;
    // With fewer source channels than detector channels, the last source channel is reused; e.g. a
    // mono source with two detector channels checks source[0] twice.
    for (int k = 0; k < detectorChannelCount; ++k)
        if (source[std::min(k, sourceCount - 1)] == nullptr)
            return false;
    return true;
}

VrelSidechainWrapper::Result VrelSidechainWrapper::processBlock(const InputBlock& in, const OutputBlock& out,
                                                                int numSamples) noexcept
{
    // Nothing is written here, not even zeros, and the result reports the external source as
    // missing.
    if (numSamples <= 0 || numSamples > maxBlockSizeSamples)
        return makeResult(true, in.useExternal);
    if (!outputsUsable(out) || !sourceUsable(in, out.detectorChannelCount))
    {
        fillZeros(out.detectorChannels, out.detectorChannelCount, numSamples);
        fillZeros(out.listenChannels, out.listenChannelCount, numSamples);
        return makeResult(true, in.useExternal);
    }
    // The external source is reported as missing only when it was selected but not usable in this
    // block.
    return makeResult(fillFeeds(in, out, numSamples), in.useExternal);
}

bool VrelSidechainWrapper::fillFeeds(const InputBlock& in, const OutputBlock& out, int numSamples) noexcept
{
    const bool external = params.source == 1;
    const bool silentSource = external && !in.useExternal;
    const float* const* source = external ? in.sidechainChannels : in.mainChannels;
    const int sourceCount = external ? in.sidechainChannelCount : in.mainChannelCount;

    // The joint path is tried only for two detector channels with a real source. When it returns
    // false, the loop below runs instead on filters it has not touched.
    const bool stereo = out.detectorChannelCount == 2 && !silentSource &&
                        filterStereo(source[0], source[std::min(1, sourceCount - 1)], out.detectorChannels[0],
                                     out.detectorChannels[1], params.listen ? out.listenChannels[0] : nullptr,
                                     params.listen ? out.listenChannels[1] : nullptr, numSamples);
    // Each channel has its own filters, so the channels can run one after the other.
    for (int k = 0; !stereo && k < out.detectorChannelCount; ++k)
    {
        filters::SidechainHighPassSelector& hp = highPass[static_cast<std::size_t>(k)];
        filters::SidechainTiltFilter& tl = tilt[static_cast<std::size_t>(k)];
        float* detector = out.detectorChannels[k];
        float* listen = params.listen ? out.listenChannels[k] : nullptr;
        // A mono source feeds every detector channel.
        const float* x = silentSource ? nullptr : source[std::min(k, sourceCount - 1)];
        for (int i = 0; i < numSamples; ++i)
        {
            // Non-finite input and a silent source both feed 0, so the filters keep running and
            // their ramps and state advance on silence.
            const float sample = (x != nullptr && std::isfinite(x[i])) ? x[i] : 0.0f;
            const float y = tl.processSample(hp.processSample(sample));
            detector[i] = y;
            if (listen != nullptr)
                listen[i] = y;
        }
    }
    // With listening off, listen buffers up to the detector count are cleared; fillZeros tolerates
    // a null listen array.
    if (!params.listen)
        fillZeros(out.listenChannels, std::min(out.listenChannelCount, out.detectorChannelCount), numSamples);
    return silentSource;
}
} // namespace tarvesh::dunmeresaucebuscomp
