// Host automation through our CLAP road into the shipped KestovaBusComp.clap: ten value events
// per block on automatable parameters for minutes of audio, the host's main loop running between
// blocks as a host's does. The plug-in's process call allocates nothing. This executable counts
// allocations through AllocationAndLockCounter, whose allocator the loaded module uses too.
#include "ClapTestHost.h"

#include "parameters/VrelParameterSchema.h"
#include "plugin/clap/ClapParameterIdentity.h"
#include "support/AllocationAndLockCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
namespace
{
constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 256;
constexpr int kEventsPerBlock = 10;
constexpr int kMinutes = 3;
constexpr int kBlocks = static_cast<int>(kMinutes * 60 * kRate) / static_cast<int>(kBlock);
/// The host's main loop gets a turn every this many blocks (about half a second of audio).
constexpr int kBlocksPerLoopTurn = 94;

struct AutomatableParameter
{
    clap_id id = CLAP_INVALID_ID;
    double minValue = 0.0;
    double maxValue = 1.0;
};

std::vector<AutomatableParameter> automatableParameters()
{
    std::vector<AutomatableParameter> parameters;
    for (const VrelParameterSpec& row : getVrelParameterSchema())
        if (row.automatable != 0)
            parameters.push_back({ clapParameterId(row.id), row.minValue, row.maxValue });
    return parameters;
}

/// A stereo process call on buffers made once, with every output event accepted and dropped.
class ProcessCall
{
public:
    ProcessCall()
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            inputs[c].assign(kBlock, 0.0f);
            outputs[c].assign(kBlock, 0.0f);
            inputPointers[c] = inputs[c].data();
            outputPointers[c] = outputs[c].data();
        }
        inputBuffer.data32 = inputPointers.data();
        inputBuffer.channel_count = 2;
        outputBuffer.data32 = outputPointers.data();
        outputBuffer.channel_count = 2;
        call.frames_count = kBlock;
        call.steady_time = -1;
        call.audio_inputs = &inputBuffer;
        call.audio_inputs_count = 1;
        call.audio_outputs = &outputBuffer;
        call.audio_outputs_count = 1;
        call.out_events = &dropEvents;
    }

    /// Block `block` of a 997 Hz sine at -12 dBFS into the input.
    void fillInput(long block)
    {
        for (std::uint32_t i = 0; i < kBlock; ++i)
        {
            const double t = static_cast<double>(block * kBlock + i) / kRate;
            const auto sample = static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * 997.0 * t));
            inputs[0][i] = sample;
            inputs[1][i] = sample;
        }
    }

    clap_process_status run(const clap_plugin_t* plugin, const InputEvents& events)
    {
        call.in_events = events.list();
        return plugin->process(plugin, &call);
    }

private:
    std::array<std::vector<float>, 2> inputs;
    std::array<std::vector<float>, 2> outputs;
    std::array<float*, 2> inputPointers{};
    std::array<float*, 2> outputPointers{};
    clap_audio_buffer_t inputBuffer{};
    clap_audio_buffer_t outputBuffer{};
    clap_output_events_t dropEvents{ nullptr, [](const clap_output_events_t*, const clap_event_header_t*) {
                                        return true;
                                    } };
    clap_process_t call{};
};

TEST(KestovaBusCompClapAutomation, MinutesOfValueEventsAllocateNothingInProcess)
{
    ClapTestHost host;
    ASSERT_TRUE(host.create(ClapModule::require(KBC_KESTOVA_CLAP_PATH)));
    ASSERT_TRUE(host.activate(kRate, kBlock));
    const std::vector<AutomatableParameter> automatable = automatableParameters();
    ASSERT_EQ(automatable.size(), 81u);

    std::mt19937 random(47);
    std::uniform_int_distribution<std::size_t> pick(0, automatable.size() - 1);
    std::uniform_real_distribution<double> position(0.0, 1.0);
    ProcessCall call;
    // A thread's first call into the module sets up the module's thread-local storage, which
    // glibc allocates then (once per thread and module, whatever the call carries).
    ASSERT_EQ(call.run(host.plugin(), InputEvents()), CLAP_PROCESS_CONTINUE);
    std::int64_t allocations = 0;
    int turnsDone = 0;
    for (int block = 0; block < kBlocks; ++block)
    {
        InputEvents events;
        for (int e = 0; e < kEventsPerBlock; ++e)
        {
            const AutomatableParameter& parameter = automatable[pick(random)];
            events.addValue(parameter.id,
                            parameter.minValue + position(random) * (parameter.maxValue - parameter.minValue),
                            static_cast<std::uint32_t>(e) * kBlock / kEventsPerBlock);
        }
        call.fillInput(block);

        test_support::startCountingThisThread();
        const clap_process_status status = call.run(host.plugin(), events);
        allocations += test_support::stopCounting().allocations;
        ASSERT_EQ(status, CLAP_PROCESS_CONTINUE) << "block " << block;

        if (block % kBlocksPerLoopTurn == kBlocksPerLoopTurn - 1)
        {
            int turns = 0;
            host.runLoopUntil([&] { return turns++ > 0; });
            ++turnsDone;
        }
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(turnsDone, 0);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
