/*
 * Loads the built KestovaBusComp.clap into ClapTestHost and checks it from outside, as a CLAP host
 * would: its descriptor, the parameter list against the product's schema, value texts, ports and
 * port configurations, latency, state save and load, processing with and without the sidechain,
 * and the editor inside an X11 window. Most tests use a fixture that creates one plug-in instance.
 * They push values with the params flush call and activate before any processing. They then
 * compare what the host observes with what the schema and factory presets say: values, rescans,
 * dirty marks, flush requests and reported events. Editor tests skip themselves when no X display
 * opens.
 */
#include "ClapTestHost.h"
#include "X11HostWindow.h"

#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelParameterIds.h"
#include "parameters/VrelParameterSchema.h"
#include "parameters/VrelProductId.h"
#include "parameters/VrelStateSerializer.h"
#include "parameters/VrelVendorUrl.h"
#include "plugin/clap/ClapParameterIdentity.h"

#include <gtest/gtest.h>

#include <clap/plugin-features.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// The shipped KestovaBusComp.clap, loaded from the build tree by our own CLAP host: descriptor,
// parameters, ports, state, processing with its sidechain, latency and the editor.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
namespace
{
namespace ids = param_ids;

// Sample rate for every activation and every generated sine, so the frequencies and sample offsets
// below are at 48 kHz.
constexpr double kRate = 48000.0;
// Default block length; a sine started at offset b * kBlock continues the previous block's tone
// without a phase jump.
constexpr std::uint32_t kBlock = 512;

// Every test and every second instance loads the same module, whose path the build supplies as
// KBC_KESTOVA_CLAP_PATH.
ClapModule& productModule()
{
    return ClapModule::require(KBC_KESTOVA_CLAP_PATH);
}

// The schema's string id mapped to the CLAP id the plug-in reports; ParametersFollowTheSchema
// checks get_info against the same mapping.
clap_id idOf(std::string_view parameterId)
{
    return clapParameterId(parameterId);
}

// Each test gets one created but inactive instance; tests that process must call activate first,
// and SetUp fails the test when the module does not create.
class KestovaBusCompClapTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(host.create(productModule())); }

    // All values go in one params flush on the calling thread, outside any process call; whatever
    // the plug-in reports back lands in `out` and is dropped, so tests that need those events call
    // flush themselves.
    void setValues(ClapTestHost& target, std::initializer_list<std::pair<std::string_view, double>> values)
    {
        InputEvents in;
        for (const auto& [id, value] : values)
            in.addValue(idOf(id), value);
        OutputEvents out;
        target.params().flush(target.plugin(), in.list(), out.list());
    }

    /// Processes `blocks` blocks of a 997 Hz sine (and the sidechain given) and returns the
    /// RMS of the last block's left channel relative to its input, in dB.
    double lastBlockGainDb(int blocks, double amplitude, const std::vector<std::vector<float>>& sidechain = {})
    {
        // Only the last block's gain survives the loop; the earlier blocks let envelopes and
        // smoothing settle, which is why callers pass 40 blocks where a steady value matters.
        double gainDb = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            // The sine continues across blocks through its start offset, while the sidechain is
            // the same buffer in every block. Example: amplitude 0.25 gives an input RMS of about
            // 0.177, and an output RMS of half that gives 20 * log10(0.5), about -6.02 dB.
            AudioBlock block{ sineChannels(2, kBlock, 997.0, kRate, amplitude, static_cast<long>(b) * kBlock), sidechain,
                              {} };
            const double inputRms = rms(block.input[0]);
            OutputEvents out;
            EXPECT_EQ(host.process(block, InputEvents(), out), CLAP_PROCESS_CONTINUE);
            gainDb = 20.0 * std::log10(rms(block.output[0]) / inputRms);
        }
        return gainDb;
    }

    ClapTestHost host;
};

TEST(KestovaBusCompClapModule, DescriptorNamesTheProduct)
{
    // The descriptor is read from the module without creating an instance.
    const auto& d = productModule().descriptor();
    EXPECT_STREQ(d.id, std::string(kVrelProductId).c_str());
    EXPECT_STREQ(d.name, "KestovaBusComp");
    EXPECT_STREQ(d.vendor, "Tarvesh");
    EXPECT_STREQ(d.url, std::string(kVrelVendorUrl).c_str());
    // EXPECT_STREQ treats a null pointer as different from an empty string, so these URLs must be
    // present and empty.
    EXPECT_STREQ(d.manual_url, "");
    EXPECT_STREQ(d.support_url, "");
    EXPECT_STREQ(d.version, "1.0.0");
    EXPECT_STREQ(d.description, "KestovaBusComp");
    ASSERT_NE(d.features, nullptr);
    std::vector<std::string> features;
    // The features array ends at its first null entry; collecting it in order makes the comparison
    // below check both the list and its order.
    for (const char* const* f = d.features; *f != nullptr; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{ CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR }));
    EXPECT_TRUE(clap_version_is_compatible(d.clap_version));
}

TEST_F(KestovaBusCompClapTest, ParametersFollowTheSchema)
{
    const auto schema = getVrelParameterSchema();
    const auto& params = host.params();
    // The loop pairs parameter index i with schema row i, so the plug-in must list its parameters
    // in schema order.
    ASSERT_EQ(params.count(host.plugin()), schema.size());
    int automatable = 0;
    for (std::uint32_t i = 0; i < schema.size(); ++i)
    {
        const auto& row = schema[i];
        SCOPED_TRACE(row.id);
        clap_param_info_t info{};
        ASSERT_TRUE(params.get_info(host.plugin(), i, &info));
        EXPECT_EQ(info.id, clapParameterId(row.id));
        EXPECT_EQ(std::string(info.name), row.name);
        EXPECT_EQ(std::string(info.module), clapParameterModulePath(row.id));
        EXPECT_EQ(info.min_value, row.minValue);
        EXPECT_EQ(info.max_value, row.maxValue);
        EXPECT_EQ(info.default_value, row.defaultValue);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0, row.automatable == 1);
        // Every kind other than Float must carry the stepped flag, and Float must not.
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, row.kind != VrelParameterKind::Float);
        // A fresh instance holds every schema default before any event or state arrives.
        EXPECT_EQ(host.parameterValue(info.id), row.defaultValue);
        automatable += (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0 ? 1 : 0;
    }
    // The total number of automatable parameters is fixed at 81; adding or removing an automatable
    // row breaks this count.
    EXPECT_EQ(automatable, 81);
}

TEST_F(KestovaBusCompClapTest, ValueTextsAreTheProcessorsWithTheirUnits)
{
    const auto& params = host.params();
    struct ToText
    {
        std::string_view id;
        double value;
        const char* text;
    };
    // Choice parameters show their label, not their index: ratio index 3 reads "4:1", release
    // index 6 reads "Auto", listen index 1 reads "Lane A". Continuous values keep their unit and
    // their own precision, one decimal for dB and none for Hz.
    for (const ToText c : {
             ToText{ ids::inputTrimDb, -18.0, "-18.0 dB" },
             ToText{ ids::kneeDb, 2.5, "2.5 dB" },
             ToText{ ids::crossoverALowMidHz, 250.0, "250 Hz" },
             ToText{ ids::bandLowARatio, 3.0, "4:1" },
             ToText{ ids::bandMidBRelease, 6.0, "Auto" },
             ToText{ ids::msListen, 1.0, "Lane A" },
         })
    {
        SCOPED_TRACE(c.id);
        char text[64]{};
        ASSERT_TRUE(params.value_to_text(host.plugin(), idOf(c.id), c.value, text, sizeof(text)));
        EXPECT_STREQ(text, c.text);
    }
    struct FromText
    {
        std::string_view id;
        const char* text;
        double value;
    };
    // Parsing accepts a unit suffix ("12 dB" gives 12), maps a choice label back to its index
    // ("10:1" gives 5), and for unreadable text still returns true with 0.0 ("loud").
    for (const FromText c : { FromText{ ids::outputTrimDb, "12 dB", 12.0 }, FromText{ ids::outputTrimDb, "loud", 0.0 },
                              FromText{ ids::bandHighARatio, "10:1", 5.0 } })
    {
        SCOPED_TRACE(c.text);
        // Starting far outside every range shows whether text_to_value wrote the value at all.
        double value = -1000.0;
        ASSERT_TRUE(params.text_to_value(host.plugin(), idOf(c.id), c.text, &value));
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(KestovaBusCompClapTest, PortsLatencyAndConfigurations)
{
    const auto& ports = host.ports();
    // Two inputs, main then sidechain, and one output; the sidechain's index 1 is used by the
    // tests below.
    ASSERT_EQ(ports.count(host.plugin(), true), 2u);
    ASSERT_EQ(ports.count(host.plugin(), false), 1u);
    const char* names[]{ "Input", "Sidechain" };
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports.get(host.plugin(), i, true, &info));
        EXPECT_STREQ(info.name, names[i]);
        // Both inputs must accept 64-bit buffers, which process64 below relies on.
        EXPECT_NE(info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0u);
    }
    clap_audio_port_info_t output{};
    ASSERT_TRUE(ports.get(host.plugin(), 0, false, &output));
    EXPECT_STREQ(output.name, "Output");
    EXPECT_EQ(host.portsConfig().count(host.plugin()), 4u);
    // Latency is zero both before activation and after it.
    EXPECT_EQ(host.latency().get(host.plugin()), 0u);
    ASSERT_TRUE(host.activate(kRate, kBlock));
    EXPECT_EQ(host.latency().get(host.plugin()), 0u);
}

TEST_F(KestovaBusCompClapTest, ProcessesInEveryPortConfiguration)
{
    const auto& configs = host.portsConfig();
    for (std::uint32_t index = 0; index < configs.count(host.plugin()); ++index)
    {
        ClapAudioPortsConfigInfo config{};
        ASSERT_TRUE(configs.get(host.plugin(), index, &config));
        SCOPED_TRACE(config.name);
        // Each configuration is selected while inactive; the loop deactivates at its end so the
        // next select also happens before activation.
        ASSERT_TRUE(configs.select(host.plugin(), config.id));
        clap_audio_port_info_t sidechain{};
        // The sidechain's channel count is read after each select so the sidechain buffer matches
        // the configuration just chosen.
        ASSERT_TRUE(host.ports().get(host.plugin(), 1, true, &sidechain));
        ASSERT_TRUE(host.activate(kRate, 256));
        // A 0.25 sine has an RMS of about 0.177, so the 0.15 floor below allows about 1.4 dB of
        // loss on every output channel and fails on a silent or missing one.
        AudioBlock block{ sineChannels(config.mainInputChannelCount, 256, 997.0, kRate, 0.25),
                          sineChannels(sidechain.channel_count, 256, 200.0, kRate, 0.25), {} };
        OutputEvents out;
        ASSERT_EQ(host.process(block, InputEvents(), out), CLAP_PROCESS_CONTINUE);
        // The plug-in must write exactly as many output channels as the configuration declares.
        ASSERT_EQ(block.output.size(), config.mainOutputChannelCount);
        for (const auto& channel : block.output)
            EXPECT_GT(rms(channel), 0.15);
        host.deactivate();
    }
}

TEST_F(KestovaBusCompClapTest, StateTravelsBetweenInstancesThroughShortStreams)
{
    // Non-default values across several kinds (continuous, choice, frequency) so a round trip that
    // drops any kind shows.
    setValues(host, { { ids::kneeDb, 6.0 },
                      { ids::channelMode, 2.0 },
                      { ids::crossoverBMidHighHz, 5000.0 },
                      { ids::bandHighARatio, 6.0 },
                      { ids::outputTrimDb, 3.5 } });
    const auto chunk = host.saveState(7);
    ASSERT_FALSE(chunk.empty());

    ClapTestHost other;
    ASSERT_TRUE(other.create(productModule()));
    // A separate instance receives the chunk, so nothing can pass through shared in-memory state.
    ASSERT_TRUE(other.loadState(chunk, 5));
    for (const auto& row : getVrelParameterSchema())
        EXPECT_EQ(other.parameterValue(idOf(row.id)), host.parameterValue(idOf(row.id))) << row.id;
    EXPECT_EQ(other.parameterValue(idOf(ids::kneeDb)), 6.0);
    // The plug-in must not ask for a rescan while its load is still running; the one rescan
    // arrives afterwards from the main loop.
    EXPECT_EQ(other.rescansInsideLoad, 0);
    EXPECT_TRUE(other.runLoopUntil([&] { return other.valueRescans == 1; }));
    // Loading a state is not an edit, so it marks nothing changed.
    EXPECT_EQ(other.dirtyMarks, 0);
}

/// A factory program as a CLAP host applies one: the program's state chunk.
std::vector<std::byte> programChunk(std::size_t index)
{
    // The index is not checked and must be below the number of factory presets; index 18 is the
    // preset named "Limiter-Like Clamp", as the next test reads back.
    const auto& preset = detail::kFactoryPresets[index];
    const std::string text = VrelStateSerializer::serialize(
        VrelStateSerializer::makePayload(detail::makeFactoryPresetParameters(preset), preset.name));
    const auto* bytes = reinterpret_cast<const std::byte*>(text.data());
    return { bytes, bytes + text.size() };
}

// A program followed by edits, saved, then reopened as a host does: the program first, then the
// session's state, then blocks that hand the plug-in whatever it reported meanwhile. The edits
// hold in the plug-in, in what the host reads and in the state it saves, and the loads report
// no values of their own and mark nothing changed: the host rescans them whole, after its loads.
TEST_F(KestovaBusCompClapTest, AProgramFollowedByEditsSurvivesSaveAndReopen)
{
    const auto program = programChunk(18);
    ASSERT_TRUE(host.loadState(program));
    setValues(host, { { ids::outputTrimDb, -12.0 }, { ids::bypass, 1.0 }, { ids::channelMode, 2.0 }, { ids::msListen, 2.0 } });
    const auto session = host.saveState();

    ClapTestHost reopened;
    ASSERT_TRUE(reopened.create(productModule()));
    // The reopened instance is activated before the loads, as a host restoring a session is.
    ASSERT_TRUE(reopened.activate(kRate, kBlock));
    ASSERT_TRUE(reopened.loadState(program));
    ASSERT_TRUE(reopened.loadState(session));
    reopened.runLoopFor(std::chrono::milliseconds(60)); // the plug-in's timers and callbacks
    // Two loads in a row still produce only one rescan, and it comes after both.
    EXPECT_EQ(reopened.valueRescans, 1) << "one rescan after both loads";
    EXPECT_EQ(reopened.rescansInsideLoad, 0);
    EXPECT_EQ(reopened.dirtyMarks, 0);
    OutputEvents reported;
    // A flush with no input collects whatever the plug-in queued during the loads, which must be
    // nothing.
    reopened.params().flush(reopened.plugin(), InputEvents().list(), reported.list());
    for (int b = 0; b < 6; ++b)
    {
        // The events handed in are built from the previous round's report before that report is
        // checked, so any reported value also goes back to the plug-in as a host would send it.
        InputEvents handedBack;
        for (const auto& event : reported.recorded())
            if (event.type == CLAP_EVENT_PARAM_VALUE)
                handedBack.addValue(event.paramId, event.value);
        EXPECT_TRUE(reported.recorded().empty()) << "block " << b << ": the plug-in reported changes of its own";
        reported.clear();
        AudioBlock block{ sineChannels(2, kBlock, 997.0, kRate, 0.25, static_cast<long>(b) * kBlock), {}, {} };
        ASSERT_EQ(reopened.process(block, handedBack, reported), CLAP_PROCESS_CONTINUE);
    }

    for (const auto& row : getVrelParameterSchema())
        EXPECT_EQ(reopened.parameterValue(idOf(row.id)), host.parameterValue(idOf(row.id))) << row.id;
    EXPECT_EQ(reopened.parameterValue(idOf(ids::outputTrimDb)), -12.0);
    EXPECT_EQ(reopened.parameterValue(idOf(ids::bypass)), 1.0);
    EXPECT_EQ(reopened.parameterValue(idOf(ids::msListen)), 2.0);
    const auto saved = reopened.saveState();
    VrelStatePayload payload = VrelStateSerializer::makeDefaultPayload();
    ASSERT_TRUE(VrelStateSerializer::deserialize(std::string(reinterpret_cast<const char*>(saved.data()), saved.size()),
                                                 payload)
                    .ok);
    // The edits leave the preset id at the program's name.
    EXPECT_EQ(payload.presetId, "Limiter-Like Clamp");
    const auto values = VrelStateSerializer::makeParameters(payload);
    EXPECT_EQ(values.outputTrimDb, -12.0f);
    EXPECT_EQ(values.bypass, 1);
    // A value the edits did not touch still holds the program's setting after save and reopen.
    EXPECT_EQ(values.thresholdDbfs, detail::makeFactoryPresetParameters(detail::kFactoryPresets[18]).thresholdDbfs);
}

/// The outputs of `blocks` blocks of a loud sine (the same sequence whenever it is asked for).
std::vector<std::vector<float>> outputsOf(ClapTestHost& target, int blocks)
{
    // Channels are flattened block by block: block 0 left, block 0 right, block 1 left, and so on.
    std::vector<std::vector<float>> outputs;
    for (int b = 0; b < blocks; ++b)
    {
        // The input starts at sample 0 on every call, so two calls feed identical audio and their
        // outputs can be compared sample for sample.
        AudioBlock block{ sineChannels(2, kBlock, 997.0, kRate, 0.7, static_cast<long>(b) * kBlock), {}, {} };
        OutputEvents out;
        EXPECT_EQ(target.process(block, InputEvents(), out), CLAP_PROCESS_CONTINUE);
        for (auto& channel : block.output)
            outputs.push_back(std::move(channel));
    }
    return outputs;
}

// A host's reset (on a transport jump) clears the processing state and keeps the parameters:
// the same input then gives, sample for sample, what a fresh activation gives. Hard compression
// in M/S with Auto GR steering and colour leaves every kind of state behind: envelopes, filters,
// smoothing, the Auto GR offsets.
TEST_F(KestovaBusCompClapTest, ResetGivesTheOutputOfAFreshActivation)
{
    ASSERT_TRUE(host.loadState(programChunk(18)));
    setValues(host, { { ids::channelMode, 2.0 }, { ids::bandMidAAutoGr, 1.0 }, { ids::colorMode, 3.0 },
                      { ids::drivePct, 60.0 } });
    // Activation comes after the load and edits, so the first run starts from the same parameters
    // as the fresh run later.
    ASSERT_TRUE(host.activate(kRate, kBlock));
    // These outputs are discarded; the 40 blocks only build up processing state for reset to
    // clear.
    outputsOf(host, 40);
    std::vector<double> values;
    for (const auto& row : getVrelParameterSchema())
        values.push_back(host.parameterValue(idOf(row.id)));
    // The plug-in's reset entry is called directly on the main thread, as a host does on a
    // transport jump, without deactivating.
    host.plugin()->reset(host.plugin());
    std::vector<double> valuesAfterReset;
    for (const auto& row : getVrelParameterSchema())
        valuesAfterReset.push_back(host.parameterValue(idOf(row.id)));
    EXPECT_EQ(valuesAfterReset, values) << "reset changed a parameter";
    const auto afterReset = outputsOf(host, 40);
    host.deactivate();
    // Deactivate then activate gives the fresh reference that the output after reset must equal.
    ASSERT_TRUE(host.activate(kRate, kBlock));
    const auto fresh = outputsOf(host, 40);

    ASSERT_EQ(afterReset.size(), fresh.size());
    float largestDifference = 0.0f;
    std::size_t differing = 0;
    for (std::size_t c = 0; c < fresh.size(); ++c)
        for (std::size_t i = 0; i < fresh[c].size(); ++i)
            if (std::memcmp(&afterReset[c][i], &fresh[c][i], sizeof(float)) != 0)
            {
                ++differing;
                largestDifference = std::max(largestDifference, std::abs(afterReset[c][i] - fresh[c][i]));
            }
    EXPECT_EQ(differing, 0u) << "reset left processing state behind: largest difference " << largestDifference;
}

TEST_F(KestovaBusCompClapTest, ChunksThatDoNotParseChangeNothing)
{
    setValues(host, { { ids::kneeDb, 6.0 } });
    const auto good = host.saveState();
    std::string text(reinterpret_cast<const char*>(good.data()), good.size());
    // The version attribute is located so it can be changed in place without altering the chunk's
    // length.
    const auto version = text.find("schema_version=\"2\"");
    ASSERT_NE(version, std::string::npos);
    // Offset 16 from the match is the digit after schema_version=", so version 2 becomes 3 while
    // every other byte stays as saved.
    text[version + 16] = '3';
    // The copy has the saved chunk's size, and the text has the same length, so the whole modified
    // text fits.
    std::vector<std::byte> otherVersion(good.size());
    std::memcpy(otherVersion.data(), text.data(), text.size());
    // 200 copies of one byte value, which is not a state text at all.
    std::vector<std::byte> garbage(200, std::byte{ 0x5a });

    for (const auto* chunk : { &otherVersion, &garbage })
    {
        // Both loads fail, and the knee stays at the value set before them.
        EXPECT_FALSE(host.loadState(*chunk));
        EXPECT_EQ(host.parameterValue(idOf(ids::kneeDb)), 6.0);
    }
    // A failed load asks for no rescan.
    EXPECT_EQ(host.valueRescans, 0);
}

TEST_F(KestovaBusCompClapTest, ADefaultInstancePassesAudioUnchanged)
{
    ASSERT_TRUE(host.activate(kRate, kBlock));
    for (int b = 0; b < 20; ++b)
    {
        const auto input = sineChannels(2, kBlock, 997.0, kRate, 0.25, static_cast<long>(b) * kBlock);
        AudioBlock block{ input, {}, {} };
        OutputEvents out;
        // Each of 20 blocks must match its input within 1e-6 per sample on both channels, so
        // default settings are transparent from the first block.
        ASSERT_EQ(host.process(block, InputEvents(), out, b % 2 == 0), CLAP_PROCESS_CONTINUE);
        for (std::size_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < kBlock; ++i)
                ASSERT_NEAR(block.output[c][i], input[c][i], 1e-6f) << "block " << b;
        // A default instance reports no events of its own.
        EXPECT_TRUE(out.recorded().empty());
    }
}

TEST_F(KestovaBusCompClapTest, ParameterEventsChangeTheOutput)
{
    ASSERT_TRUE(host.activate(kRate, kBlock));
    // Before any change, 4 blocks of the 0.25 sine come out within 0.01 dB of their input.
    EXPECT_NEAR(lastBlockGainDb(4, 0.25), 0.0, 0.01);
    InputEvents in;
    in.addValue(idOf(ids::outputTrimDb), -6.0);
    AudioBlock block{ sineChannels(2, kBlock, 997.0, kRate, 0.25), {}, {} };
    OutputEvents out;
    // The change arrives inside a process call as an input event rather than through flush.
    ASSERT_EQ(host.process(block, in, out), CLAP_PROCESS_CONTINUE);
    // 40 more blocks let the trim settle before its gain is measured against -6 dB within 0.05.
    EXPECT_NEAR(lastBlockGainDb(40, 0.25), -6.0, 0.05);
    EXPECT_EQ(host.parameterValue(idOf(ids::outputTrimDb)), -6.0);
    EXPECT_TRUE(out.recorded().empty()) << "the host's own change came back to it";
}

TEST_F(KestovaBusCompClapTest, TheSidechainPortKeysTheCompressor)
{
    // The detectors listen to the sidechain; the one full-range band compresses hard above
    // -40 dB.
    setValues(host, { { ids::detectorSource, 1.0 },
                      { ids::bandMidAThresholdDb, -40.0 },
                      { ids::bandMidBThresholdDb, -40.0 },
                      { ids::bandMidARatio, 6.0 },
                      { ids::bandMidBRatio, 6.0 },
                      { ids::bandMidAAttack, 0.0 },
                      { ids::bandMidBAttack, 0.0 } });
    ASSERT_TRUE(host.activate(kRate, kBlock));
    // A silent key on the sidechain, with the detectors listening to it, gives the detectors
    // nothing to react to.
    const double quietKey = lastBlockGainDb(40, 0.1, constantChannels(2, kBlock, 0.0f));
    // A 0.9 key at 200 Hz drives the -40 dB thresholds hard while the 0.1 main signal stays the
    // same.
    const double loudKey = lastBlockGainDb(40, 0.1, sineChannels(2, kBlock, 200.0, kRate, 0.9));
    EXPECT_NEAR(quietKey, 0.0, 0.5) << "a silent key leaves the signal alone";
    // The ducking must be more than 6 dB below the silent-key gain.
    EXPECT_LT(loudKey, quietKey - 6.0) << "a loud key ducks the signal";
    // A one-channel buffer on the stereo sidechain port must still drive the detectors.
    const double monoKey = lastBlockGainDb(40, 0.1, sineChannels(1, kBlock, 200.0, kRate, 0.9));
    EXPECT_LT(monoKey, quietKey - 6.0) << "a mono buffer on the sidechain port keys too";
}

/// The events of `recorded` for one parameter, as (type, value) pairs.
std::vector<std::pair<std::uint16_t, double>> eventsOf(const OutputEvents& recorded, clap_id id)
{
    std::vector<std::pair<std::uint16_t, double>> events;
    for (const auto& event : recorded.recorded())
        if (event.paramId == id)
            events.emplace_back(event.type, event.type == CLAP_EVENT_PARAM_VALUE ? event.value : 0.0);
    return events;
}

// A change of channel mode resets channel listen: the processor's own change reaches the host
// as a change with a gesture, at once when the mode changed on the main thread, through its
// timer and a flush request when it changed on the audio thread.
TEST_F(KestovaBusCompClapTest, ChangesThePluginMakesReachTheHost)
{
    const clap_id listen = idOf(ids::msListen);
    // Resetting listen must arrive as a gesture begin, the value 0 and a gesture end, in that
    // order.
    const std::vector<std::pair<std::uint16_t, double>> reset{
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, 0.0 }, { CLAP_EVENT_PARAM_VALUE, 0.0 }, { CLAP_EVENT_PARAM_GESTURE_END, 0.0 }
    };

    // Listen is set to 2 first so that its reset to 0 is a visible change.
    setValues(host, { { ids::msListen, 2.0 } });
    InputEvents modeChange;
    modeChange.addValue(idOf(ids::channelMode), 1.0);
    OutputEvents fromFlush;
    // On the main thread the reset comes back in the same flush that carried the mode change.
    host.params().flush(host.plugin(), modeChange.list(), fromFlush.list());
    EXPECT_EQ(eventsOf(fromFlush, listen), reset);
    EXPECT_TRUE(eventsOf(fromFlush, idOf(ids::channelMode)).empty()) << "the host's own change came back";
    EXPECT_EQ(host.parameterValue(listen), 0.0);

    setValues(host, { { ids::msListen, 2.0 } });
    ASSERT_TRUE(host.activate(kRate, kBlock));
    // The process runs on a thread other than the main one, so the plug-in must route the reset
    // through its main-thread path.
    auto processOnAudioThread = [&](const InputEvents& in, OutputEvents& out) {
        std::thread audio([&] {
            AudioBlock block{ sineChannels(2, kBlock, 997.0, kRate, 0.25), {}, {} };
            host.process(block, in, out);
        });
        audio.join();
    };
    InputEvents backToStereo;
    backToStereo.addValue(idOf(ids::channelMode), 0.0);
    OutputEvents first;
    processOnAudioThread(backToStereo, first);
    const int flushes = host.flushRequests.load();
    // The plug-in must request a flush after the audio-thread change; the main loop runs until the
    // request count rises.
    ASSERT_TRUE(host.runLoopUntil([&] { return host.flushRequests.load() > flushes; }));
    OutputEvents later;
    // The next process call collects what the plug-in queued meanwhile.
    processOnAudioThread(InputEvents(), later);
    std::vector<std::pair<std::uint16_t, double>> seen = eventsOf(first, listen);
    const auto more = eventsOf(later, listen);
    // The reset may be reported in the first block or the later one; concatenating both accepts
    // either split as long as the full sequence appears exactly once.
    seen.insert(seen.end(), more.begin(), more.end());
    EXPECT_EQ(seen, reset);
}

TEST_F(KestovaBusCompClapTest, ProcessesSingleAndDoublePrecisionAtSeveralBlockSizes)
{
    // The low band is switched on and a -25 dB threshold is set so the compressor does real work
    // at every size.
    setValues(host, { { ids::bandLowEnable, 1.0 }, { ids::bandMidAThresholdDb, -25.0 } });
    // The maximum of 8192 frames makes the largest size below legal.
    ASSERT_TRUE(host.activate(kRate, 8192));
    long start = 0;
    // Sizes include an empty block, a single frame, an odd length, the maximum, and a small block
    // after large ones.
    for (const std::uint32_t size : { 0u, 1u, 64u, 511u, 4096u, 8192u, 256u })
    {
        SCOPED_TRACE(size);
        AudioBlock block{ sineChannels(2, size, 997.0, kRate, 0.5, start), {}, {} };
        OutputEvents out;
        ASSERT_EQ(host.process(block, InputEvents(), out), CLAP_PROCESS_CONTINUE);
        for (const auto& channel : block.output)
            for (const float sample : channel)
                ASSERT_TRUE(std::isfinite(sample));
        // The RMS of an empty block is skipped; an empty block only has to process without error.
        if (size > 0)
        {
            EXPECT_GT(rms(block.output[0]), 0.0);
        }

        // A constant 0.5 goes through the 64-bit path at the same size, reusing `out`.
        std::vector<std::vector<double>> wide(2, std::vector<double>(size, 0.5));
        ASSERT_EQ(host.process64(wide, InputEvents(), out), CLAP_PROCESS_CONTINUE);
        for (const auto& channel : wide)
            for (const double sample : channel)
                ASSERT_TRUE(std::isfinite(sample));
        // The start offset advances so the next block continues the sine.
        start += size;
    }
}

// The product's editor in a host window: its first size, the resize hints, sizes the host asks
// for, hide and show, and a close and reopen while the audio thread runs.
TEST_F(KestovaBusCompClapTest, EditorOpensResizesAndClosesInAHostWindow)
{
    X11HostWindow parent;
    if (! parent.isOpen())
        GTEST_SKIP() << "no X display";
    const auto& gui = host.gui();
    const auto* plugin = host.plugin();
    ASSERT_TRUE(host.activate(kRate, kBlock));
    // The audio thread runs for the whole test, so every editor call below overlaps processing.
    std::atomic<bool> audioRunning{ true };
    std::thread audio([&] {
        AudioBlock block;
        OutputEvents out;
        while (audioRunning.load())
        {
            // The input is regenerated from sample 0 each time because process replaces the
            // block's buffers.
            block.input = sineChannels(2, kBlock, 1000.0, kRate, 0.5);
            host.process(block, InputEvents(), out);
            out.clear();
        }
    });

    // A second round checks that the editor can be created again after a destroy.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(gui.create(plugin, CLAP_WINDOW_API_X11, false));
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        ASSERT_TRUE(gui.get_size(plugin, &width, &height));
        EXPECT_EQ(width, 1440u);
        EXPECT_EQ(height, 710u);
        EXPECT_TRUE(gui.can_resize(plugin));
        clap_gui_resize_hints_t hints{};
        ASSERT_TRUE(gui.get_resize_hints(plugin, &hints));
        EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
        EXPECT_EQ(hints.aspect_ratio_width, 152u);
        EXPECT_EQ(hints.aspect_ratio_height, 75u);

        // The nearest allowed size inside the request; only a request below the minimum gets
        // the minimum.
        struct Case
        {
            std::uint32_t width;
            std::uint32_t height;
            std::uint32_t expectedWidth;
            std::uint32_t expectedHeight;
        };
        // Example: 1700 x 700 keeps the height, and 700 * 152 / 75 is about 1418.7, giving 1419 x
        // 700. 5000 x 5000 is held at the maximum of 1920 x 947, and 100 x 100 is raised to the
        // minimum of 960 x 474.
        const Case cases[] = {
            { 1440, 710, 1440, 710 }, { 1700, 700, 1419, 700 }, { 1000, 900, 1000, 493 },
            { 5000, 5000, 1920, 947 }, { 100, 100, 960, 474 },  { 1300, 650, 1300, 641 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
            std::uint32_t w = c.width;
            std::uint32_t h = c.height;
            ASSERT_TRUE(gui.adjust_size(plugin, &w, &h));
            EXPECT_EQ(w, c.expectedWidth);
            EXPECT_EQ(h, c.expectedHeight);
        }

        const clap_window_t window = parent.clapWindow();
        ASSERT_TRUE(gui.set_parent(plugin, &window));
        ASSERT_TRUE(gui.show(plugin));
        host.runLoopFor(std::chrono::milliseconds(100));
        // After show, the plug-in's window must exist as a child of the host window.
        EXPECT_GE(parent.childCount(), 1u);

        ASSERT_TRUE(gui.set_size(plugin, 1024, 600));
        ASSERT_TRUE(gui.get_size(plugin, &width, &height));
        // A set_size request of 1024 x 600 becomes 1024 x 505, since 1024 * 75 / 152 is about
        // 505.3 and the height gives way to keep the aspect ratio.
        EXPECT_EQ(width, 1024u);
        EXPECT_EQ(height, 505u);
        // The editor returns to its first size so the next round starts from the same state.
        ASSERT_TRUE(gui.set_size(plugin, 1440, 710));

        ASSERT_TRUE(gui.hide(plugin));
        host.runLoopFor(std::chrono::milliseconds(50));
        ASSERT_TRUE(gui.show(plugin));
        host.runLoopFor(std::chrono::milliseconds(50));
        gui.destroy(plugin); // closed while shown, with the audio running
        host.runLoopFor(std::chrono::milliseconds(20));
        // After destroy, get_size must fail, so the editor does not linger.
        EXPECT_FALSE(gui.get_size(plugin, &width, &height));
    }
    // The audio thread is stopped and joined before deactivate so no process call overlaps it.
    audioRunning = false;
    audio.join();
    host.deactivate();
}

// The host automates the channel mode through Stereo Linked, L/R and M/S in its process calls
// while the editor is shown and refreshing; then the editor is destroyed in the middle of it.
TEST_F(KestovaBusCompClapTest, EditorStaysOpenWhileTheChannelModeIsAutomatedAndClosesMidProcessing)
{
    X11HostWindow parent;
    if (! parent.isOpen())
        GTEST_SKIP() << "no X display";
    const auto& gui = host.gui();
    const auto* plugin = host.plugin();
    ASSERT_TRUE(host.activate(kRate, kBlock));
    std::atomic<bool> audioRunning{ true };
    std::atomic<int> blocks{ 0 };
    std::atomic<int> nonFiniteBlocks{ 0 };
    std::thread audio([&] {
        AudioBlock block;
        OutputEvents out;
        for (int b = 0; audioRunning.load(); ++b)
        {
            InputEvents in;
            if (b % 4 == 0) // every fourth block the next mode: 0 Stereo Linked, 1 L/R, 2 M/S
                in.addValue(idOf(ids::channelMode), static_cast<double>((b / 4) % 3));
            block.input = sineChannels(2, kBlock, 1000.0, kRate, 0.5, static_cast<long>(b) * kBlock);
            host.process(block, in, out);
            out.clear();
            for (const auto& channel : block.output)
                if (! std::isfinite(rms(channel)))
                    nonFiniteBlocks.fetch_add(1);
            blocks.fetch_add(1);
            // The 1 ms sleep spaces the blocks out so the editor's refresh sees every mode, and it
            // yields time to the main loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    ASSERT_TRUE(gui.create(plugin, CLAP_WINDOW_API_X11, false));
    const clap_window_t window = parent.clapWindow();
    ASSERT_TRUE(gui.set_parent(plugin, &window));
    ASSERT_TRUE(gui.show(plugin));
    // Long enough for the editor's 30 Hz refresh to see each mode several times.
    EXPECT_TRUE(host.runLoopUntil([&] { return blocks.load() >= 48; }, std::chrono::milliseconds(10000)));
    host.runLoopFor(std::chrono::milliseconds(200));
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(gui.get_size(plugin, &width, &height));
    EXPECT_EQ(width, 1440u);
    EXPECT_EQ(height, 710u);
    EXPECT_GE(parent.childCount(), 1u);

    // Here the host is still automating and processing when the editor goes away.
    gui.destroy(plugin); // closed while the host automates and processes
    host.runLoopFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(gui.get_size(plugin, &width, &height));
    // The thread is stopped only after the destroy, so the destroy overlaps processing.
    audioRunning = false;
    audio.join();
    EXPECT_EQ(nonFiniteBlocks.load(), 0);
    // The plug-in holds the mode of the last block's automation.
    EXPECT_EQ(host.parameterValue(idOf(ids::channelMode)), static_cast<double>(((blocks.load() - 1) / 4) % 3));
    host.deactivate();
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
