// Pins every value the engine publishes (telemetry, band gain reduction, the meter cores'
// snapshots and histories) over fixed runs, so that work on how they are computed cannot change
// a single bit of them.
#include "engine/core/VrelPluginCore.h"
#include "parameters/VrelFactoryPresets.h"

#include "support/EngineHarness.h"
#include "support/EngineTestConstants.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using test_support::noiseSignal;
using test_support::Signal;

/// Host block lengths, used in turn: short, odd, full and single-sample blocks.
constexpr std::array<int, 7> kBlockLengths{ 64, 17, 512, 128, 1, 333, 96 };

/// FNV-1a over the bit patterns of everything added.
struct PublishedHash
{
    std::uint64_t value = 14695981039346656037ull;

    void addBits(std::uint64_t bits)
    {
        for (int i = 0; i < 8; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
    void add(float x) { addBits(std::bit_cast<std::uint32_t>(x)); }
    void add(bool b) { addBits(b ? 1u : 0u); }

    void add(const VrelTelemetrySnapshot& t)
    {
        for (float x : { t.inputPeakDb, t.outputPeakDb, t.inputRmsDb, t.outputRmsDb, t.channelInputPeakDb[0],
                         t.channelInputPeakDb[1], t.channelOutputPeakDb[0], t.channelOutputPeakDb[1],
                         t.laneInputRmsDb[0], t.laneInputRmsDb[1], t.laneOutputRmsDb[0], t.laneOutputRmsDb[1],
                         t.gainReductionDb, t.sidechainLevelDb })
            add(x);
        for (bool b : { t.outputClipped, t.safetyActive, t.externalSidechainMissing, t.stateMissingParameters })
            add(b);
        for (std::uint8_t code :
             { t.qualityCode, t.detectorSourceCode, t.channelModeCode, t.colorModeCode, t.routeCode })
            addBits(code);
    }

    void add(const metering::MeterCoreSnapshot& s)
    {
        for (float x : { s.inputPeakDb, s.inputRmsDb, s.outputPeakDb, s.outputRmsDb, s.gainReductionDb,
                         s.sidechainLevelDb, s.transferInputDb, s.transferOutputDb })
            add(x);
        add(s.clipped);
        addBits(s.grHistoryWriteCount);
        addBits(s.detectorTraceWriteCount);
        addBits(s.totalSamples);
    }

    void add(const metering::HistorySnapshot& h)
    {
        for (const metering::HistoryBin& bin : h.bins)
        {
            add(bin.minDb);
            add(bin.maxDb);
            addBits(bin.endSample);
        }
        addBits(h.writeCount);
        addBits(h.totalSamples);
    }
};

/// Noise whose level wanders from silence to above full scale, with a silent stretch, a clipped
/// stretch and one NaN (which starts the safety mute).
Signal programme(int channels, std::uint32_t seed)
{
    constexpr int kLength = 48000;
    Signal s = noiseSignal(seed, 1.0, kLength, channels);
    for (auto& x : s.channels)
    {
        for (int i = 0; i < kLength; ++i)
        {
            const float level = i < 6000    ? 0.05f
                                : i < 9000  ? 0.0f // digital silence
                                : i < 20000 ? 0.6f
                                : i < 21000 ? 1.8f // clips
                                : i < 30000 ? 0.25f
                                            : 0.001f * static_cast<float>(i % 700);
            x[static_cast<std::size_t>(i)] *= level;
        }
        x[25000] = std::numeric_limits<float>::quiet_NaN();
    }
    return s;
}

struct PublishedCase
{
    const char* name;
    unsigned int preset;
    int channelMode; ///< -1 keeps the preset's
    int channels;
    bool externalKey;
    std::uint64_t expected;
};

/// Runs the case through a prepared core, block by block, hashing what every block publishes.
std::uint64_t publishedHash(const PublishedCase& c)
{
    VrelPluginCore core;
    core.prepare(kRate, kMaxBlock);
    VrelParameters params = makeFactoryPresetParameters(detail::kFactoryPresets[c.preset]);
    if (c.channelMode >= 0)
        params.channelMode = c.channelMode;
    if (c.externalKey)
        params.detectorSource = 1;
    core.setParameterSnapshot(params);

    Signal audio = programme(c.channels, 11u + c.preset);
    const Signal key = noiseSignal(5u, 0.3, audio.length(), 2);
    PublishedHash hash;
    VrelTelemetrySnapshot lastGood;
    const int n = audio.length();
    std::size_t turn = 0;
    for (int start = 0; start < n; ++turn)
    {
        const int count = std::min(kBlockLengths[turn % kBlockLengths.size()], n - start);
        float* main[2] = { nullptr, nullptr };
        for (int ch = 0; ch < c.channels; ++ch)
            main[ch] = audio.channels[static_cast<std::size_t>(ch)].data() + start;
        const float* side[2] = { key.channels[0].data() + start, key.channels[1].data() + start };
        core.setParameterSnapshot(params); // as a host's processor does every block
        core.process({ main, c.externalKey ? side : nullptr, c.channels, c.externalKey ? 2 : 0, count });
        start += count;

        hash.add(core.telemetry(lastGood));
        for (int band = 0; band < 3; ++band)
            for (int lane = 0; lane < 2; ++lane)
                hash.add(core.bandGainReductionDb(band, lane));
        const VrelMeteringWrapper& meters = core.signalPath.metering;
        hash.add(meters.mainCore.snapshot());
        for (const auto* cores : { &meters.channelCores, &meters.laneCores })
            for (const metering::LevelAndGainReductionMeterCore& meter : *cores)
                hash.add(meter.snapshot());
    }
    const VrelMeteringWrapper& meters = core.signalPath.metering;
    hash.add(meters.mainCore.getGrHistorySnapshot());
    hash.add(meters.mainCore.getDetectorTraceSnapshot());
    for (const auto* cores : { &meters.channelCores, &meters.laneCores })
        for (const metering::LevelAndGainReductionMeterCore& meter : *cores)
            hash.add(meter.getDetectorTraceSnapshot());
    return hash.value;
}

// Computed with the meters and telemetry as first built; a change here is a change of what the
// editor and the automatic gain-reduction targeting read.
const PublishedCase kPublishedCases[] = {
    { "first preset as stored", 0, -1, 2, false, 1256081676020488015ull },
    { "stereo linked", 3, 0, 2, false, 4275223639685951160ull },
    { "left and right", 5, 1, 2, false, 8390770972796292476ull },
    { "mid and side", 8, 2, 2, false, 477334740872899612ull },
    { "mono in mid and side", 8, 2, 1, false, 10278879673823315521ull },
    { "mono left and right", 12, 1, 1, false, 4841173728993017640ull },
    { "external key", 15, 1, 2, true, 9171961053633263982ull },
};

TEST(VrelPublishedValuesTest, EveryPublishedValueMatchesItsPinnedRun)
{
    for (const PublishedCase& c : kPublishedCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(publishedHash(c), c.expected);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
