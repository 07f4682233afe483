#include "ClapTestHost.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/clap/ClapParameterIdentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The shipped KestovaBusComp.clap with the host's buffers in every shape a host may give them:
// the road that works in the host's own channels and the road through the wrapper's copies must
// give the same output to the bit, and output channels beyond the main ones carry silence.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
namespace
{
namespace ids = param_ids;

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 64;
constexpr int kBlocks = 24;

/// How the host lays out its buffers for one process call.
enum class Shape
{
    SwappedInPlace,  ///< each input channel is the other channel's output: the copy road
    Separate,        ///< input and output in buffers of their own
    InPlace,         ///< each input channel is its own output
    ExtraOutput,     ///< separate, with a third output channel the plug-in does not use
};

struct Case
{
    const char* name;
    Shape shape;
};

/// One instance, set to compress hard (keyed by the sidechain when `keyed`), prepared for kBlock.
class Instance
{
public:
    explicit Instance(bool keyed)
    {
        EXPECT_TRUE(host.create(ClapModule::require(KBC_KESTOVA_CLAP_PATH)));
        InputEvents in;
        in.addValue(clapParameterId(ids::bandMidAThresholdDb), -30.0);
        in.addValue(clapParameterId(ids::bandMidBThresholdDb), -30.0);
        in.addValue(clapParameterId(ids::bandMidARatio), 4.0);
        in.addValue(clapParameterId(ids::bandMidBRatio), 4.0);
        in.addValue(clapParameterId(ids::detectorSource), keyed ? 1.0 : 0.0);
        OutputEvents out;
        host.params().flush(host.plugin(), in.list(), out.list());
        EXPECT_TRUE(host.activate(kRate, kBlock));
    }

    /// Processes one block in `shape` and returns the main output channels; checks that an
    /// unused output channel comes back silent.
    std::vector<std::vector<float>> process(Shape shape, const std::vector<std::vector<float>>& input,
                                            std::vector<std::vector<float>> sidechain)
    {
        std::vector<std::vector<float>> buffers = input;
        std::vector<std::vector<float>> separate(3, std::vector<float>(kBlock, -99.0f));
        std::vector<float*> in{ buffers[0].data(), buffers[1].data() };
        std::vector<float*> out;
        switch (shape)
        {
            case Shape::SwappedInPlace:
                std::swap(buffers[0], buffers[1]);
                in = { buffers[1].data(), buffers[0].data() };
                out = { buffers[0].data(), buffers[1].data() };
                break;
            case Shape::Separate: out = { separate[0].data(), separate[1].data() }; break;
            case Shape::InPlace: out = in; break;
            case Shape::ExtraOutput: out = { separate[0].data(), separate[1].data(), separate[2].data() }; break;
        }
        std::vector<float*> key;
        for (auto& channel : sidechain)
            key.push_back(channel.data());
        run(in, out, key, kBlock);

        if (shape == Shape::ExtraOutput)
        {
            for (const float sample : separate[2])
                EXPECT_EQ(sample, 0.0f) << "an unused output channel carries silence";
        }
        return { std::vector<float>(out[0], out[0] + kBlock), std::vector<float>(out[1], out[1] + kBlock) };
    }

    /// One process call on the host's channels as given: `key` empty for no sidechain buffer.
    void run(const std::vector<float*>& in, const std::vector<float*>& out, const std::vector<float*>& key,
             std::uint32_t frames)
    {
        clap_audio_buffer_t inputs[2]{};
        inputs[0].data32 = const_cast<float**>(in.data());
        inputs[0].channel_count = static_cast<std::uint32_t>(in.size());
        inputs[1].data32 = const_cast<float**>(key.data());
        inputs[1].channel_count = static_cast<std::uint32_t>(key.size());
        clap_audio_buffer_t output{};
        output.data32 = const_cast<float**>(out.data());
        output.channel_count = static_cast<std::uint32_t>(out.size());
        InputEvents events;
        OutputEvents changes;
        clap_process_t call{};
        call.steady_time = -1;
        call.frames_count = frames;
        call.audio_inputs = inputs;
        call.audio_inputs_count = key.empty() ? 1 : 2;
        call.audio_outputs = &output;
        call.audio_outputs_count = 1;
        call.in_events = events.list();
        call.out_events = changes.list();
        EXPECT_EQ(host.plugin()->process(host.plugin(), &call), CLAP_PROCESS_CONTINUE);
    }

private:
    ClapTestHost host;
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(KestovaBusCompClapBuffers, EveryBufferShapeGivesTheCopyRoadsOutputToTheBit)
{
    const Case cases[]{
        { "separate buffers", Shape::Separate },
        { "in place", Shape::InPlace },
        { "an extra output channel", Shape::ExtraOutput },
        // The wrapper keeps its verdict on the host's buffers between blocks: a host that
        // changes their shape every block must get the same output.
        { "a new shape every block", Shape::SwappedInPlace },
    };
    const Shape cycle[]{ Shape::Separate, Shape::SwappedInPlace, Shape::InPlace, Shape::Separate, Shape::ExtraOutput };
    for (const bool keyed : { false, true })
    {
        SCOPED_TRACE(keyed ? "sidechain buffer" : "no sidechain buffer");
        Instance reference(keyed);
        std::vector<std::unique_ptr<Instance>> instances;
        for (std::size_t i = 0; i < std::size(cases); ++i)
            instances.push_back(std::make_unique<Instance>(keyed));

        bool compressed = false;
        for (int b = 0; b < kBlocks; ++b)
        {
            const long start = static_cast<long>(b) * kBlock;
            const auto input = sineChannels(2, kBlock, 997.0, kRate, 0.5, start);
            const auto sidechain =
                keyed ? sineChannels(2, kBlock, 150.0, kRate, 0.9, start) : std::vector<std::vector<float>>{};
            const auto expected = reference.process(Shape::SwappedInPlace, input, sidechain);
            compressed = compressed || rms(expected[0]) < 0.9 * rms(input[0]);
            for (std::size_t i = 0; i < std::size(cases); ++i)
            {
                SCOPED_TRACE(cases[i].name);
                const bool cycles = i + 1 == std::size(cases);
                const Shape shape = cycles ? cycle[static_cast<std::size_t>(b) % std::size(cycle)] : cases[i].shape;
                const auto output = instances[i]->process(shape, input, sidechain);
                ASSERT_TRUE(sameBits(output[0], expected[0]) && sameBits(output[1], expected[1])) << "block " << b;
            }
        }
        EXPECT_TRUE(compressed) << "the setting compresses, so the roads are compared on real work";
    }
}
TEST(KestovaBusCompClapBuffers, AMissingSidechainStaysSilentAfterTheCopyRoadCarriedOne)
{
    // The road without copies reads a missing sidechain from silence written at prepare: blocks
    // through the copy road with a loud sidechain, and blocks with none in the host's channels,
    // taking turns, must give the copy road's output to the bit.
    Instance reference(true);
    Instance alternating(true);
    long start = 0;
    for (int b = 0; b < kBlocks; ++b)
    {
        const bool keyed = b % 2 == 0;
        const auto input = sineChannels(2, kBlock, 997.0, kRate, 0.5, start);
        const auto sidechain = keyed ? sineChannels(2, kBlock, 150.0, kRate, 0.9, start)
                                     : std::vector<std::vector<float>>{};
        start += kBlock;
        const auto expected = reference.process(Shape::SwappedInPlace, input, sidechain);
        const auto output = alternating.process(keyed ? Shape::SwappedInPlace : Shape::Separate, input, sidechain);
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_TRUE(sameBits(output[c], expected[c])) << "block " << b << " channel " << c;
    }
}

TEST(KestovaBusCompClapBuffers, BuffersThatStayFollowTheBlockLengthAndTheSidechain)
{
    // The wrapper keeps its view of the host's channels while their addresses stay: blocks of
    // other lengths and a sidechain buffer that comes and goes must still give the copy road's
    // output to the bit.
    Instance reference(true);
    Instance kept(true);
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock));
    std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
    std::vector<std::vector<float>> key(2, std::vector<float>(kBlock));
    const std::vector<float*> inChannels{ in[0].data(), in[1].data() };
    const std::vector<float*> outChannels{ out[0].data(), out[1].data() };
    const std::vector<float*> keyChannels{ key[0].data(), key[1].data() };
    const std::uint32_t lengths[]{ kBlock, kBlock, kBlock / 2, kBlock, 17, kBlock, kBlock };
    long start = 0;
    for (int b = 0; b < kBlocks; ++b)
    {
        const std::uint32_t frames = lengths[static_cast<std::size_t>(b) % std::size(lengths)];
        const bool keyed = (b / 3) % 2 == 0;
        const auto input = sineChannels(2, frames, 997.0, kRate, 0.5, start);
        auto sidechain = sineChannels(2, frames, 150.0, kRate, 0.9, start);
        start += frames;

        // The copy road: each input channel is the other channel's output.
        std::vector<std::vector<float>> swapped{ input[1], input[0] };
        std::vector<float*> referenceKey;
        for (auto& channel : sidechain)
            if (keyed)
                referenceKey.push_back(channel.data());
        reference.run({ swapped[1].data(), swapped[0].data() }, { swapped[0].data(), swapped[1].data() },
                      referenceKey, frames);

        for (std::size_t c = 0; c < 2; ++c)
        {
            std::copy(input[c].begin(), input[c].end(), in[c].begin());
            std::copy(sidechain[c].begin(), sidechain[c].end(), key[c].begin());
        }
        kept.run(inChannels, outChannels, keyed ? keyChannels : std::vector<float*>{}, frames);
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_EQ(std::memcmp(out[c].data(), swapped[c].data(), frames * sizeof(float)), 0)
                << "block " << b << " channel " << c;
    }
}

} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
