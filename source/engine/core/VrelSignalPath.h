#pragma once

#include "engine/stages/MeterSnapshot.h"
#include "engine/core/RuntimeRoute.h"
#include "engine/stages/VrelBypassListenWrapper.h"
#include "engine/stages/VrelColorWrapper.h"
#include "engine/stages/VrelDryWetWrapper.h"
#include "engine/core/VrelDspTelemetry.h"
#include "engine/stages/VrelExternalSidechainState.h"
#include "engine/stages/VrelInputOutputTrimWrapper.h"
#include "engine/stages/VrelMeteringWrapper.h"
#include "engine/lane_compressor/VrelMultibandLaneCompressor.h"
#include "engine/core/VrelProcessBlock.h"
#include "engine/stages/VrelQualityWrapper.h"
#include "engine/stages/VrelSafetyWrapper.h"
#include "engine/stages/VrelSidechainWrapper.h"
#include "engine/core/VrelTelemetrySnapshot.h"
#include "parameters/VrelParameters.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
/// The audio engine behind VrelPluginCore: owns every processing stage, the two-lane three-band
/// lane compressor, the telemetry exchange and the preallocated work buffers, and runs one host
/// block at a time from the parameter snapshot it was handed. Only prepare allocates.
///
/// Threads: prepare, reset and setParameters run on the thread that owns the engine while no
/// block is processing (or on the audio thread between blocks: setParameters); process runs on
/// the audio thread; telemetry, bandGainReductionDb and latencySamples on any thread.
class VrelSignalPath
{
public:
    static constexpr int kChannels = 2;
    static constexpr int kBands = dsp::VrelMultibandLaneCompressor::kBands;
    static constexpr int kLanes = dsp::VrelMultibandLaneCompressor::kLanes;
    static constexpr int kLargestBlockSize = 8192;
    static constexpr double kFallbackSampleRate = 48000.0;
    static constexpr int kFallbackBlockSize = 512;
    static constexpr double kMeterRefreshHz = 60.0;
    /// A sample at or below this magnitude counts as digital silence.
    static constexpr float kSilenceLevel = 1.0e-12f;
    /// Gain reduction above this (dB) keeps the lane compressor running.
    static constexpr float kHeldGainReductionDb = 1.0e-4f;
    /// Added to a block's peak level (dB) before it is compared with the band thresholds.
    static constexpr float kPeakToDetectorHeadroomDb = 5.68f;
    static constexpr float kBandGainReductionTimeConstantS = 0.15f;
    /// Samples at or below this magnitude are left out of the gain-reduction trace.
    static constexpr float kTraceFloor = 1.0e-7f;

    /// Two channels of maxBlockSize samples each, also for a mono block.
    using StereoBuffer = std::array<std::vector<float>, kChannels>;

    /// What a block does about compression.
    enum class CompressionStep : std::uint8_t
    {
        RunCompressor = 0,
        ObserveSilence = 1,      ///< digital silence: the ballistics only count the time
        ObserveSubthreshold = 2, ///< below every threshold: the ballistics only count the time
    };

    /// The two edge frequencies of one lane's crossover, Hz.
    struct CrossoverEdges
    {
        double lowMidHz = 250.0;
        double midHighHz = 2500.0;
    };

    /// Unprepared: every block is ignored until prepare.
    VrelSignalPath() noexcept = default;

    VrelSignalPath(const VrelSignalPath&) = delete;
    VrelSignalPath& operator=(const VrelSignalPath&) = delete;

    // ---- structure and preparation ----------------------------------------------------------

    /// Prepares every stage for the rate in Hz and the block size; an unusable pair (see
    /// validPrepare) gives 48000 Hz and 512 samples together. Sizes every buffer (allocates),
    /// publishes the reset telemetry and applies the stored parameters. Owning thread, no block
    /// running.
    void prepare(double newSampleRate, int newMaxBlockSize);

    /// Returns every stage's run-time state to silence; parameters, buffer sizes and the external
    /// sidechain state stay. Owning thread, no block running.
    void reset() noexcept;

    /// The newest whole telemetry picture, also stored into lastGood (the caller's own record;
    /// see VrelDspTelemetry::readLatest). Any thread.
    VrelTelemetrySnapshot telemetry(VrelTelemetrySnapshot& lastGood) const noexcept
    {
        return telemetryExchange.readLatest(lastGood);
    }

    /// Smoothed gain reduction (dB, 0 or more) of band 0..2 and lane 0..1 published by the last
    /// block; 0 for any other index. Any thread.
    float bandGainReductionDb(int band, int lane) const noexcept
    {
        return telemetryExchange.bandGainReductionDb(band, lane);
    }

    /// The engine's latency in samples (always 0: the quality stage runs at 1x). Any thread.
    int latencySamples() const noexcept { return currentLatencySamples.load(std::memory_order_relaxed); }

    /// True for a finite rate above 0 Hz with a block size of 1..8192.
    static bool validPrepare(double rate, int blockSize) noexcept;

    /// True when the block can be processed: prepared,
    /// 0..maxBlockSize samples, 1 or 2 present main channels, and either no sidechain array or
    /// 1 or 2 present sidechain channels.
    bool validateBlock(const VrelProcessBlock& block) const noexcept;

    /// Every channel of the six stereo buffers and both traces becomes `samples` long and all zero (allocates).
    void resizeBuffers(int samples);

    /// Copies `samples` samples of channels 0 and 1 into the buffer; one channel fills both.
    static void copyMainTo(StereoBuffer& buffer, const float* const* channels, int channelCount,
                           int samples) noexcept;

    /// Zeroes the first `samples` samples of both channels.
    static void clearBuffer(StereoBuffer& buffer, int samples) noexcept;

    static std::array<float*, kChannels> mutablePointers(StereoBuffer& buffer) noexcept
    {
        return { buffer[0].data(), buffer[1].data() };
    }
    static std::array<const float*, kChannels> constPointers(const StereoBuffer& buffer) noexcept
    {
        return { buffer[0].data(), buffer[1].data() };
    }

    // ---- engine configuration ---------------------------------------------------------------

    /// Stores a copy of the snapshot and applies its hand-over settings (trims, quality,
    /// latency, dry delay). Owning thread between blocks.
    void setParameters(const VrelParameters& newParameters) noexcept;

    /// Trim targets, quality request and latency, dry delay from `parameters`; nothing before
    /// prepare. Owning thread between blocks.
    void updateWrapperParameters() noexcept;

    /// Writes the lane compressor's lane mode, detector modes, crossover targets and per-band,
    /// per-lane settings from `parameters`. Audio thread, in a block whose parameters changed.
    void configureEngine() noexcept;
    /// Writes the sidechain, colour, dry/wet and bypass/listen stages' settings from
    /// `parameters`. Audio thread, at the start of a block whose parameters changed.
    void configureStages() noexcept;

    /// 0..6 give 1.5, 2, 3, 4, 6, 10, 20 (x:1); any other code 4.
    static float ratioValue(std::int32_t code) noexcept;
    /// The code limited to 0..6.
    static std::uint8_t attackValue(std::int32_t code) noexcept;
    /// The code limited to 0..6.
    static std::uint8_t releaseValue(std::int32_t code) noexcept;
    /// The code limited to 0..2.
    static std::uint8_t detectorMode(std::int32_t code) noexcept;
    /// The code limited to 0..8.
    static std::uint8_t sidechainHpf(std::int32_t code) noexcept;
    /// The code limited to 0..3.
    static ColorMode colorMode(std::int32_t code) noexcept;
    /// 1 and 2 as they are, anything else 0 (Stereo Linked).
    static std::uint8_t laneMode(std::int32_t code) noexcept
    {
        return (code == 1 || code == 2) ? static_cast<std::uint8_t>(code) : std::uint8_t{ 0 };
    }
    /// True exactly when the code is 1 (External).
    static bool externalSource(std::int32_t code) noexcept { return code == 1; }
    static bool sidechainSource(std::int32_t code) noexcept { return code == 1; }
    static bool detectorSource(std::int32_t code) noexcept { return code == 1; }
    /// Always the 1x mode.
    static QualityMode qualityMode(std::int32_t code) noexcept;
    /// 10^(dB/20) computed in double; 1 for a non-finite input.
    static float dbToLinear(float db) noexcept;

    /// A lane's crossover edges from its two parameter values and the outer band switches:
    /// non-finite values give 250 and 2500 Hz, both are limited to 20..20000 Hz and kept at least
    /// 1 Hz apart, and a switched-off outer band opens its edge fully (20 or 20000 Hz).
    static CrossoverEdges crossoverEdges(float lowMidHz, float midHighHz, bool lowEnabled,
                                         bool highEnabled) noexcept;
    /// True when next differs from stored by more than 1e-9 of the larger magnitude (at least 1).
    static bool edgeMoved(double stored, double next) noexcept;
    /// The band's threshold plus its runtime threshold offset, limited to -40..20 dB (0 when not
    /// finite): the threshold the compressor works with.
    static float effectiveThresholdDb(const VrelBandParameters& band) noexcept;
    /// The record that drives band 0..2 of lane 0..1: lane A's in Stereo Linked mode.
    const VrelBandParameters& configuredBand(int band, int lane) const noexcept;

    // ---- block processing --------------------------------------------------------------------

    /// Runs one host block through every stage and writes the result into its main channels.
    /// A block of 0 samples, or one that validateBlock refuses, leaves them untouched. Audio
    /// thread.
    void process(const VrelProcessBlock& block) noexcept;

    /// True when the given channels cannot make any active band compress and the chain after the
    /// compressor would leave the signal unchanged: no gain reduction held, neutral makeup,
    /// listen, bypass, mix and colour, and a peak level (+5.68 dB) below every active band's
    /// effective threshold minus the knee, with no band makeup or runtime makeup offset and no
    /// Auto GR. Any non-finite sample gives false. Audio thread.
    bool blockCannotCompress(const float* const* channels, int channelCount, int numSamples) const noexcept;

    /// What the block does about compression: run the compressor, or let the ballistics observe
    /// silence or subthreshold programme. Both the work signal and the detector feed decide.
    CompressionStep decideCompression(int channelCount, int numSamples, bool inputHadNonFinite) const noexcept;

    /// True when any band of the lane compressor holds more than 1e-4 dB of gain reduction.
    bool anyGainReductionHeld() const noexcept;
    /// True when a configured band is muted or soloed, or a band's mute/solo gain is not yet 1.
    bool anyBandMutedSoloedOrFading() const noexcept;
    /// True when every sample of the first channelCount channels is at most 1e-12 in magnitude.
    static bool isSilent(const float* const* channels, int channelCount, int numSamples) noexcept;
    /// True when any sample of the first channelCount channels is NaN or infinite.
    static bool containsNonFinite(const float* const* channels, int channelCount, int numSamples) noexcept;

    /// Publishes the telemetry picture of the block. Audio thread.
    inline void publishTelemetry(const MeterSnapshot& meters, const ExternalSidechainBlockState& blockState,
                                 RuntimeRoute route) noexcept;

    /// The channel-listen code in force: msListen outside Stereo Linked mode, else 0.
    inline std::uint8_t listenCode() const noexcept;

    // ---- members -----------------------------------------------------------------------------

    /// Written through setParameters only (it tells the next block to configure the stages).
    VrelParameters parameters = makeDefaultVrelParameters();
    VrelInputOutputTrimWrapper trim;
    VrelSidechainWrapper sidechain;
    dsp::VrelMultibandLaneCompressor laneCompressor;
    VrelColorWrapper color;
    VrelDryWetWrapper dryWet;
    VrelBypassListenWrapper bypassListen;
    VrelSafetyWrapper safety;
    VrelMeteringWrapper metering;
    VrelQualityWrapper quality;
    VrelExternalSidechainState externalSidechain;
    VrelDspTelemetry telemetryExchange;
    StereoBuffer dryBuffer{};
    StereoBuffer detectorFeedBuffer{};
    StereoBuffer sidechainListenBuffer{};
    StereoBuffer workBuffer{};
    /// The signal before the compressor, which the gain-reduction trace compares against: the
    /// trimmed input, as the dry buffer holds it.
    const StereoBuffer& referenceBuffer = dryBuffer;
    StereoBuffer finalBuffer{};
    StereoBuffer channelListenBuffer{};
    std::vector<float> grTrace;
    std::vector<float> gainTrace;
    float smoothedBandGainReductionDb[kBands][kLanes]{};
    double sampleRate = kFallbackSampleRate;
    int maxBlockSize = 0;
    std::atomic<int> currentLatencySamples{ 0 }; ///< read by other threads
    bool prepared = false;
    /// Runs every stage on its own, also where one walk over the samples does the same work: the
    /// road the walks are checked against. Owning thread between blocks.
    bool stageByStage = false;
    /// What the last processed block did about compression. Audio thread.
    CompressionStep lastCompressionStep = CompressionStep::RunCompressor;

private:
    // The block road's steps are declared inline and defined in VrelSignalPathProcess.cpp, their
    // only user: the engine is built position independent, where a function that is not inline
    // may be replaced at load time and so is never inlined into its callers. (So are
    // publishTelemetry and listenCode above.)
    inline void runCompressionStep(CompressionStep step, int channelCount, int numSamples) noexcept;
    inline void smoothBandGainReduction(int numSamples, bool compressorRan) noexcept;
    inline void buildGainReductionTrace(int channelCount, int numSamples, bool compressorRan) noexcept;
    /// The input's copy, safety pass and trim, and the dry copy; true when the host's input
    /// held a non-finite sample.
    inline bool takeInput(const float* const* host, int channels, int n) noexcept;
    /// Makeup to the final safety pass in one walk, when the settings allow it (see there).
    inline bool finishInOneWalk(float* const* host, int channels, int n) noexcept;
    void finishStageByStage(float* const* host, int channels, int n) noexcept;
    inline float makeupGain() noexcept;
    void applyMakeupGain(int channelCount, int numSamples) noexcept;
    void fillChannelListen(int channelCount, int numSamples) noexcept;
    inline void meterBlock(const VrelProcessBlock& block) noexcept;

    /// The smoothing coefficient of the last block length, kept so equal blocks skip the exp.
    int smoothingBlockSamples = 0;
    float smoothingCoefficient = 0.0f;
    /// The parameters configureEngine last ran from; false until it ran after prepare or reset,
    /// and again whenever setParameters brings parameters that differ from them.
    VrelParameters configuredParameters{};
    bool engineConfigured = false;
    /// The makeup gain of the last makeup value (bit pattern; 0 dB gives 1).
    std::uint32_t makeupGainMemoBits = 0;
    float makeupGainMemo = 1.0f;
};
} // namespace tarvesh::dunmeresaucebuscomp
