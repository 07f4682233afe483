#include "plugin/editor/RealTimeAudioFeeder.h"

#include "support/PinkNoiseProgramme.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace tarvesh::dunmeresaucebuscomp::bench
{
namespace
{
std::int64_t threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

RealTimeAudioFeeder::RealTimeAudioFeeder(juce::AudioProcessor& processorToRun, int samplesPerBlock, float gainDb)
    : processor(processorToRun), blockSamples(samplesPerBlock), gain(std::pow(10.0f, gainDb / 20.0f)),
      thread([this] { run(); })
{
}

RealTimeAudioFeeder::~RealTimeAudioFeeder()
{
    stop();
}

void RealTimeAudioFeeder::stop()
{
    running.store(false);
    if (thread.joinable())
        thread.join();
}

void RealTimeAudioFeeder::run()
{
    const auto& programme = PinkNoiseProgramme::shared();
    const int programmeLength = static_cast<int>(programme.left.size());
    const int channels =
        std::max(2, std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> buffer(channels, blockSamples);
    juce::MidiBuffer midi;
    const auto period = std::chrono::duration<double>(blockSamples / kProgrammeRate);
    auto next = std::chrono::steady_clock::now();
    int position = 0;
    const std::int64_t startCpu = threadCpuNanoseconds();

    while (running.load())
    {
        buffer.clear();
        for (int i = 0; i < blockSamples; ++i)
        {
            const auto index = static_cast<std::size_t>((position + i) % programmeLength);
            buffer.setSample(0, i, gain * programme.left[index]);
            buffer.setSample(1, i, gain * programme.right[index]);
        }
        position = (position + blockSamples) % programmeLength;
        processor.processBlock(buffer, midi);
        blockCount.fetch_add(1);
        cpuNanoseconds.store(threadCpuNanoseconds() - startCpu);

        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::bench
