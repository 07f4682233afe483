// The engine against everything a host or a project file could throw at it: random parameter
// snapshots (codes out of range, non-finite values, odd switch bytes), hostile signals, odd and
// unusable sample rates and block sizes, mono and stereo, with and without a sidechain. The
// output must stay finite and bounded, the engine must come back to normal output afterwards,
// and processing must neither allocate nor lock.
#include "engine/core/VrelPluginCore.h"

#include "support/AllocationAndLockCounter.h"
#include "support/EngineHarness.h"
#include "support/NonFiniteFloats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using test_support::AllocationAndLockCounts;

/// Every gain the parameters allow in a row (two trims, band makeup, runtime makeup offset,
/// automatic makeup, makeup gain, colour: about +165 dB) stays below this, so an output beyond
/// it times the input would be a runaway.
constexpr double kLargestChainGain = 1.0e9;
/// The longest a scenario may take to return to normal output, in seconds of audio at 44.1 kHz
/// or above. The ballistics never run slower than 44.1 kHz, so at lower rates their times
/// stretch by 44100 / rate and so does this limit.
constexpr double kLongestRecoveryS = 15.0;

/// A random float for a parameter: usually in a plausible range, sometimes far out of it or not
/// finite at all.
float hostileFloat(std::mt19937& rng, float lo, float hi)
{
    const int pick = static_cast<int>(rng() % 16u);
    switch (pick)
    {
        case 0: return kNaN;
        case 1: return kInf;
        case 2: return -kInf;
        case 3: return 1.0e30f;
        case 4: return -1.0e30f;
        case 5: return lo - 1000.0f;
        case 6: return hi + 1000.0f;
        default: return std::uniform_real_distribution<float>(lo, hi)(rng);
    }
}

/// A random code: usually in range, sometimes negative, large or far beyond 8 bits.
std::int32_t hostileCode(std::mt19937& rng, std::int32_t highest)
{
    const int pick = static_cast<int>(rng() % 10u);
    switch (pick)
    {
        case 0: return -1;
        case 1: return std::numeric_limits<std::int32_t>::min();
        case 2: return std::numeric_limits<std::int32_t>::max();
        case 3: return static_cast<std::int32_t>(rng() % 1000u);
        case 4: return 256 + static_cast<std::int32_t>(rng() % 3u);
        default: return static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(highest + 1));
    }
}

/// A switch byte other than 0 and 1 now and then.
void hostileBool(std::mt19937& rng, bool& flag)
{
    const unsigned char byte = (rng() % 4u == 0) ? static_cast<unsigned char>(rng() % 256u)
                                                 : static_cast<unsigned char>(rng() % 2u);
    std::memcpy(&flag, &byte, 1);
}

VrelParameters hostileSnapshot(std::mt19937& rng)
{
    VrelParameters p = makeDefaultVrelParameters();
    p.bypass = hostileCode(rng, 1);
    p.inputTrimDb = hostileFloat(rng, -24.0f, 24.0f);
    p.outputTrimDb = hostileFloat(rng, -24.0f, 24.0f);
    p.thresholdDbfs = hostileFloat(rng, -40.0f, 20.0f);
    p.ratio = hostileCode(rng, 6);
    p.attack = hostileCode(rng, 6);
    p.release = hostileCode(rng, 6);
    p.kneeDb = hostileFloat(rng, 0.0f, 12.0f);
    p.makeupGainDb = hostileFloat(rng, -12.0f, 24.0f);
    p.autoMakeup = hostileCode(rng, 1);
    p.dryWetPct = hostileFloat(rng, 0.0f, 100.0f);
    p.detectorSource = hostileCode(rng, 1);
    p.sidechainHpf = hostileCode(rng, 8);
    p.sidechainTiltDbPerOct = hostileFloat(rng, -6.0f, 6.0f);
    p.sidechainListen = hostileCode(rng, 1);
    p.detectorMode = hostileCode(rng, 2);
    p.channelMode = hostileCode(rng, 2);
    p.stereoLinkPct = hostileFloat(rng, 0.0f, 100.0f);
    p.midThresholdOffsetDb = hostileFloat(rng, -12.0f, 12.0f);
    p.sideThresholdOffsetDb = hostileFloat(rng, -12.0f, 12.0f);
    p.msListen = hostileCode(rng, 2);
    p.colorMode = hostileCode(rng, 3);
    p.drivePct = hostileFloat(rng, 0.0f, 100.0f);
    p.quality = hostileCode(rng, 3);
    for (VrelBandParameters& b : p.bands)
    {
        b.thresholdDb = hostileFloat(rng, -40.0f, 20.0f);
        b.ratio = hostileCode(rng, 6);
        b.attack = hostileCode(rng, 6);
        b.release = hostileCode(rng, 6);
        b.makeupDb = hostileFloat(rng, -12.0f, 24.0f);
        b.mixPct = hostileFloat(rng, 0.0f, 100.0f);
        b.targetGrDb = hostileFloat(rng, 0.0f, 12.0f);
        b.autoGr = hostileCode(rng, 1);
        b.autoMakeupOffsetDb = hostileFloat(rng, -24.0f, 24.0f);
        hostileBool(rng, b.mute);
        hostileBool(rng, b.solo);
        b.autoThresholdOffsetDb = hostileFloat(rng, -60.0f, 60.0f);
    }
    p.bandLowEnable = hostileCode(rng, 1);
    p.bandHighEnable = hostileCode(rng, 1);
    p.crossoverALowMidHz = hostileFloat(rng, 20.0f, 700.0f);
    p.crossoverAMidHighHz = hostileFloat(rng, 500.0f, 20000.0f);
    p.crossoverBLowMidHz = hostileFloat(rng, 20.0f, 700.0f);
    p.crossoverBMidHighHz = hostileFloat(rng, 500.0f, 20000.0f);
    return p;
}

enum class SignalKind
{
    Sine,
    Noise,
    Silence,
    NotANumber,
    Infinity,
    Huge,
    Denormal,
    FullScaleSquare,
    DirectCurrent,
    Garbage,
    kCount
};

/// Fills n samples of a hostile (or harmless) signal; `phase` carries on between blocks.
void fillSignal(SignalKind kind, float* x, int n, std::mt19937& rng, std::int64_t& phase, double rate)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < n; ++i, ++phase)
    {
        const double t = static_cast<double>(phase) / rate;
        switch (kind)
        {
            case SignalKind::Sine:
                x[i] = static_cast<float>(0.7 * std::sin(2.0 * std::numbers::pi * 997.0 * t));
                break;
            case SignalKind::Noise: x[i] = unit(rng); break;
            case SignalKind::Silence: x[i] = 0.0f; break;
            case SignalKind::NotANumber: x[i] = (phase % 7 == 0) ? kNaN : unit(rng); break;
            case SignalKind::Infinity: x[i] = (phase % 2 == 0) ? kInf : -kInf; break;
            case SignalKind::Huge: x[i] = (phase % 2 == 0) ? 1.0e30f : -1.0e30f; break;
            case SignalKind::Denormal: x[i] = (phase % 2 == 0) ? 1.0e-40f : -3.0e-42f; break;
            case SignalKind::FullScaleSquare: x[i] = std::fmod(t * 80.0, 1.0) < 0.5 ? 1.0f : -1.0f; break;
            case SignalKind::DirectCurrent: x[i] = 0.99f; break;
            default:
            {
                const float choices[] = { kNaN, kInf, -kInf, 1.0e30f, -1.0e-39f, 0.0f, unit(rng), 1.0f };
                x[i] = choices[rng() % 8u];
            }
        }
    }
}

/// The largest finite magnitude of n samples (0 when none is finite).
float finitePeak(const float* x, int n)
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(x[i]))
            peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

struct Scenario
{
    double sampleRate;
    int preparedBlock;
    int channels;
    int sidechainChannels;
    std::uint32_t seed;
};

/// Host buffers that live through a scenario, sized once before any counted call.
struct HostBuffers
{
    HostBuffers(int capacity, int channels, int sidechainChannels)
        : main(2, std::vector<float>(static_cast<std::size_t>(capacity))),
          key(2, std::vector<float>(static_cast<std::size_t>(capacity))), mainCount(channels),
          keyCount(sidechainChannels)
    {
        for (int c = 0; c < 2; ++c)
        {
            mainPointers[c] = main[static_cast<std::size_t>(c)].data();
            keyPointers[c] = key[static_cast<std::size_t>(c)].data();
        }
    }

    VrelProcessBlock block(int n) const
    {
        return { mainPointers, keyCount > 0 ? keyPointers : nullptr, mainCount, keyCount, n };
    }

    std::vector<std::vector<float>> main;
    std::vector<std::vector<float>> key;
    float* mainPointers[2]{};
    const float* keyPointers[2]{};
    int mainCount;
    int keyCount;
};

class VrelPluginCoreTortureTest : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(VrelPluginCoreTortureTest, SurvivesHostileInputWithoutAllocatingOrLocking)
{
    const Scenario s = GetParam();
    std::mt19937 rng(s.seed);
    VrelPluginCore core;
    core.prepare(s.sampleRate, s.preparedBlock);
    const int maxBlock = core.signalPath.maxBlockSize;
    const double rate = core.signalPath.sampleRate;
    HostBuffers host(maxBlock + 1, s.channels, s.sidechainChannels);
    AllocationAndLockCounts counted;
    const auto countedCall = [&](auto&& call)
    {
        test_support::startCounting();
        call();
        const AllocationAndLockCounts c = test_support::stopCounting();
        counted.allocations += c.allocations;
        counted.locks += c.locks;
    };

    // Hostile phase: about a third of a second of programme (at least 40 blocks).
    std::int64_t mainPhase = 0;
    std::int64_t keyPhase = 0;
    float inputPeak = 1.0f;
    const auto hostileFrames = static_cast<std::int64_t>(rate / 3.0);
    std::int64_t frames = 0;
    for (int blockIndex = 0; frames < hostileFrames || blockIndex < 40; ++blockIndex)
    {
        if (blockIndex % 8 == 0)
        {
            const VrelParameters snapshot = hostileSnapshot(rng);
            countedCall([&] { core.setParameterSnapshot(snapshot); });
        }
        if (blockIndex % 8 == 4)
            core.handOverParameterSnapshot(hostileSnapshot(rng)); // from "another thread"

        const auto kind = static_cast<SignalKind>(rng() % static_cast<unsigned>(SignalKind::kCount));
        const auto keyKind = static_cast<SignalKind>(rng() % static_cast<unsigned>(SignalKind::kCount));
        // Every 13th block is one sample longer than prepared and must be refused.
        const int n = blockIndex % 13 == 12 ? maxBlock + 1
                                            : static_cast<int>(rng() % static_cast<unsigned>(maxBlock + 1));
        for (std::size_t c = 0; c < 2; ++c)
        {
            std::int64_t p = mainPhase;
            fillSignal(kind, host.main[c].data(), n, rng, p, rate);
            std::int64_t q = keyPhase;
            fillSignal(keyKind, host.key[c].data(), n, rng, q, rate);
        }
        mainPhase += n;
        keyPhase += n;
        for (int c = 0; c < 2; ++c)
        {
            inputPeak = std::max(inputPeak, finitePeak(host.main[static_cast<std::size_t>(c)].data(), n));
            inputPeak = std::max(inputPeak, finitePeak(host.key[static_cast<std::size_t>(c)].data(), n));
        }
        const std::vector<float> before = host.main[0];

        countedCall([&] { core.process(host.block(n)); });

        if (n > maxBlock)
        {
            // A block longer than prepared is refused: the host's samples stay as they were.
            ASSERT_EQ(std::memcmp(before.data(), host.main[0].data(), before.size() * sizeof(float)), 0);
            continue;
        }
        frames += n;
        for (int c = 0; c < s.channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float y = host.main[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
                ASSERT_TRUE(std::isfinite(y)) << "block " << blockIndex << " channel " << c << " sample " << i;
                ASSERT_LE(std::fabs(y), kLargestChainGain * inputPeak) << "block " << blockIndex;
            }
    }

    // Recovery: sane settings and a -20 dBFS sine, which a fresh engine passes unchanged (it
    // stays below the default threshold). A reduction of hundreds of dB from a 1e30 input takes
    // the compressor's programme-dependent release several seconds; the engine must be back to
    // normal within kLongestRecoveryS, for two 100 ms stretches in a row.
    const VrelParameters defaults = makeDefaultVrelParameters();
    countedCall([&] { core.setParameterSnapshot(defaults); });
    const int stretch = static_cast<int>(rate * 0.1);
    const int block = std::max(1, std::min(maxBlock, 1024));
    std::int64_t phase = 0;
    int normalStretches = 0;
    int stretches = 0;
    const int longestRecovery = static_cast<int>(kLongestRecoveryS * 10.0 * std::max(1.0, 44100.0 / rate));
    for (; stretches < longestRecovery && normalStretches < 2; ++stretches)
    {
        double inSquares = 0.0;
        double outSquares = 0.0;
        float outPeak = 0.0f;
        for (int done = 0; done < stretch; done += block)
        {
            const int n = std::min(block, stretch - done);
            for (std::size_t c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    host.main[c][static_cast<std::size_t>(i)] = static_cast<float>(
                        0.1 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(phase + i) / rate));
            phase += n;
            for (int i = 0; i < n; ++i)
            {
                const double x = host.main[0][static_cast<std::size_t>(i)];
                inSquares += x * x;
            }
            countedCall([&] { core.process(host.block(n)); });
            for (int i = 0; i < n; ++i)
            {
                const float y = host.main[0][static_cast<std::size_t>(i)];
                ASSERT_TRUE(std::isfinite(y));
                outSquares += static_cast<double>(y) * y;
                outPeak = std::max(outPeak, std::fabs(y));
            }
        }
        const bool normal = outSquares > 0.0 && std::fabs(10.0 * std::log10(outSquares / inSquares)) < 0.5
                            && outPeak < 0.11f;
        normalStretches = normal ? normalStretches + 1 : 0;
    }
    EXPECT_EQ(normalStretches, 2) << "not back to normal after " << stretches * 0.1 << " s";
    RecordProperty("recovery_s", std::to_string(stretches * 0.1));

    EXPECT_EQ(counted.allocations, 0);
    EXPECT_EQ(counted.locks, 0);
}

std::vector<Scenario> scenarios()
{
    const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                             192000.0, 384000.0, 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity() };
    // Tiny blocks at the low rates keep the run short; 0, 9000 and -5 are unusable sizes.
    const int blocks[] = { 1, 7, 64, 512, 480, 1024, 4096, 2048, 8192, 8192, 9000, 0, -5, 333 };
    std::vector<Scenario> list;
    for (std::size_t i = 0; i < std::size(rates); ++i)
    {
        const int channels = 1 + static_cast<int>(i % 2);
        list.push_back(
            { rates[i], blocks[i], channels, static_cast<int>(i % 3), 1000u + static_cast<std::uint32_t>(i) });
        // A second host for each rate up to 96 kHz (the highest rates cost the most time).
        if (!(rates[i] > 96000.0))
            list.push_back({ rates[i], blocks[(i + 5) % std::size(blocks)], 3 - channels,
                             static_cast<int>((i + 1) % 3), 2000u + static_cast<std::uint32_t>(i) });
    }
    return list;
}

/// A readable test name: rate, prepared block size, main and sidechain channel counts.
std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info)
{
    const Scenario& s = info.param;
    std::string rate;
    if (std::isnan(s.sampleRate))
        rate = "NaN";
    else if (std::isinf(s.sampleRate))
        rate = "Infinite";
    else
        rate = (s.sampleRate < 0.0 ? "Minus" : "") + std::to_string(static_cast<long>(std::fabs(s.sampleRate)));
    const std::string block = (s.preparedBlock < 0 ? "Minus" : "") + std::to_string(std::abs(s.preparedBlock));
    return "Rate" + rate + "Block" + block + (s.channels == 1 ? "Mono" : "Stereo") + "Key"
           + std::to_string(s.sidechainChannels);
}

INSTANTIATE_TEST_SUITE_P(Hosts, VrelPluginCoreTortureTest, ::testing::ValuesIn(scenarios()), scenarioName);

TEST(AllocationAndLockCounterTest, SeesAllocationsAndLocks)
{
    std::mutex mutex;
    test_support::startCounting();
    {
        std::vector<int> grown(1000, 1);
        // Keeps the optimiser from removing the allocation.
        asm volatile("" : : "g"(grown.data()) : "memory");
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(grown[999], 1);
    }
    const AllocationAndLockCounts c = test_support::stopCounting();
    EXPECT_GE(c.allocations, 1);
    EXPECT_GE(c.frees, 1);
    EXPECT_GE(c.locks, 1);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
