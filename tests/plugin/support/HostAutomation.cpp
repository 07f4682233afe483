#include "support/HostAutomation.h"

#include "parameters/VrelParameterSchema.h"
#include "plugin/ParameterUndoSteps.h"

#include <algorithm>
#include <thread>

namespace juce
{
// JUCE's Linux loop step: runs what is ready; with true it returns false at once when nothing
// is. Test trees without modal loops pump so.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace tarvesh::dunmeresaucebuscomp::test_support
{
namespace
{
std::vector<juce::AudioProcessorParameter*> automatableParameters(PluginProcessor& processor)
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    const auto& schema = getVrelParameterSchema();
    const auto& hosted = processor.getParameters();
    for (std::size_t row = 0; row < schema.size() && row < static_cast<std::size_t>(hosted.size()); ++row)
        if (schema[row].automatable != 0)
            parameters.push_back(hosted[static_cast<int>(row)]);
    return parameters;
}
} // namespace

const char* hostRoadName(HostRoad road) noexcept
{
    return road == HostRoad::Vst3 ? "VST3 wrapper" : "CLAP wrapper";
}

void deliverHostValue(HostRoad road, juce::AudioProcessorParameter& parameter, float normalised) noexcept
{
    if (parameter.getValue() == normalised)
        return;
    if (road == HostRoad::Vst3)
    {
        parameter.setValueNotifyingHost(normalised);
        return;
    }
    parameter.setValue(normalised);
    parameter.sendValueChangedMessageToListeners(normalised);
}

RandomHostAutomation::RandomHostAutomation(PluginProcessor& processor, unsigned seed)
    : automatable(automatableParameters(processor))
    , random(seed)
    , pick(0, automatable.empty() ? 0 : automatable.size() - 1)
{
}

void RandomHostAutomation::deliver(HostRoad road, int events) noexcept
{
    if (automatable.empty())
        return;
    for (int i = 0; i < events; ++i)
    {
        auto& parameter = *automatable[pick(random)];
        deliverHostValue(road, parameter, value(random));
    }
}

std::vector<float> liveRawValues(PluginProcessor& processor,
                                 const std::vector<juce::AudioProcessorParameter*>& parameters)
{
    std::vector<float> values;
    for (auto* parameter : parameters)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            values.push_back(processor.apvts.getRawParameterValue(ranged->paramID)->load());
    return values;
}

void automateBlocks(PluginProcessor& processor, RandomHostAutomation& automation, HostRoad road, int blocks,
                    int eventsPerBlock, int blocksPerTurn)
{
    for (int block = 0; block < blocks; block += blocksPerTurn)
    {
        const int run = std::min(blocksPerTurn, blocks - block);
        std::thread audio([&] { automation.deliver(road, run * eventsPerBlock); });
        audio.join();
        recordAndRunMessages(processor);
    }
}

void recordAndRunMessages(PluginProcessor& processor)
{
    recordPendingParameterChanges(processor.apvts);
    for (int step = 0; step < 256 && juce::dispatchNextMessageOnSystemQueue(true); ++step)
    {
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::test_support
