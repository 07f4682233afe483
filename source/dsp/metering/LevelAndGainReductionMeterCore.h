#pragma once

#include "dsp/metering/HistoryBin.h"
#include "dsp/metering/HistorySnapshot.h"
#include "dsp/metering/LevelAndGainReductionMeterCoreConfig.h"
#include "dsp/metering/MeterCoreSnapshot.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <vector>

namespace tarvesh::metering
{
/// Turns the audio thread's blocks into meter values that other threads read without locks:
/// ballistic peak and block RMS of an input and an output signal, a latched output clip flag, the
/// gain reduction, a sidechain level, a transfer point, and min/max histories of the gain
/// reduction and the sidechain level written at a fixed refresh rate.
///
/// Threads: prepare, reset, the ingest calls and advanceBlock run on one writer thread (the audio
/// thread; nothing there allocates or locks after prepare). Every change is published under a
/// sequence counter; snapshot() copies a whole publication on any thread. clearOver may be called
/// from any thread.
class LevelAndGainReductionMeterCore
{
public:
    /// Largest ring a config may ask for, in bins.
    static constexpr std::uint64_t kMaxHistoryBins = 16384;
    /// An output sample must exceed this magnitude to count as a clip.
    static constexpr float kClipThreshold = 1.0000001f;
    /// Level that stands for silence, in dBFS.
    static constexpr float kSilenceDb = -160.0f;
    /// Highest level a meter shows, in dBFS.
    static constexpr float kMaxLevelDb = 24.0f;
    /// Longest block the core meters, in frames.
    static constexpr int kMaxBlockFrames = 65536;

    /// One-pole peak follower: rises with the attack and falls with the release coefficient.
    struct BallisticEnvelope
    {
        float value = 0.0f;
        float attackCoefficient = 0.0f;
        float releaseCoefficient = 0.0f;

        /// Coefficients for the rate (Hz) and times (ms), computed in float, never below 0; value 0.
        void prepare(double sampleRate, double attackMs, double releaseMs) noexcept;
    };

    /// What a block's peak follower found: the envelope reached, the sum of the finite squares
    /// and whether a finite sample exceeded the clip threshold. A plain aggregate (LevelBlock{}
    /// is all zero) so that a block's array of them costs nothing until it is written.
    struct LevelBlock
    {
        float envelope;
        double sumSquares;
        bool clipFound;
    };

    /// The peak and RMS levels in dBFS that a block's LevelBlock gives.
    struct LevelsDb
    {
        float peakDb = kSilenceDb;
        float rmsDb = kSilenceDb;
    };

    /// One history ring slot: a HistoryBin guarded by its own sequence (odd while written).
    struct AtomicHistoryBin
    {
        std::atomic<std::uint64_t> sequence{ 0 };
        std::atomic<float> minDb{ 0.0f };
        std::atomic<float> maxDb{ 0.0f };
        std::atomic<std::uint64_t> endSample{ 0 };
    };

    /// The published words that snapshot() copies: one MeterCoreSnapshot under a sequence counter.
    struct PublishedBlock
    {
        std::atomic<std::uint64_t> sequence{ 0 };
        std::atomic<float> inputPeakDb{ -160.0f };
        std::atomic<float> inputRmsDb{ -160.0f };
        std::atomic<float> outputPeakDb{ -160.0f };
        std::atomic<float> outputRmsDb{ -160.0f };
        std::atomic<float> gainReductionDb{ 0.0f };
        std::atomic<float> sidechainLevelDb{ -160.0f };
        std::atomic<float> transferInputDb{ -160.0f };
        std::atomic<float> transferOutputDb{ -160.0f };
        std::atomic<std::uint32_t> clipped{ 0 };
        std::atomic<std::uint64_t> grHistoryWriteCount{ 0 };
        std::atomic<std::uint64_t> detectorTraceWriteCount{ 0 };
        std::atomic<std::uint64_t> totalSamples{ 0 };
    };

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "meter words must be lock-free");
    static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "meter words must be lock-free");
    static_assert(std::atomic<float>::is_always_lock_free, "meter words must be lock-free");
    static_assert(std::atomic<bool>::is_always_lock_free, "meter words must be lock-free");


    /// Unprepared core: every ingest is ignored and the snapshot holds the fresh values.
    LevelAndGainReductionMeterCore() noexcept;

    /// Validates config and allocates the rings, then resets. Returns false, and changes nothing,
    /// for a field outside its range, a ring above 16384 bins or a failed allocation. Writer thread,
    /// while no reader is reading.
    bool prepare(const LevelAndGainReductionMeterCoreConfig& newConfig);

    /// Returns a prepared core to silence with empty histories and publishes. Writer thread, while
    /// no reader is reading.
    void reset() noexcept;

    /// Meters frameCount interleaved frames of the input (peak and RMS). Writer thread.
    void ingestInput(const float* frames, int frameCount) noexcept;
    /// Meters frameCount interleaved frames of the output (peak, RMS and clip). Writer thread.
    void ingestOutput(const float* frames, int frameCount) noexcept;
    /// Meters frameCount interleaved frames of the filtered sidechain. Writer thread.
    void ingestSidechainPostFilter(const float* frames, int frameCount) noexcept;

    /// Takes a block of frameCount frames whose peak follower ran outside the core (see
    /// PeakFollowerBank) as ingestInput (isOutput false) or ingestOutput would: envelope, peak and
    /// RMS levels, and for the output the clip flag. Publishes with the next advanceBlock. Writer thread.
    void applyLevels(const LevelBlock& measured, int frameCount, bool isOutput) noexcept;

    /// The levels measured gives over frameCount frames of `channels` samples, as applyLevels
    /// stores them: linearToDbfs of the envelope and of the root mean square (non-finite samples
    /// count in the divisor).
    static LevelsDb levelsDbOf(const LevelBlock& measured, int frameCount, int channels) noexcept;
    /// The root mean square levelsDbOf converts, linear.
    static float rootMeanSquare(const LevelBlock& measured, int frameCount, int channels) noexcept;
    /// levelsDbOf of count followers side by side (a PeakFollowerBank's lanes): follower f's
    /// envelope envelopes[f], sum of squares sumSquares[f] over frameCount frames of channels[f]
    /// samples, into peakDb[f] and rmsDb[f], for count 1..16. With the wide vectors the lanes go
    /// eight at a time: every array then holds count rounded up to eight. Any thread.
    static void levelsDbOfLanes(const float* envelopes, const double* sumSquares, const int* channels,
                                int frameCount, int count, float* peakDb, float* rmsDb) noexcept;

    /// applyLevels with the levels already worked out by levelsDbOf (for this core's channel
    /// count and the same frameCount): a caller that meters the same block twice converts once.
    /// Writer thread.
    void applyLevels(const LevelBlock& measured, const LevelsDb& levels, int frameCount, bool isOutput) noexcept;

    /// Takes the sidechain envelope a smoothed follower reached outside the core over a block, as
    /// ingestSidechainPostFilter would. Publishes with the next advanceBlock. Writer thread.
    void applySidechainEnvelope(float envelope) noexcept;
    /// applySidechainEnvelope with the level already worked out (linearToDbfs of envelope).
    void applySidechainEnvelope(float envelope, float levelDb) noexcept;

    /// Records count gain reductions in dB with the result of one ingestGainReductionDb per
    /// value, published once. Writer thread.
    void ingestGainReductionBlock(const float* db, int count) noexcept;

    /// ingestGainReductionBlock without its publication, for a caller whose advanceBlock follows
    /// at once and publishes the gain reduction with everything else. Writer thread.
    void recordGainReductionBlock(const float* db, int count) noexcept;

    /// Records the current gain reduction in dB (NaN and -inf give 0, +inf 80, then 0..80).
    /// Called per sample, so it publishes only the one word it changes. Writer thread.
    void ingestGainReductionDb(float db) noexcept
    {
        if (!prepared)
            return;
        recordGainReduction(db);
        const std::uint64_t old = beginWrite(published.sequence);
        published.gainReductionDb.store(gainReductionDb, std::memory_order_release);
        endWrite(published.sequence, old);
    }

    /// Records a transfer point in dBFS (each: NaN and -inf give -160, +inf 24, then -160..24).
    /// Writer thread.
    void ingestTransferPoint(float inDb, float outDb) noexcept;

    /// Closes a block of `samples` samples (1..65536): clip latch, sidechain decay, history bins,
    /// publication. Writer thread.
    void advanceBlock(int samples) noexcept;
    /// advanceBlock of count cores (1..65536 samples each) in one pass; an unprepared core is
    /// skipped. Writer thread of them all.
    static void advanceBlocks(LevelAndGainReductionMeterCore* const* cores, std::size_t count, int samples) noexcept;

    /// A copy of one whole publication; after two failed attempts (the writer was busy) the last
    /// copy this object accepted. Any one reader thread at a time.
    MeterCoreSnapshot snapshot() const noexcept { return snapshot(lastGoodSnapshot); }

    /// Like snapshot(), but the last accepted copy lives in the caller's lastGood, so several
    /// threads may read at once, each with its own. Any thread.
    MeterCoreSnapshot snapshot(MeterCoreSnapshot& lastGood) const noexcept;

    /// The latched clip flag of a fresh snapshot(). Reader thread.
    bool getOverIndicator() const noexcept { return snapshot().clipped; }
    /// Asks the next advanceBlock to clear the clip flag (a clip in that block survives). Any thread.
    void clearOver() noexcept { clearOverRequested.store(true, std::memory_order_release); }

    /// Ring sizes in bins (0 before the first prepare).
    std::size_t getGrHistoryCapacity() const noexcept { return grHistory.size(); }
    std::size_t getDetectorTraceCapacity() const noexcept { return detectorTrace.size(); }
    /// Bins written so far, at most the capacity. Reader thread.
    std::size_t getGrHistoryValidBinCount() const noexcept;
    std::size_t getDetectorTraceValidBinCount() const noexcept;

    /// Copies the gain-reduction ring (allocates). One non-audio reader thread at a time.
    HistorySnapshot getGrHistorySnapshot() const;
    /// Copies the sidechain-level ring (allocates). One non-audio reader thread at a time.
    HistorySnapshot getDetectorTraceSnapshot() const;

    /// Reads one slot whole (two attempts), else returns fallback. Any thread.
    HistoryBin readHistoryBin(const AtomicHistoryBin& bin, const HistoryBin& fallback) const noexcept;
    /// Writes one slot under its sequence. Writer thread.
    static void storeHistoryBin(AtomicHistoryBin& bin, const HistoryBin& value) noexcept;

    /// dBFS of a linear sample: NaN and |x| <= 1e-8 give -160, infinities 24, else clamped to -160..24.
    static float linearToDbfs(float x) noexcept;
    /// linearToDbfs of count samples into db, bit for bit, in one loop (the per-sample calls'
    /// set-up paid once).
    static void linearToDbfsBlock(const float* x, float* db, int count) noexcept;
    /// value limited to lo..hi; a non-finite value gives min(lo, hi).
    static float clampDb(float value, float lo, float hi) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    /// Successful prepares so far: the envelope coefficients change only with it.
    std::uint64_t getPrepareCount() const noexcept { return prepareCount; }
    const LevelAndGainReductionMeterCoreConfig& getConfig() const noexcept { return config; }
    std::uint64_t getSamplesPerBin() const noexcept { return samplesPerBin; }

    LevelAndGainReductionMeterCoreConfig config;
    bool prepared = false;
    std::uint64_t prepareCount = 0;

    BallisticEnvelope inputEnvelope;
    BallisticEnvelope outputEnvelope;
    BallisticEnvelope sidechainEnvelope;

    std::vector<AtomicHistoryBin> grHistory;
    std::vector<AtomicHistoryBin> detectorTrace;
    mutable std::vector<HistoryBin> grHistoryFallback;     // written by the history reader
    mutable std::vector<HistoryBin> detectorTraceFallback; // written by the history reader

    std::uint64_t grHistoryMask = 0;
    std::uint64_t detectorTraceMask = 0;
    std::uint64_t grHistoryWriteCount = 0;
    std::uint64_t detectorTraceWriteCount = 0;
    std::uint64_t samplesPerBin = 1;
    std::uint64_t nextBinBoundary = 1;

    float grBinMinDb = 0.0f;
    float grBinMaxDb = 0.0f;
    bool grBinHasData = false;
    float sidechainBinMinDb = kSilenceDb;
    float sidechainBinMaxDb = kSilenceDb;
    bool sidechainBinHasData = false;
    bool sidechainIngestedInBlock = false;

    float inputPeakDb = kSilenceDb;
    float inputRmsDb = kSilenceDb;
    float outputPeakDb = kSilenceDb;
    float outputRmsDb = kSilenceDb;
    float gainReductionDb = 0.0f;
    float sidechainLevelDb = kSilenceDb;
    float transferInputDb = kSilenceDb;
    float transferOutputDb = kSilenceDb;

    bool clipped = false;
    std::atomic<bool> clearOverRequested{ false };
    bool clipInBlock = false;

    std::uint64_t totalSamples = 0;

    // Readers load these while the writer stores them; a line of their own keeps the writer's
    // working state above free of that traffic.
    alignas(64) PublishedBlock published;
    alignas(64) mutable MeterCoreSnapshot lastGoodSnapshot; // written by the reader

private:
    static constexpr float kMaxGainReductionDb = 80.0f;

    /// Opens a write: the sequence turns odd. Returns the value before.
    static std::uint64_t beginWrite(std::atomic<std::uint64_t>& sequence) noexcept
    {
        const std::uint64_t old = sequence.load(std::memory_order_relaxed);
        sequence.store((old + 1) | 1u, std::memory_order_relaxed);
        return old;
    }

    /// Closes a write: the sequence turns even again, two above where it was.
    static void endWrite(std::atomic<std::uint64_t>& sequence, std::uint64_t old) noexcept
    {
        sequence.store((old + 2) & ~std::uint64_t{ 1 }, std::memory_order_release);
    }

    void publishSnapshot() noexcept;
    /// advanceBlock's work for a prepared core and a usable block length.
    void closeBlock(int samples) noexcept;
    /// The gain reduction limited to 0..80 dB (NaN 0) becomes current and joins the open bin.
    void recordGainReduction(float db) noexcept
    {
        if (std::isnan(db) || db < 0.0f)
            db = 0.0f;
        else if (db > kMaxGainReductionDb)
            db = kMaxGainReductionDb;
        gainReductionDb = db;
        if (grBinHasData)
        {
            grBinMinDb = db < grBinMinDb ? db : grBinMinDb;
            grBinMaxDb = db > grBinMaxDb ? db : grBinMaxDb;
        }
        else
        {
            grBinMinDb = grBinMaxDb = db;
            grBinHasData = true;
        }
    }
    /// recordGainReduction of count values, in one pass four at a time; false (nothing recorded)
    /// for a block holding -0 after the limits, which the caller records one value at a time.
    bool recordGainReductionsTogether(const float* db, int count) noexcept;
    void ingestLevels(const float* frames, int frameCount, bool isOutput) noexcept;
    void storeLevels(const LevelsDb& levels, bool clipFound, bool isOutput) noexcept;
    void storeSidechainEnvelope(float envelope, float levelDb) noexcept;
    void updateSidechainBin(float db) noexcept
    {
        if (sidechainBinHasData)
        {
            sidechainBinMinDb = std::min(sidechainBinMinDb, db);
            sidechainBinMaxDb = std::max(sidechainBinMaxDb, db);
        }
        else
        {
            sidechainBinMinDb = sidechainBinMaxDb = db;
            sidechainBinHasData = true;
        }
    }
    void writeHistoryBins() noexcept;
    HistorySnapshot copyHistory(const std::vector<AtomicHistoryBin>& ring, std::vector<HistoryBin>& fallback,
                                std::uint64_t MeterCoreSnapshot::*writeCount) const;
};

// Per-block level conversions, inline: the meters call them for every core every block.

inline float LevelAndGainReductionMeterCore::linearToDbfs(float x) noexcept
{
    if (std::isnan(x))
        return kSilenceDb;
    const float magnitude = std::fabs(x);
    if (std::isinf(magnitude))
        return kMaxLevelDb;
    if (magnitude <= 1.0e-8f)
        return kSilenceDb;
    return std::clamp(20.0f * std::log10(magnitude), kSilenceDb, kMaxLevelDb);
}

inline LevelAndGainReductionMeterCore::LevelsDb
LevelAndGainReductionMeterCore::levelsDbOf(const LevelBlock& measured, int frameCount, int channels) noexcept
{
    return { linearToDbfs(measured.envelope), linearToDbfs(rootMeanSquare(measured, frameCount, channels)) };
}

inline float LevelAndGainReductionMeterCore::rootMeanSquare(const LevelBlock& measured, int frameCount,
                                                            int channels) noexcept
{
    // Non-finite samples count in the divisor: they were read as silence. The sum is never
    // negative, so the square root needs no error path.
    const double meanSquare = measured.sumSquares / (static_cast<double>(frameCount) * channels);
    return static_cast<float>(_mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(meanSquare))));
}

inline void LevelAndGainReductionMeterCore::storeLevels(const LevelsDb& levels, bool clipFound, bool isOutput) noexcept
{
    if (clipFound)
        clipped = clipInBlock = true;
    (isOutput ? outputPeakDb : inputPeakDb) = levels.peakDb;
    (isOutput ? outputRmsDb : inputRmsDb) = levels.rmsDb;
}

inline void LevelAndGainReductionMeterCore::storeSidechainEnvelope(float envelope, float levelDb) noexcept
{
    sidechainEnvelope.value = envelope;
    sidechainLevelDb = levelDb;
    updateSidechainBin(sidechainLevelDb);
    sidechainIngestedInBlock = true;
}

inline void LevelAndGainReductionMeterCore::applySidechainEnvelope(float envelope, float levelDb) noexcept
{
    if (prepared)
        storeSidechainEnvelope(envelope, levelDb);
}

inline void LevelAndGainReductionMeterCore::applyLevels(const LevelBlock& measured, const LevelsDb& levels,
                                                        int frameCount,
                                                        bool isOutput) noexcept
{
    if (!prepared || frameCount < 1 || frameCount > kMaxBlockFrames)
        return;
    BallisticEnvelope& envelope = isOutput ? outputEnvelope : inputEnvelope;
    envelope.value = measured.envelope;
    // Only the output can clip.
    storeLevels(levels, isOutput && measured.clipFound, isOutput);
}
} // namespace tarvesh::metering
