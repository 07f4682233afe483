#include "engine/stages/VrelMeteringWrapper.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <emmintrin.h>
#include <type_traits>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr int kMaxCoreBlock = 65536;

metering::LevelAndGainReductionMeterCoreConfig coreConfig(double sampleRate, double refreshRateHz,
                                                          double historySeconds, int channels) noexcept
{
    metering::LevelAndGainReductionMeterCoreConfig config;
    config.sampleRate = sampleRate;
    config.attackMs = 5.0;
    config.releaseMs = 1300.0;
    config.grHistorySeconds = historySeconds;
    config.detectorTraceSeconds = historySeconds;
    config.refreshRateHz = refreshRateHz;
    config.channels = channels;
    config.sidechainMode = 0;
    return config;
}

bool inRange(double value, double lo, double hi) noexcept
{
    return std::isfinite(value) && value >= lo && value <= hi;
}

using Wrapper = VrelMeteringWrapper;
using Core = metering::LevelAndGainReductionMeterCore;

/// The twin table that goes with measuring the first M lanes.
template <std::size_t M>
constexpr const std::array<std::size_t, Wrapper::kFollowers>& twinsWhenMeasuring() noexcept
{
    static_assert(M == Wrapper::kFollowers || M == Wrapper::kStereoMeasured || M == Wrapper::kMonoMeasured);
    if constexpr (M == Wrapper::kFollowers)
        return Wrapper::kSelves;
    else if constexpr (M == Wrapper::kStereoMeasured)
        return Wrapper::kStereoTwins;
    else
        return Wrapper::kMonoTwins;
}

/// What the measured lanes found over a block of n frames, in the lanes' layout.
struct LaneLevels
{
    const float* envelope;
    const metering::PeakFollowerBank::LaneFindings& findings;
    const float* peakDb;
    const float* rmsDb;
    int n;
};

/// Follower K takes the outcome and the levels of its measured lane, with M lanes measured.
template <std::size_t M, std::size_t K, bool IsOutput>
[[gnu::always_inline]] inline void applyFollower(Core& core, const LaneLevels& found) noexcept
{
    constexpr std::size_t lane = twinsWhenMeasuring<M>()[K];
    // Only the envelope and the clip finding are taken: the sum has given its level.
    const Core::LevelBlock measured{ found.envelope[lane], 0.0,
                                     std::bit_cast<std::uint32_t>(found.findings.clipMask[lane]) != 0 };
    core.applyLevels(measured, { found.peakDb[lane], found.rmsDb[lane] }, found.n, IsOutput);
}

/// applyFollower for the input and output followers of the mono cores C.
template <std::size_t M, std::size_t... C>
[[gnu::always_inline]] inline void applyMonoFollowers(const std::array<Core*, sizeof...(C)>& cores,
                                                      const LaneLevels& found, std::index_sequence<C...>) noexcept
{
    ((applyFollower<M, Wrapper::kFirstMono + 2 * C, false>(*cores[C], found),
      applyFollower<M, Wrapper::kFirstMono + 2 * C + 1, true>(*cores[C], found)),
     ...);
}
} // namespace

bool VrelMeteringWrapper::isValidPrepare(double sampleRate, int maxBlockSize, double refreshRateHz) noexcept
{
    return inRange(sampleRate, 8000.0, 384000.0) && maxBlockSize >= 1 && maxBlockSize <= kMaxCoreBlock &&
           inRange(refreshRateHz, 15.0, 1000.0);
}

void VrelMeteringWrapper::prepare(double sampleRate, int newMaxBlockSize, double refreshRateHz)
{
    if (!isValidPrepare(sampleRate, newMaxBlockSize, refreshRateHz))
    {
        // The fallback keeps a usable requested block size, so blocks of that size are still
        // metered (the automatic gain-reduction targeting reads these meters).
        const bool blockUsable = newMaxBlockSize >= 1 && newMaxBlockSize <= kMaxCoreBlock;
        newMaxBlockSize = blockUsable ? std::max(newMaxBlockSize, kFallbackBlockSize) : kFallbackBlockSize;
        sampleRate = kFallbackRate;
        refreshRateHz = kFallbackRefreshHz;
    }

    const auto stereoConfig = coreConfig(sampleRate, refreshRateHz, 10.0, 2);
    const auto monoConfig = coreConfig(sampleRate, refreshRateHz, 1.0, 1);
    bool coresReady = mainCore.prepare(stereoConfig);
    for (auto* cores : { &channelCores, &laneCores })
        for (metering::LevelAndGainReductionMeterCore& core : *cores)
            coresReady = coresReady && core.prepare(monoConfig);
    if (!coresReady)
    {
        prepared = false;
        return;
    }

    maxBlockSize = newMaxBlockSize;
    const auto frames = static_cast<std::size_t>(newMaxBlockSize);
    for (std::vector<float>* v : { &interleavedInput, &interleavedOutput, &interleavedSidechain })
        v->assign(2 * frames, 0.0f);
    for (std::vector<float>* v : { &laneInputA, &laneInputB, &laneOutputA, &laneOutputB })
        v->assign(frames, 0.0f);
    prepared = true;
    refreshSnapshot(false);
}

void VrelMeteringWrapper::reset() noexcept
{
    mainCore.reset();
    for (auto* cores : { &channelCores, &laneCores })
        for (metering::LevelAndGainReductionMeterCore& core : *cores)
            core.reset();
    refreshSnapshot(false);
}

namespace
{
/// validateBlock's checks, in line for the block's own ingest.
[[gnu::always_inline]] inline bool blockFits(const MeterInputBlock& block, bool prepared, int maxBlockSize) noexcept
{
    if (!prepared || block.numSamples < 0 || block.numSamples > maxBlockSize)
        return false;
    if (block.channelCount != 1 && block.channelCount != 2)
        return false;
    if (block.input == nullptr || block.output == nullptr || block.sidechain == nullptr ||
        block.gainReductionDb == nullptr)
        return false;
    const bool stereo = block.channelCount == 2;
    const auto usable = [stereo](const float* const* channels)
    { return channels[0] != nullptr && (!stereo || channels[1] != nullptr); };
    return usable(block.input) && usable(block.output) && usable(block.sidechain);
}
} // namespace

bool VrelMeteringWrapper::validateBlock(const MeterInputBlock& block) const noexcept
{
    return blockFits(block, prepared, maxBlockSize);
}

void VrelMeteringWrapper::interleave(const float* const* channels, int channelCount, int numSamples,
                                     std::vector<float>& out) noexcept
{
    const float* left = channels[0];
    const float* right = channelCount == 2 ? channels[1] : channels[0];
    for (int i = 0; i < numSamples; ++i)
    {
        out[2 * static_cast<std::size_t>(i)] = left[i];
        out[2 * static_cast<std::size_t>(i) + 1] = right[i];
    }
}

// In line in ingest, as the next one: they run every block.
[[gnu::always_inline]] inline std::array<const float*, 2> VrelMeteringWrapper::laneSignals(const float* const* channels,
                                                             std::uint32_t channelCount, int n,
                                                             std::vector<float>& laneA,
                                                             std::vector<float>& laneB) const noexcept
{
    const float* left = channels[0];
    if (laneMode != 2)
        return { left, channelCount == 2 ? channels[1] : left }; // the lanes are the channels
    if (channelCount == 1)
    {
        // Mono in M/S: all of it is mid, the side is silent.
        std::fill(laneB.begin(), laneB.begin() + n, 0.0f);
        return { left, laneB.data() };
    }
    const float* right = channels[1];
    for (int i = 0; i < n; ++i)
    {
        laneA[static_cast<std::size_t>(i)] = (left[i] + right[i]) * 0.5f;
        laneB[static_cast<std::size_t>(i)] = (left[i] - right[i]) * 0.5f;
    }
    return { laneA.data(), laneB.data() };
}

std::array<metering::LevelAndGainReductionMeterCore::BallisticEnvelope*, VrelMeteringWrapper::kFollowers>
VrelMeteringWrapper::followerEnvelopes() noexcept
{
    return { &mainCore.inputEnvelope,         &mainCore.outputEnvelope,         &mainCore.sidechainEnvelope,
             &channelCores[0].inputEnvelope,  &channelCores[0].outputEnvelope,  &channelCores[1].inputEnvelope,
             &channelCores[1].outputEnvelope, &laneCores[0].inputEnvelope,      &laneCores[0].outputEnvelope,
             &laneCores[1].inputEnvelope,     &laneCores[1].outputEnvelope };
}

[[gnu::always_inline]] inline std::uint64_t VrelMeteringWrapper::preparesOfCores() const noexcept
{
    return mainCore.getPrepareCount() + channelCores[0].getPrepareCount() + channelCores[1].getPrepareCount() +
           laneCores[0].getPrepareCount() + laneCores[1].getPrepareCount();
}

void VrelMeteringWrapper::takeCoefficients() noexcept
{
    followerEnvelope = followerEnvelopes();
    coresInOrder = { &mainCore, &channelCores[0], &channelCores[1], &laneCores[0], &laneCores[1] };
    lanesOwner = this;
    const auto& envelopes = followerEnvelope;
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    monoCoefficientsShared = true;
    for (std::size_t k = 0; k < kFollowers; ++k)
    {
        followerLanes.attack[k] = envelopes[k]->attackCoefficient;
        followerLanes.release[k] = envelopes[k]->releaseCoefficient;
        if (k >= kFirstMono)
            monoCoefficientsShared = monoCoefficientsShared &&
                                     bits(followerLanes.attack[k]) == bits(followerLanes.attack[kFirstMono]) &&
                                     bits(followerLanes.release[k]) == bits(followerLanes.release[kFirstMono]);
    }
    lanesPrepareCount = preparesOfCores();
}

int VrelMeteringWrapper::measuredFollowers(bool stereo, bool lanesAreChannels) const noexcept
{
    constexpr int kAll = static_cast<int>(kFollowers);
    if (!lanesAreChannels || !monoCoefficientsShared)
        return kAll;
    // The twin tables compared as bits four lanes at a time: lanes 7..10 against lanes 3..6
    // (stereo) or 3, 4, 3, 4 (mono), and for mono also lanes 5, 6 against 3, 4 (lanes 3, 4 match
    // themselves).
    constexpr auto twinsInGroups = []
    {
        bool ok = kStereoMeasured == 7 && kMonoMeasured == 5;
        for (std::size_t k = 0; k < kFollowers; ++k)
        {
            ok = ok && kStereoTwins[k] == (k < 7 ? k : k - 4);
            ok = ok && kMonoTwins[k] == (k < 5 ? k : 3 + (k - 3) % 2);
        }
        return ok;
    };
    static_assert(twinsInGroups(), "the vector comparison below follows the twin tables");
    const float* envelope = followerLanes.envelope.data();
    const __m128i channels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(envelope + 3));
    const __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(envelope + 7));
    __m128i same;
    if (stereo)
        same = _mm_cmpeq_epi32(rest, channels);
    else
    {
        const __m128i firstChannel = _mm_shuffle_epi32(channels, _MM_SHUFFLE(1, 0, 1, 0));
        same = _mm_and_si128(_mm_cmpeq_epi32(rest, firstChannel), _mm_cmpeq_epi32(channels, firstChannel));
    }
    if (_mm_movemask_epi8(same) != 0xffff)
        return kAll;
    return static_cast<int>(stereo ? kStereoMeasured : kMonoMeasured);
}

void VrelMeteringWrapper::ingest(const MeterInputBlock& block, bool safetyActive) noexcept
{
    const int n = block.numSamples;
    // validateBlock keeps n within the cores' block lengths: said here too, so that the cores'
    // own checks of it fold away.
    if (n < 1 || n > kMaxCoreBlock || !blockFits(block, prepared, maxBlockSize))
        return;
    const bool stereo = block.channelCount == 2;
    // A mono block meters channel 0 twice.
    const float* inputLeft = block.input[0];
    const float* inputRight = stereo ? block.input[1] : inputLeft;
    const float* outputLeft = block.output[0];
    const float* outputRight = stereo ? block.output[1] : outputLeft;
    const float* sidechainLeft = block.sidechain[0];
    const float* sidechainRight = stereo ? block.sidechain[1] : sidechainLeft;

    laneMode = block.laneMode;
    const auto in = laneSignals(block.input, block.channelCount, n, laneInputA, laneInputB);
    const auto out = laneSignals(block.output, block.channelCount, n, laneOutputA, laneOutputB);

    // The peak followers of all five cores run side by side, in lanes kept between blocks; each
    // core then takes its results as its own ingest would have produced them. The followers
    // that read two channels share the first vector group.
    using Bank = metering::PeakFollowerBank;
    if (preparesOfCores() != lanesPrepareCount || lanesOwner != this)
        takeCoefficients();
    // Lanes past the followers keep the null channels of a fresh Lanes: only the first 11 change.
    // Written in place: a copy through a local array costs a second walk of the pointers.
    auto& first = followerLanes.first;
    first[0] = inputLeft;
    first[1] = outputLeft;
    first[kSidechain] = sidechainLeft;
    first[3] = inputLeft;
    first[4] = outputLeft;
    first[5] = inputRight;
    first[6] = outputRight;
    first[7] = in[0];
    first[8] = out[0];
    first[9] = in[1];
    first[10] = out[1];
    // Straight from the cores' members: no pointer to follow per lane.
    const std::array<Core*, 4> monoCores{ &channelCores[0], &channelCores[1], &laneCores[0], &laneCores[1] };
    followerLanes.envelope[0] = mainCore.inputEnvelope.value;
    followerLanes.envelope[1] = mainCore.outputEnvelope.value;
    followerLanes.envelope[kSidechain] = mainCore.sidechainEnvelope.value;
    for (std::size_t c = 0; c < monoCores.size(); ++c)
    {
        followerLanes.envelope[kFirstMono + 2 * c] = monoCores[c]->inputEnvelope.value;
        followerLanes.envelope[kFirstMono + 2 * c + 1] = monoCores[c]->outputEnvelope.value;
    }
    // Only the stereo core's followers read a second channel (the other lanes keep null).
    followerLanes.second[0] = inputRight;
    followerLanes.second[1] = outputRight;
    followerLanes.second[kSidechain] = sidechainRight;

    // A follower that reads the same channel from the same state as another computes that one's
    // outcome bit for bit (a lane that is a channel, a mono block's second channel): the twins
    // are then measured once. The mono followers share their coefficients (one config).
    const bool lanesAreChannels =
        in[0] == inputLeft && in[1] == inputRight && out[0] == outputLeft && out[1] == outputRight;
    const int measured = measuredFollowers(stereo, lanesAreChannels);
    Bank::LaneFindings findings; // runLanes writes the lanes of its vector groups
    const bool silent = Bank::runLanes(followerLanes, measured, n, findings);

    // The measured followers' envelopes and roots mean square to dBFS, straight from the lanes
    // (the sidechain's root is never read). The same envelope and sum give the same levels, so a
    // twin takes its twin's. A silent block on resting envelopes leaves 0 everywhere: silence.
    const auto m = static_cast<std::size_t>(measured);
    alignas(32) std::array<float, Bank::Lanes::kCount> peakDb; // written up to m, or its whole eights
    alignas(32) std::array<float, Bank::Lanes::kCount> rmsDb;
    if (silent)
    {
        peakDb.fill(Core::kSilenceDb);
        rmsDb.fill(Core::kSilenceDb);
    }
    else
        Core::levelsDbOfLanes(followerLanes.envelope.data(), findings.sumSquares.data(), kFollowerChannels.data(),
                              n, measured, peakDb.data(), rmsDb.data());
    const LaneLevels found{ followerLanes.envelope.data(), findings, peakDb.data(), rmsDb.data(), n };

    // Follower k takes the outcome and levels of its measured lane: itself, or its twin (a
    // measured lane is its own twin in the tables). The count of measured lanes names the table,
    // so each case is built with its lanes known.
    const auto applyAll = [&](auto measuredLanes)
    {
        constexpr std::size_t kMeasured = decltype(measuredLanes)::value;
        applyFollower<kMeasured, 0, false>(mainCore, found);
        applyFollower<kMeasured, 1, true>(mainCore, found);
        mainCore.applySidechainEnvelope(found.envelope[kSidechain], peakDb[kSidechain]);
        mainCore.recordGainReductionBlock(block.gainReductionDb, n); // the block's close publishes it
        applyMonoFollowers<kMeasured>(monoCores, found, std::make_index_sequence<4>{});
    };
    if (m == kFollowers)
        applyAll(std::integral_constant<std::size_t, kFollowers>{});
    else if (stereo)
        applyAll(std::integral_constant<std::size_t, kStereoMeasured>{});
    else
        applyAll(std::integral_constant<std::size_t, kMonoMeasured>{});
    Core::advanceBlocks(coresInOrder.data(), coresInOrder.size(), n); // each core publishes its block
    refreshSnapshot(safetyActive);
}

void VrelMeteringWrapper::refreshSnapshot(bool safetyActive) noexcept
{
    // The cores have just published their working values, and this thread is their writer: the
    // values are what a fresh snapshot() of each would return, without the reader's round trip.
    current.inputPeakDb = mainCore.inputPeakDb;
    current.outputPeakDb = mainCore.outputPeakDb;
    current.inputRmsDb = mainCore.inputRmsDb;
    current.outputRmsDb = mainCore.outputRmsDb;
    for (std::size_t k = 0; k < 2; ++k)
    {
        current.channelInputPeakDb[k] = channelCores[k].inputPeakDb;
        current.channelOutputPeakDb[k] = channelCores[k].outputPeakDb;
        current.laneInputRmsDb[k] = laneCores[k].inputRmsDb;
        current.laneOutputRmsDb[k] = laneCores[k].outputRmsDb;
    }
    current.sidechainLevelDb = mainCore.sidechainLevelDb;
    current.gainReductionDb = mainCore.gainReductionDb;
    current.outputClipped = mainCore.clipped;
    current.safetyActive = safetyActive;
}
} // namespace tarvesh::dunmeresaucebuscomp
