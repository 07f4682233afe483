/*
 * Stress-tests VrelPluginCore's cross-thread parameter paths and tests VrelSnapshotHandOver and
 * VrelSnapshotMirror directly. The core tests compare the snapshot held after each block, byte for
 * byte, with a list of snapshots the other threads could have supplied, so a mixture of two
 * snapshots is caught. The first core test also checks that the signal path's stages were
 * configured from that same snapshot. The second checks that every saved state pairs its preset
 * name with that name's own values. The last two tests fill each record with one repeated number,
 * so a torn copy shows as unequal words.
 */
#include "engine/core/VrelPluginCore.h"
#include "engine/core/VrelSnapshotHandOver.h"
#include "engine/core/VrelSnapshotMirror.h"

#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelStateSerializer.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
bool sameBits(const VrelParameters& a, const VrelParameters& b)
{
    // A byte comparison catches a difference in any field, including a zero of the other sign,
    // which a field-by-field float comparison would miss.
    return std::memcmp(&a, &b, sizeof(VrelParameters)) == 0;
}

/// Two sanitized snapshots that differ in nearly every field, so a mixture of them shows.
std::array<VrelParameters, 2> twoDistantSnapshots()
{
    // Both start from the defaults and then differ in nearly every field, so a block running on a
    // mixture of a and b would match neither.
    VrelParameters a = makeDefaultVrelParameters();
    VrelParameters b = makeDefaultVrelParameters();
    a.inputTrimDb = -3.0f;
    b.inputTrimDb = 5.0f;
    a.outputTrimDb = 1.0f;
    b.outputTrimDb = -7.0f;
    a.kneeDb = 1.0f;
    b.kneeDb = 9.0f;
    a.makeupGainDb = 0.5f;
    b.makeupGainDb = 3.0f;
    a.dryWetPct = 80.0f;
    b.dryWetPct = 35.0f;
    b.sidechainHpf = 4;
    b.sidechainTiltDbPerOct = 2.0f;
    a.detectorMode = 0;
    b.detectorMode = 1;
    a.channelMode = 1;
    b.channelMode = 2;
    a.colorMode = 1;
    b.colorMode = 3;
    a.drivePct = 15.0f;
    b.drivePct = 70.0f;
    a.bandLowEnable = 1;
    b.bandHighEnable = 1;
    a.crossoverALowMidHz = 180.0f;
    b.crossoverALowMidHz = 400.0f;
    a.crossoverBMidHighHz = 3000.0f;
    b.crossoverBMidHighHz = 5000.0f;
    for (std::size_t i = 0; i < a.bands.size(); ++i)
    {
        const auto k = static_cast<float>(i);
        a.bands[i].thresholdDb = -10.0f - k;
        b.bands[i].thresholdDb = -25.0f - k;
        a.bands[i].ratio = 1;
        b.bands[i].ratio = 5;
        a.bands[i].attack = 2;
        b.bands[i].attack = 4;
        a.bands[i].release = 1;
        b.bands[i].release = 3;
        a.bands[i].makeupDb = 1.0f + k;
        b.bands[i].makeupDb = -2.0f - k;
        a.bands[i].mixPct = 90.0f - k;
        b.bands[i].mixPct = 50.0f + k;
        b.bands[i].autoThresholdOffsetDb = -4.0f;
        a.bands[i].autoMakeupOffsetDb = 1.5f;
    }
    // Sanitizing here makes the pair byte-identical to what the core stores after its own
    // sanitize, so sameBits can match them.
    return { VrelPluginCore::sanitize(a), VrelPluginCore::sanitize(b) };
}

/// Every snapshot the other threads may hand over, as the core stores it.
std::vector<VrelParameters> candidateSnapshots(const std::array<VrelParameters, 2>& ab, const std::string& state)
{
    std::vector<VrelParameters> candidates{ ab[0], ab[1] };
    // Presets 1 and 5 are the ones the threads below recall, so each becomes a candidate.
    for (unsigned int index : { 1u, 5u })
        candidates.push_back(
            VrelPluginCore::sanitize(detail::makeFactoryPresetParameters(detail::kFactoryPresets[index])));
    // The saved state is loaded into a core of its own and read back through currentParameters, so
    // this candidate is exactly what the tested core reports after loading the same text.
    VrelPluginCore loaded;
    loaded.loadState(state);
    loaded.reset();
    candidates.push_back(loaded.currentParameters());
    return candidates;
}

bool isOneOf(const VrelParameters& p, const std::vector<VrelParameters>& candidates)
{
    for (const VrelParameters& c : candidates)
        if (sameBits(p, c))
            return true;
    return false;
}

// An audio thread processes while one thread hands over snapshots, recalls presets, loads state
// and reads telemetry, and another hands over snapshots and reads telemetry. Every block runs
// with one whole snapshot, and the stages are configured from it.
TEST(VrelPluginCoreConcurrencyTest, HandedOverSnapshotsTakeEffectWholeAtTheStartOfABlock)
{
    const auto ab = twoDistantSnapshots();
    std::string state;
    {
        VrelPluginCore writer;
        writer.setParameterSnapshot(ab[1]);
        // The state text carries ab[1], so loading it brings back a known snapshot.
        state = writer.saveState();
    }
    const std::vector<VrelParameters> candidates = candidateSnapshots(ab, state);

    constexpr int kBlock = 256;
    VrelPluginCore core;
    core.prepare(48000.0, kBlock);
    // The core holds ab[0] before any thread starts, so even the first block runs on a candidate.
    core.setParameterSnapshot(ab[0]);
    const test_support::Signal programme = test_support::noiseSignal(11u, 0.7, kBlock);

    std::atomic<int> producersRunning{ 2 };
    std::atomic<int> failures{ 0 };

    std::thread messageThread(
        [&]
        {
            VrelTelemetrySnapshot lastGood;
            // Over 60 passes, preset 1 is recalled at passes 3, 23 and 43, and preset 5 at 13, 33
            // and 53. The state is loaded at passes 7, 17 and so on, and saved at passes 0, 15, 30
            // and 45.
            for (int i = 0; i < 60; ++i)
            {
                core.handOverParameterSnapshot(ab[i % 2]);
                if (i % 10 == 3)
                    core.recallFactoryPreset(i % 20 == 3 ? 1u : 5u);
                if (i % 10 == 7)
                    core.loadState(state);
                // The snapshot seen from the message thread must also be a whole candidate, not
                // only the one the audio thread uses.
                if (!isOneOf(core.currentParameters(), candidates))
                    failures.fetch_add(1);
                if (i % 15 == 0 && core.saveState().empty())
                    failures.fetch_add(1);
                const VrelTelemetrySnapshot t = core.telemetry(lastGood);
                // Channel mode codes above 2 and negative band gain reduction both count as
                // failures while the core changes snapshots.
                if (t.channelModeCode > 2 || core.bandGainReductionDb(1, 0) < 0.0f)
                    failures.fetch_add(1);
                std::this_thread::yield();
            }
            producersRunning.fetch_sub(1);
        });
    std::thread readerThread(
        [&]
        {
            VrelTelemetrySnapshot lastGood;
            for (int i = 0; i < 200; ++i)
            {
                // Every 20th pass hands over ab[0] and ab[1] in turn, so two threads hand over at
                // once.
                if (i % 20 == 0)
                    core.handOverParameterSnapshot(ab[(i / 20) % 2]);
                const VrelTelemetrySnapshot t = core.telemetry(lastGood);
                if (t.qualityCode != 0 || core.latencySamples() != 0)
                    failures.fetch_add(1);
                for (int band = 0; band < 3; ++band)
                    if (!(core.bandGainReductionDb(band, 1) >= 0.0f))
                        failures.fetch_add(1);
                std::this_thread::yield();
            }
            producersRunning.fetch_sub(1);
        });

    int blocks = 0;
    int blocksOutsideTheCandidates = 0;
    int blocksNotConfiguredFromTheirSnapshot = 0;
    // Blocks continue until both producers have finished and at least 40 blocks have run, so the
    // checks cover the whole time the producers are busy.
    while (producersRunning.load() > 0 || blocks < 40)
    {
        test_support::runBlocks(core, programme, kBlock);
        ++blocks;
        // The core and the signal path hold the same whole snapshot, and the block's stages were
        // set from it at its start.
        const VrelParameters& p = core.parameters;
        if (!isOneOf(p, candidates))
            ++blocksOutsideTheCandidates;
        const VrelSignalPath& path = core.signalPath;
        // Each check links a stage's target to the snapshot the core holds, so a block whose
        // stages kept an earlier snapshot's settings is counted.
        const bool configured = sameBits(path.parameters, p)
                                && path.laneCompressor.laneMode == VrelSignalPath::laneMode(p.channelMode)
                                && path.trim.inputTargetDb == p.inputTrimDb
                                && path.color.driveTargetPct == p.drivePct;
        if (!configured)
            ++blocksNotConfiguredFromTheirSnapshot;
        // Every 25th block the audio thread sets ab[0] itself, which is still a candidate, so its
        // own setting competes with the handed-over ones.
        if (blocks % 25 == 0)
            core.setParameterSnapshot(ab[0]); // the audio thread's own per-block snapshot
    }
    messageThread.join();
    readerThread.join();
    // With the other threads stopped, the last hand-over must be the one the next block takes.
    core.handOverParameterSnapshot(ab[1]);
    test_support::runBlocks(core, programme, kBlock);
    EXPECT_TRUE(sameBits(core.parameters, ab[1]));

    EXPECT_EQ(blocksOutsideTheCandidates, 0);
    EXPECT_EQ(blocksNotConfiguredFromTheirSnapshot, 0);
    EXPECT_EQ(failures.load(), 0);
}

/// The preset name and the sanitized parameters of a saved state text.
std::pair<std::string, VrelParameters> readSaved(const std::string& text)
{
    VrelStatePayload payload = VrelStateSerializer::makeDefaultPayload();
    // On failure an empty pair comes back, and holdsOneNamedSet accepts it only if some named
    // entry has an empty name.
    if (!VrelStateSerializer::deserialize(text, payload).ok)
        return {};
    return { payload.presetId, VrelPluginCore::sanitize(VrelStateSerializer::makeParameters(payload)) };
}

// Two threads recall presets, load a state and save while blocks run: every saved text carries a
// name with the values that went with it, whether or not a block has taken them.
TEST(VrelPluginCoreConcurrencyTest, SavedStatesCarryANameWithItsOwnValues)
{
    std::string state;
    {
        VrelPluginCore writer;
        // The state is named after preset 2 but holds ab[1], so its name cannot be mistaken for
        // either recalled preset.
        writer.recallFactoryPreset(2);
        writer.setParameterSnapshot(twoDistantSnapshots()[1]);
        state = writer.saveState();
    }
    // What each name saves on its own: two presets and the state (named after a third).
    std::vector<std::pair<std::string, VrelParameters>> named;
    for (unsigned int preset : { 1u, 5u })
    {
        VrelPluginCore lone;
        lone.recallFactoryPreset(preset);
        named.push_back(readSaved(lone.saveState()));
    }
    named.push_back(readSaved(state));
    const auto holdsOneNamedSet = [&](const std::string& text)
    {
        // The saved name chooses which values are expected, so a name saved with another name's
        // values fails.
        const auto [name, values] = readSaved(text);
        for (const auto& [knownName, knownValues] : named)
            if (knownName == name)
                return sameBits(knownValues, values);
        return false;
    };

    constexpr int kBlock = 128;
    VrelPluginCore core;
    core.prepare(48000.0, kBlock);
    const test_support::Signal programme = test_support::noiseSignal(5u, 0.5, kBlock);
    std::atomic<int> running{ 2 };
    std::atomic<int> broken{ 0 };
    const auto producer = [&](unsigned int preset)
    {
        for (int i = 0; i < 150; ++i)
        {
            // Each producer cycles through recalling its preset, loading the state, and only
            // saving.
            if (i % 3 == 0)
                core.recallFactoryPreset(preset);
            else if (i % 3 == 1)
                core.loadState(state);
            if (!holdsOneNamedSet(core.saveState()))
                broken.fetch_add(1);
        }
        running.fetch_sub(1);
    };
    std::thread first(producer, 1u);
    std::thread second(producer, 5u);
    // Blocks keep running for as long as either producer recalls, loads or saves.
    while (running.load() > 0)
        test_support::runBlocks(core, programme, kBlock);
    first.join();
    second.join();
    EXPECT_EQ(broken.load(), 0);
}

// Several producers hand over records whose words all carry one number; the consumer must only
// ever see whole records.
TEST(VrelPluginCoreConcurrencyTest, TheHandOverMovesWholeRecordsFromManyProducers)
{
    struct Record
    {
        std::array<std::uint32_t, 48> words{};
    };
    VrelSnapshotHandOver<Record, 4> handOver;
    constexpr int kProducers = 2;
    constexpr std::uint32_t kEach = 3000;
    std::atomic<int> running{ kProducers };
    std::vector<std::thread> producers;
    for (int t = 0; t < kProducers; ++t)
        producers.emplace_back(
            [&, t]
            {
                for (std::uint32_t k = 1; k <= kEach; ++k)
                {
                    Record r;
                    // k * 4 + t gives every record from every producer its own number, so one
                    // record's words can only agree if the record was copied whole.
                    r.words.fill(k * 4u + static_cast<std::uint32_t>(t));
                    handOver.handOver(r);
                }
                running.fetch_sub(1);
            });
    int torn = 0;
    int taken = 0;
    Record r;
    // The consumer keeps taking until the producers have stopped and nothing is pending; a failed
    // take just tries again.
    while (running.load() > 0 || handOver.hasPending())
    {
        if (!handOver.take(r))
            continue;
        ++taken;
        for (std::uint32_t w : r.words)
            torn += w != r.words[0] ? 1 : 0;
    }
    for (std::thread& p : producers)
        p.join();
    EXPECT_EQ(torn, 0);
    // At least one record must get through, so a test that takes nothing cannot pass.
    EXPECT_GT(taken, 0);
}

// One writer publishes records whose words all carry one number; readers only see whole ones.
TEST(VrelPluginCoreConcurrencyTest, TheMirrorIsReadWhole)
{
    struct Record
    {
        std::array<std::uint32_t, 64> words{};
    };
    VrelSnapshotMirror<Record> mirror;
    std::atomic<bool> done{ false };
    std::atomic<int> torn{ 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
        readers.emplace_back(
            [&]
            {
                while (!done.load())
                {
                    const Record r = mirror.read();
                    for (std::uint32_t w : r.words)
                        if (w != r.words[0])
                            torn.fetch_add(1);
                }
            });
    // The single writer publishes 20000 records while the two readers copy the mirror as fast as
    // they can.
    for (std::uint32_t k = 1; k <= 20000; ++k)
    {
        Record r;
        r.words.fill(k);
        mirror.publish(r);
    }
    done.store(true);
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(torn.load(), 0);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
