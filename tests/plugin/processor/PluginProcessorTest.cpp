// Construction, buses and accepted layouts, the host parameter table and its texts, the fixed
// answers to the host.
#include "plugin/processor/PluginProcessor.h"

#include "parameters/VrelParameterIds.h"
#include "parameters/VrelParameterSchema.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using test_support::hostParameter;

std::string idOf(const juce::AudioProcessorParameter* parameter)
{
    // Parameters without an id give an empty string, so a mismatch fails a comparison instead of
    // dereferencing null.
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameter);
    return withId != nullptr ? withId->getParameterID().toStdString() : std::string{};
}

TEST(PluginProcessorTest, ExposesOneHostParameterPerSchemaRowInGoldenOrder)
{
    PluginProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto schema = getVrelParameterSchema();
    // ASSERT stops the test here because the loop below indexes both lists by the same row.
    ASSERT_EQ(parameters.size(), static_cast<int>(schema.size()));

    // Each id must match both the golden file line and the schema row, so renaming or reordering
    // either one fails.
    std::ifstream golden(KBC_TEST_DATA_DIR "/parameter_ids.txt");
    ASSERT_TRUE(golden.is_open());
    std::string line;
    for (std::size_t row = 0; row < schema.size(); ++row)
    {
        SCOPED_TRACE(schema[row].id);
        const auto* parameter = parameters[static_cast<int>(row)];
        // A failed read means the golden file has fewer lines than the schema.
        ASSERT_TRUE(std::getline(golden, line));
        EXPECT_EQ(idOf(parameter), line);
        EXPECT_EQ(idOf(parameter), std::string(schema[row].id));
        EXPECT_EQ(parameter->getName(1024).toStdString(), std::string(schema[row].name));
        // Every parameter carries version hint 1 and is a plain, non-inverted generic parameter.
        EXPECT_EQ(parameter->getVersionHint(), 1);
        EXPECT_FALSE(parameter->isMetaParameter());
        EXPECT_FALSE(parameter->isOrientationInverted());
        EXPECT_EQ(parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST(PluginProcessorTest, ExactlyTheNineGlobalAndQualityRowsAreNotAutomatable)
{
    const std::set<std::string> notAutomatable{
        std::string(ids::thresholdDbfs),
        std::string(ids::ratio),
        std::string(ids::attack),
        std::string(ids::release),
        std::string(ids::makeupGainDb),
        std::string(ids::stereoLinkPct),
        std::string(ids::midThresholdOffsetDb),
        std::string(ids::sideThresholdOffsetDb),
        std::string(ids::quality),
    };
    PluginProcessor processor;
    int automatable = 0;
    for (const auto* parameter : processor.getParameters())
    {
        SCOPED_TRACE(idOf(parameter));
        EXPECT_EQ(parameter->isAutomatable(), notAutomatable.count(idOf(parameter)) == 0);
        automatable += parameter->isAutomatable() ? 1 : 0;
    }
    // 90 parameters minus the 9 listed gives 81 that a host may automate.
    EXPECT_EQ(automatable, 81);
}

TEST(PluginProcessorTest, ParameterClassesFollowTheRowKinds)
{
    PluginProcessor processor;
    int floats = 0;
    int switches = 0;
    int choices = 0;
    for (const auto& spec : getVrelParameterSchema())
    {
        SCOPED_TRACE(spec.id);
        auto* parameter = &hostParameter(processor, spec.id);
        switch (spec.kind)
        {
            case VrelParameterKind::Float:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*>(parameter);
                ASSERT_NE(f, nullptr);
                // A float's range must match its row exactly, with skew 1 for a linear mapping,
                // and its value at construction must be the row default.
                EXPECT_EQ(f->range.start, spec.minValue);
                EXPECT_EQ(f->range.end, spec.maxValue);
                EXPECT_EQ(f->range.skew, 1.0f);
                EXPECT_EQ(f->get(), spec.defaultValue);
                EXPECT_EQ(f->getLabel().toStdString(), std::string(spec.unit));
                ++floats;
                break;
            }
            case VrelParameterKind::Bool:
            {
                auto* b = dynamic_cast<juce::AudioParameterBool*>(parameter);
                ASSERT_NE(b, nullptr);
                // A switch defaults to on when the row default is 0.5 or more.
                EXPECT_EQ(b->get(), spec.defaultValue >= 0.5f);
                EXPECT_TRUE(b->getLabel().isEmpty());
                ++switches;
                break;
            }
            case VrelParameterKind::Choice:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*>(parameter);
                ASSERT_NE(c, nullptr);
                // A choice's maxValue is its last index, so it has maxValue + 1 texts; for
                // example, a row with maxValue 6 lists 7 ratios.
                EXPECT_EQ(c->choices.size(), static_cast<int>(spec.maxValue) + 1);
                EXPECT_EQ(c->getIndex(), static_cast<int>(spec.defaultValue));
                EXPECT_TRUE(c->getLabel().isEmpty());
                ++choices;
                break;
            }
        }
    }
    // 39 + 23 + 28 = 90, one per schema row.
    EXPECT_EQ(floats, 39);
    EXPECT_EQ(switches, 23);
    EXPECT_EQ(choices, 28);
}

TEST(PluginProcessorTest, ContinuousValueTextsCarryTheRowsDecimals)
{
    struct Case
    {
        std::string_view id;
        float plain;
        const char* text;
    };
    // DB and percent values show one decimal, while crossover frequencies show none.
    const Case cases[] = {
        { ids::inputTrimDb, -18.0f, "-18.0" },      { ids::kneeDb, 2.5f, "2.5" },
        { ids::crossoverALowMidHz, 250.0f, "250" }, { ids::crossoverAMidHighHz, 2500.0f, "2500" },
        { ids::bandHighBMixPct, 100.0f, "100.0" },  { ids::sidechainTiltDbPerOct, -6.0f, "-6.0" },
    };
    PluginProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto& parameter = hostParameter(processor, c.id);
        // The length limit of 2 is passed, yet the full text is expected, so these texts are not
        // cut to that limit.
        EXPECT_EQ(parameter.getText(parameter.convertTo0to1(c.plain), 2).toStdString(), c.text);
    }
    EXPECT_EQ(hostParameter(processor, ids::inputTrimDb).getLabel(), "dB");
}

TEST(PluginProcessorTest, TypedTextsSetTheLeadingNumber)
{
    PluginProcessor processor;
    auto& trim = hostParameter(processor, ids::inputTrimDb);
    // Only the leading number is read, with or without a space before the unit; text with no
    // number reads as 0 dB.
    EXPECT_FLOAT_EQ(trim.convertFrom0to1(trim.getValueForText("12 dB")), 12.0f);
    EXPECT_FLOAT_EQ(trim.convertFrom0to1(trim.getValueForText("no number")), 0.0f);
    EXPECT_FLOAT_EQ(trim.convertFrom0to1(trim.getValueForText("-7.5dB")), -7.5f);
}

TEST(PluginProcessorTest, ChoiceParametersListTheirTexts)
{
    struct Case
    {
        std::string_view id;
        std::vector<std::string> texts;
    };
    // The global ratio and the per-band ratios share one list.
    const std::vector<std::string> ratios{ "1.5:1", "2:1", "3:1", "4:1", "6:1", "10:1", "20:1" };
    const Case cases[] = {
        { ids::ratio, ratios },
        { ids::bandLowARatio, ratios },
        { ids::bandHighBRatio, ratios },
        { ids::bandMidBRelease, { "0.1 s", "0.2 s", "0.3 s", "0.6 s", "0.8 s", "1.2 s", "Auto" } },
        { ids::bandLowAAttack, { "0.1 ms", "0.3 ms", "1 ms", "3 ms", "10 ms", "30 ms", "Auto" } },
        { ids::detectorSource, { "Internal", "External" } },
        { ids::sidechainHpfHz,
          { "Off", "30 Hz", "45 Hz", "60 Hz", "90 Hz", "120 Hz", "180 Hz", "240 Hz", "320 Hz" } },
        { ids::detectorMode, { "Peak", "RMS/Smooth", "Classic Peak/RMS Blend" } },
        { ids::channelMode, { "Stereo Linked", "L/R", "M/S" } },
        { ids::msListen, { "Off", "Lane A", "Lane B" } },
        { ids::colorMode, { "Clean", "Classic VCA", "Console", "Drive" } },
        { ids::quality, { "Live", "Design", "Mix", "Master" } },
    };
    PluginProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*>(&hostParameter(processor, c.id));
        ASSERT_NE(choice, nullptr);
        std::vector<std::string> texts;
        for (const auto& text : choice->choices)
            texts.push_back(text.toStdString());
        EXPECT_EQ(texts, c.texts);
        // Going through the base class reference exercises the path a host uses, and it must
        // return each choice text unchanged.
        const juce::AudioProcessorParameter& asHostSeesIt = *choice;
        for (int index = 0; index < choice->choices.size(); ++index)
            EXPECT_EQ(asHostSeesIt.getText(choice->convertTo0to1(static_cast<float>(index)), 64),
                      choice->choices[index]);
    }
    auto* bandRatio =
        dynamic_cast<juce::AudioParameterChoice*>(&hostParameter(processor, ids::bandMidARatio));
    ASSERT_NE(bandRatio, nullptr);
    // The mid A band's ratio defaults to 4:1, the fourth entry.
    EXPECT_EQ(bandRatio->getCurrentChoiceName(), "4:1");
}

TEST(PluginProcessorTest, AcceptsMonoOrStereoMainBusesStereoInWithMonoOutAndAnOptionalSidechain)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        std::vector<Set> ins;
        std::vector<Set> outs;
        bool accepted;
    };
    // The accepted main layouts are mono to mono, stereo to stereo, and stereo to mono, with the
    // sidechain absent, disabled, mono or stereo. Mono to stereo, a disabled output, quadraphonic,
    // a 5.1 sidechain and an empty layout are all refused.
    const Case cases[] = {
        { "mono without sidechain bus", { Set::mono() }, { Set::mono() }, true },
        { "stereo with mono sidechain", { Set::stereo(), Set::mono() }, { Set::stereo() }, true },
        { "stereo with stereo sidechain", { Set::stereo(), Set::stereo() }, { Set::stereo() }, true },
        { "mono with disabled sidechain", { Set::mono(), Set::disabled() }, { Set::mono() }, true },
        { "stereo in, mono out", { Set::stereo() }, { Set::mono() }, true },
        { "stereo in, mono out, mono sidechain", { Set::stereo(), Set::mono() }, { Set::mono() }, true },
        { "stereo in, mono out, stereo sidechain", { Set::stereo(), Set::stereo() }, { Set::mono() }, true },
        { "stereo in, mono out, 5.1 sidechain", { Set::stereo(), Set::create5point1() }, { Set::mono() }, false },
        { "mono in, stereo out", { Set::mono() }, { Set::stereo() }, false },
        { "mono in, stereo out, stereo sidechain", { Set::mono(), Set::stereo() }, { Set::stereo() }, false },
        { "mono in, disabled out", { Set::mono() }, { Set::disabled() }, false },
        { "quadraphonic in, mono out", { Set::quadraphonic() }, { Set::mono() }, false },
        { "stereo main with 5.1 sidechain",
          { Set::stereo(), Set::create5point1() },
          { Set::stereo() },
          false },
        { "both main buses disabled", { Set::disabled() }, { Set::disabled() }, false },
        { "no buses at all", {}, {}, false },
        { "quadraphonic main", { Set::quadraphonic() }, { Set::quadraphonic() }, false },
    };
    PluginProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.addArray(c.ins.data(), static_cast<int>(c.ins.size()));
        layout.outputBuses.addArray(c.outs.data(), static_cast<int>(c.outs.size()));
        EXPECT_EQ(processor.isBusesLayoutSupported(layout), c.accepted);
    }
}

TEST(PluginProcessorTest, DeclaresInputSidechainAndOutputBuses)
{
    PluginProcessor processor;
    // Two input buses, main and sidechain, and one output.
    ASSERT_EQ(processor.getBusCount(true), 2);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(true, 1)->getName(), "Sidechain");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getBus(true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    // The sidechain has a stereo default layout but starts disabled, which is why no external
    // sidechain is active.
    EXPECT_FALSE(processor.getBus(true, 1)->isEnabled());
    EXPECT_EQ(processor.getBus(true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ(processor.getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    // Two main channels follow from the stereo default of the main buses.
    EXPECT_EQ(processor.mainChannelCount(), 2);
    EXPECT_FALSE(processor.hasActiveExternalSidechain());
}

TEST(PluginProcessorTest, GivesTheFixedAnswers)
{
    PluginProcessor processor;
    EXPECT_EQ(processor.getName(), "KestovaBusComp");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.supportsDoublePrecisionProcessing());
    EXPECT_TRUE(processor.hasEditor());
    // No latency and no tail are reported.
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

TEST(PluginProcessorTest, CreatePluginFilterMakesAProcessor)
{
    // The factory function returns a raw pointer, which the unique_ptr takes over and deletes.
    std::unique_ptr<juce::AudioProcessor> created(createPluginFilter());
    ASSERT_NE(dynamic_cast<PluginProcessor*>(created.get()), nullptr);
    // 90 matches the float, switch and choice counts checked above.
    EXPECT_EQ(created->getParameters().size(), 90);
}

TEST(PluginProcessorTest, ConstructionPrimesTheBookkeepingWithoutPendingWork)
{
    PluginProcessor processor;
    // Every auto gain-reduction switch starts off.
    for (const auto& lane : processor.autoGrSwitchState)
        for (const auto& state : lane)
            EXPECT_EQ(state.load(), PluginProcessor::kSwitchOff);
    // The last seen channel mode starts at Stereo Linked (0), and the last split mode starts at
    // L/R (1).
    EXPECT_EQ(processor.lastSeenChannelMode.load(), 0);
    EXPECT_EQ(processor.lastSplitChannelMode.load(), 1);
    EXPECT_FALSE(processor.channelListenResetIsPending());
    for (const auto& lane : processor.pendingHandoff)
        for (const auto& pending : lane)
            EXPECT_EQ(pending.load(), 0u);
    for (const auto& lane : processor.autoGrTimerSeconds)
        for (const auto& timer : lane)
            EXPECT_EQ(timer.load(), 0.0f);
    // The cached listen parameter and every raw parameter pointer are set during construction.
    EXPECT_NE(processor.channelListenParameter, nullptr);
    for (const auto* raw : processor.rawParameters)
        EXPECT_NE(raw, nullptr);
}

} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
