#include "dsp/metering/LevelAndGainReductionMeterCore.h"

#include "dsp/CpuFeatures.h"
#include "dsp/metering/GainReductionExtremesWide.h"
#include "dsp/metering/LibraryLogWide.h"
#include "dsp/metering/Log10OfNormal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <limits>
#include <new>

namespace tarvesh::metering
{
namespace
{
constexpr float kSmallestNormal = 1.1754944e-38f; // envelopes below this are flushed to 0

bool inRange(double value, double lo, double hi) noexcept
{
    return std::isfinite(value) && value > 0.0 && value >= lo && value <= hi; // false for NaN
}

/// Bins needed to hold `seconds` of history at `rateHz` bins per second.
double binsFor(double seconds, double rateHz) noexcept
{
    return std::ceil(seconds * rateHz);
}

bool isValidConfig(const LevelAndGainReductionMeterCoreConfig& c) noexcept
{
    if (!inRange(c.sampleRate, 8000.0, 384000.0) || !inRange(c.attackMs, 5.0, 10.0) ||
        !inRange(c.releaseMs, 650.0, 1500.0) || !inRange(c.grHistorySeconds, 1.0, 120.0) ||
        !inRange(c.detectorTraceSeconds, 1.0, 120.0) || !inRange(c.refreshRateHz, 15.0, 1000.0))
        return false;
    if (c.channels < 1 || c.channels > 8 || (c.sidechainMode != 0 && c.sidechainMode != 1) || c.reservedFlag)
        return false;
    const auto maxBins = static_cast<double>(LevelAndGainReductionMeterCore::kMaxHistoryBins);
    return binsFor(c.grHistorySeconds, c.refreshRateHz) <= maxBins &&
           binsFor(c.detectorTraceSeconds, c.refreshRateHz) <= maxBins;
}

/// Ring size for a history: the next power of two that holds it, at least 64.
std::uint64_t makeHistoryCapacity(double seconds, double rateHz) noexcept
{
    const double n = binsFor(seconds, rateHz);
    if (n < 2.0)
        return 64;
    return std::max<std::uint64_t>(64, std::bit_ceil(static_cast<std::uint64_t>(n)));
}

float flushTiny(float env) noexcept
{
    return std::fabs(env) < kSmallestNormal ? 0.0f : env;
}

/// True when all n samples are +0 or -0 (every bit but the sign clear); vectorises.
bool allZero(const float* samples, std::ptrdiff_t n) noexcept
{
    std::uint32_t bits = 0;
    for (std::ptrdiff_t i = 0; i < n; ++i)
        bits |= std::bit_cast<std::uint32_t>(samples[i]) & 0x7fffffffu;
    return bits == 0;
}

/// A silent block leaves a resting envelope at 0 and adds nothing: the per-frame loop would
/// compute exactly that, so it may be skipped.
bool restsInSilence(float env, const float* frames, int frameCount, int channels) noexcept
{
    return env == 0.0f && allZero(frames, static_cast<std::ptrdiff_t>(frameCount) * channels);
}

/// The first `lanes` (1 to 3) floats at from, the other lanes zero.
__m128 loadFirst(const float* from, int lanes) noexcept
{
    const __m128 low = lanes == 1 ? _mm_load_ss(from)
                                  : _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
    return lanes == 3 ? _mm_movelh_ps(low, _mm_load_ss(from + 2)) : low;
}

/// Stores the first `lanes` (1 to 3) floats of v at to, nothing past them.
void storeFirst(float* to, __m128 v, int lanes) noexcept
{
    if (lanes == 1)
        _mm_store_ss(to, v);
    else
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(to), v);
        if (lanes == 3)
            _mm_store_ss(to + 2, _mm_movehl_ps(v, v));
    }
}

bool isUsableBlock(const float* frames, int frameCount) noexcept
{
    return frames != nullptr && frameCount >= 1 && frameCount <= LevelAndGainReductionMeterCore::kMaxBlockFrames;
}

/// Runs the peak follower over a block of interleaved frames; returns the sum of the finite
/// squares and reports whether a finite sample exceeded the clip threshold (when asked to look).
template <bool DetectClip>
double followPeaks(const float* frames, int frameCount, int channels,
                   LevelAndGainReductionMeterCore::BallisticEnvelope& envelope, bool& clipFound) noexcept
{
    float env = envelope.value;
    clipFound = false;
    if (restsInSilence(env, frames, frameCount, channels))
        return 0.0;
    const float attack = envelope.attackCoefficient;
    const float release = envelope.releaseCoefficient;
    double sumSquares = 0.0;
    bool clip = false;
    for (int f = 0; f < frameCount; ++f)
    {
        const float* frame = frames + static_cast<std::ptrdiff_t>(f) * channels;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float x = frame[c];
            if (!std::isfinite(x))
                continue; // a non-finite sample counts as silence
            const float magnitude = std::fabs(x);
            peak = magnitude > peak ? magnitude : peak;
            sumSquares += static_cast<double>(x) * static_cast<double>(x);
            if constexpr (DetectClip)
                clip = clip || magnitude > LevelAndGainReductionMeterCore::kClipThreshold;
        }
        const float k = env <= peak ? attack : release;
        env = flushTiny(peak + k * (env - peak));
    }
    envelope.value = env;
    clipFound = clip;
    return sumSquares;
}
} // namespace

void LevelAndGainReductionMeterCore::BallisticEnvelope::prepare(double sampleRate, double attackMs,
                                                                double releaseMs) noexcept
{
    const auto rate = static_cast<float>(sampleRate);
    attackCoefficient = std::max(0.0f, 1.0f - 1.0f / (static_cast<float>(attackMs) / 1000.0f * rate));
    releaseCoefficient = std::max(0.0f, 1.0f - 1.0f / (rate * static_cast<float>(releaseMs) / 1000.0f));
    value = 0.0f;
}

LevelAndGainReductionMeterCore::LevelAndGainReductionMeterCore() noexcept
{
    publishSnapshot();
}

bool LevelAndGainReductionMeterCore::prepare(const LevelAndGainReductionMeterCoreConfig& newConfig)
{
    if (!isValidConfig(newConfig))
        return false;

    const std::uint64_t grCapacity = makeHistoryCapacity(newConfig.grHistorySeconds, newConfig.refreshRateHz);
    const std::uint64_t traceCapacity =
        makeHistoryCapacity(newConfig.detectorTraceSeconds, newConfig.refreshRateHz);
    std::vector<AtomicHistoryBin> newGrHistory;
    std::vector<AtomicHistoryBin> newDetectorTrace;
    std::vector<HistoryBin> newGrFallback;
    std::vector<HistoryBin> newTraceFallback;
    try
    {
        std::vector<AtomicHistoryBin>(grCapacity).swap(newGrHistory);
        std::vector<AtomicHistoryBin>(traceCapacity).swap(newDetectorTrace);
        newGrFallback.resize(grCapacity);
        newTraceFallback.resize(traceCapacity);
    }
    catch (const std::bad_alloc&)
    {
        return false; // nothing has been touched yet
    }

    grHistory.swap(newGrHistory);
    detectorTrace.swap(newDetectorTrace);
    grHistoryFallback.swap(newGrFallback);
    detectorTraceFallback.swap(newTraceFallback);
    grHistoryMask = grCapacity - 1;
    detectorTraceMask = traceCapacity - 1;
    config = newConfig;
    samplesPerBin =
        static_cast<std::uint64_t>(std::max(1LL, std::llround(config.sampleRate / config.refreshRateHz)));
    ++prepareCount;
    inputEnvelope.prepare(config.sampleRate, config.attackMs, config.releaseMs);
    outputEnvelope.prepare(config.sampleRate, config.attackMs, config.releaseMs);
    sidechainEnvelope.prepare(config.sampleRate, config.attackMs, config.releaseMs);
    prepared = true;
    reset();
    return true;
}

void LevelAndGainReductionMeterCore::reset() noexcept
{
    inputEnvelope.value = outputEnvelope.value = sidechainEnvelope.value = 0.0f;
    inputPeakDb = inputRmsDb = outputPeakDb = outputRmsDb = kSilenceDb;
    sidechainLevelDb = transferInputDb = transferOutputDb = kSilenceDb;
    gainReductionDb = 0.0f;
    grHistoryWriteCount = detectorTraceWriteCount = totalSamples = 0;
    clipped = clipInBlock = false;
    clearOverRequested.store(false, std::memory_order_relaxed);
    grBinHasData = sidechainBinHasData = sidechainIngestedInBlock = false;
    grBinMinDb = grBinMaxDb = 0.0f;
    sidechainBinMinDb = sidechainBinMaxDb = kSilenceDb;
    nextBinBoundary = samplesPerBin;

    const HistoryBin emptyGrBin{ 0.0f, 0.0f, 0 };
    const HistoryBin emptyTraceBin{ kSilenceDb, kSilenceDb, 0 };
    for (auto& slot : grHistory)
        storeHistoryBin(slot, emptyGrBin);
    for (auto& slot : detectorTrace)
        storeHistoryBin(slot, emptyTraceBin);
    std::fill(grHistoryFallback.begin(), grHistoryFallback.end(), emptyGrBin);
    std::fill(detectorTraceFallback.begin(), detectorTraceFallback.end(), emptyTraceBin);
    publishSnapshot();
}

void LevelAndGainReductionMeterCore::ingestInput(const float* frames, int frameCount) noexcept
{
    ingestLevels(frames, frameCount, false);
}

void LevelAndGainReductionMeterCore::ingestOutput(const float* frames, int frameCount) noexcept
{
    ingestLevels(frames, frameCount, true);
}

void LevelAndGainReductionMeterCore::ingestLevels(const float* frames, int frameCount, bool isOutput) noexcept
{
    if (!prepared || !isUsableBlock(frames, frameCount))
        return;
    const int channels = config.channels;
    BallisticEnvelope& envelope = isOutput ? outputEnvelope : inputEnvelope;
    bool clipFound = false;
    const double sumSquares = isOutput
                                  ? followPeaks<true>(frames, frameCount, channels, envelope, clipFound)
                                  : followPeaks<false>(frames, frameCount, channels, envelope, clipFound);
    storeLevels(levelsDbOf({ envelope.value, sumSquares, clipFound }, frameCount, channels), clipFound, isOutput);
    publishSnapshot();
}

void LevelAndGainReductionMeterCore::applyLevels(const LevelBlock& measured, int frameCount, bool isOutput) noexcept
{
    if (!prepared || frameCount < 1 || frameCount > kMaxBlockFrames)
        return;
    applyLevels(measured, levelsDbOf(measured, frameCount, config.channels), frameCount, isOutput);
}

void LevelAndGainReductionMeterCore::ingestGainReductionBlock(const float* db, int count) noexcept
{
    if (!prepared || db == nullptr || count < 1)
        return;
    recordGainReductionBlock(db, count);
    const std::uint64_t old = beginWrite(published.sequence);
    published.gainReductionDb.store(gainReductionDb, std::memory_order_release);
    endWrite(published.sequence, old);
}

// In line in recordGainReductionBlock, its one caller: a block's gain reductions are recorded every block.
[[gnu::always_inline]] inline bool LevelAndGainReductionMeterCore::recordGainReductionsTogether(const float* db,
                                                                                                 int count) noexcept
{
    // recordGainReduction's limits four values at a time: NaN and negatives become +0 (-0 stays),
    // then at most 80.
    const auto limited = [](__m128 v)
    { return _mm_min_ps(_mm_and_ps(_mm_cmpge_ps(v, _mm_setzero_ps()), v), _mm_set1_ps(kMaxGainReductionDb)); };
    const __m128 negativeZero = _mm_set1_ps(-0.0f);
    // The block starts from values that give way to any value met. Eight values at a time where
    // the machine allows, then four, then one.
    float blockLow = kMaxGainReductionDb;
    float blockHigh = 0.0f;
    int i = 0;
    if (tarvesh::dsp::wideVectorsAvailable())
    {
        if (!gainReductionExtremesWide(db, count, kMaxGainReductionDb, blockLow, blockHigh))
            return false;
        i = count; // all of them
    }
    if (i + 4 <= count) // the groups of four
    {
        // Lane k keeps the first extreme of values k, k + 4, ... as the scalar comparisons do.
        __m128 low = _mm_set1_ps(blockLow);
        __m128 high = _mm_set1_ps(blockHigh);
        __m128 signedZero = _mm_setzero_ps();
        for (; i + 4 <= count; i += 4)
        {
            const __m128 v = limited(_mm_loadu_ps(db + i));
            signedZero = _mm_or_ps(signedZero, _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(v),
                                                                                _mm_castps_si128(negativeZero))));
            low = _mm_min_ps(v, low);
            high = _mm_max_ps(v, high);
        }
        // Values that compare equal have equal bits unless one of them is -0: only then could the
        // order in which the extremes are met matter, and the caller records one value at a time.
        // Without it (and no NaN is left) the lanes' extremes meet in any order, in registers; the
        // lanes started at the block's extremes so far.
        if (_mm_movemask_ps(signedZero) != 0)
            return false;
        low = _mm_min_ps(low, _mm_movehl_ps(low, low));
        low = _mm_min_ps(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 1, 1, 1)));
        high = _mm_max_ps(high, _mm_movehl_ps(high, high));
        high = _mm_max_ps(high, _mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 1, 1, 1)));
        blockLow = _mm_cvtss_f32(low);
        blockHigh = _mm_cvtss_f32(high);
    }
    for (; i < count; ++i)
    {
        const float v = _mm_cvtss_f32(limited(_mm_set_ss(db[i])));
        if (std::bit_cast<std::uint32_t>(v) == std::bit_cast<std::uint32_t>(-0.0f))
            return false;
        blockLow = v < blockLow ? v : blockLow;
        blockHigh = v > blockHigh ? v : blockHigh;
    }
    // The open bin's own extremes win ties, as they would against each value in turn.
    gainReductionDb = _mm_cvtss_f32(limited(_mm_set_ss(db[count - 1])));
    if (grBinHasData)
    {
        grBinMinDb = blockLow < grBinMinDb ? blockLow : grBinMinDb;
        grBinMaxDb = blockHigh > grBinMaxDb ? blockHigh : grBinMaxDb;
    }
    else
    {
        grBinMinDb = blockLow;
        grBinMaxDb = blockHigh;
        grBinHasData = true;
    }
    return true;
}

void LevelAndGainReductionMeterCore::recordGainReductionBlock(const float* db, int count) noexcept
{
    if (!prepared || db == nullptr || count < 1)
        return;
    if (!recordGainReductionsTogether(db, count))
        for (int i = 0; i < count; ++i)
            recordGainReduction(db[i]);
}

void LevelAndGainReductionMeterCore::ingestSidechainPostFilter(const float* frames, int frameCount) noexcept
{
    if (!prepared || !isUsableBlock(frames, frameCount))
        return;
    const int channels = config.channels;
    float env = sidechainEnvelope.value;
    const float attack = sidechainEnvelope.attackCoefficient;
    const float release = sidechainEnvelope.releaseCoefficient;
    const bool holdPeak = config.sidechainMode == 1;
    for (int f = restsInSilence(env, frames, frameCount, channels) ? frameCount : 0; f < frameCount; ++f)
    {
        const float* frame = frames + static_cast<std::ptrdiff_t>(f) * channels;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float magnitude = std::fabs(frame[c]);
            if (std::isfinite(magnitude) && magnitude > peak)
                peak = magnitude;
        }
        if (holdPeak)
        {
            env = peak > env ? peak : env;
        }
        else
        {
            const float k = peak >= env ? attack : release;
            env = flushTiny(peak + k * (env - peak));
        }
    }
    storeSidechainEnvelope(env, linearToDbfs(env));
    publishSnapshot();
}

void LevelAndGainReductionMeterCore::applySidechainEnvelope(float envelope) noexcept
{
    if (prepared)
        storeSidechainEnvelope(envelope, linearToDbfs(envelope));
}

void LevelAndGainReductionMeterCore::ingestTransferPoint(float inDb, float outDb) noexcept
{
    if (!prepared)
        return;
    const auto sanitize = [](float db)
    {
        if (std::isnan(db))
            return kSilenceDb;
        return std::clamp(db, kSilenceDb, kMaxLevelDb); // infinities land on the ends
    };
    transferInputDb = sanitize(inDb);
    transferOutputDb = sanitize(outDb);
    const std::uint64_t old = beginWrite(published.sequence);
    published.transferInputDb.store(transferInputDb, std::memory_order_release);
    published.transferOutputDb.store(transferOutputDb, std::memory_order_release);
    endWrite(published.sequence, old);
}

__attribute__((always_inline)) inline void LevelAndGainReductionMeterCore::publishSnapshot() noexcept
{
    constexpr auto release = std::memory_order_release;
    const std::uint64_t old = beginWrite(published.sequence);
    published.inputPeakDb.store(inputPeakDb, release);
    published.inputRmsDb.store(inputRmsDb, release);
    published.outputPeakDb.store(outputPeakDb, release);
    published.outputRmsDb.store(outputRmsDb, release);
    published.gainReductionDb.store(gainReductionDb, release);
    published.sidechainLevelDb.store(sidechainLevelDb, release);
    published.transferInputDb.store(transferInputDb, release);
    published.transferOutputDb.store(transferOutputDb, release);
    published.clipped.store(clipped ? 1u : 0u, release);
    published.grHistoryWriteCount.store(grHistoryWriteCount, release);
    published.detectorTraceWriteCount.store(detectorTraceWriteCount, release);
    published.totalSamples.store(totalSamples, release);
    endWrite(published.sequence, old);
}

__attribute__((always_inline)) inline void LevelAndGainReductionMeterCore::closeBlock(int samples) noexcept
{
    // The exchange (a locked instruction) only when a clear was asked for: a request that lands
    // after the load is taken by the next block, as if it had come after an exchange here.
    if (clearOverRequested.load(std::memory_order_relaxed) &&
        clearOverRequested.exchange(false, std::memory_order_acq_rel))
        clipped = false;
    if (clipInBlock)
        clipped = true; // a clip in the block that was asked to clear survives it
    clipInBlock = false;

    const bool holdPeak = config.sidechainMode == 1;
    if (sidechainIngestedInBlock)
    {
        if (holdPeak)
            sidechainEnvelope.value = 0.0f; // the next block's peak starts afresh
        sidechainIngestedInBlock = false;
    }
    else
    {
        float env = sidechainEnvelope.value;
        // A smoothed follower at rest (+0 or -0) stays there and reads as silence: the usual case,
        // as a core that never meters a sidechain holds 0. Told by its bits, before any
        // coefficient is loaded.
        if ((std::bit_cast<std::uint32_t>(env) & 0x7fffffffu) == 0 && !holdPeak)
            sidechainLevelDb = kSilenceDb;
        else
        {
            if (holdPeak)
            {
                env = 0.0f;
            }
            else
            {
                const float attack = sidechainEnvelope.attackCoefficient;
                const float release = sidechainEnvelope.releaseCoefficient;
                for (int i = 0; i < samples && env != 0.0f; ++i) // 0 stays 0: stop early
                    env = flushTiny(env * (env > 0.0f ? release : attack));
            }
            sidechainEnvelope.value = env;
            sidechainLevelDb = holdPeak || env == 0.0f ? kSilenceDb : linearToDbfs(env);
        }
        updateSidechainBin(sidechainLevelDb);
    }

    totalSamples += static_cast<std::uint64_t>(samples);
    if (totalSamples >= nextBinBoundary)
        writeHistoryBins(); // reads no envelope
    publishSnapshot();
}

void LevelAndGainReductionMeterCore::advanceBlock(int samples) noexcept
{
    if (!prepared || samples < 1 || samples > kMaxBlockFrames)
        return;
    closeBlock(samples);
}

void LevelAndGainReductionMeterCore::advanceBlocks(LevelAndGainReductionMeterCore* const* cores, std::size_t count,
                                                   int samples) noexcept
{
    if (samples < 1 || samples > kMaxBlockFrames)
        return;
    for (std::size_t k = 0; k < count; ++k)
        if (cores[k]->prepared)
            cores[k]->closeBlock(samples);
}

void LevelAndGainReductionMeterCore::writeHistoryBins() noexcept
{
    if (totalSamples < nextBinBoundary)
        return;
    const float grMin = grBinHasData ? grBinMinDb : gainReductionDb;
    const float grMax = grBinHasData ? grBinMaxDb : gainReductionDb;
    const float sidechainMin = sidechainBinHasData ? sidechainBinMinDb : sidechainLevelDb;
    const float sidechainMax = sidechainBinHasData ? sidechainBinMaxDb : sidechainLevelDb;
    while (totalSamples >= nextBinBoundary)
    {
        storeHistoryBin(grHistory[grHistoryWriteCount & grHistoryMask], { grMin, grMax, nextBinBoundary });
        storeHistoryBin(detectorTrace[detectorTraceWriteCount & detectorTraceMask],
                        { sidechainMin, sidechainMax, nextBinBoundary });
        nextBinBoundary += samplesPerBin;
        ++grHistoryWriteCount;
        ++detectorTraceWriteCount;
    }
    // The next bins open with the values held now: a held level belongs to the bin it carries into.
    grBinMinDb = grBinMaxDb = gainReductionDb;
    sidechainBinMinDb = sidechainBinMaxDb = sidechainLevelDb;
    grBinHasData = sidechainBinHasData = true;
}

MeterCoreSnapshot LevelAndGainReductionMeterCore::snapshot(MeterCoreSnapshot& lastGood) const noexcept
{
    // Every word is loaded with acquire: a word from a newer publication then makes the closing
    // load below see that publication's odd sequence, so a mixed copy is never accepted.
    constexpr auto acquire = std::memory_order_acquire;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::uint64_t before = published.sequence.load(acquire);
        if ((before & 1u) != 0)
            before = published.sequence.load(acquire);
        if ((before & 1u) != 0)
            continue;
        MeterCoreSnapshot copy;
        copy.inputPeakDb = published.inputPeakDb.load(acquire);
        copy.inputRmsDb = published.inputRmsDb.load(acquire);
        copy.outputPeakDb = published.outputPeakDb.load(acquire);
        copy.outputRmsDb = published.outputRmsDb.load(acquire);
        copy.gainReductionDb = published.gainReductionDb.load(acquire);
        copy.sidechainLevelDb = published.sidechainLevelDb.load(acquire);
        copy.transferInputDb = published.transferInputDb.load(acquire);
        copy.transferOutputDb = published.transferOutputDb.load(acquire);
        copy.clipped = published.clipped.load(acquire) != 0;
        copy.grHistoryWriteCount = published.grHistoryWriteCount.load(acquire);
        copy.detectorTraceWriteCount = published.detectorTraceWriteCount.load(acquire);
        copy.totalSamples = published.totalSamples.load(acquire);
        if (published.sequence.load(std::memory_order_relaxed) == before)
        {
            lastGood = copy;
            return copy;
        }
    }
    return lastGood;
}

std::size_t LevelAndGainReductionMeterCore::getGrHistoryValidBinCount() const noexcept
{
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(snapshot().grHistoryWriteCount, grHistory.size()));
}

std::size_t LevelAndGainReductionMeterCore::getDetectorTraceValidBinCount() const noexcept
{
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(snapshot().detectorTraceWriteCount, detectorTrace.size()));
}

HistorySnapshot LevelAndGainReductionMeterCore::getGrHistorySnapshot() const
{
    return copyHistory(grHistory, grHistoryFallback, &MeterCoreSnapshot::grHistoryWriteCount);
}

HistorySnapshot LevelAndGainReductionMeterCore::getDetectorTraceSnapshot() const
{
    return copyHistory(detectorTrace, detectorTraceFallback, &MeterCoreSnapshot::detectorTraceWriteCount);
}

HistorySnapshot
LevelAndGainReductionMeterCore::copyHistory(const std::vector<AtomicHistoryBin>& ring,
                                            std::vector<HistoryBin>& fallback,
                                            std::uint64_t MeterCoreSnapshot::*writeCount) const
{
    HistorySnapshot result;
    result.bins.resize(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i)
        result.bins[i] = fallback[i] = readHistoryBin(ring[i], fallback[i]);
    const MeterCoreSnapshot now = snapshot();
    result.writeCount = now.*writeCount;
    result.totalSamples = now.totalSamples;
    return result;
}

HistoryBin LevelAndGainReductionMeterCore::readHistoryBin(const AtomicHistoryBin& bin,
                                                          const HistoryBin& fallback) const noexcept
{
    constexpr auto acquire = std::memory_order_acquire;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const std::uint64_t before = bin.sequence.load(acquire);
        if ((before & 1u) != 0)
            continue;
        const HistoryBin copy{ bin.minDb.load(acquire), bin.maxDb.load(acquire),
                               bin.endSample.load(acquire) };
        if (bin.sequence.load(std::memory_order_relaxed) == before)
            return copy;
    }
    return fallback;
}

void LevelAndGainReductionMeterCore::storeHistoryBin(AtomicHistoryBin& bin, const HistoryBin& value) noexcept
{
    constexpr auto release = std::memory_order_release;
    const std::uint64_t old = beginWrite(bin.sequence);
    bin.minDb.store(value.minDb, release);
    bin.maxDb.store(value.maxDb, release);
    bin.endSample.store(value.endSample, release);
    endWrite(bin.sequence, old);
}

namespace
{
/// linearToDbfsBlock without the wide vectors, out of line: the wide path's callers pay none of
/// its set-up.
[[gnu::noinline]] void linearToDbfsBlockNarrow(const float* x, float* db, int count) noexcept
{
    using Core = LevelAndGainReductionMeterCore;
    // linearToDbfs four levels at a time: the limits and log10OfNormal's reduction and sums in
    // vectors, only its natural logarithm per level, for the levels that need one (finite and
    // above the silence limit, so normal). NaN fails both limit comparisons. A call clobbers
    // every vector register, so the logarithms run in one plain loop between two vector passes
    // over a chunk of levels (the metering wrapper's whole block is one).
    constexpr int kChunk = 32;
    const __m128i magnitudeBits = _mm_set1_epi32(0x7fffffff);
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 silence = _mm_set1_ps(Core::kSilenceDb);
    const __m128 top = _mm_set1_ps(Core::kMaxLevelDb);
    for (int start = 0; start < count; start += kChunk)
    {
        const int levels = std::min(kChunk, count - start);
        const int whole = levels & ~3; // a short last group goes through padding with silence
        // Per level, as the passes' vectors: the usable mask, the level when not usable, k, and
        // the mantissa, replaced by its natural logarithm when usable.
        alignas(16) float usable[kChunk];
        alignas(16) float unusableLevel[kChunk];
        alignas(16) float k[kChunk];
        alignas(16) float logs[kChunk];
        std::uint64_t need = 0;
        const auto classify = [&](int i, __m128 levelsIn)
        {
            const __m128i bits = _mm_and_si128(_mm_castps_si128(levelsIn), magnitudeBits);
            const __m128 magnitude = _mm_castsi128_ps(bits);
            const __m128 isUsable =
                _mm_and_ps(_mm_cmpgt_ps(magnitude, _mm_set1_ps(1.0e-8f)), _mm_cmplt_ps(magnitude, infinity));
            _mm_store_ps(usable + i, isUsable);
            _mm_store_ps(unusableLevel + i, _mm_or_ps(_mm_and_ps(_mm_cmpeq_ps(magnitude, infinity), top),
                                                      _mm_andnot_ps(_mm_cmpeq_ps(magnitude, infinity), silence)));
            // The exponent k and the mantissa in [1, 2), or [0.5, 1) with k one higher when the
            // exponent is negative (below is -1 there).
            const __m128i exponent = _mm_sub_epi32(_mm_srai_epi32(bits, 23), _mm_set1_epi32(127));
            const __m128i below = _mm_cmplt_epi32(exponent, _mm_setzero_si128());
            _mm_store_ps(k + i, _mm_cvtepi32_ps(_mm_sub_epi32(exponent, below)));
            const __m128i mantissa = _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007fffff)),
                                                  _mm_slli_epi32(_mm_add_epi32(_mm_set1_epi32(0x7f), below), 23));
            _mm_store_si128(reinterpret_cast<__m128i*>(logs + i), mantissa);
            need |= static_cast<std::uint64_t>(_mm_movemask_ps(isUsable)) << i;
        };
        const auto finish = [&](int i)
        {
            const __m128 kI = _mm_load_ps(k + i);
            const __m128 log10 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(logs + i), _mm_set1_ps(kLog10OfE)),
                                                       _mm_mul_ps(kI, _mm_set1_ps(kLog10Of2Low))),
                                            _mm_mul_ps(kI, _mm_set1_ps(kLog10Of2High)));
            // std::max and std::min, as linearToDbfs's clamp: the level is finite and never equals a
            // limit's opposite, so the vector forms pick the same value.
            const __m128 level = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_set1_ps(20.0f), log10), silence), top);
            const __m128 isUsable = _mm_load_ps(usable + i);
            return _mm_or_ps(_mm_and_ps(isUsable, level), _mm_andnot_ps(isUsable, _mm_load_ps(unusableLevel + i)));
        };
        const float* from = x + start;
        float* to = db + start;
        for (int i = 0; i < whole; i += 4)
            classify(i, _mm_loadu_ps(from + i));
        if (whole < levels)
            classify(whole, loadFirst(from + whole, levels - whole));
        for (; need != 0; need &= need - 1)
        {
            const auto lane = static_cast<unsigned>(std::countr_zero(need));
            logs[lane] = std::log(logs[lane]);
        }
        for (int i = 0; i < whole; i += 4)
            _mm_storeu_ps(to + i, finish(i));
        if (whole < levels)
            storeFirst(to + whole, finish(whole), levels - whole);
    }
}

/// levelsDbOfLanes without the wide vectors, out of line as linearToDbfsBlockNarrow.
[[gnu::noinline]] void levelsDbOfLanesNarrow(const float* envelopes, const double* sumSquares, const int* channels,
                                             int frameCount, int count, float* peakDb, float* rmsDb) noexcept
{
    constexpr int kMostLanes = 16;
    count = std::min(count, kMostLanes);
    std::array<float, kMostLanes> roots; // the first count are written
    for (int f = 0; f < count; ++f)
        roots[static_cast<std::size_t>(f)] = LevelAndGainReductionMeterCore::rootMeanSquare(
            { 0.0f, sumSquares[f], false }, frameCount, channels[f]);
    linearToDbfsBlockNarrow(envelopes, peakDb, count);
    linearToDbfsBlockNarrow(roots.data(), rmsDb, count);
}
} // namespace

void LevelAndGainReductionMeterCore::linearToDbfsBlock(const float* x, float* db, int count) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
        linearToDbfsBlockWide(x, db, count); // the logarithms in the same vectors
    else
        linearToDbfsBlockNarrow(x, db, count);
}

void LevelAndGainReductionMeterCore::levelsDbOfLanes(const float* envelopes, const double* sumSquares,
                                                     const int* channels, int frameCount, int count, float* peakDb,
                                                     float* rmsDb) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
        levelsDbOfLanesWide(envelopes, sumSquares, channels, frameCount, count, peakDb, rmsDb);
    else
        levelsDbOfLanesNarrow(envelopes, sumSquares, channels, frameCount, count, peakDb, rmsDb);
}

float LevelAndGainReductionMeterCore::clampDb(float value, float lo, float hi) noexcept
{
    if (!std::isfinite(value))
        return std::min(lo, hi);
    return std::min(std::max(value, lo), hi);
}
} // namespace tarvesh::metering
