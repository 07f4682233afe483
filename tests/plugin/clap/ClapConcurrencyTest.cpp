#include "ClapTestHost.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/clap/ClapParameterIdentity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// The CLAP wrapper's threads at once: an audio thread processing blocks with host automation,
// while the host's main thread serves JUCE's loop (where the processor changes parameters of its
// own accord), reads values and texts, and saves and loads state. Run under ThreadSanitizer by
// scripts/test.sh; any data race fails the run.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
namespace
{
constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 128;
constexpr int kBlocks = 3000;

/// Processes until stopped; `automate` adds the host's events for block b.
template <typename Automation>
class AudioThread
{
public:
    AudioThread(ClapTestHost& hostToUse, clap_id watchedParameter, Automation automation)
        : host(hostToUse)
        , watched(watchedParameter)
        , automate(std::move(automation))
    {
        thread = std::thread([this] { run(); });
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        stopping.store(true);
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks{ 0 };
    std::atomic<int> failedBlocks{ 0 };
    std::atomic<int> reportedChanges{ 0 }; ///< value events of the watched parameter from the plug-in

private:
    void run()
    {
        for (int b = 0; ! stopping.load(); ++b)
        {
            InputEvents in;
            automate(b, in);
            AudioBlock block{ sineChannels(2, kBlock, 330.0, kRate, 0.5, static_cast<long>(b) * kBlock),
                              b % 2 == 0 ? sineChannels(2, kBlock, 90.0, kRate, 0.8) : std::vector<std::vector<float>>{},
                              {} };
            OutputEvents out;
            if (host.process(block, in, out, b % 3 == 0) != CLAP_PROCESS_CONTINUE)
                failedBlocks.fetch_add(1);
            for (const auto& event : out.recorded())
                if (event.type == CLAP_EVENT_PARAM_VALUE && event.paramId == watched)
                    reportedChanges.fetch_add(1);
            blocks.fetch_add(1);
        }
    }

    ClapTestHost& host;
    clap_id watched;
    Automation automate;
    std::atomic<bool> stopping{ false };
    std::thread thread;
};

/// The host's main thread while audio runs: the loop, value and text reads, state save and
/// load, until `enough` (and at least a few state loads) or a time limit.
template <typename Enough>
bool mainThreadUntil(ClapTestHost& host, clap_id readParameter, Enough enough)
{
    int iteration = 0;
    return host.runLoopUntil(
        [&] {
            double value = 0.0;
            host.params().get_value(host.plugin(), readParameter, &value);
            char text[64]{};
            host.params().value_to_text(host.plugin(), readParameter, value, text, sizeof(text));
            if (++iteration % 20 == 0)
            {
                EXPECT_TRUE(host.loadState(host.saveState(4096), 4096));
            }
            return iteration >= 60 && enough();
        },
        std::chrono::seconds(60));
}

struct ServicesCase
{
    const char* name;
    HostServices services;
};

class ClapConcurrency : public ::testing::TestWithParam<ServicesCase>
{
};

TEST_P(ClapConcurrency, TestProcessorUnderAutomationAndItsOwnChanges)
{
    ClapTestHost host(GetParam().services);
    ASSERT_TRUE(host.create(ClapModule::require(KBC_CLAP_TEST_PLUGIN_PATH)));
    ASSERT_TRUE(host.activate(kRate, kBlock));
    const clap_id gain = clapParameterId("kbctest.gain_db");
    const clap_id action = clapParameterId("kbctest.action");
    AudioThread audio(host, gain, [&](int b, InputEvents& in) {
        in.addValue(gain, (b % 48) - 24.0);
        if (b % 40 == 0)
            in.addValue(action, 1.0); // the processor's timer answers with changes of its own
    });
    EXPECT_TRUE(mainThreadUntil(host, gain, [&] { return audio.blocks.load() >= kBlocks && audio.reportedChanges.load() > 0; }));
    audio.stop();
    EXPECT_EQ(audio.failedBlocks.load(), 0);
    EXPECT_GT(audio.reportedChanges.load(), 0);
}

TEST_P(ClapConcurrency, ProductUnderAutomationAndStateLoads)
{
    namespace ids = param_ids;
    ClapTestHost host(GetParam().services);
    ASSERT_TRUE(host.create(ClapModule::require(KBC_KESTOVA_CLAP_PATH)));
    ASSERT_TRUE(host.activate(kRate, kBlock));
    const clap_id threshold = clapParameterId(ids::bandMidAThresholdDb);
    const clap_id autoGr = clapParameterId(ids::bandMidAAutoGr);
    const clap_id channelMode = clapParameterId(ids::channelMode);
    const clap_id detectorSource = clapParameterId(ids::detectorSource);
    AudioThread audio(host, threshold, [&](int b, InputEvents& in) {
        in.addValue(threshold, -40.0 + (b % 60));
        in.addValue(autoGr, (b / 50) % 2); // switching Auto GR off hands its offsets back
        in.addValue(channelMode, (b / 200) % 3);
        in.addValue(detectorSource, (b / 300) % 2);
    });
    EXPECT_TRUE(mainThreadUntil(host, threshold, [&] { return audio.blocks.load() >= kBlocks; }));
    audio.stop();
    EXPECT_EQ(audio.failedBlocks.load(), 0);
}

const ServicesCase kServiceCases[]{
    { "Fds", { true, true } },
    { "NoLoopSupport", { false, false } },
};
INSTANTIATE_TEST_SUITE_P(HostServices, ClapConcurrency, ::testing::ValuesIn(kServiceCases),
                         [](const auto& suite) { return std::string(suite.param.name); });
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
