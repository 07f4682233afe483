#pragma once

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// Level detector of one frequency band: turns the band's detector feed of up to two lanes into
/// a level in dB per sample, as peak, RMS (35 ms) or a peak/RMS blend. Plain value; audio thread
/// after prepare.
class VrelDetectorWrapper
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr float kFloorDb = -120.0f;

    /// Detector mode and an auxiliary code carried through to every result.
    struct Params
    {
        std::uint8_t auxCode = 0; ///< 0..1
        std::uint8_t mode = 2;    ///< 0 Peak, 1 RMS, 2 Blend
    };

    /// One sample's levels of lane A and lane B and the parameters in force.
    struct Result
    {
        std::array<float, kMaxChannels> levelDb{ kFloorDb, kFloorDb };
        std::uint8_t auxCode = 0;
        std::uint8_t mode = 2;
    };

    /// Per lane running state of the RMS detector.
    struct Channel
    {
        float sampleRate = 48000.0f;
        float rmsTimeMs = 35.0f;
        float rmsCoefficient = 0.0f;
        float meanSquare = 0.0f;
    };

    /// Sets the rate (sanitized) and the lane count (1 or 2, anything else 2), then resets.
    /// The block size is not used. Message thread.
    void prepare(double newSampleRate, int maxBlockSize, int channels) noexcept;

    /// Parameters back to Blend and every running mean square to 0.
    void reset() noexcept;

    /// Stores the parameters: an aux code above 1 gives 0, a mode above 2 gives Blend. Audio thread.
    void setParams(Params params) noexcept;

    /// The parameters in force.
    Params getTargetParams() const noexcept { return current; }
    bool isPrepared() const noexcept { return prepared; }

    /// A result with both levels at -120 dB and the parameters in force.
    Result floorResult() const noexcept;

    /// One result per sample from `channelCountIn` lane signals; a floor result for every sample when
    /// unprepared or given no usable lane pointers. Nothing when results is null or numSamples <= 0.
    /// Audio thread.
    void processBlock(const float* const* channels, int channelCountIn, int numSamples,
                      Result* results) noexcept;

    /// processBlock that also writes each measured lane's peak level in dB (-120 floor, the same
    /// value Peak mode reports) to peakLevelsDb[lane] (one pointer per given lane), in every mode;
    /// null pointers are skipped and unmeasured lanes get -120. Audio thread.
    void processBlock(const float* const* channels, int channelCountIn, int numSamples, Result* results,
                      float* const* peakLevelsDb) noexcept;

    /// processBlock writing each lane's level in dB (the Result's levelDb) to levelsDb[lane]
    /// instead of result records; unmeasured lanes get -120. Audio thread.
    void processLevels(const float* const* channels, int channelCountIn, int numSamples,
                       float* const* levelsDb, float* const* peakLevelsDb) noexcept;

    /// One detector's part of processLevelsTogether: the arguments of its processLevels call.
    struct LevelsJob
    {
        VrelDetectorWrapper* detector = nullptr;
        const float* const* channels = nullptr;
        int channelCount = 0;
        float* const* levelsDb = nullptr;
        float* const* peakLevelsDb = nullptr;
    };
    static constexpr int kMaxJobs = 3;
    /// Samples measured at a time (the detector's scratch arrays live on the stack or in a
    /// KeptBatch).
    static constexpr int kChunk = 256;
    static constexpr float kSilentMagnitude = 1.0e-6f;

    /// processLevels of several jobs (a band's detector each), kMaxJobs different detectors per
    /// pass: the running mean squares of all their lanes advance side by side, so that the
    /// latencies of the recursions overlap. Every job gets exactly what its own processLevels
    /// call, made in the jobs' order, would give, provided no job's level or peak array
    /// overlaps another lane's (each pass runs for all lanes before the next); jobs without a
    /// detector are skipped. Audio thread.
    static void processLevelsTogether(const LevelsJob* jobs, int jobCount, int numSamples) noexcept;

    /// One lane's running mean square and the chunk arrays it fills (processLevelsTogether's pass).
    struct MeanSquareRow
    {
        const float* samples;
        float coefficient;
        float* meanSquare; ///< the lane's own running value (its Channel's), read and written in place
        float* magnitudes; ///< |x| of each sample
        float* meanSquares;
    };

    /// One lane with the approximated conversion: a chunk's magnitudes and running mean squares
    /// in (scratch), the block's peak levels and levels (in its detector's mode) out (the job's
    /// arrays).
    struct BlendedRow
    {
        const float* magnitudes;
        const float* meanSquares;
        float* peakDb;
        float* level;
        int mode; ///< 0 Peak, 1 RMS, 2 Blend
    };

    /// What processLevelsTogether keeps between blocks of the same jobs: the lanes it gathered
    /// from them, laid out for its fused pass, with the scratch arrays they point to. Valid while
    /// the jobs (same address and count) keep their arrays and their detectors their stateStamp;
    /// a caller that points a job at other arrays makes a new KeptBatch (or sets jobs to null).
    /// The running mean squares are read from the detectors every block.
    struct KeptBatch
    {
        static constexpr int kMaxRows = kMaxJobs * kMaxChannels;
        const LevelsJob* jobs = nullptr; ///< the jobs gathered from; null when nothing is kept
        int jobCount = 0;
        int rows = 0;
        int sharedMode = -1; ///< the mode of every gathered lane, or -1 when they differ
        std::array<const VrelDetectorWrapper*, kMaxJobs> detectors{};
        std::array<std::uint32_t, kMaxJobs> stamps{}; ///< each detector's stateStamp when gathered
        std::array<MeanSquareRow, kMaxRows> lanes{};
        std::array<BlendedRow, kMaxRows> blended{};
        // Scratch, written before it is read (left uninitialised where a batch is made per call).
        std::array<std::array<float, kChunk>, kMaxRows> magnitudes;
        std::array<std::array<float, kChunk>, kMaxRows> meanSquares;
    };

    /// processLevelsTogether with what kept holds from earlier blocks (the same results). Audio
    /// thread.
    static void processLevelsTogether(const LevelsJob* jobs, int jobCount, int numSamples, KeptBatch& kept) noexcept;

    /// 20 log10 of a magnitude in dB (computed in double), -120 for anything not finite or
    /// below 1e-6. Any thread.
    static float magnitudeToDb(float magnitude) noexcept;

    /// The mode's level of n samples from their peak and RMS levels (dB): the peak, the RMS,
    /// the blend, or the floor for an unknown mode; a non-finite level gives the floor. Any thread.
    static void levelsOf(int mode, const float* peakDb, const float* rmsDb, float* level, int n) noexcept;


    std::array<Channel, kMaxChannels> channelState{};
    Params current{};
    /// True: levels in dB through VrelExactMath (libm's results); false: through the float
    /// approximation of VrelFastMath (within 1.3e-5 dB).
    bool exactLevels = true;
    int channelCount = 2;
    bool prepared = false;
    /// Changes with every write of the settings a KeptBatch relies on (prepare, reset, a
    /// setParams that changes them); code that writes current, channelCount, prepared or a
    /// lane's rmsCoefficient directly must bump it too (exactLevels, which the lane compressor
    /// writes every block, is compared on its own).
    std::uint32_t stateStamp = 0;

private:
    /// The measurement shared by every block form, for `count` jobs (at most kMaxJobs): per
    /// job, lane and chunk, sink(lane, start, levels, n) receives the levels of samples
    /// start..start + n - 1, written straight into the job's levelsDb array of the lane where
    /// it has one (then levels points into it). Lanes a job gives but cannot measure get -120
    /// in its level and peak arrays.
    template <typename LevelSink>
    static void measure(const LevelsJob* jobs, int count, int numSamples, LevelSink&& sink) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
