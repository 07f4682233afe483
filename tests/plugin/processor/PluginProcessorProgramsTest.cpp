// Factory programs, the preset display name and the host state chunk.
#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::loadText;
using test_support::rawValue;
using test_support::setPlainNotifying;
using test_support::stateText;

/// Every host parameter's live value, in schema order.
std::vector<float> liveValues(PluginProcessor& processor)
{
    // Building the vector in schema order lets a whole-state comparison be one vector equality, so
    // a difference in any single parameter fails it.
    std::vector<float> values;
    for (const auto& spec : getVrelParameterSchema())
        values.push_back(rawValue(processor, spec.id));
    return values;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced; if the pattern is absent the test records a failure
    // and the text comes back unchanged, so a mistyped pattern cannot pass silently as a copy of
    // the good state.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A host may leave a switch or a choice between two of its steps; the state keeps the step. Saving
// first puts such parameters on the step it saves (through the wrapper, which tells the host), so
// what the host reads is what it saved and will get back; continuous values stay as they are.
TEST(PluginProcessorProgramsTest, SavingPutsSwitchesAndChoicesOnTheStepItSaves)
{
    // The bypass switch, the ratio choice and the output trim cover the three parameter classes,
    // and each is driven through setValueNotifyingHost as a host would.
    PluginProcessor processor;
    auto& bypass = test_support::hostParameter(processor, ids::bypass);
    auto& ratio = test_support::hostParameter(processor, ids::ratio);
    auto& trim = test_support::hostParameter(processor, ids::outputTrimDb);
    // 0.513 lies between the switch's two steps but above one half, so after saving it must read
    // as fully on (1.0).
    bypass.setValueNotifyingHost(0.513f);
    // 0.4 is not expected to sit on a ratio step, so the check compares it with the normalised
    // value of the step that the raw value reports.
    ratio.setValueNotifyingHost(0.4f);
    // The trim is continuous, so the odd value 0.123456 has to come back exactly as it was set.
    trim.setValueNotifyingHost(0.123456f);
    // Saving is called here for its effect on the parameters as well as for the text it returns.
    const auto text = stateText(processor);

    EXPECT_FLOAT_EQ(bypass.getValue(), 1.0f);
    EXPECT_FLOAT_EQ(ratio.getValue(), ratio.convertTo0to1(rawValue(processor, ids::ratio)));
    EXPECT_FLOAT_EQ(trim.getValue(), 0.123456f);
    // A second save must give byte-identical text, which shows that snapping the values did not
    // alter what the first save wrote.
    EXPECT_EQ(stateText(processor), text) << "putting values on their steps changed what is saved";
}

TEST(PluginProcessorProgramsTest, ListsTheTwentyFactoryPresets)
{
    PluginProcessor processor;
    EXPECT_EQ(processor.getNumPrograms(), 20);
    EXPECT_EQ(processor.getProgramName(0), "No Nonsense Default");
    EXPECT_EQ(processor.getProgramName(19), "Glue With Bite");
    // Indices just past the end and below zero both give an empty name instead of failing.
    EXPECT_TRUE(processor.getProgramName(20).isEmpty());
    EXPECT_TRUE(processor.getProgramName(-1).isEmpty());
    // Names must match the factory table row for row, so reordering the table breaks this check.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(processor.getProgramName(i).toStdString(),
                  std::string(detail::kFactoryPresets[static_cast<std::size_t>(i)].name));
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // A fresh processor is on program 0, yet it shows the init name rather than that program's
    // name.
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "-- init --");
}

TEST(PluginProcessorProgramsTest, OutOfRangeProgramsChangeNothing)
{
    PluginProcessor processor;
    // The knee is moved off its default so that a stray preset load would show up in the live
    // values.
    setPlainNotifying(processor, ids::kneeDb, 6.0f);
    const auto before = liveValues(processor);
    processor.setCurrentProgram(20);
    processor.setCurrentProgram(-1);
    // Renaming is ignored: program 0 keeps its factory name.
    processor.changeProgramName(0, "Renamed");
    EXPECT_EQ(liveValues(processor), before);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "No Nonsense Default");
}

TEST(PluginProcessorProgramsTest, SelectingAProgramLoadsItsGlobalsIntoEveryBand)
{
    PluginProcessor processor;
    // Nonzero runtime offsets are stored before selecting, so the zero offsets checked below show
    // that the load clears them.
    processor.runtimeThresholdOffsetDb[0][1].store(-3.0f);
    processor.runtimeMakeupOffsetDb[1][2].store(2.0f);
    processor.setCurrentProgram(1);

    EXPECT_EQ(processor.getCurrentProgram(), 1);
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Mix Bus Glue");
    // The expected values come from the table row of the same index that was selected.
    const auto expected = detail::makeFactoryPresetParameters(detail::kFactoryPresets[1]);
    const auto p = processor.snapshotFromApvts();
    for (const auto& band : p.bands)
    {
        EXPECT_FLOAT_EQ(band.thresholdDb, expected.thresholdDbfs);
        EXPECT_EQ(band.ratio, expected.ratio);
        EXPECT_EQ(band.attack, expected.attack);
        EXPECT_EQ(band.release, expected.release);
        EXPECT_FLOAT_EQ(band.makeupDb, expected.makeupGainDb);
        EXPECT_EQ(band.autoThresholdOffsetDb, 0.0f);
        EXPECT_EQ(band.autoMakeupOffsetDb, 0.0f);
    }
    for (const auto& spec : getVrelParameterSchema())
        EXPECT_NEAR(rawValue(processor, spec.id), detail::valueForId(expected, spec.id), 1.0e-4f) << spec.id;
    // Two lanes by three bands; after selection no handoff is pending, and each auto
    // gain-reduction timer is set to 0.2 s, whereas a fresh processor starts at 0.
    for (int lane = 0; lane < 2; ++lane)
        for (int band = 0; band < 3; ++band)
        {
            EXPECT_EQ(processor.pendingHandoff[lane][band].load(), 0u);
            EXPECT_EQ(processor.autoGrTimerSeconds[lane][band].load(), 0.2f);
        }
}

TEST(PluginProcessorProgramsTest, DisplayNameIsTrimmedAndFollowedByTheProgram)
{
    struct Case
    {
        const char* name;
        const char* given;
        const char* shown;
        int program;
    };
    // A trimmed name that matches a preset exactly selects that preset. A name that differs only
    // in case does not match, so the program falls to 0 and the text is kept as given. The init
    // name matches in any case and is shown in lower case. A blank-only name becomes the init
    // name.
    const Case cases[] = {
        { "surrounded by blanks", "  Mix Bus Glue \t", "Mix Bus Glue", 1 },
        { "other case", "mix bus glue", "mix bus glue", 0 },
        { "init name in capitals", "-- INIT --", "-- init --", 0 },
        { "only blanks", "   ", "-- init --", 0 },
        { "unknown name", "My Bus", "My Bus", 0 },
        { "last preset", "Glue With Bite", "Glue With Bite", 19 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginProcessor processor;
        // Starting on program 5 shows whether setting the name moves the program; the unknown-name
        // case drops it to 0.
        processor.setCurrentProgram(5);
        processor.setCurrentPresetDisplayName(juce::String::fromUTF8(c.given));
        EXPECT_EQ(processor.getCurrentPresetDisplayName(), juce::String::fromUTF8(c.shown));
        EXPECT_EQ(processor.getCurrentProgram(), c.program);
    }
}

TEST(PluginProcessorProgramsTest, StateRoundTripsBetweenTwoInstances)
{
    PluginProcessor source;
    // A preset plus changes to the knee, the split channel mode, the listen and a crossover give
    // the text more than default values to carry.
    source.setCurrentProgram(7);
    setPlainNotifying(source, ids::kneeDb, 4.5f);
    setPlainNotifying(source, ids::channelMode, 2.0f);
    setPlainNotifying(source, ids::msListen, 2.0f);
    setPlainNotifying(source, ids::crossoverBMidHighHz, 3333.0f);
    const auto text = stateText(source);
    // The saved chunk must be text with no NUL byte and must begin with the VrelState root tag.
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.rfind("<VrelState", 0), 0u);

    PluginProcessor target;
    loadText(target, text);
    EXPECT_EQ(liveValues(target), liveValues(source));
    EXPECT_EQ(target.getCurrentPresetDisplayName(), source.getCurrentPresetDisplayName());
    EXPECT_EQ(target.getCurrentProgram(), 7);
    // Saving the loaded copy must reproduce the source text exactly.
    EXPECT_EQ(stateText(target), text);
}

TEST(PluginProcessorProgramsTest, StateKeepsTheSavedPresetNameAsItIs)
{
    PluginProcessor source;
    // A default state writes an empty preset_id, which is replaced here by the init name so that
    // the load has to keep it as saved.
    const auto text = replaced(stateText(source), "preset_id=\"\"", "preset_id=\"-- init --\"");
    PluginProcessor target;
    // Program 3 is selected first, so reading 0 afterwards shows that the load reset the program.
    target.setCurrentProgram(3);
    loadText(target, text);
    EXPECT_EQ(target.presetDisplayName(), "-- init --");
    EXPECT_EQ(target.getCurrentPresetDisplayName(), "-- init --");
    EXPECT_EQ(target.getCurrentProgram(), 0);
}

TEST(PluginProcessorProgramsTest, UnreadableStatesChangeNothing)
{
    PluginProcessor source;
    const auto good = stateText(source);
    // The cases are text that is not XML, binary bytes ahead of the root tag, a later schema
    // version, another product id and a different root element.
    const std::string cases[] = {
        "garbage",
        std::string("\0\x01\x02<VrelState", 13),
        replaced(good, "schema_version=\"2\"", "schema_version=\"3\""),
        replaced(good, "product_id=\"com.tarvesh.kestovabuscomp\"", "product_id=\"com.example.other\""),
        "<OtherRoot/>",
    };
    for (const auto& text : cases)
    {
        PluginProcessor target;
        target.setCurrentProgram(4);
        setPlainNotifying(target, ids::kneeDb, 11.0f);
        const auto before = liveValues(target);
        const auto name = target.getCurrentPresetDisplayName();
        loadText(target, text);
        EXPECT_EQ(liveValues(target), before);
        EXPECT_EQ(target.getCurrentPresetDisplayName(), name);
        EXPECT_EQ(target.getCurrentProgram(), 4);
    }

    PluginProcessor target;
    setPlainNotifying(target, ids::kneeDb, 11.0f);
    // A null pointer with a nonzero size and a real pointer with size zero must both leave the
    // knee at 11.
    target.setStateInformation(nullptr, 10);
    target.setStateInformation(good.data(), 0);
    EXPECT_FLOAT_EQ(rawValue(target, ids::kneeDb), 11.0f);
}

TEST(PluginProcessorProgramsTest, LoadingASplitStateKeepsItsChannelListen)
{
    PluginProcessor source;
    setPlainNotifying(source, ids::channelMode, 2.0f);
    setPlainNotifying(source, ids::msListen, 2.0f);
    const auto text = stateText(source);

    PluginProcessor target;
    // The target is on L/R (index 1) before loading a state saved on M/S (index 2) with the listen
    // on Lane B.
    setPlainNotifying(target, ids::channelMode, 1.0f);
    loadText(target, text);
    // Running the timer once means any work it defers after a load has happened before the checks.
    target.timerCallback();
    EXPECT_FLOAT_EQ(rawValue(target, ids::channelMode), 2.0f);
    EXPECT_FLOAT_EQ(rawValue(target, ids::msListen), 2.0f);
    EXPECT_EQ(target.snapshotFromApvts().msListen, 2);
}

TEST(PluginProcessorProgramsTest, LoadedChannelListenStandsOnEveryThread)
{
    struct Case
    {
        const char* name;
        float listenBefore;
        bool fromAnotherThread;
    };
    // Each case pairs a listen value before the load (Off, or already the saved Lane B) with a
    // load on this thread or on a separate thread.
    const Case cases[] = {
        { "listen changes, message thread", 0.0f, false },
        { "listen changes, host thread", 0.0f, true },
        { "listen already as saved, message thread", 2.0f, false },
        { "listen already as saved, host thread", 2.0f, true },
    };
    PluginProcessor source;
    setPlainNotifying(source, ids::channelMode, 2.0f);
    setPlainNotifying(source, ids::msListen, 2.0f);
    const auto text = stateText(source);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginProcessor target;
        setPlainNotifying(target, ids::channelMode, 1.0f);
        setPlainNotifying(target, ids::msListen, c.listenBefore);
        if (c.fromAnotherThread)
            std::thread([&] { loadText(target, text); }).join();
        else
            loadText(target, text);
        // The snapshot must show Lane B straight after the load, before any timer tick, and again
        // after one.
        EXPECT_EQ(target.snapshotFromApvts().msListen, 2);
        target.timerCallback();
        EXPECT_FLOAT_EQ(rawValue(target, ids::channelMode), 2.0f);
        EXPECT_FLOAT_EQ(rawValue(target, ids::msListen), 2.0f);
        EXPECT_EQ(target.snapshotFromApvts().msListen, 2);
    }
}

TEST(PluginProcessorProgramsTest, LoadingAStateWithAutoGrOffAddsNoOffsets)
{
    PluginProcessor source;
    setPlainNotifying(source, ids::bandMidAThresholdDb, -14.0f);
    setPlainNotifying(source, ids::bandMidAMakeupDb, 3.0f);
    const auto text = stateText(source);

    PluginProcessor target;
    // The target has auto gain reduction on for this band and offsets left in slot [0][1]; the
    // saved source has it off.
    setPlainNotifying(target, ids::bandMidAAutoGr, 1.0f);
    target.runtimeThresholdOffsetDb[0][1].store(-5.0f);
    target.runtimeMakeupOffsetDb[0][1].store(2.0f);
    loadText(target, text);
    target.timerCallback();
    EXPECT_FLOAT_EQ(rawValue(target, ids::bandMidAThresholdDb), -14.0f);
    EXPECT_FLOAT_EQ(rawValue(target, ids::bandMidAMakeupDb), 3.0f);
    EXPECT_FLOAT_EQ(rawValue(target, ids::bandMidAAutoGr), 0.0f);
    const auto band = target.snapshotFromApvts().bands[vrelBandIndex(1, 0)];
    EXPECT_FLOAT_EQ(band.thresholdDb, -14.0f);
    // The checked band reads the saved -14 dB with no offset, so the -5 dB left over from before
    // the load is dropped.
    EXPECT_EQ(band.autoThresholdOffsetDb, 0.0f);
}

TEST(PluginProcessorProgramsTest, TheParameterTreeRecordsIntoTheSharedUndoManager)
{
    PluginProcessor processor;
    // The tree records its changes into the processor's own undo manager, and its root type
    // matches the root tag written by stateText.
    EXPECT_EQ(processor.apvts.undoManager, &processor.undoManager);
    EXPECT_EQ(processor.apvts.state.getType().toString(), "VrelState");
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
