// Heap in use of one plug-in instance over minutes of automated audio, through each format: the
// VST3 road (each host value set on the audio thread as JUCE's VST3 wrapper sets it, then
// PluginProcessor::processBlock) and the built KestovaBusComp.clap (value events in its process
// call, loaded into this process). 48 kHz, 256-sample blocks of the benchmarks' pink noise, 10
// value events per block on automatable parameters and values drawn at random (a fixed seed).
// The audio runs on a thread of its own at a fixed multiple of real time while the main thread
// runs the host's main loop: JUCE's loop for the VST3 road, the host's descriptors and timers for
// the CLAP module. At every audio minute the audio thread waits while the main loop settles, and
// the heap in use is read (glibc's mallinfo2: bytes allocated in every arena plus mmapped blocks;
// blocks held in the allocator's per-thread caches count too, a few KB that come and go). A soak,
// not a timed benchmark: it never runs as a test.
//
//   kbc_automation_soak [--minutes=10] [--speed=1] [--formats=vst3,clap] [--clap-module=PATH]
//
// --speed is audio seconds per second of wall time; hosts play at 1.
#include "parameters/VrelParameterSchema.h"
#include "plugin/ClapBenchHost.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/PinkNoiseProgramme.h"
#include "ui_pro/support/MessageLoopSteps.h"

#include <clap/ext/params.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kBlock = 256;
constexpr int kEventsPerBlock = 10;
constexpr int kBlocksPerMinute = static_cast<int>(kProgrammeRate * 60.0) / kBlock;
constexpr auto kSettle = std::chrono::milliseconds(600);
constexpr std::uint32_t kSeed = 47;

struct Settings
{
    int minutes = 10;
    double speed = 1.0;
    bool vst3 = true;
    bool clap = true;
    std::string clapModule = KBC_KESTOVA_CLAP_PATH;
};

/// What is read at one audio minute.
struct Reading
{
    std::size_t heapBytes = 0;
    long undoUnits = -1; ///< the processor's stored undo units, where the road can read them
};

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// The random host automation: which parameter and which normalised value, per event.
class RandomAutomation
{
public:
    explicit RandomAutomation(std::size_t parameterCount) : pick(0, parameterCount - 1) {}

    std::size_t nextParameter() noexcept { return pick(random); }
    double nextValue() noexcept { return value(random); }

private:
    std::mt19937 random{ kSeed };
    std::uniform_int_distribution<std::size_t> pick;
    std::uniform_real_distribution<double> value{ 0.0, 1.0 };
};

/// The audio thread stops at each audio minute until the main thread has read it.
class MinuteGate
{
public:
    /// Audio thread: minute `minute` is reached; waits until it has been read.
    void reach(int minute) noexcept
    {
        reached.store(minute, std::memory_order_release);
        while (read.load(std::memory_order_acquire) < minute)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    /// Main thread: the minute waiting to be read, or -1.
    int waiting() const noexcept
    {
        const int minute = reached.load(std::memory_order_acquire);
        return minute > read.load(std::memory_order_acquire) ? minute : -1;
    }

    void markRead(int minute) noexcept { read.store(minute, std::memory_order_release); }

private:
    std::atomic<int> reached{ -1 };
    std::atomic<int> read{ -1 };
};

/// The VST3 road: the processor in this process, JUCE's loop on the main thread.
class Vst3Road
{
public:
    Vst3Road()
    {
        for (std::size_t row = 0; row < getVrelParameterSchema().size(); ++row)
            if (getVrelParameterSchema()[row].automatable)
                automatable.push_back(processor.getParameters()[static_cast<int>(row)]);
        processor.setRateAndBufferSizeDetails(kProgrammeRate, kBlock);
        processor.prepareToPlay(kProgrammeRate, kBlock);
        buffer.setSize(2, kBlock);
    }

    ~Vst3Road() { processor.releaseResources(); }

    const char* name() const noexcept { return "VST3 road"; }
    std::size_t parameterCount() const noexcept { return automatable.size(); }

    /// Audio thread: the block's value changes as JUCE's VST3 wrapper applies them (the last
    /// point of each queue, set and announced before the block), then the block.
    void processBlock(const float* left, const float* right, RandomAutomation& automation) noexcept
    {
        for (int i = 0; i < kEventsPerBlock; ++i)
        {
            auto* parameter = automatable[automation.nextParameter()];
            const auto value = static_cast<float>(automation.nextValue());
            if (parameter->getValue() != value)
                parameter->setValueNotifyingHost(value);
        }
        buffer.copyFrom(0, 0, left, kBlock);
        buffer.copyFrom(1, 0, right, kBlock);
        processor.processBlock(buffer, midi);
    }

    /// Main thread: everything JUCE's loop has ready, or a short wait when nothing is.
    void runMainLoopOnce()
    {
        if (ui_pro::uitest::dispatchReadyMessages(256) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    long undoUnits() const { return processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands(); }

private:
    PluginProcessor processor;
    std::vector<juce::AudioProcessorParameter*> automatable;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/// The CLAP module loaded into this process; the host serves its descriptors and timers.
class ClapRoad
{
public:
    explicit ClapRoad(const std::string& modulePath)
        : host(modulePath, ClapBenchHost::LoopServices::FdsAndTimers)
    {
        const clap_plugin_t* plugin = host.instance();
        const auto* params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
        for (std::uint32_t i = 0; params != nullptr && i < params->count(plugin); ++i)
        {
            clap_param_info_t info{};
            if (params->get_info(plugin, i, &info) && (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0)
                automatable.push_back(info);
        }
        host.activate(kProgrammeRate, kBlock);
        list.ctx = this;
        list.size = [](const clap_input_events_t*) -> std::uint32_t { return kEventsPerBlock; };
        list.get = [](const clap_input_events_t* l, std::uint32_t index) -> const clap_event_header_t*
        { return &static_cast<const ClapRoad*>(l->ctx)->events[index].header; };
    }

    const char* name() const noexcept { return "CLAP"; }
    std::size_t parameterCount() const noexcept { return automatable.size(); }

    /// Audio thread: one process call with the block's value events, spread over the block.
    void processBlock(const float* left, const float* right, RandomAutomation& automation) noexcept
    {
        for (int i = 0; i < kEventsPerBlock; ++i)
        {
            const clap_param_info_t& info = automatable[automation.nextParameter()];
            auto& event = events[static_cast<std::size_t>(i)];
            event = {};
            event.header = { sizeof(event), static_cast<std::uint32_t>(i * kBlock / kEventsPerBlock),
                             CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = info.id;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = info.min_value + automation.nextValue() * (info.max_value - info.min_value);
        }
        const float* input[2] = { left, right };
        float* output[2] = { outLeft.data(), outRight.data() };
        host.process(input, output, kBlock, &list);
    }

    void runMainLoopOnce() { host.runMainLoopOnce(std::chrono::milliseconds(2)); }

    long undoUnits() const { return -1; }

private:
    ClapBenchHost host;
    std::vector<clap_param_info_t> automatable;
    std::array<clap_event_param_value_t, kEventsPerBlock> events{};
    clap_input_events_t list{};
    std::array<float, kBlock> outLeft{};
    std::array<float, kBlock> outRight{};
};

/// Runs `minutes` of automated audio through the road and reads it at every audio minute.
template <typename Road>
std::vector<Reading> soak(Road& road, const Settings& settings)
{
    const PinkNoiseProgramme& signal = PinkNoiseProgramme::shared();
    const int loopBlocks = static_cast<int>(signal.left.size()) / kBlock;
    MinuteGate gate;
    std::atomic<bool> finished{ false };

    std::thread audio(
        [&]
        {
            RandomAutomation automation(road.parameterCount());
            const long totalBlocks = static_cast<long>(settings.minutes) * kBlocksPerMinute;
            auto start = Clock::now();
            long blocksSinceStart = 0;
            for (long block = 0; block <= totalBlocks; ++block)
            {
                if (block % kBlocksPerMinute == 0)
                {
                    gate.reach(static_cast<int>(block / kBlocksPerMinute));
                    start = Clock::now(); // the pause while reading is no audio time
                    blocksSinceStart = 0;
                }
                if (block == totalBlocks)
                    break;
                const double audioSeconds = static_cast<double>(blocksSinceStart) * kBlock / kProgrammeRate;
                std::this_thread::sleep_until(
                    start + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(audioSeconds / settings.speed)));
                const auto offset = static_cast<std::size_t>((block % loopBlocks) * kBlock);
                road.processBlock(signal.left.data() + offset, signal.right.data() + offset, automation);
                ++blocksSinceStart;
            }
            finished.store(true, std::memory_order_release);
        });

    std::vector<Reading> readings;
    while (static_cast<int>(readings.size()) <= settings.minutes)
    {
        road.runMainLoopOnce();
        const int minute = gate.waiting();
        if (minute < 0)
            continue;
        const auto settleUntil = Clock::now() + kSettle;
        while (Clock::now() < settleUntil)
            road.runMainLoopOnce();
        readings.push_back({ heapInUse(), road.undoUnits() });
        std::printf("  %s, audio minute %d: heap in use %.1f KB\n", road.name(), minute,
                    static_cast<double>(readings.back().heapBytes) / 1024.0);
        std::fflush(stdout);
        gate.markRead(minute);
    }
    audio.join();
    return readings;
}

void printTable(const char* name, const std::vector<Reading>& readings, const Settings& settings)
{
    std::printf("\n%s: 48 kHz, %d-sample blocks, %d value events per block on random automatable\n"
                "parameters, audio at %.3g x real time, host main loop running meanwhile\n",
                name, kBlock, kEventsPerBlock, settings.speed);
    std::printf("| audio minute | heap in use (KB) | change since minute 1 (KB) | stored undo units |\n");
    std::printf("| ---: | ---: | ---: | ---: |\n");
    for (std::size_t minute = 0; minute < readings.size(); ++minute)
    {
        const Reading& r = readings[minute];
        const double sinceFirst =
            readings.size() > 1
                ? (static_cast<double>(r.heapBytes) - static_cast<double>(readings[1].heapBytes)) / 1024.0
                : 0.0;
        std::printf("| %zu | %.1f | %+.1f | ", minute, static_cast<double>(r.heapBytes) / 1024.0,
                    minute >= 1 ? sinceFirst : 0.0);
        if (r.undoUnits >= 0)
            std::printf("%ld |\n", r.undoUnits);
        else
            std::printf("- |\n");
    }
    if (readings.size() > 2)
    {
        const double perMinute = (static_cast<double>(readings.back().heapBytes)
                                  - static_cast<double>(readings[1].heapBytes))
                                 / 1024.0 / static_cast<double>(readings.size() - 2);
        std::printf("heap growth after the first minute: %+.2f KB per audio minute\n", perMinute);
    }
}

bool parse(int argc, char** argv, Settings& settings)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const auto valueOf = [&](const char* flag) -> const char*
        { return argument.rfind(flag, 0) == 0 ? argv[i] + std::strlen(flag) : nullptr; };
        if (const char* minutes = valueOf("--minutes="))
            settings.minutes = std::max(1, std::atoi(minutes));
        else if (const char* speed = valueOf("--speed="))
            settings.speed = std::max(0.01, std::atof(speed));
        else if (const char* formats = valueOf("--formats="))
        {
            settings.vst3 = std::strstr(formats, "vst3") != nullptr;
            settings.clap = std::strstr(formats, "clap") != nullptr;
        }
        else if (const char* module = valueOf("--clap-module="))
            settings.clapModule = module;
        else
            return false;
    }
    return true;
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::bench

int main(int argc, char** argv)
{
    using namespace tarvesh::dunmeresaucebuscomp::bench;
    Settings settings;
    if (! parse(argc, argv, settings))
    {
        std::fprintf(stderr, "usage: %s [--minutes=10] [--speed=1] [--formats=vst3,clap] [--clap-module=PATH]\n",
                     argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    if (settings.vst3)
    {
        std::vector<Reading> readings;
        {
            Vst3Road road;
            readings = soak(road, settings);
        }
        printTable("VST3 road (PluginProcessor, values set as JUCE's VST3 wrapper sets them)", readings,
                   settings);
    }
    if (settings.clap)
    {
        std::vector<Reading> readings;
        {
            ClapRoad road(settings.clapModule);
            readings = soak(road, settings);
        }
        printTable("CLAP (KestovaBusComp.clap, value events in process)", readings, settings);
    }
    return 0;
}
