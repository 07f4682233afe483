/*
 * Drives the CLAP wrapper of a test processor through ClapTestHost and checks what a CLAP host
 * sees from it. ClapWrapperTest creates one plug-in per test in SetUp, and setValues sets
 * parameters through a flush while inactive; parameter ids come from clapParameterId on the
 * processor's string ids. ClapWrapperLoopTest runs each test once per entry of kServiceCases, so
 * the plug-in's loop is driven through a watched descriptor, through a host timer, or with
 * neither. Tests that wait on the plug-in poll runLoopUntil on the host's counters, and the editor
 * test skips when no X display opens.
 */
#include "ClapTestHost.h"
#include "X11HostWindow.h"

#include "plugin/clap/ClapParameterIdentity.h"

#include <gtest/gtest.h>

#include <clap/plugin-features.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The wrapper around a small test processor, through our own CLAP host: factory, parameters,
// processing, the plug-in's own changes, state, ports, latency and the embedded editor, with
// each way a host can drive JUCE's message loop.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
namespace
{
// Sample rate and maximum block length for most activations.
constexpr double kRate = 48000.0;
constexpr std::uint32_t kMaxFrames = 256;

ClapModule& testModule()
{
    // The path comes from the build as KBC_CLAP_TEST_PLUGIN_PATH; require throws when the module
    // cannot be loaded.
    return ClapModule::require(KBC_CLAP_TEST_PLUGIN_PATH);
}

// The X server reports errors for requests a bare server without a window manager refuses;
// they must not end the test process.
class TolerateXErrors : public ::testing::Environment
{
public:
    void SetUp() override
    {
        X11HostWindow::prepareXlib();
    }
};
// Registered at static initialisation, so the X error handling is in place before any test opens a
// display.
[[maybe_unused]] const auto* const kXErrors = ::testing::AddGlobalTestEnvironment(new TolerateXErrors);

struct ServicesCase
{
    const char* name;
    HostServices services;
};
// Fd support, timer support only, and neither: each way the plug-in may be asked to drive its
// loop.
const ServicesCase kServiceCases[]{
    { "Fds", { true, true } },
    { "TimerOnly", { false, true } },
    { "NoLoopSupport", { false, false } },
};

class ClapWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(host.create(testModule())); }

    clap_id gain() const { return clapParameterId("kbctest.gain_db"); }
    clap_id duck() const { return clapParameterId("kbctest.duck_db"); }
    clap_id mode() const { return clapParameterId("kbctest.mode"); }
    clap_id action() const { return clapParameterId("kbctest.action"); }
    clap_id trim() const { return clapParameterId("kbctest.lane_b.trim_db"); }

    /// Sets values through a flush while inactive.
    void setValues(std::initializer_list<std::pair<clap_id, double>> values)
    {
        InputEvents in;
        for (const auto& [id, value] : values)
            in.addValue(id, value);
        OutputEvents out;
        host.params().flush(host.plugin(), in.list(), out.list());
        // An echo would be output events for the very values the host just set.
        EXPECT_TRUE(out.recorded().empty()) << "values set by the host came back to it";
    }

    ClapTestHost host;
};

TEST(ClapWrapperModule, FactoryOffersOnePluginByItsId)
{
    const auto& module = testModule();
    const auto& factory = module.factory();
    EXPECT_EQ(factory.get_plugin_count(&factory), 1u);
    // Index 1 is past the single plug-in, so no descriptor comes back.
    EXPECT_EQ(factory.get_plugin_descriptor(&factory, 1), nullptr);
    EXPECT_STREQ(module.descriptor().id, "com.tarvesh.kbc-clap-test");
    EXPECT_EQ(module.entry().get_factory("clap.no-such-factory"), nullptr);

    ClapTestHost host;
    // An unknown plug-in id gives no instance.
    EXPECT_EQ(factory.create_plugin(&factory, host.host(), "com.tarvesh.other"), nullptr);
    clap_host_t oldHost = *host.host();
    // A host reporting CLAP 0.9.0 is refused.
    oldHost.clap_version = { 0, 9, 0 };
    EXPECT_EQ(factory.create_plugin(&factory, &oldHost, module.descriptor().id), nullptr);
}

TEST_F(ClapWrapperTest, ParametersDescribeThemselves)
{
    const auto& params = host.params();
    ASSERT_EQ(params.count(host.plugin()), 7u);
    struct Case
    {
        std::uint32_t index;
        const char* name;
        const char* parameterId;
        const char* module;
        bool automatable;
        bool stepped;
        double minValue;
        double maxValue;
        double defaultValue;
    };
    for (const Case c : {
             // Rows are the expected order of get_info; Lane B Trim is the only one not
             // automatable.
             Case{ 0, "Gain", "kbctest.gain_db", "Global", true, false, -24, 24, 0 },
             Case{ 1, "Duck", "kbctest.duck_db", "Global", true, false, -60, 0, -20 },
             Case{ 2, "Mode", "kbctest.mode", "Global", true, true, 0, 2, 0 },
             Case{ 3, "Action", "kbctest.action", "Global", true, true, 0, 1, 0 },
             Case{ 4, "Lane B Trim", "kbctest.lane_b.trim_db", "Lane B", false, false, -12, 12, 0 },
             Case{ 5, "Preset", "kbctest.preset", "Global", true, true, 0, 1, 0 },
             Case{ 6, "User's Preset", "kbctest.users_preset", "Global", true, true, 0, 1, 0 },
         })
    {
        SCOPED_TRACE(c.name);
        clap_param_info_t info{};
        ASSERT_TRUE(params.get_info(host.plugin(), c.index, &info));
        EXPECT_EQ(info.id, clapParameterId(c.parameterId));
        EXPECT_STREQ(info.name, c.name);
        EXPECT_STREQ(info.module, c.module);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0, c.automatable);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, c.stepped);
        EXPECT_EQ(info.min_value, c.minValue);
        EXPECT_EQ(info.max_value, c.maxValue);
        EXPECT_EQ(info.default_value, c.defaultValue);
        EXPECT_EQ(host.parameterValue(info.id), c.defaultValue);
    }
    clap_param_info_t info{};
    // Index 7 is one past the seven parameters; 12345 is used as an id that no parameter has.
    EXPECT_FALSE(params.get_info(host.plugin(), 7, &info));
    double value = 0;
    EXPECT_FALSE(params.get_value(host.plugin(), 12345, &value));
}

TEST_F(ClapWrapperTest, ValueTextsComeFromTheProcessor)
{
    const auto& params = host.params();
    struct ToText
    {
        clap_id id;
        double value;
        const char* text;
    };
    // 99 is past Gain's top of 24, so its text shows the clamped value.
    for (const ToText c : { ToText{ gain(), -18.0, "-18.0 dB" }, ToText{ gain(), 99.0, "24.0 dB" },
                            ToText{ mode(), 1.0, "Mute" }, ToText{ trim(), 2.5, "2.5 dB" } })
    {
        char text[64]{};
        ASSERT_TRUE(params.value_to_text(host.plugin(), c.id, c.value, text, sizeof(text)));
        EXPECT_STREQ(text, c.text);
    }
    char tiny[4]{};
    ASSERT_TRUE(params.value_to_text(host.plugin(), gain(), -18.0, tiny, sizeof(tiny)));
    // A 4-byte buffer holds three characters and the terminator, so the text is cut, not refused.
    EXPECT_EQ(std::strlen(tiny), 3u);

    struct FromText
    {
        clap_id id;
        const char* text;
        double value;
    };
    // Mode's text "Spare" maps to step 2.
    for (const FromText c : { FromText{ gain(), "12 dB", 12.0 }, FromText{ mode(), "Spare", 2.0 },
                              FromText{ trim(), "-3", -3.0 } })
    {
        double value = -1000;
        ASSERT_TRUE(params.text_to_value(host.plugin(), c.id, c.text, &value));
        EXPECT_EQ(value, c.value) << c.text;
    }
    double value = 0;
    EXPECT_FALSE(params.text_to_value(host.plugin(), 12345, "1", &value));
}

TEST_F(ClapWrapperTest, FlushWhileInactiveSetsValuesWithoutEcho)
{
    // The later NaN for gain is expected to be ignored, leaving the 6.0 set first.
    setValues({ { gain(), 6.0 }, { mode(), 1.9 }, { trim(), 99.0 }, { gain(), std::nan("") } });
    EXPECT_EQ(host.parameterValue(gain()), 6.0);
    EXPECT_EQ(host.parameterValue(mode()), 1.0) << "a stepped value is read as an integer by truncation";
    EXPECT_EQ(host.parameterValue(trim()), 12.0) << "a value beyond the range is clamped";
}

TEST_F(ClapWrapperTest, EventsChangeTheOutputFromTheStartOfTheirBlock)
{
    ASSERT_TRUE(host.activate(kRate, kMaxFrames));
    for (const bool inPlace : { false, true })
    {
        SCOPED_TRACE(inPlace ? "in place" : "separate buffers");
        AudioBlock block{ constantChannels(2, kMaxFrames, 0.25f), {}, {} };
        InputEvents in;
        // 20·log10(2), about 6.02 dB, doubles 0.25 to 0.5. The event is at frame 100, yet every
        // frame including 0 to 99 is expected at 0.5.
        in.addValue(gain(), 20.0 * std::log10(2.0), 100);
        OutputEvents out;
        ASSERT_EQ(host.process(block, in, out, inPlace), CLAP_PROCESS_CONTINUE);
        for (const auto& channel : block.output)
            for (const float sample : channel)
                ASSERT_NEAR(sample, 0.5f, 1e-6f);
        EXPECT_TRUE(out.recorded().empty()) << "values set by the host came back to it";

        InputEvents reset;
        // A short block resets gain to 0 dB so the next pass starts from unity.
        reset.addValue(gain(), 0.0);
        AudioBlock silent{ constantChannels(2, 4, 0.0f), {}, {} };
        host.process(silent, reset, out);
    }

    InputEvents mute;
    // Mode 1 mutes, so even the first frame is 0.
    mute.addValue(mode(), 1.0);
    AudioBlock block{ constantChannels(2, kMaxFrames, 0.25f), {}, {} };
    OutputEvents out;
    host.process(block, mute, out);
    EXPECT_EQ(block.output[1][0], 0.0f);
}

TEST_F(ClapWrapperTest, SidechainDucksTheOutput)
{
    ASSERT_TRUE(host.activate(kRate, kMaxFrames));
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> sidechain;
        float expected;
    };
    // Duck defaults to -20 dB, so a ducked sample is 0.25 × 0.1 = 0.025.
    const float ducked = 0.25f * std::pow(10.0f, -20.0f / 20.0f);
    for (const Case& c : {
             Case{ "loud sidechain", constantChannels(2, kMaxFrames, 0.5f), ducked },
             Case{ "quiet sidechain", constantChannels(2, kMaxFrames, 0.01f), 0.25f },
             Case{ "mono buffer on the stereo port", constantChannels(1, kMaxFrames, 0.5f), ducked },
             Case{ "no sidechain buffer", {}, 0.25f },
         })
    {
        SCOPED_TRACE(c.name);
        AudioBlock block{ constantChannels(2, kMaxFrames, 0.25f), c.sidechain, {} };
        InputEvents in;
        OutputEvents out;
        ASSERT_EQ(host.process(block, in, out), CLAP_PROCESS_CONTINUE);
        // The last frame of one channel and the first of the other are checked, so the whole block
        // is expected ducked or not.
        EXPECT_NEAR(block.output[0][kMaxFrames - 1], c.expected, 1e-6f);
        EXPECT_NEAR(block.output[1][0], c.expected, 1e-6f);
    }
}

TEST_F(ClapWrapperTest, BlocksLongerThanThePreparedLengthAreProcessedWhole)
{
    // Prepared for 64 frames, then given 1000 in a single call.
    ASSERT_TRUE(host.activate(kRate, 64));
    AudioBlock block{ constantChannels(2, 1000, 0.25f), {}, {} };
    InputEvents in;
    in.addValue(gain(), 20.0 * std::log10(2.0));
    OutputEvents out;
    ASSERT_EQ(host.process(block, in, out), CLAP_PROCESS_CONTINUE);
    for (const float sample : block.output[0])
        ASSERT_NEAR(sample, 0.5f, 1e-6f);
}

TEST_F(ClapWrapperTest, SixtyFourBitBuffersUseTheDoublePath)
{
    clap_audio_port_info_t info{};
    ASSERT_TRUE(host.ports().get(host.plugin(), 0, false, &info));
    EXPECT_NE(info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0u);
    ASSERT_TRUE(host.activate(kRate, kMaxFrames));
    std::vector<std::vector<double>> buffer(2, std::vector<double>(kMaxFrames, 0.1));
    InputEvents in;
    // 20·log10(4), about 12.04 dB, scales 0.1 to 0.4.
    in.addValue(gain(), 20.0 * std::log10(4.0));
    OutputEvents out;
    ASSERT_EQ(host.process64(buffer, in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_NEAR(buffer[1][7], 0.4, 1e-6);
}

TEST_F(ClapWrapperTest, ProcessWithoutOutputBufferFails)
{
    ASSERT_TRUE(host.activate(kRate, kMaxFrames));
    clap_process_t call{};
    // A zeroed call has no audio outputs.
    call.frames_count = 16;
    EXPECT_EQ(host.plugin()->process(host.plugin(), &call), CLAP_PROCESS_ERROR);
}

TEST_F(ClapWrapperTest, PortsAndConfigurations)
{
    const auto& ports = host.ports();
    EXPECT_EQ(ports.count(host.plugin(), true), 2u);
    EXPECT_EQ(ports.count(host.plugin(), false), 1u);
    struct Case
    {
        std::uint32_t index;
        bool isInput;
        const char* name;
        bool isMain;
        clap_id inPlacePair;
    };
    // The main input and output form an in-place pair on index 0; the sidechain has none.
    for (const Case c : { Case{ 0, true, "Input", true, 0 }, Case{ 1, true, "Sidechain", false, CLAP_INVALID_ID },
                          Case{ 0, false, "Output", true, 0 } })
    {
        SCOPED_TRACE(c.name);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports.get(host.plugin(), c.index, c.isInput, &info));
        EXPECT_STREQ(info.name, c.name);
        EXPECT_EQ((info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0, c.isMain);
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ(info.in_place_pair, c.inPlacePair);
    }
    clap_audio_port_info_t info{};
    EXPECT_FALSE(ports.get(host.plugin(), 2, true, &info));

    const auto& configs = host.portsConfig();
    ASSERT_EQ(configs.count(host.plugin()), 4u);
    const char* names[]{ "Stereo", "Stereo, mono sidechain", "Mono", "Mono, stereo sidechain" };
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        ClapAudioPortsConfigInfo config{};
        ASSERT_TRUE(configs.get(host.plugin(), i, &config));
        EXPECT_STREQ(config.name, names[i]);
        EXPECT_EQ(config.inputPortCount, 2u);
    }

    // Mono: every port narrows, and processing runs on one channel.
    ASSERT_TRUE(configs.select(host.plugin(), 2));
    ASSERT_TRUE(ports.get(host.plugin(), 0, false, &info));
    EXPECT_EQ(info.channel_count, 1u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_MONO);
    ASSERT_TRUE(ports.get(host.plugin(), 1, true, &info));
    EXPECT_EQ(info.channel_count, 1u);
    // 9 is past the four configurations.
    EXPECT_FALSE(configs.select(host.plugin(), 9));

    ASSERT_TRUE(host.activate(kRate, kMaxFrames));
    EXPECT_FALSE(configs.select(host.plugin(), 0)) << "the configuration is fixed while active";
    AudioBlock block{ constantChannels(1, kMaxFrames, 0.25f), constantChannels(1, kMaxFrames, 0.5f), {} };
    InputEvents in;
    OutputEvents out;
    ASSERT_EQ(host.process(block, in, out), CLAP_PROCESS_CONTINUE);
    // In mono the sidechain at 0.5 ducks 0.25 by 20 dB to 0.025.
    EXPECT_NEAR(block.output[0][3], 0.025f, 1e-6f);
}

TEST_F(ClapWrapperTest, LatencyIsTheProcessors)
{
    EXPECT_EQ(host.latency().get(host.plugin()), 0u);
    ASSERT_TRUE(host.activate(kRate, kMaxFrames));
    EXPECT_EQ(host.latency().get(host.plugin()), 0u);
}

TEST_F(ClapWrapperTest, StateRoundTripsBetweenInstancesThroughShortStreams)
{
    setValues({ { gain(), -7.5 }, { mode(), 2.0 }, { trim(), 3.5 }, { duck(), -40.0 } });
    // saveState writes 7 bytes at a time and loadState below reads 5, so both sides must handle
    // short streams.
    const auto chunk = host.saveState();
    ASSERT_FALSE(chunk.empty());

    ClapTestHost other;
    ASSERT_TRUE(other.create(testModule()));
    ASSERT_TRUE(other.loadState(chunk));
    EXPECT_EQ(other.parameterValue(gain()), -7.5);
    EXPECT_EQ(other.parameterValue(mode()), 2.0);
    EXPECT_EQ(other.parameterValue(trim()), 3.5);
    EXPECT_EQ(other.parameterValue(duck()), -40.0);
    // The host is told to re-read the values from its main loop, not from inside its load (a
    // host comparing them there with its own values from before the load would count a change
    // of its user's), and the load marks nothing changed.
    EXPECT_EQ(other.rescansInsideLoad, 0);
    EXPECT_TRUE(other.runLoopUntil([&] { return other.valueRescans == 1; })) << "the host is never told";
    // A further 20 ms shows that no second rescan follows the first.
    other.runLoopFor(std::chrono::milliseconds(20));
    EXPECT_EQ(other.valueRescans, 1);
    EXPECT_EQ(other.dirtyMarks, 0);

    // The load's own changes are not reported back as automation.
    OutputEvents out;
    // An empty flush gives the plug-in a chance to push anything still pending.
    other.params().flush(other.plugin(), InputEvents().list(), out.list());
    EXPECT_TRUE(out.recorded().empty());
}

TEST_F(ClapWrapperTest, UnreadableChunksChangeNothing)
{
    setValues({ { gain(), 3.0 } });
    const auto good = host.saveState();
    struct Case
    {
        const char* name;
        std::vector<std::byte> chunk;
    };
    // A patterned chunk of 300 bytes, not one the processor wrote.
    std::vector<std::byte> garbage(300);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::byte>(i * 7);
    // The first half of a good chunk, cut off partway.
    std::vector<std::byte> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    for (const Case& c : { Case{ "garbage", garbage }, Case{ "empty", {} }, Case{ "truncated", truncated } })
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(host.loadState(c.chunk));
        EXPECT_EQ(host.parameterValue(gain()), 3.0);
    }
    // No failed load leads to a rescan.
    EXPECT_EQ(host.valueRescans, 0);

    // These streams ignore ctx, so a null ctx is never dereferenced.
    clap_istream_t failing{ nullptr, [](const clap_istream_t*, void*, std::uint64_t) -> std::int64_t { return -1; } };
    EXPECT_FALSE(host.state().load(host.plugin(), &failing));
    clap_ostream_t refusing{ nullptr, [](const clap_ostream_t*, const void*, std::uint64_t) -> std::int64_t { return -1; } };
    EXPECT_FALSE(host.state().save(host.plugin(), &refusing));
}

// The processor's own changes (here from its timer on JUCE's message thread, like an editor
// gesture and a deferred reset) reach the host with gestures, whichever way the loop runs.
class ClapWrapperLoopTest : public ::testing::TestWithParam<ServicesCase>
{
};

TEST_P(ClapWrapperLoopTest, PluginChangesReachTheHostWithGestures)
{
    ClapTestHost host(GetParam().services);
    ASSERT_TRUE(host.create(testModule()));
    const clap_id gain = clapParameterId("kbctest.gain_db");
    const clap_id action = clapParameterId("kbctest.action");

    InputEvents in;
    // Setting action to 1 is expected to make the processor, from its message-thread timer, set
    // gain to 6 dB and reset action to 0.
    in.addValue(action, 1.0);
    OutputEvents out;
    host.params().flush(host.plugin(), in.list(), out.list());
    ASSERT_TRUE(out.recorded().empty());

    // The plug-in asks for a flush once its changes are queued.
    ASSERT_TRUE(host.runLoopUntil([&] { return host.flushRequests.load() > 0; })) << "JUCE's loop did not run";
    // While inactive the host flushes from its main thread.
    host.params().flush(host.plugin(), InputEvents().list(), out.list());
    // Each change comes wrapped in its own gesture begin and end, gain's before action's.
    const std::vector<std::pair<std::uint16_t, clap_id>> expected{
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, gain }, { CLAP_EVENT_PARAM_VALUE, gain }, { CLAP_EVENT_PARAM_GESTURE_END, gain },
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, action }, { CLAP_EVENT_PARAM_VALUE, action },
        { CLAP_EVENT_PARAM_GESTURE_END, action },
    };
    ASSERT_EQ(out.recorded().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(out.recorded()[i].type, expected[i].first) << i;
        EXPECT_EQ(out.recorded()[i].paramId, expected[i].second) << i;
    }
    EXPECT_EQ(out.recorded()[1].value, 6.0);
    EXPECT_EQ(out.recorded()[4].value, 0.0);
    EXPECT_EQ(host.parameterValue(gain), 6.0);

    // While active, the changes leave with the next process call.
    ASSERT_TRUE(host.activate(kRate, kMaxFrames));
    InputEvents again;
    // Gain goes back to 0 so the action's move to 6 dB is again a change.
    again.addValue(gain, 0.0);
    again.addValue(action, 1.0);
    AudioBlock block{ constantChannels(2, 16, 0.0f), {}, {} };
    OutputEvents processOut;
    host.process(block, again, processOut);
    const int flushesBefore = host.flushRequests.load();
    ASSERT_TRUE(host.runLoopUntil([&] { return host.flushRequests.load() > flushesBefore; }));
    // The first process call takes the events; the changes leave with this second one, once the
    // flush request shows they are queued.
    host.process(block, InputEvents(), processOut);
    EXPECT_EQ(processOut.recorded().size(), expected.size());
}

// A whole parameter set the processor writes on JUCE's message thread (as a program change)
// reaches the host as one rescan of every value on its main thread, with no change events,
// whether the host is idle or processing. The same set chosen by the user in the editor is the
// user's change: the host is asked to mark its session changed too, once (at once while the host
// drives JUCE's loop, else from the main-thread callback the plug-in asks for).
TEST_P(ClapWrapperLoopTest, WholeSetsReachTheHostAsOneRescan)
{
    for (const bool usersSet : { false, true })
    {
        SCOPED_TRACE(usersSet ? "the user's set" : "the processor's set");
        ClapTestHost host(GetParam().services);
        ASSERT_TRUE(host.create(testModule()));
        ASSERT_TRUE(host.activate(kRate, kMaxFrames));
        const clap_id presetSwitch = clapParameterId(usersSet ? "kbctest.users_preset" : "kbctest.preset");
        AudioBlock block{ constantChannels(2, 16, 0.0f), {}, {} };
        OutputEvents out;

        // Two rounds show the preset is applied again after its switch has reset, with one rescan
        // and, for the user's set, one more dirty mark each.
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(round);
            InputEvents in;
            // Gain 3 is sent with the switch, yet the preset's -9 is what is expected afterwards.
            in.addValue(clapParameterId("kbctest.gain_db"), 3.0);
            in.addValue(presetSwitch, 1.0);
            host.process(block, in, out);
            const int rescans = host.valueRescans.load();
            ASSERT_TRUE(host.runLoopUntil([&] { return host.valueRescans.load() > rescans; })) << "no rescan";
            host.runLoopFor(std::chrono::milliseconds(40));
            EXPECT_EQ(host.valueRescans.load(), rescans + 1);
            EXPECT_EQ(host.dirtyMarks.load(), usersSet ? round + 1 : 0);
            host.process(block, InputEvents(), out);
            host.params().flush(host.plugin(), InputEvents().list(), out.list());
            // out accumulates over both rounds and both calls, so any change event from either
            // would show here.
            EXPECT_TRUE(out.recorded().empty()) << "a whole set came as change events";

            // The test processor's preset.
            EXPECT_EQ(host.parameterValue(clapParameterId("kbctest.gain_db")), -9.0);
            EXPECT_EQ(host.parameterValue(clapParameterId("kbctest.duck_db")), -30.0);
            EXPECT_EQ(host.parameterValue(clapParameterId("kbctest.lane_b.trim_db")), 2.5);
            EXPECT_EQ(host.parameterValue(presetSwitch), 0.0);
        }
    }
}

TEST_P(ClapWrapperLoopTest, LoopRegistrationsFollowTheInstances)
{
    const auto services = GetParam().services;
    auto first = std::make_unique<ClapTestHost>(services);
    ClapTestHost second(services);
    ASSERT_TRUE(first->create(testModule()));
    ASSERT_TRUE(second.create(testModule()));

    // One host drives the loop; when its instance goes, the other host takes over.
    EXPECT_EQ(first->watchedFds.empty(), ! services.fdSupport);
    // The first instance registers the plug-in's loop source: a descriptor when fd support is
    // offered, else a timer when timers are, else nothing.
    EXPECT_EQ(first->timers.size(), ! services.fdSupport && services.timerSupport ? 1u : 0u);
    EXPECT_TRUE(second.watchedFds.empty());
    EXPECT_TRUE(second.timers.empty());
    // On destroy its registrations go and the second host takes them over.
    first->destroy();
    EXPECT_TRUE(first->watchedFds.empty());
    EXPECT_TRUE(first->timers.empty());
    EXPECT_EQ(second.watchedFds.empty(), ! services.fdSupport);
    EXPECT_EQ(second.timers.size(), ! services.fdSupport && services.timerSupport ? 1u : 0u);

    InputEvents in;
    in.addValue(clapParameterId("kbctest.action"), 1.0);
    OutputEvents out;
    second.params().flush(second.plugin(), in.list(), out.list());
    // The loop still runs through the second host: action's changes bring a flush request.
    EXPECT_TRUE(second.runLoopUntil([&] { return second.flushRequests.load() > 0; }));
    second.destroy();
    EXPECT_TRUE(second.watchedFds.empty());
    EXPECT_TRUE(second.timers.empty());
}

// The editor embedded in a host window of a real X server.
TEST_P(ClapWrapperLoopTest, EditorEmbedsAndFollowsItsSizeRules)
{
    X11HostWindow parent;
    if (! parent.isOpen())
        GTEST_SKIP() << "no X display";

    ClapTestHost host(GetParam().services);
    ASSERT_TRUE(host.create(testModule()));
    const auto& gui = host.gui();
    const auto* plugin = host.plugin();
    EXPECT_TRUE(gui.is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui.is_api_supported(plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui.is_api_supported(plugin, CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE(gui.create(plugin, CLAP_WINDOW_API_WAYLAND, false));
    ASSERT_TRUE(gui.create(plugin, CLAP_WINDOW_API_X11, false));

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(gui.get_size(plugin, &width, &height));
    EXPECT_EQ(width, 600u);
    EXPECT_EQ(height, 300u);
    EXPECT_TRUE(gui.can_resize(plugin));
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(gui.get_resize_hints(plugin, &hints));
    // Resizing keeps a 2:1 aspect ratio.
    EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
    EXPECT_EQ(hints.aspect_ratio_width, 2u);
    EXPECT_EQ(hints.aspect_ratio_height, 1u);

    // The nearest allowed size inside the request; a request below the minimum gets the minimum.
    struct Case
    {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t expectedWidth;
        std::uint32_t expectedHeight;
    };
    // 1000×700 is bound by width to 1000×500; 1000×300 by height to 600×300; 100×100 gets the
    // 400×200 minimum; 5000×5000 gets the 1600×800 maximum.
    for (const Case c : { Case{ 1000, 700, 1000, 500 }, Case{ 1000, 300, 600, 300 }, Case{ 100, 100, 400, 200 },
                          Case{ 5000, 5000, 1600, 800 } })
    {
        std::uint32_t w = c.width;
        std::uint32_t h = c.height;
        ASSERT_TRUE(gui.adjust_size(plugin, &w, &h));
        EXPECT_EQ(w, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.expectedHeight) << c.width << "x" << c.height;
    }

    const clap_window_t window = parent.clapWindow();
    ASSERT_TRUE(gui.set_parent(plugin, &window));
    ASSERT_TRUE(gui.set_size(plugin, 800, 400));
    ASSERT_TRUE(gui.get_size(plugin, &width, &height));
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 400u);
    // Setting the size from the host does not bring a resize request back.
    EXPECT_EQ(host.resizeRequestCount.load(), 0) << "a size the host set is not requested back";
    ASSERT_TRUE(gui.show(plugin));
    // Lets the editor appear before the resize is triggered.
    host.runLoopFor(std::chrono::milliseconds(100));

    // The editor resizing itself asks the host to follow.
    InputEvents grow;
    // With the editor shown, action makes it grow to 1000×500 and ask the host to follow.
    grow.addValue(clapParameterId("kbctest.action"), 1.0);
    OutputEvents out;
    host.params().flush(plugin, grow.list(), out.list());
    ASSERT_TRUE(host.runLoopUntil([&] { return host.resizeRequestCount.load() > 0; }));
    EXPECT_EQ(host.lastResizeRequest.load(), (std::uint64_t{ 1000 } << 32) | 500u);

    // The editor's window is a child of the host's window.
    EXPECT_GE(parent.childCount(), 1u);

    ASSERT_TRUE(gui.hide(plugin));
    gui.destroy(plugin);
    host.runLoopFor(std::chrono::milliseconds(20));
    // After gui.destroy, get_size has no editor to report.
    EXPECT_FALSE(gui.get_size(plugin, &width, &height)) << "no editor after destroy";
    host.destroy();
}

// Names each instantiation after its ServicesCase, as in
// HostServices/ClapWrapperLoopTest.EditorEmbedsAndFollowsItsSizeRules/Fds.
INSTANTIATE_TEST_SUITE_P(HostServices, ClapWrapperLoopTest, ::testing::ValuesIn(kServiceCases),
                         [](const auto& suite) { return std::string(suite.param.name); });
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
