// The shipped VST3 module asked for bus arrangements as hosts ask for them, and then processing in
// the buffers such a host hands whatever the answer was (Ardour processes a mono track with
// strict I/O in the arrangement it asked for, accepted or not): the output is the compressed
// first input channel, as a mono track's, never silence; a stereo track's blocks reach the
// framework untouched.
#include "CheckingComponentHandler.h"
#include "RawVst3Plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
namespace
{
namespace Speakers = Steinberg::Vst::SpeakerArr;
using Steinberg::Vst::SpeakerArrangement;
using BusAudio = RawVst3Plugin::BusAudio;

constexpr int kBlock = 256;
constexpr int kBlocks = 24;
/// "Limiter-Like Clamp": 20:1, internal detection.
constexpr int kClampProgram = 18;
constexpr double kRate = 48000.0;

SpeakerArrangement arrangementOf(int channels)
{
    return channels == 1 ? Speakers::kMono : channels == 2 ? Speakers::kStereo : Speakers::kEmpty;
}

int channelsOf(SpeakerArrangement arrangement)
{
    return Speakers::getChannelCount(arrangement);
}

/// A loud sine whose level steps down and up again (so compression shows as a changed envelope),
/// and a second signal of its own for channels that must not reach the output.
float firstSignal(long n)
{
    const double level = (n / 2048) % 2 == 0 ? 0.7 : 0.1;
    return static_cast<float>(level *
                              std::sin(2.0 * std::numbers::pi * 220.0 * static_cast<double>(n) / kRate));
}

float otherSignal(long n)
{
    return static_cast<float>(0.5 *
                              std::sin(2.0 * std::numbers::pi * 3100.0 * static_cast<double>(n) / kRate));
}

std::vector<float> channel(float (*signal)(long), long start, int samples)
{
    std::vector<float> out(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        out[static_cast<std::size_t>(i)] = signal(start + i);
    return out;
}

/// What a host asks for: main input, main output and sidechain channels (0: none).
struct Request
{
    int mainIn = 1;
    int mainOut = 1;
    int sidechain = 0;
    bool doublePrecision = false;
    /// Whether the host activates the buses it gives (hosts do; a careless one may not).
    bool activated = true;
};

/// One plug-in asked for an arrangement as a host asks (the arrangement, then each bus it gives
/// activated) and started in blocks of up to kBlock.
struct Arranged
{
    explicit Arranged(const Request& request) : plugin(std::make_unique<RawVst3Plugin>(handler))
    {
        accepted = plugin->setBusArrangements({ arrangementOf(request.mainIn), arrangementOf(request.sidechain) },
                                              { arrangementOf(request.mainOut) });
        if (request.activated)
        {
            plugin->activateBus(Steinberg::Vst::kInput, 0, true);
            plugin->activateBus(Steinberg::Vst::kOutput, 0, true);
            if (request.sidechain > 0)
                plugin->activateBus(Steinberg::Vst::kInput, 1, true);
        }
        inAfter = channelsOf(plugin->busArrangement(Steinberg::Vst::kInput, 0));
        sidechainAfter = channelsOf(plugin->busArrangement(Steinberg::Vst::kInput, 1));
        outAfter = channelsOf(plugin->busArrangement(Steinberg::Vst::kOutput, 0));
        plugin->selectProgram(kClampProgram);
        plugin->startProcessing(kBlock, request.doublePrecision);
    }

    CheckingComponentHandler handler;
    std::unique_ptr<RawVst3Plugin> plugin;
    bool accepted = false;
    int inAfter = 0;
    int sidechainAfter = 0;
    int outAfter = 0;
};

/// Plays kBlocks blocks: the main input's first channel carries firstSignal, its second one
/// `second`, the sidechain otherSignal. Returns every output channel over all blocks, and the
/// silence flags of the last block.
struct Played
{
    BusAudio outputs;
    Steinberg::uint64 silenceFlags = 0;
};

Played play(RawVst3Plugin& plugin, int mainIn, int mainOut, int sidechain, float (*second)(long))
{
    Played played;
    played.outputs.assign(1, std::vector<std::vector<float>>(static_cast<std::size_t>(mainOut)));
    for (int b = 0; b < kBlocks; ++b)
    {
        const long start = static_cast<long>(b) * kBlock;
        RawVst3Plugin::AudioBlock block;
        block.samples = kBlock;
        block.inputs.resize(2);
        block.inputs[0].push_back(channel(firstSignal, start, kBlock));
        if (mainIn == 2)
            block.inputs[0].push_back(channel(second, start, kBlock));
        for (int c = 0; c < sidechain; ++c)
            block.inputs[1].push_back(channel(otherSignal, start, kBlock));
        block.outputChannels = { mainOut };
        plugin.process(block);
        for (int c = 0; c < mainOut; ++c)
        {
            auto& all = played.outputs[0][static_cast<std::size_t>(c)];
            const auto& out = block.outputs[0][static_cast<std::size_t>(c)];
            all.insert(all.end(), out.begin(), out.end());
        }
        played.silenceFlags = block.outputSilenceFlags[0];
    }
    return played;
}

double rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

double largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(static_cast<double>(a[i]) - b[i]));
    return largest;
}

/// The level of the loud and the quiet part of firstSignal at its second step, in dB apart.
double loudOverQuietDb(const std::vector<float>& samples)
{
    return 20.0 * std::log10(rms(samples, 2 * 2048, 3 * 2048) / rms(samples, 2048, 2 * 2048));
}

/// Within float rounding of the engine's arithmetic.
constexpr double kRounding = 1.0e-6;

TEST(KestovaBusCompVst3BusArrangementsTest, EveryMonoOrStereoArrangementPlaysTheCompressedFirstChannel)
{
    // The mono track's own result: the engine reading one channel.
    Arranged reference(Request{});
    ASSERT_TRUE(reference.accepted);
    const auto mono = play(*reference.plugin, 1, 1, 0, otherSignal).outputs[0][0];
    std::vector<float> input;
    for (long n = 0; n < static_cast<long>(mono.size()); ++n)
        input.push_back(firstSignal(n));
    ASSERT_LT(loudOverQuietDb(mono), loudOverQuietDb(input) - 6.0) << "the program must compress audibly";

    struct Case
    {
        const char* name;
        int mainIn;
        int mainOut;
        int sidechain;
        bool doublePrecision;
        bool accepted;
        /// The framework's layout after the answer (main in, main out, the sidechain's last one).
        int inAfter;
        int outAfter;
        int sidechainAfter;
        /// Whether the blocks reach the framework in buffers fitted to that layout (the host's
        /// own silence flags then do not come back).
        bool fitted;
    };
    const Case cases[] = {
        { "mono", 1, 1, 0, false, true, 1, 1, 2, false },
        { "mono, mono sidechain", 1, 1, 1, false, true, 1, 1, 1, false },
        { "mono, stereo sidechain", 1, 1, 2, false, true, 1, 1, 2, false },
        { "stereo", 2, 2, 0, false, true, 2, 2, 2, false },
        { "stereo, mono sidechain", 2, 2, 1, false, true, 2, 2, 1, false },
        { "stereo, stereo sidechain", 2, 2, 2, false, true, 2, 2, 2, false },
        { "stereo in, mono out", 2, 1, 0, false, true, 2, 1, 2, false },
        { "stereo in, mono out, mono sidechain", 2, 1, 1, false, true, 2, 1, 1, false },
        { "stereo in, mono out, stereo sidechain", 2, 1, 2, false, true, 2, 1, 2, false },
        { "mono in, stereo out", 1, 2, 0, false, false, 2, 2, 2, true },
        { "mono in, stereo out, mono sidechain", 1, 2, 1, false, false, 2, 2, 1, true },
        { "mono in, stereo out, stereo sidechain", 1, 2, 2, false, false, 2, 2, 2, true },
        { "stereo in, mono out, double precision", 2, 1, 0, true, true, 2, 1, 2, false },
        { "mono in, stereo out, double precision", 1, 2, 0, true, false, 2, 2, 2, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Arranged arranged({ c.mainIn, c.mainOut, c.sidechain, c.doublePrecision });
        EXPECT_EQ(arranged.accepted, c.accepted);
        EXPECT_EQ(arranged.inAfter, c.inAfter);
        EXPECT_EQ(arranged.outAfter, c.outAfter);
        EXPECT_EQ(arranged.sidechainAfter, c.sidechainAfter);

        // A stereo output carries the first signal on both channels into a dual-mono result; a
        // mono one gets another signal on the second input channel, which must not reach it.
        const auto played = play(*arranged.plugin, c.mainIn, c.mainOut, c.sidechain,
                                 c.mainOut == 2 ? firstSignal : otherSignal);
        for (const auto& out : played.outputs[0])
        {
            EXPECT_GT(rms(out, 0, out.size()), 0.1);
            EXPECT_LE(largestDifference(out, mono), kRounding);
        }
        EXPECT_EQ(played.silenceFlags != RawVst3Plugin::kHostSilenceFlags, c.fitted);
    }
}

TEST(KestovaBusCompVst3BusArrangementsTest, UnfittedBuffersThatCannotBeProcessedPassTheirInputAndChanges)
{
    // Buffers the framework would not take, where nothing can be processed: a block longer than
    // the host set up (nothing is fitted), or buses the host never activated (the framework
    // writes none of them). The input passes through, and the block's parameter changes arrive.
    struct Case
    {
        const char* name;
        bool activated;
        int samples;
    };
    for (const Case& c : { Case{ "a block longer than set up", true, 2 * kBlock },
                           Case{ "buses never activated", false, kBlock } })
    {
        SCOPED_TRACE(c.name);
        Arranged arranged({ 1, 2, 0, false, c.activated });
        ASSERT_FALSE(arranged.accepted);
        RawVst3Plugin::AudioBlock block;
        block.samples = c.samples;
        block.inputs = { { channel(firstSignal, 0, block.samples) } };
        block.outputChannels = { 2 };
        block.changes = { { arranged.plugin->parameterId("Output Trim"), 0.625 } }; // +6 dB
        arranged.plugin->process(block);
        for (const auto& out : block.outputs[0])
            EXPECT_EQ(out, block.inputs[0][0]);

        const auto state = arranged.plugin->getState();
        const std::string text(state.begin(), state.end());
        const std::string key = "id=\"vrel.output_trim_db\" value=\"";
        const auto at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        EXPECT_DOUBLE_EQ(std::stod(text.substr(at + key.size())), 6.0);
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
