/*
 * Implements the gain stage. processBlock measures the RMS of the used channels, moves the stored
 * dB gain toward target minus RMS by at most a per-block step, and multiplies every sample by its
 * linear form. processMonoWithRamp applies a geometric ramp and stores where it ended through a
 * one-entry cache. appliedGainDb and appliedGainLinear are kept as a pair: every method that sets
 * one also sets the other.
 */
#include "dsp/dynamics/AutoGainStaging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvesh::dynamics
{
namespace
{
double dbToGain(double db) noexcept
{
    return std::pow(10.0, db / 20.0);
}

float toFiniteOrZero(float x) noexcept
{
    return std::isfinite(x) ? x : 0.0f;
}
} // namespace

void AutoGainStaging::prepare(double newSampleRate, int newChannels, int /*maxBlockSize*/) noexcept
{
    sampleRate = std::isfinite(newSampleRate) && newSampleRate >= 8000.0 ? newSampleRate : 48000.0;
    channels = std::clamp(newChannels, 1, 64);
    reset();
}

void AutoGainStaging::reset() noexcept
{
    appliedGainDb = 0.0;
    appliedGainLinear = 1.0;
    lastBlockRmsDb = kSilenceRmsDb;
}

AutoGainStaging::Params AutoGainStaging::sanitize(const Params& p) noexcept
{
    Params out = p;
    // std::clamp would return a NaN unchanged, so non-finite fields take their defaults (-18 dB, 6
    // dB/s) before clamping.
    out.targetRmsDb = std::isfinite(p.targetRmsDb) ? std::clamp(p.targetRmsDb, -60.0, 0.0) : -18.0;
    out.maxGainChangeDbPerSecond =
        std::isfinite(p.maxGainChangeDbPerSecond) ? std::clamp(p.maxGainChangeDbPerSecond, 0.0, 60.0) : 6.0;
    return out;
}

void AutoGainStaging::setAppliedGainDb(double db) noexcept
{
    appliedGainDb = std::isfinite(db) ? std::clamp(db, kMinGainDb, kMaxGainDb) : 0.0;
    appliedGainLinear = dbToGain(appliedGainDb);
}

double AutoGainStaging::measureBlockRms(float* const* channelData, int channelCount, int samples) noexcept
{
    if (channelData == nullptr || channelCount <= 0 || samples <= 0)
        return kSilenceRmsDb;
    double sumSquares = 0.0;
    std::int64_t counted = 0;
    for (int c = 0; c < channelCount; ++c)
    {
        const float* channel = channelData[c];
        if (channel == nullptr)
            continue;
        for (int i = 0; i < samples; ++i)
        {
            if (!std::isfinite(channel[i]))
                continue;
            // Non-finite samples are skipped and not counted, so they neither poison the sum nor
            // lower the mean.
            sumSquares += static_cast<double>(channel[i]) * static_cast<double>(channel[i]);
            ++counted;
        }
    }
    if (counted == 0)
        return kSilenceRmsDb;
    const double rms = std::sqrt(sumSquares / static_cast<double>(counted));
    if (!std::isfinite(rms) || rms <= 0.0)
        return kSilenceRmsDb;
    // Example: an RMS of 0.1 gives -20 dB; anything under 1e-5 (-100 dB) is floored at
    // kSilenceRmsDb.
    return std::max(20.0 * std::log10(rms), kSilenceRmsDb);
}

void AutoGainStaging::processBlock(float* const* channelData, int channelCount, int samples) noexcept
{
    if (!(sampleRate > 0.0) || channels <= 0 || channelData == nullptr || channelCount <= 0 || samples <= 0)
        return;
    const int used = std::min(channels, channelCount);
    if (std::none_of(channelData, channelData + used, [](const float* p) { return p != nullptr; }))
        return;
    if (static_cast<std::int64_t>(used) * samples > std::numeric_limits<std::int32_t>::max())
        return;

    // The gain fields are public, so a non-finite value written from outside is reset to unity
    // here.
    if (!std::isfinite(appliedGainDb) || !std::isfinite(appliedGainLinear))
    {
        appliedGainDb = 0.0;
        appliedGainLinear = 1.0;
    }

    const double rms = measureBlockRms(channelData, used, samples);
    lastBlockRmsDb = rms;
    // Blocks at or below -80 dB, silence included, leave the gain alone; otherwise a target of -18
    // minus -100 would push it to +24 dB.
    if (!params.freezeGain && rms > kMinGainDb)
    {
        // Example: 480 samples at 48000 Hz and 6 dB/s give maxStep = 0.06 dB; a block at -30 dB
        // with target -18 wants +12 dB, so from 0 dB the gain moves only to 0.06 dB.
        const double maxStep = samples / sampleRate * params.maxGainChangeDbPerSecond;
        const double wanted = std::clamp(params.targetRmsDb - rms, kMinGainDb, kMaxGainDb);
        const double step = std::clamp(wanted - appliedGainDb, -maxStep, maxStep);
        appliedGainDb = std::clamp(appliedGainDb + step, kMinGainDb, kMaxGainDb);
        appliedGainLinear = dbToGain(appliedGainDb);
    }

    const auto gain = static_cast<float>(appliedGainLinear);
    for (int c = 0; c < used; ++c)
    {
        float* channel = channelData[c];
        if (channel == nullptr)
            continue;
        for (int i = 0; i < samples; ++i)
            channel[i] = toFiniteOrZero(channel[i] * gain);
    }
}

void AutoGainStaging::processMonoWithRamp(float* data, int samples, double startGain, double gainStep,
                                          bool sanitizeNonFinite) noexcept
{
    if (data == nullptr || samples < 1)
        return;
    // With startGain 1 and gainStep 1.001, sample i is scaled by 1.001^i, built by repeated
    // multiplication in double.
    double gain = std::isfinite(startGain) && startGain > 0.0 ? startGain : 1.0;
    const double step = std::isfinite(gainStep) && gainStep > 0.0 ? gainStep : 1.0;
    if (sanitizeNonFinite)
    {
        for (int i = 0; i < samples; ++i)
        {
            data[i] = toFiniteOrZero(toFiniteOrZero(data[i]) * static_cast<float>(gain));
            gain *= step;
        }
    }
    else
    {
        for (int i = 0; i < samples; ++i)
        {
            data[i] *= static_cast<float>(gain);
            gain *= step;
        }
    }
    // gain is now one step past the last one applied, the value the next sample would get.
    recordReachedGain(gain);
}

void AutoGainStaging::processMonoUnity(float* data, int samples, bool sanitizeNonFinite) noexcept
{
    if (data == nullptr || samples < 1 || !sanitizeNonFinite)
        return;
    for (int i = 0; i < samples; ++i)
        data[i] = toFiniteOrZero(data[i]);
}

void AutoGainStaging::recordReachedGain(double gain) noexcept
{
    if (gain != cachedReachedGain)
    {
        double db = 0.0;
        // Example: a gain of 2 gives 6.02 dB; a ramp that overflowed to infinity maps to +24 dB
        // and one that underflowed to 0 maps to -80 dB.
        if (gain == std::numeric_limits<double>::infinity())
            db = kMaxGainDb; // overflowed: as loud as the stage goes
        else if (gain == 0.0)
            db = kMinGainDb; // underflowed: as quiet as the stage goes
        else if (std::isfinite(gain) && gain > 0.0)
            db = std::clamp(20.0 * std::log10(gain), kMinGainDb, kMaxGainDb);
        cachedReachedGain = gain;
        cachedReachedGainDb = db;
        // The linear value is recomputed from the clamped dB, so a gain of 100 (40 dB) is stored
        // as 24 dB and about 15.85.
        cachedReachedGainLinear = dbToGain(db);
    }
    appliedGainDb = cachedReachedGainDb;
    appliedGainLinear = cachedReachedGainLinear;
}
} // namespace tarvesh::dynamics
