/*
 * Tests for VrelPluginCore: how `sanitize` repairs out-of-range fields, and how parameter
 * snapshots reach the signal path. A snapshot passed to `setParameterSnapshot` takes effect at
 * once and replaces any hand-over still waiting. One passed to `handOverParameterSnapshot` waits
 * until the next processed block, `prepare` or `reset`, and the newest waiting one wins.
 * `repeatParameterSnapshot` must behave exactly like passing the last snapshot again. Further
 * tests check that saved state round-trips with its preset name, that telemetry flags a loaded
 * state lacking parameters, that band gain-reduction queries are bounded, and that processing
 * keeps the caller's floating-point control bits.
 */
#include "engine/core/VrelPluginCore.h"

#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelStateSerializer.h"
#include "support/EngineHarness.h"
#include "support/NonFiniteFloats.h"
#include "support/ParameterComparison.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <xmmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using test_support::sameParameters;

// The checks below read `bands[2]` after writing through this helper, so those cases rely on
// `vrelBandIndex(1, 0)` being 2.
VrelBandParameters& midA(VrelParameters& p)
{
    return p.bands[vrelBandIndex(1, 0)];
}

/// Runs one short silent stereo block, so a handed-over snapshot takes effect.
void runOneBlock(VrelPluginCore& core)
{
    // 32 silent frames in a single block, within the 64-frame block size the tests prepare with,
    // so only the parameter handling has any visible effect.
    test_support::runBlocks(core, test_support::silentSignal(32), 32);
}

// Each case breaks one field of the default parameters and gives a predicate on the sanitized
// result. The cases pin edges: ratio 258 is kept as 2 (258 = 256 + 2) while 200 and -1 fall back
// to 3, and a low/mid crossover at 40 Hz moves to 20 Hz while 40.5 Hz is kept.
TEST(VrelPluginCoreTest, SanitizeRepairsEveryKindOfField)
{
    struct Case
    {
        const char* name;
        void (*input)(VrelParameters&);
        bool (*holds)(const VrelParameters&);
    };
    const Case cases[] = {
        { "quality 3 is stored as 0", [](VrelParameters& p) { p.quality = 3; },
          [](const VrelParameters& p) { return p.quality == 0; } },
        { "band mix NaN gives 100", [](VrelParameters& p) { midA(p).mixPct = kNaN; },
          [](const VrelParameters& p) { return p.bands[2].mixPct == 100.0f; } },
        { "band mix 150 gives 100", [](VrelParameters& p) { midA(p).mixPct = 150.0f; },
          [](const VrelParameters& p) { return p.bands[2].mixPct == 100.0f; } },
        { "band mix -5 gives 0", [](VrelParameters& p) { midA(p).mixPct = -5.0f; },
          [](const VrelParameters& p) { return p.bands[2].mixPct == 0.0f; } },
        { "ratio 200 gives the default 3", [](VrelParameters& p) { p.ratio = 200; },
          [](const VrelParameters& p) { return p.ratio == 3; } },
        { "ratio 258 reads its low byte 2", [](VrelParameters& p) { p.ratio = 258; },
          [](const VrelParameters& p) { return p.ratio == 2; } },
        { "ratio -1 gives the default 3", [](VrelParameters& p) { p.ratio = -1; },
          [](const VrelParameters& p) { return p.ratio == 3; } },
        { "detector mode 7 gives 2", [](VrelParameters& p) { p.detectorMode = 7; },
          [](const VrelParameters& p) { return p.detectorMode == 2; } },
        { "low band switch 5 is on", [](VrelParameters& p) { p.bandLowEnable = 5; },
          [](const VrelParameters& p) { return p.bandLowEnable == 1; } },
        { "bypass 5 is off", [](VrelParameters& p) { p.bypass = 5; },
          [](const VrelParameters& p) { return p.bypass == 0; } },
        { "band Auto GR 2 is off", [](VrelParameters& p) { midA(p).autoGr = 2; },
          [](const VrelParameters& p) { return p.bands[2].autoGr == 0; } },
        { "input trim infinity gives 0", [](VrelParameters& p) { p.inputTrimDb = kInf; },
          [](const VrelParameters& p) { return p.inputTrimDb == 0.0f; } },
        { "output trim 30 gives 24", [](VrelParameters& p) { p.outputTrimDb = 30.0f; },
          [](const VrelParameters& p) { return p.outputTrimDb == 24.0f; } },
        { "knee NaN gives 2.5", [](VrelParameters& p) { p.kneeDb = kNaN; },
          [](const VrelParameters& p) { return p.kneeDb == 2.5f; } },
        { "runtime threshold offset 100 gives 60",
          [](VrelParameters& p) { midA(p).autoThresholdOffsetDb = 100.0f; },
          [](const VrelParameters& p) { return p.bands[2].autoThresholdOffsetDb == 60.0f; } },
        { "runtime makeup offset -NaN gives 0", [](VrelParameters& p) { midA(p).autoMakeupOffsetDb = -kNaN; },
          [](const VrelParameters& p) { return p.bands[2].autoMakeupOffsetDb == 0.0f; } },
        { "a mute byte of 7 is on",
          [](VrelParameters& p)
          {
              // Writing the byte through memcpy puts 7 into the bool's storage, a value plain
              // assignment can never produce, so sanitize has to treat any nonzero byte as on.
              const unsigned char seven = 7;
              std::memcpy(&midA(p).mute, &seven, 1);
          },
          [](const VrelParameters& p) { return p.bands[2].mute; } },
        { "low/mid crossover at 40 Hz parks at 20 Hz", [](VrelParameters& p) { p.crossoverALowMidHz = 40.0f; },
          [](const VrelParameters& p) { return p.crossoverALowMidHz == 20.0f; } },
        { "low/mid crossover at 40.5 Hz stays", [](VrelParameters& p) { p.crossoverBLowMidHz = 40.5f; },
          [](const VrelParameters& p) { return p.crossoverBLowMidHz == 40.5f; } },
        { "low/mid crossover at 700 Hz gives 600", [](VrelParameters& p) { p.crossoverALowMidHz = 700.0f; },
          [](const VrelParameters& p) { return p.crossoverALowMidHz == 600.0f; } },
        { "low/mid crossover NaN gives 250", [](VrelParameters& p) { p.crossoverALowMidHz = kNaN; },
          [](const VrelParameters& p) { return p.crossoverALowMidHz == 250.0f; } },
        { "mid/high crossover at 8000 Hz parks at 20000 Hz",
          [](VrelParameters& p) { p.crossoverAMidHighHz = 8000.0f; },
          [](const VrelParameters& p) { return p.crossoverAMidHighHz == 20000.0f; } },
        { "mid/high crossover at 500 Hz gives 800", [](VrelParameters& p) { p.crossoverBMidHighHz = 500.0f; },
          [](const VrelParameters& p) { return p.crossoverBMidHighHz == 800.0f; } },
        { "mid/high crossover infinite gives 2500", [](VrelParameters& p) { p.crossoverBMidHighHz = -kInf; },
          [](const VrelParameters& p) { return p.crossoverBMidHighHz == 2500.0f; } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh defaults, so the predicate sees the effect of the one broken
        // field only.
        VrelParameters p = makeDefaultVrelParameters();
        c.input(p);
        EXPECT_TRUE(c.holds(VrelPluginCore::sanitize(p)));
    }
}

TEST(VrelPluginCoreTest, SanitizeKeepsValidSnapshots)
{
    // Defaults must pass through unchanged. For presets, the first pass may adjust values, but a
    // second pass must change nothing.
    EXPECT_TRUE(sameParameters(makeDefaultVrelParameters(), VrelPluginCore::sanitize(makeDefaultVrelParameters())));
    for (const detail::FactoryPreset& preset : detail::kFactoryPresets)
    {
        SCOPED_TRACE(preset.name);
        const VrelParameters once = VrelPluginCore::sanitize(detail::makeFactoryPresetParameters(preset));
        EXPECT_TRUE(sameParameters(once, VrelPluginCore::sanitize(once)));
    }
}

TEST(VrelPluginCoreTest, AHandedOverSnapshotTakesEffectAtTheNextBlock)
{
    VrelPluginCore core;
    core.prepare(48000.0, 64);
    VrelParameters p = makeDefaultVrelParameters();
    p.inputTrimDb = 6.0f;
    // A hand-over is only queued: neither the core's parameters in effect nor the signal path's
    // copy change until a block runs.
    core.handOverParameterSnapshot(p);
    EXPECT_EQ(core.currentParameters().inputTrimDb, 0.0f);
    EXPECT_EQ(core.signalPath.parameters.inputTrimDb, 0.0f);
    runOneBlock(core);
    EXPECT_EQ(core.currentParameters().inputTrimDb, 6.0f);
    EXPECT_EQ(core.signalPath.parameters.inputTrimDb, 6.0f);
    // The trim's target follows too, so the handed-over values reach the processing stage and not
    // just the stored copy.
    EXPECT_EQ(core.signalPath.trim.inputTargetDb, 6.0f);
}

TEST(VrelPluginCoreTest, TheHostsSnapshotRepeatedAfterAHandOverTakesEffectAgain)
{
    // The audio thread hands the same snapshot block after block; one handed over from another
    // thread in between takes effect for one block, and the next repeat puts the host's back.
    VrelPluginCore core;
    core.prepare(48000.0, 64);
    VrelParameters host = makeDefaultVrelParameters();
    host.inputTrimDb = 3.0f;
    host.bands[vrelBandIndex(1, 0)].thresholdDb = -20.0f;
    VrelParameters other = host;
    other.inputTrimDb = -9.0f;
    other.bands[vrelBandIndex(1, 0)].thresholdDb = -35.0f;

    core.setParameterSnapshot(host);
    runOneBlock(core);
    core.setParameterSnapshot(host);
    // The hand-over arrives after the host's per-block snapshot, so it is the one the next block
    // applies.
    core.handOverParameterSnapshot(other);
    runOneBlock(core);
    EXPECT_EQ(core.currentParameters().inputTrimDb, -9.0f);
    // `bandSettings[1][0]` is where band (1, 0)'s threshold lands in the lane compressor, showing
    // band fields travel with the hand-over.
    EXPECT_EQ(core.signalPath.laneCompressor.bandSettings[1][0].thresholdDb, -35.0f);

    core.setParameterSnapshot(host);
    runOneBlock(core);
    EXPECT_EQ(core.currentParameters().inputTrimDb, 3.0f);
    EXPECT_EQ(core.signalPath.trim.inputTargetDb, 3.0f);
    EXPECT_EQ(core.signalPath.laneCompressor.bandSettings[1][0].thresholdDb, -20.0f);
}

TEST(VrelPluginCoreTest, TheHostsRepeatedSnapshotReplacingAHandOverIsWhatIsSaved)
{
    // The audio thread's repeat of an unchanged snapshot replaces a hand-over still waiting;
    // the saved state then holds the host's values, not the replaced ones.
    VrelPluginCore core;
    core.prepare(48000.0, 64);
    VrelParameters host = makeDefaultVrelParameters();
    host.kneeDb = 4.0f;
    VrelParameters other = host;
    other.kneeDb = 9.0f;

    core.setParameterSnapshot(host);
    runOneBlock(core);
    core.handOverParameterSnapshot(other);
    // The host's set comes after the hand-over and discards it, so neither the block nor the saved
    // state ever sees knee 9.
    core.setParameterSnapshot(host);
    runOneBlock(core);

    VrelStatePayload payload = VrelStateSerializer::makeDefaultPayload();
    ASSERT_TRUE(VrelStateSerializer::deserialize(core.saveState(), payload).ok);
    EXPECT_EQ(VrelStateSerializer::makeParameters(payload).kneeDb, 4.0f);
    EXPECT_EQ(core.signalPath.parameters.kneeDb, 4.0f);
}

TEST(VrelPluginCoreTest, RepeatingTheLastSnapshotDoesWhatGivingItAgainDoes)
{
    // One core is given the host's snapshot again, the other is told to repeat it, with hand-overs
    // taken by a block, waiting, or none in between: parameters in effect, the signal path's copy,
    // the saved state and the count of snapshots given stay alike.
    VrelParameters host = makeDefaultVrelParameters();
    host.inputTrimDb = 3.0f;
    host.bands[vrelBandIndex(1, 0)].thresholdDb = -27.0f;
    VrelParameters other = host;
    other.inputTrimDb = -9.0f;
    other.bands[vrelBandIndex(1, 0)].thresholdDb = -31.0f;
    enum class Between { Nothing, HandOverTaken, HandOverWaiting };
    // Three situations before each repeat: no hand-over, a hand-over already applied by a block,
    // and a hand-over still waiting.
    for (const Between between : { Between::Nothing, Between::HandOverTaken, Between::HandOverWaiting })
    {
        SCOPED_TRACE(static_cast<int>(between));
        VrelPluginCore given;
        VrelPluginCore repeated;
        for (VrelPluginCore* core : { &given, &repeated })
        {
            core->prepare(48000.0, 64);
            core->setParameterSnapshot(host);
            runOneBlock(*core);
        }
        for (int round = 0; round < 3; ++round)
        {
            for (VrelPluginCore* core : { &given, &repeated })
            {
                if (between != Between::Nothing)
                    core->handOverParameterSnapshot(other);
                if (between == Between::HandOverTaken)
                    runOneBlock(*core);
            }
            // `given` receives the host snapshot explicitly, while `repeated` is told to reuse its
            // last one; everything compared below must match.
            given.setParameterSnapshot(host);
            repeated.repeatParameterSnapshot();
            // memcmp compares raw bytes, padding included, so this is stricter than a
            // field-by-field comparison.
            EXPECT_EQ(std::memcmp(&given.parameters, &repeated.parameters, sizeof(VrelParameters)), 0);
            const VrelParameters givenInEffect = given.currentParameters();
            const VrelParameters repeatedInEffect = repeated.currentParameters();
            EXPECT_EQ(std::memcmp(&givenInEffect, &repeatedInEffect, sizeof(VrelParameters)), 0);
            EXPECT_EQ(std::memcmp(&given.signalPath.parameters, &repeated.signalPath.parameters,
                                  sizeof(VrelParameters)),
                      0);
            EXPECT_EQ(given.saveState(), repeated.saveState());
            // The counter must advance the same way, so a repeat counts as one more snapshot
            // given.
            EXPECT_EQ(given.parameterSnapshotsGiven(), repeated.parameterSnapshotsGiven());
            // Even with the other snapshot waiting, the repeat restores the host's 3 dB rather
            // than the handed-over -9 dB.
            EXPECT_EQ(repeated.parameters.inputTrimDb, 3.0f);
            for (VrelPluginCore* core : { &given, &repeated })
                runOneBlock(*core);
            // After the block, band (1, 0) still holds the host's -27 dB, so the repeat discarded
            // the waiting hand-over instead of letting the block apply it.
            EXPECT_EQ(repeated.signalPath.laneCompressor.bandSettings[1][0].thresholdDb, -27.0f);
        }
    }
}

TEST(VrelPluginCoreTest, PrepareAndResetApplyAWaitingSnapshot)
{
    VrelPluginCore core;
    VrelParameters p = makeDefaultVrelParameters();
    p.outputTrimDb = -3.0f;
    core.handOverParameterSnapshot(p);
    // Nothing has run yet, so `prepare` itself applies the waiting snapshot to both the stored
    // parameters and the trim targets.
    core.prepare(48000.0, 64);
    EXPECT_EQ(core.parameters.outputTrimDb, -3.0f);
    EXPECT_EQ(core.signalPath.trim.outputTargetDb, -3.0f);

    p.outputTrimDb = -9.0f;
    core.handOverParameterSnapshot(p);
    // `reset` likewise applies a hand-over waiting since `prepare`.
    core.reset();
    EXPECT_EQ(core.currentParameters().outputTrimDb, -9.0f);
    EXPECT_EQ(core.signalPath.trim.outputTargetDb, -9.0f);
}

TEST(VrelPluginCoreTest, TheNewestSnapshotWins)
{
    VrelPluginCore core;
    core.prepare(48000.0, 64);
    VrelParameters older = makeDefaultVrelParameters();
    older.drivePct = 10.0f;
    VrelParameters newer = older;
    newer.drivePct = 20.0f;
    core.handOverParameterSnapshot(older);
    // The second hand-over replaces the first before any block runs, so the block applies 20
    // rather than 10.
    core.handOverParameterSnapshot(newer);
    runOneBlock(core);
    EXPECT_EQ(core.currentParameters().drivePct, 20.0f);

    // The audio thread's own snapshot replaces one still waiting from another thread.
    VrelParameters perBlock = older;
    perBlock.drivePct = 30.0f;
    core.handOverParameterSnapshot(older);
    // The per-block set wins over the waiting hand-over and is visible in `parameters`
    // immediately, before any block.
    core.setParameterSnapshot(perBlock);
    EXPECT_EQ(core.parameters.drivePct, 30.0f);
    runOneBlock(core);
    EXPECT_EQ(core.currentParameters().drivePct, 30.0f);
}

TEST(VrelPluginCoreTest, SnapshotsAreSanitizedOnTheWayIn)
{
    VrelPluginCore core;
    VrelParameters p = makeDefaultVrelParameters();
    p.quality = 3;
    p.dryWetPct = kNaN;
    // No `prepare` here: the set sanitizes on the way in, turning quality 3 into 0 and NaN dry/wet
    // into 100, in the core and in the signal path's copy.
    core.setParameterSnapshot(p);
    EXPECT_EQ(core.parameters.quality, 0);
    EXPECT_EQ(core.parameters.dryWetPct, 100.0f);
    EXPECT_EQ(core.signalPath.parameters.dryWetPct, 100.0f);
    core.handOverParameterSnapshot(p);
    // The hand-over path is sanitized as well, which shows once `reset` applies it.
    core.reset();
    EXPECT_EQ(core.currentParameters().dryWetPct, 100.0f);
}

TEST(VrelPluginCoreTest, PrepareReappliesTheStoredParameters)
{
    VrelPluginCore core;
    VrelParameters p = makeDefaultVrelParameters();
    p.inputTrimDb = 4.0f;
    core.setParameterSnapshot(p);
    // Each `prepare` reapplies the stored parameters at the new rate, so the 4 dB trim target
    // survives two rate and block-size changes.
    core.prepare(96000.0, 128);
    EXPECT_EQ(core.signalPath.trim.inputTargetDb, 4.0f);
    core.prepare(44100.0, 256);
    EXPECT_EQ(core.signalPath.trim.inputTargetDb, 4.0f);
    EXPECT_EQ(core.signalPath.sampleRate, 44100.0);
}

TEST(VrelPluginCoreTest, RecallFactoryPresetHandsTheWholePresetOver)
{
    VrelPluginCore core;
    core.prepare(48000.0, 64);
    // Recall reports success, and its values are applied by the following block like a hand-over.
    ASSERT_TRUE(core.recallFactoryPreset(0));
    runOneBlock(core);
    const VrelParameters expected =
        VrelPluginCore::sanitize(detail::makeFactoryPresetParameters(detail::kFactoryPresets[0]));
    const VrelParameters recalled = core.currentParameters();
    EXPECT_TRUE(sameParameters(expected, recalled));
    // A recalled preset copies the global threshold, ratio, attack, release and makeup into every
    // band.
    for (const VrelBandParameters& band : recalled.bands)
    {
        EXPECT_EQ(band.thresholdDb, recalled.thresholdDbfs);
        EXPECT_EQ(band.ratio, recalled.ratio);
        EXPECT_EQ(band.attack, recalled.attack);
        EXPECT_EQ(band.release, recalled.release);
        EXPECT_EQ(band.makeupDb, recalled.makeupGainDb);
    }
    EXPECT_EQ(core.presetName(), "No Nonsense Default");
}

TEST(VrelPluginCoreTest, APresetIndexAbove19ChangesNothing)
{
    VrelPluginCore core;
    core.prepare(48000.0, 64);
    ASSERT_TRUE(core.recallFactoryPreset(5));
    runOneBlock(core);
    const VrelParameters before = core.currentParameters();
    // Index 20 and a value far beyond it are both refused, so a large index is not reduced into
    // the valid range; the parameters and name of preset 5 stay.
    EXPECT_FALSE(core.recallFactoryPreset(20));
    EXPECT_FALSE(core.recallFactoryPreset(4000000000u));
    runOneBlock(core);
    EXPECT_TRUE(sameParameters(before, core.currentParameters()));
    EXPECT_EQ(core.presetName(), "Parallel Drum Smash");
}

TEST(VrelPluginCoreTest, SavedStateLoadsBackWhole)
{
    VrelPluginCore source;
    // The source is never prepared, so `reset` is what applies the recalled preset before its
    // values are read and edited.
    source.recallFactoryPreset(11);
    source.reset();
    VrelParameters p = source.currentParameters();
    p.dryWetPct = 63.0f;
    p.bands[vrelBandIndex(2, 1)].solo = true;
    source.setParameterSnapshot(p);
    const std::string text = source.saveState();

    VrelPluginCore target;
    // The state loads into an unprepared core. Name and values are restored, and saving again
    // gives back the same text byte for byte.
    target.loadState(text);
    EXPECT_EQ(target.presetName(), "M/S Center Hold");
    EXPECT_FALSE(target.stateMissingParameters());
    target.prepare(48000.0, 64);
    EXPECT_TRUE(sameParameters(source.currentParameters(), target.currentParameters()));
    EXPECT_EQ(target.saveState(), text);
}

// The name and the values handed over with it are saved together, also before any block has
// taken the values, and values applied by a later block are saved with the name they went with.
TEST(VrelPluginCoreTest, SavedStateHoldsTheNameWithItsValuesBeforeAnyBlock)
{
    VrelParameters edited = VrelPluginCore::sanitize(detail::makeFactoryPresetParameters(detail::kFactoryPresets[9]));
    edited.kneeDb = 11.0f;
    edited.bands[vrelBandIndex(0, 1)].makeupDb = -7.5f;
    VrelPluginCore writer;
    // The writer sets the edited values, recalls preset 9, then sets the edited values again, so
    // its state carries preset 9's name with the edited values rather than the preset's own.
    writer.setParameterSnapshot(edited);
    writer.recallFactoryPreset(9);
    writer.setParameterSnapshot(edited);
    const std::string editedState = writer.saveState();

    struct Case
    {
        const char* name;
        void (*act)(VrelPluginCore&, const std::string&);
        const char* presetName;
        VrelParameters values;
    };
    const Case cases[] = {
        { "a recalled preset", [](VrelPluginCore& core, const std::string&) { core.recallFactoryPreset(5); },
          "Parallel Drum Smash",
          VrelPluginCore::sanitize(detail::makeFactoryPresetParameters(detail::kFactoryPresets[5])) },
        { "a loaded state", [](VrelPluginCore& core, const std::string& text) { core.loadState(text); },
          "Vocal Bus Control", edited },
        { "a preset, then a state",
          [](VrelPluginCore& core, const std::string& text)
          {
              core.recallFactoryPreset(5);
              core.loadState(text);
          },
          "Vocal Bus Control", edited },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelPluginCore core;
        core.prepare(48000.0, 64);
        runOneBlock(core);
        // Each case runs on a prepared core that has already processed a block, so the save is
        // checked both before and after the next block takes the new values.
        c.act(core, editedState);

        // Two passes with a block at the end of each: the first save happens before any block
        // applies the action, the second after one has.
        for (const char* when : { "before any block", "after a block" })
        {
            SCOPED_TRACE(when);
            VrelStatePayload payload = VrelStateSerializer::makeDefaultPayload();
            ASSERT_TRUE(VrelStateSerializer::deserialize(core.saveState(), payload).ok);
            EXPECT_EQ(payload.presetId, c.presetName);
            EXPECT_TRUE(sameParameters(VrelPluginCore::sanitize(VrelStateSerializer::makeParameters(payload)), c.values));
            runOneBlock(core);
        }
    }
}

TEST(VrelPluginCoreTest, AStateThatDoesNotParseChangesNothing)
{
    VrelPluginCore core;
    core.recallFactoryPreset(3);
    core.reset();
    const VrelParameters before = core.currentParameters();
    // Empty text, non-XML text and a state with schema version 9 must each be refused, leaving the
    // parameters, the preset name and the missing-parameters flag as they were.
    for (const char* text : { "", "not xml", "<VrelState schema_version=\"9\"/>" })
    {
        SCOPED_TRACE(text);
        core.loadState(text);
        core.reset();
        EXPECT_TRUE(sameParameters(before, core.currentParameters()));
        EXPECT_EQ(core.presetName(), "Classic Console Clamp");
        EXPECT_FALSE(core.stateMissingParameters());
    }
}

TEST(VrelPluginCoreTest, TelemetryReportsAStateThatLackedParametersUntilTheNextGoodLoad)
{
    VrelPluginCore core;
    core.prepare(48000.0, 64);
    std::string text = core.saveState();
    const std::size_t line = text.find("<Param id=\"vrel.ratio\"");
    ASSERT_NE(line, std::string::npos);
    // Erases the whole line of the ratio parameter, newline included, so the state parses but
    // lacks that parameter.
    text.erase(line, text.find('\n', line) - line + 1);

    VrelTelemetrySnapshot lastGood;
    core.loadState(text);
    // The flag is set by the incomplete load and stays set across blocks.
    EXPECT_TRUE(core.telemetry(lastGood).stateMissingParameters);
    runOneBlock(core);
    EXPECT_TRUE(core.telemetry(lastGood).stateMissingParameters);

    // A preset recall clears the flag, the incomplete text sets it again, and a complete saved
    // state clears it once more.
    core.recallFactoryPreset(1);
    EXPECT_FALSE(core.telemetry(lastGood).stateMissingParameters);
    core.loadState(text);
    EXPECT_TRUE(core.telemetry(lastGood).stateMissingParameters);
    core.loadState(core.saveState());
    EXPECT_FALSE(core.telemetry(lastGood).stateMissingParameters);
}

TEST(VrelPluginCoreTest, BandGainReductionOutsideTheBandsAndLanesIsZero)
{
    VrelPluginCore core;
    core.prepare(48000.0, 480);
    VrelParameters p = makeDefaultVrelParameters();
    p.bands[vrelBandIndex(1, 0)].thresholdDb = -30.0f;
    core.setParameterSnapshot(p);
    // A 1 kHz sine at amplitude 0.5 for 9600 frames (0.2 s at 48 kHz) in 480-frame blocks, against
    // a -30 dB threshold on band (1, 0), is enough to show over 1 dB of gain reduction.
    test_support::runBlocks(core, test_support::sineSignal(1000.0, 0.5, 9600), 480);
    EXPECT_GT(core.bandGainReductionDb(1, 0), 1.0f);
    EXPECT_GT(core.bandGainReductionDb(1, 1), 1.0f); // lane B follows lane A in Stereo Linked mode
    // Band 3 and lanes -1 and 2 lie outside the bands and lanes, and each must read 0 rather than
    // fail.
    EXPECT_EQ(core.bandGainReductionDb(3, 0), 0.0f);
    EXPECT_EQ(core.bandGainReductionDb(0, -1), 0.0f);
    EXPECT_EQ(core.bandGainReductionDb(1, 2), 0.0f);
}

TEST(VrelPluginCoreTest, ProcessRestoresTheCallersFloatingPointMode)
{
    VrelPluginCore core;
    core.prepare(48000.0, 64);
    // The control bits; the low six bits are sticky exception flags.
    const unsigned int before = _mm_getcsr() & ~0x3Fu;
    runOneBlock(core);
    // Only the control bits are compared, since processing may set the sticky flags; rounding and
    // denormal settings must be the caller's again once `process` returns.
    EXPECT_EQ(_mm_getcsr() & ~0x3Fu, before);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
