#pragma once

#include "dsp/metering/LevelAndGainReductionMeterCore.h"
#include "dsp/metering/LevelAndGainReductionMeterCoreConfig.h"
#include "dsp/metering/PeakFollowerBank.h"
#include "engine/stages/MeterSnapshot.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
/// One block for the meters.
struct MeterInputBlock
{
    const float* const* input = nullptr;     ///< the dry signal after the input trim
    const float* const* output = nullptr;    ///< the host's output after the output safety pass
    const float* const* sidechain = nullptr; ///< the filtered detector feed
    const float* gainReductionDb = nullptr;  ///< one value per sample, dB, 0 or more
    std::uint32_t channelCount = 0;          ///< 1 or 2
    int numSamples = 0;
    std::uint8_t laneMode = 0; ///< 0 Stereo Linked, 1 L/R, 2 M/S
};

/// Turns each processed block into the level picture for the telemetry: main input and output
/// peak and RMS, per-channel peaks, per-lane RMS (mid and side in M/S mode), sidechain level, gain
/// reduction, a latched output clip flag and the safety flag. Feeds five meter cores: one for the
/// stereo picture, one per channel, one per lane. prepare and reset on the message thread, the
/// rest on the audio thread.
class VrelMeteringWrapper
{
public:
    static constexpr double kFallbackRate = 48000.0;
    static constexpr int kFallbackBlockSize = 512;
    static constexpr double kFallbackRefreshHz = 60.0;

    /// Prepares the cores and sizes the work vectors (allocates). Unusable values are replaced
    /// by 48000 Hz, 60 Hz and a block limit of 512, or the requested block size when that is
    /// usable and larger. A core that refuses leaves the stage unprepared. Message thread.
    void prepare(double sampleRate, int maxBlockSize, double refreshRateHz);

    /// True when the rate is within 8000..384000 Hz, the block size 1..65536 and the refresh rate
    /// 15..1000 Hz.
    static bool isValidPrepare(double sampleRate, int maxBlockSize, double refreshRateHz) noexcept;

    /// Clears the meters (levels -160, gain reduction 0, clip flag off, safety flag off).
    void reset() noexcept;

    /// Meters one block; nothing for an empty or unusable block. Audio thread.
    void ingest(const MeterInputBlock& block, bool safetyActive) noexcept;

    /// The picture after the last ingest (or reset), in place: the next ingest or reset rewrites
    /// it. Audio thread.
    const MeterSnapshot& snapshot() const noexcept { return current; }

    /// True when ingest can use the block.
    bool validateBlock(const MeterInputBlock& block) const noexcept;

    /// numSamples frames of two samples into out: (channel 0, channel 1), or channel 0 twice for
    /// one channel. out must hold 2 x numSamples floats.
    static void interleave(const float* const* channels, int channelCount, int numSamples,
                           std::vector<float>& out) noexcept;

    /// Rebuilds the picture from the cores.
    void refreshSnapshot(bool safetyActive) noexcept;

    metering::LevelAndGainReductionMeterCore mainCore;
    std::array<metering::LevelAndGainReductionMeterCore, 2> channelCores; ///< channel 1, channel 2
    std::array<metering::LevelAndGainReductionMeterCore, 2> laneCores;    ///< lane A, lane B
    std::uint8_t laneMode = 0;
    MeterSnapshot current{};
    std::vector<float> interleavedInput;
    std::vector<float> interleavedOutput;
    std::vector<float> interleavedSidechain;
    std::vector<float> laneInputA;
    std::vector<float> laneInputB;
    std::vector<float> laneOutputA;
    std::vector<float> laneOutputB;
    int maxBlockSize = 0;
    bool prepared = false;

    /// The eleven peak followers in their lanes: the stereo core's input, output and sidechain,
    /// then input and output of channel 1, channel 2, lane A and lane B. Coefficients are taken
    /// from the cores when their prepares change; envelopes and channels every block.
    static constexpr std::size_t kFollowers = 11;
    static constexpr std::size_t kSidechain = 2;
    static constexpr std::size_t kFirstMono = 3;
    /// With lanes that are the channels, the followers past the first 7 (stereo) or 5 (mono) are
    /// twins: each reads what the lane named here reads.
    static constexpr std::size_t kStereoMeasured = 7;
    static constexpr std::size_t kMonoMeasured = 5;
    static constexpr std::array<std::size_t, kFollowers> kStereoTwins{ 0, 1, 2, 3, 4, 5, 6, 3, 4, 5, 6 };
    static constexpr std::array<std::size_t, kFollowers> kMonoTwins{ 0, 1, 2, 3, 4, 3, 4, 3, 4, 3, 4 };
    static constexpr std::array<std::size_t, kFollowers> kSelves{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    /// The channels each lane's follower reads per frame (the stereo core's two, the others'
    /// one; the free lanes' count only keeps their unread levels finite).
    static constexpr std::array<int, metering::PeakFollowerBank::Lanes::kCount> kFollowerChannels{
        2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
    };
    metering::PeakFollowerBank::Lanes followerLanes;
    /// followerEnvelopes() as of takeCoefficients, for the object at lanesOwner.
    std::array<metering::LevelAndGainReductionMeterCore::BallisticEnvelope*, kFollowers> followerEnvelope{};
    /// The five cores, stereo first, for the object at lanesOwner: their blocks close in one pass.
    std::array<metering::LevelAndGainReductionMeterCore*, 5> coresInOrder{};
    const VrelMeteringWrapper* lanesOwner = nullptr;
    std::uint64_t lanesPrepareCount = 0; ///< the cores' prepares the coefficients were taken at
    bool monoCoefficientsShared = false;  ///< every mono follower has the same coefficients

private:
    /// The followers' envelopes in lane order.
    std::array<metering::LevelAndGainReductionMeterCore::BallisticEnvelope*, kFollowers> followerEnvelopes() noexcept;
    /// The sum of the cores' prepare counts: it grows with any core's prepare.
    std::uint64_t preparesOfCores() const noexcept;
    /// Takes the envelope pointers and the coefficients from the cores into the lanes.
    void takeCoefficients() noexcept;
    /// How many leading lanes are measured: 11, or 7 (stereo) or 5 (mono) when every follower
    /// past them holds its twin's envelope bit for bit.
    int measuredFollowers(bool stereo, bool lanesAreChannels) const noexcept;

    /// Fills the lane signals of one side (input or output); returns lane A and lane B.
    std::array<const float*, 2> laneSignals(const float* const* channels, std::uint32_t channelCount, int n,
                                            std::vector<float>& laneA,
                                            std::vector<float>& laneB) const noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
