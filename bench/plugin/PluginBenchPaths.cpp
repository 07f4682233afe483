#include "plugin/PluginBenchPaths.h"

#include "engine/core/VrelPluginCore.h"
#include "parameters/VrelStateSerializer.h"
#include "plugin/ClapBenchHost.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/PinkNoiseProgramme.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace tarvesh::dunmeresaucebuscomp::bench
{
namespace
{
/// The state chunk a host would restore for the scenario.
std::string stateChunkOf(const Scenario& scenario)
{
    return VrelStateSerializer::serialize(VrelStateSerializer::makePayload(snapshotOf(scenario), ""));
}

void restore(PluginProcessor& processor, const std::string& chunk)
{
    processor.setStateInformation(chunk.data(), static_cast<int>(chunk.size()));
}

void copyBlock(const float* const* input, float* const* output, int frames) noexcept
{
    for (int c = 0; c < 2; ++c)
        if (input[c] != output[c])
            std::memcpy(output[c], input[c], static_cast<std::size_t>(frames) * sizeof(float));
}

class CorePath final : public BenchPath
{
public:
    CorePath(const Scenario& scenario, int blockSize)
    {
        // The parameters the processor would hand its core for the same chunk.
        PluginProcessor processor;
        restore(processor, stateChunkOf(scenario));
        snapshot = processor.snapshotFromApvts();
        core.prepare(kProgrammeRate, blockSize);
        core.setParameterSnapshot(snapshot);
    }

    void process(const float* const* input, float* const* output, int frames) noexcept override
    {
        copyBlock(input, output, frames);
        // A host's processor hands a snapshot every block.
        core.setParameterSnapshot(snapshot);
        core.process({ output, nullptr, 2, 0, frames });
    }

    bool bandGainReductionDb(int band, float& db) const noexcept override
    {
        db = core.bandGainReductionDb(band, 0);
        return true;
    }

private:
    VrelPluginCore core;
    VrelParameters snapshot{};
};

class ProcessorPath final : public BenchPath
{
public:
    ProcessorPath(const Scenario& scenario, int blockSize)
    {
        restore(processor, stateChunkOf(scenario));
        processor.setRateAndBufferSizeDetails(kProgrammeRate, blockSize);
        processor.prepareToPlay(kProgrammeRate, blockSize);
    }

    ~ProcessorPath() override { processor.releaseResources(); }

    void process(const float* const* input, float* const* output, int frames) noexcept override
    {
        copyBlock(input, output, frames);
        buffer.setDataToReferTo(output, 2, frames);
        processor.processBlock(buffer, midi);
    }

    bool bandGainReductionDb(int band, float& db) const noexcept override
    {
        db = processor.core.bandGainReductionDb(band, 0);
        return true;
    }

private:
    PluginProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

class ClapPath final : public BenchPath
{
public:
    ClapPath(const Scenario& scenario, int blockSize)
        : host(KBC_KESTOVA_CLAP_PATH)
    {
        host.loadState(stateChunkOf(scenario));
        host.activate(kProgrammeRate, static_cast<std::uint32_t>(blockSize));
    }

    void process(const float* const* input, float* const* output, int frames) noexcept override
    {
        host.process(input, output, static_cast<std::uint32_t>(frames));
    }

    bool bandGainReductionDb(int, float&) const noexcept override { return false; }

private:
    ClapBenchHost host;
};
} // namespace

const char* pathName(Path path) noexcept
{
    switch (path)
    {
        case Path::Core: return "Core";
        case Path::Processor: return "Processor";
        case Path::Clap: return "Clap";
    }
    return "?";
}

std::unique_ptr<BenchPath> makeBenchPath(Path path, const Scenario& scenario, int blockSize)
{
    switch (path)
    {
        case Path::Core: return std::make_unique<CorePath>(scenario, blockSize);
        case Path::Processor: return std::make_unique<ProcessorPath>(scenario, blockSize);
        case Path::Clap: return std::make_unique<ClapPath>(scenario, blockSize);
    }
    return nullptr;
}
} // namespace tarvesh::dunmeresaucebuscomp::bench
