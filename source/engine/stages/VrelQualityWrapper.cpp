/*
 * Keeps the quality stage's requested mode, sample rate and block size, prepares the oversampling
 * engine from them and publishes a telemetry value describing what runs. A request the engine
 * already runs is published at once. Any other request only marks a pending switch, and the engine
 * is prepared again only in completeSetupBoundarySwitch. The sanitize and conversion helpers map
 * every mode to Live and the 1x factor, so each switch ends at factor 1.
 */
#include "engine/stages/VrelQualityWrapper.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// The engine's block limit as an int, so the stored block size can be clamped to 1..limit when
// checking whether the engine already runs the target.
constexpr int kEngineMaxBlock = static_cast<int>(resampling::OversamplingEngine::kMaxBlockSize);
} // namespace

void VrelQualityWrapper::prepare(const QualityStartupConfig& config) noexcept
{
    // The members are set before prepareEngine, which reads sampleRate and maxBlockSize from them
    // rather than from the config.
    requestedMode = sanitizeQuality(config.mode);
    sampleRate = sanitizeSampleRate(config.sampleRate);
    maxBlockSize = sanitizeMaxBlockSize(config.maxBlockSize);
    activeQuality = toCoreQuality(requestedMode);
    prepareEngine(activeQuality);
    prepared = true;
    publishFromPolicy(false, false);
}

void VrelQualityWrapper::requestQuality(QualityMode mode) noexcept
{
    const QualityMode q = sanitizeQuality(mode);
    // When the engine already runs this mode at the stored rate and block size, the request is
    // published with both flags cleared instead of being left pending.
    if (prepared && q == fromCoreQuality(activeQuality) &&
        invariantHolds(q, sampleRate, static_cast<unsigned int>(maxBlockSize)))
    {
        requestedMode = q;
        publishFromPolicy(false, false);
        return;
    }
    // Only the telemetry's request fields change here; the active mode, factor and latency stay as
    // last published until the boundary.
    requestedMode = q;
    published.requestedMode = q;
    published.switchPending = true;
    published.latencyChanged = false;
}

void VrelQualityWrapper::completeSetupBoundarySwitch() noexcept
{
    if (!prepared)
    {
        activeQuality = toCoreQuality(requestedMode);
        prepareEngine(activeQuality);
        prepared = true;
        publishFromPolicy(false, false);
        return;
    }
    // With nothing pending, republishing clears any latencyChanged flag left from an earlier
    // switch.
    if (!published.switchPending)
    {
        publishFromPolicy(false, false);
        return;
    }
    const tarvesh::dsp::Quality target = toCoreQuality(requestedMode);
    const int factor = tarvesh::dsp::qualityFactor(target);
    const bool engineRunsTarget = engine.isPrepared() && engine.getFactor() == factor &&
                                  engine.getOversampledRate() == factor * sanitizeSampleRate(sampleRate) &&
                                  engine.getMaxBlockSize() == std::clamp(maxBlockSize, 1, kEngineMaxBlock) &&
                                  activeQuality == target;
    if (engineRunsTarget)
    {
        publishFromPolicy(false, false);
        return;
    }
    // The latency is read before the new prepare, so latencyChanged reports whether this switch
    // moved it.
    const int latencyBefore = engine.getLatencySamples();
    activeQuality = target;
    prepareEngine(target);
    publishFromPolicy(false, engine.getLatencySamples() != latencyBefore);
}

void VrelQualityWrapper::requestStateRecallQuality(QualityMode mode, double newSampleRate,
                                                   int newMaxBlockSize) noexcept
{
    // The new rate and block size are only stored. A changed rate makes engineRunsTarget false at
    // the next boundary, which prepares the engine again.
    requestedMode = sanitizeQuality(mode);
    sampleRate = sanitizeSampleRate(newSampleRate);
    maxBlockSize = sanitizeMaxBlockSize(newMaxBlockSize);
    published.requestedMode = requestedMode;
    published.switchPending = true;
    published.latencyChanged = false;
}

bool VrelQualityWrapper::invariantHolds(QualityMode mode, double rate, unsigned int blockSize) const noexcept
{
    const int factor = tarvesh::dsp::qualityFactor(toCoreQuality(mode));
    // A zero block size is compared as 1, matching sanitizeMaxBlockSize.
    const unsigned int block = blockSize == 0u ? 1u : blockSize;
    return engine.isPrepared() && engine.getFactor() == factor &&
           engine.getOversampledRate() == factor * sanitizeSampleRate(rate) &&
           static_cast<unsigned int>(engine.getMaxBlockSize()) == block;
}

void VrelQualityWrapper::resetAudioState() noexcept
{
    engine.reset();
    // The current flags are passed back in, so a reset keeps both a pending switch and a
    // latencyChanged report.
    publishFromPolicy(published.switchPending, published.latencyChanged);
}

void VrelQualityWrapper::publishFromPolicy(bool switchPending, bool latencyChanged) noexcept
{
    const int latency = engine.getLatencySamples();
    // Both latency fields carry the engine's current latency in base-rate samples.
    published = { fromCoreQuality(activeQuality),
                  requestedMode,
                  tarvesh::dsp::qualityFactor(activeQuality),
                  latency,
                  latency,
                  switchPending,
                  latencyChanged };
}

QualityMode VrelQualityWrapper::sanitizeQuality(QualityMode /*mode*/) noexcept
{
    return QualityMode::Live;
}

tarvesh::dsp::Quality VrelQualityWrapper::toCoreQuality(QualityMode /*mode*/) noexcept
{
    return tarvesh::dsp::Quality::Factor1x;
}

QualityMode VrelQualityWrapper::fromCoreQuality(tarvesh::dsp::Quality /*quality*/) noexcept
{
    return QualityMode::Live;
}

double VrelQualityWrapper::sanitizeSampleRate(double rate) noexcept
{
    // For example, NaN gives 48000, -44100 gives 1, and 44100 passes through unchanged.
    if (!std::isfinite(rate))
        return 48000.0;
    return rate > 0.0 ? rate : 1.0;
}

void VrelQualityWrapper::prepareEngine(tarvesh::dsp::Quality quality) noexcept
{
    engine.prepare(tarvesh::dsp::qualityFactor(quality), sampleRate, static_cast<unsigned int>(maxBlockSize));
}
} // namespace tarvesh::dunmeresaucebuscomp
