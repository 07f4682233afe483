// Structure of the signal path: preparation, reset, block validation and the work buffers.
#include "engine/core/VrelSignalPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvesh::dunmeresaucebuscomp
{
void VrelSignalPath::prepare(double newSampleRate, int newMaxBlockSize)
{
    // An unusable rate or size replaces both, so the pair always belongs together.
    const bool usable = validPrepare(newSampleRate, newMaxBlockSize);
    // A bad value in either argument replaces both. For example, 44100 Hz with a block size of
    // 10000 gives 48000 Hz and 512 samples.
    sampleRate = usable ? newSampleRate : kFallbackSampleRate;
    maxBlockSize = usable ? newMaxBlockSize : kFallbackBlockSize;

    resizeBuffers(maxBlockSize);

    trim.prepare(sampleRate, maxBlockSize);
    sidechain.prepare(sampleRate, maxBlockSize, kChannels);
    laneCompressor.prepare(sampleRate, maxBlockSize);
    color.prepare(sampleRate, maxBlockSize);

    // The latency is read only after the quality stage is prepared and its switch completed. It is
    // then handed to the dry/wet stage, so the dry path is prepared with that same latency.
    quality.prepare({ qualityMode(parameters.quality), sampleRate, maxBlockSize });
    quality.completeSetupBoundarySwitch();
    const int latency = quality.telemetry().latencySamples;
    currentLatencySamples.store(latency, std::memory_order_relaxed);

    dryWet.prepare(sampleRate, maxBlockSize, latency);
    bypassListen.prepare(sampleRate, maxBlockSize);
    safety.prepare(sampleRate, maxBlockSize);
    metering.prepare(sampleRate, maxBlockSize, kMeterRefreshHz);

    telemetryExchange.reset();
    externalSidechain.reset();
    // The published band values restart with the lane compressor, so nothing decays from a
    // picture of the previous preparation.
    for (auto& band : smoothedBandGainReductionDb)
        std::fill(std::begin(band), std::end(band), 0.0f);
    smoothingBlockSamples = 0;
    // Clearing this flag makes the next block rewrite the lane compressor's settings from the
    // stored parameters.
    engineConfigured = false;

    // prepared must be true before this call, because updateWrapperParameters does nothing before
    // preparation.
    prepared = true;
    updateWrapperParameters();
}

void VrelSignalPath::reset() noexcept
{
    trim.reset();
    sidechain.reset();
    laneCompressor.reset();
    color.reset();
    dryWet.reset();
    bypassListen.reset();
    safety.reset();
    metering.reset();
    // Unlike prepare, reset leaves the external sidechain state untouched.
    quality.resetAudioState();
    telemetryExchange.reset();
    for (auto& band : smoothedBandGainReductionDb)
        std::fill(std::begin(band), std::end(band), 0.0f);
    engineConfigured = false;
    // The trims' reset drops their targets; the stored parameters still hold them.
    updateWrapperParameters();
}

bool VrelSignalPath::validPrepare(double rate, int blockSize) noexcept
{
    // A rate of 0 or NaN, or a block size of 0 or 8193, is refused.
    return std::isfinite(rate) && rate > 0.0 && blockSize >= 1 && blockSize <= kLargestBlockSize;
}

bool VrelSignalPath::validateBlock(const VrelProcessBlock& block) const noexcept
{
    // A block of 0 samples passes this check.
    if (!prepared || block.numSamples < 0 || block.numSamples > maxBlockSize)
        return false;
    if (block.mainChannelCount != 1 && block.mainChannelCount != 2)
        return false;
    if (block.mainChannels == nullptr || block.mainChannels[0] == nullptr)
        return false;
    if (block.mainChannelCount == 2 && block.mainChannels[1] == nullptr)
        return false;
    // A null sidechain array is valid whatever sidechainChannelCount holds.
    if (block.sidechainChannels == nullptr)
        return true;
    if (block.sidechainChannelCount != 1 && block.sidechainChannelCount != 2)
        return false;
    if (block.sidechainChannels[0] == nullptr)
        return false;
    // The second sidechain pointer is checked only when the count is 2.
    return block.sidechainChannelCount == 1 || block.sidechainChannels[1] != nullptr;
}

void VrelSignalPath::resizeBuffers(int samples)
{
    // A negative size becomes 0, which leaves every channel empty.
    const auto n = static_cast<std::size_t>(std::max(samples, 0));
    for (StereoBuffer* buffer :
         { &dryBuffer, &detectorFeedBuffer, &sidechainListenBuffer, &workBuffer, &finalBuffer, &channelListenBuffer })
        for (std::vector<float>& channel : *buffer)
            channel.assign(n, 0.0f);
    grTrace.assign(n, 0.0f);
    gainTrace.assign(n, 0.0f);
}

void VrelSignalPath::copyMainTo(StereoBuffer& buffer, const float* const* channels, int channelCount,
                                int samples) noexcept
{
    if (samples <= 0)
        return;
    const auto bytes = static_cast<std::size_t>(samples) * sizeof(float);
    std::memcpy(buffer[0].data(), channels[0], bytes);
    // A mono block copies channel 0 into both channels. Only the first two channels are ever read,
    // and samples must not exceed the buffer length, a limit that validateBlock keeps at
    // maxBlockSize.
    std::memcpy(buffer[1].data(), channels[channelCount > 1 ? 1 : 0], bytes);
}

void VrelSignalPath::clearBuffer(StereoBuffer& buffer, int samples) noexcept
{
    if (samples <= 0)
        return;
    for (std::vector<float>& channel : buffer)
        std::fill_n(channel.begin(), samples, 0.0f);
}
} // namespace tarvesh::dunmeresaucebuscomp
