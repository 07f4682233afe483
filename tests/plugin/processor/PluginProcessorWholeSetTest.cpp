// Whole parameter sets (programs, states, an editor's set): they reach a format wrapper that
// takes whole sets as one set, they are written one at a time whatever the threads, a state
// saved meanwhile is the set with its name, and the engine switches to a set in one block.
#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelParameterIds.h"
#include "parameters/VrelStateSerializer.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/WholeSetFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::loadText;
using test_support::rawValue;
using test_support::setPlainNotifying;
using test_support::stateText;
using test_support::WholeSetFormat;

/// The preset name and the parameters a state text holds.
std::pair<std::string, VrelParameters> readState(const std::string& text)
{
    // Starts from the default payload so deserialize has a complete payload to fill; EXPECT rather
    // than ASSERT lets a failed parse be recorded while the function still returns what the
    // payload holds.
    VrelStatePayload payload = VrelStateSerializer::makeDefaultPayload();
    EXPECT_TRUE(VrelStateSerializer::deserialize(text, payload).ok);
    return { payload.presetId, VrelStateSerializer::makeParameters(payload) };
}

bool sameBits(const VrelParameters& a, const VrelParameters& b)
{
    // Byte comparison is stricter than float equality: 0.0f and -0.0f count as different, while
    // equal NaN bits match.
    return std::memcmp(&a, &b, sizeof(VrelParameters)) == 0;
}

VrelParameters presetParameters(int index)
{
    // The index must name an entry of kFactoryPresets; it is not checked here.
    return detail::makeFactoryPresetParameters(detail::kFactoryPresets[static_cast<std::size_t>(index)]);
}

TEST(PluginProcessorWholeSetTest, ProgramsAndStatesReachAWholeSetFormatAsOneSet)
{
    PluginProcessor source;
    // A knee of 9 dB makes the saved state differ from a fresh processor's.
    setPlainNotifying(source, ids::kneeDb, 9.0f);
    const auto state = stateText(source);

    struct Case
    {
        const char* name;
        std::function<void(PluginProcessor&)> act;
    };
    // Three ways a whole set arrives; each must reach the format as exactly one
    // writeWholeParameterSet call.
    const Case cases[] = {
        { "a program", [](PluginProcessor& p) { p.setCurrentProgram(5); } },
        { "a state", [&](PluginProcessor& p) { loadText(p, state); } },
        { "an editor's set", [](PluginProcessor& p) { p.applyParametersToApvts(presetParameters(8)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh processor and format per case, so counts start from zero.
        PluginProcessor processor;
        WholeSetFormat format;
        processor.addListener(&format);
        c.act(processor);
        ASSERT_EQ(format.sets.size(), 1u);
        const auto& set = format.sets.front();
        ASSERT_EQ(set.size(), kVrelParameterCount);
        const auto schema = getVrelParameterSchema();
        for (std::size_t row = 0; row < set.size(); ++row)
            EXPECT_EQ(&test_support::hostParameter(processor, schema[row].id), set[row].parameter) << schema[row].id;
        // The format counts a report only when it is neither inside a set nor inside an edit, so 0
        // means no value escaped one by one.
        EXPECT_EQ(format.reportsOutsideSets, 0);

        // Edits stay edits; once the wrapper is gone, sets go value by value.
        setPlainNotifying(processor, ids::outputTrimDb, -3.0f);
        // A single edit counts exactly one report, which shows the counter does see reports
        // outside sets.
        EXPECT_EQ(format.reportsOutsideSets, 1);
        processor.removeListener(&format);
        c.act(processor);
        // After removing the listener, running the same action again adds no set.
        EXPECT_EQ(format.sets.size(), 1u);
    }
}

TEST(PluginProcessorWholeSetTest, ASetHandedInWhileAnotherIsWrittenFollowsItAndASaveMeanwhileIsWhole)
{
    PluginProcessor processor;
    WholeSetFormat format;
    processor.addListener(&format);
    std::string savedMeanwhile;
    // Runs once the first set is half written, from inside the format's write.
    format.duringSet = [&]
    {
        // Half of program 3 is written; program 7 comes in (as from a host's callback).
        processor.setCurrentProgram(7);
        // Still only one set at this point: program 7 is queued, not written nested inside program
        // 3.
        EXPECT_EQ(format.sets.size(), 1u) << "the second set waits for the first";
        EXPECT_EQ(processor.getCurrentProgram(), 7);
        EXPECT_EQ(processor.getCurrentPresetDisplayName(), "Slow Smooth Bus");
        // A save taken while program 3 is half written.
        savedMeanwhile = stateText(processor);
    };
    processor.setCurrentProgram(3);

    // Afterwards exactly two sets: the queued one followed the first.
    ASSERT_EQ(format.sets.size(), 2u);
    const auto [name, values] = readState(savedMeanwhile);
    EXPECT_EQ(name, "Slow Smooth Bus");
    // The save mid-write holds the same values as the final state, so it described program 7 whole
    // rather than a mix of 3 and 7.
    EXPECT_TRUE(sameBits(values, readState(stateText(processor)).second)) << "the set the save announced";
    EXPECT_TRUE(sameBits(processor.snapshotFromApvts(), processor.heldSnapshot(presetParameters(7))));
    EXPECT_FLOAT_EQ(rawValue(processor, ids::thresholdDbfs), presetParameters(7).thresholdDbfs);
    processor.removeListener(&format);
}

TEST(PluginProcessorWholeSetTest, TheEngineSwitchesToASetInOneBlock)
{
    PluginProcessor processor;
    // Prepared at the same rate and block size the blocks below use.
    processor.prepareToPlay(48000.0, 64);
    WholeSetFormat format;
    processor.addListener(&format);
    VrelParameters duringWrite{};
    format.duringSet = [&]
    {
        // One audio block runs while the set is half written, and its parameters are captured
        // right after it.
        test_support::runSineBlocks(processor, 1, 64, 48000.0, 0.25);
        duringWrite = processor.core.parameters;
    };
    processor.setCurrentProgram(14);

    // The expected engine parameters: preset 14 through heldSnapshot, then through the core's
    // sanitize.
    const auto whole = VrelPluginCore::sanitize(processor.heldSnapshot(presetParameters(14)));
    EXPECT_TRUE(sameBits(duringWrite, whole)) << "a block in the middle of the writes runs the whole set";
    // The next block keeps the same set.
    test_support::runSineBlocks(processor, 1, 64, 48000.0, 0.25);
    EXPECT_TRUE(sameBits(processor.core.parameters, whole));
    processor.removeListener(&format);
}

TEST(PluginProcessorWholeSetTest, AnAutoGrSwitchTurnedOffBySetLeavesNoHandOffToReport)
{
    PluginProcessor source;
    // The source's threshold on this band, which its state carries.
    setPlainNotifying(source, ids::bandMidAThresholdDb, -14.0f);
    const auto text = stateText(source);

    PluginProcessor target;
    // The target turns the switch on; the source never set it, so loading the source's state turns
    // it off as part of the set.
    setPlainNotifying(target, ids::bandMidAAutoGr, 1.0f);
    std::thread([&] { loadText(target, text); }).join(); // the timer would send a hand-off
    // The hand-off slot the test reads stays 0, so turning the switch off by set queued nothing.
    EXPECT_EQ(target.pendingHandoff[0][1].load(), 0u);
    EXPECT_FLOAT_EQ(rawValue(target, ids::bandMidAThresholdDb), -14.0f);
    // The loaded threshold reached both the tree's raw value and the snapshot's band at
    // vrelBandIndex(1, 0).
    EXPECT_FLOAT_EQ(target.snapshotFromApvts().bands[vrelBandIndex(1, 0)].thresholdDb, -14.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
