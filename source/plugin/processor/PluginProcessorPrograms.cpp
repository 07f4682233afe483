// The factory programs, the preset display name and the host state chunk.
#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelStateSerializer.h"
#include "plugin/JuceText.h"
#include "plugin/processor/PluginProcessor.h"

#include <array>
#include <optional>
#include <string>

namespace tarvesh::dunmeresaucebuscomp
{
int PluginProcessor::getNumPrograms()
{
    return static_cast<int>(detail::kFactoryPresetCount);
}

int PluginProcessor::getCurrentProgram()
{
    // JUCE's VST3 controller asks for the program inside a host's setComponentState before it
    // calls the host's handler: the moment to put the stand-in in front of a handler the host
    // handed over since.
    parameterSetWriter.hostCallReachedTheProcessor();
    return currentProgram.load();
}

const juce::String PluginProcessor::getProgramName(int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};
    return detail::toJuceString(detail::kFactoryPresets[static_cast<std::size_t>(index)].name);
}

void PluginProcessor::changeProgramName(int, const juce::String&)
{
}

void PluginProcessor::setCurrentProgram(int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;
    const auto& preset = detail::kFactoryPresets[static_cast<std::size_t>(index)];
    WholeSet set;
    set.parameters = detail::makeFactoryPresetParameters(preset);
    set.displayName = std::string(preset.name);
    set.coreProgram = index;
    writeWholeSet(std::move(set));
    keepUndoHistoryAfter(false);
}

int PluginProcessor::programForName(std::string_view name)
{
    for (std::size_t i = 0; i < detail::kFactoryPresets.size(); ++i)
        if (detail::kFactoryPresets[i].name == name)
            return static_cast<int>(i);
    return 0;
}

juce::String PluginProcessor::getCurrentPresetDisplayName() const
{
    const auto name = presetDisplayName();
    return name.empty() ? juce::String(kInitPresetDisplayName) : detail::toJuceString(name);
}

std::string PluginProcessor::presetDisplayName() const
{
    const std::lock_guard lock(stateMutex);
    return displayName;
}

void PluginProcessor::setCurrentPresetDisplayName(const juce::String& name)
{
    const auto trimmed = name.trim();
    const bool init = trimmed.isEmpty() || trimmed.equalsIgnoreCase(kInitPresetDisplayName);
    // No factory preset has an empty name: the init name gives program 0.
    storePresetDisplayName(init ? std::string() : trimmed.toStdString());
    keepUndoHistoryAfter(false);
}

void PluginProcessor::storePresetDisplayName(const std::string& name)
{
    const std::lock_guard lock(stateMutex);
    displayName = name;
    currentProgram.store(programForName(name));
}

void PluginProcessor::keepUndoHistoryAfter(bool hostLoad)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return; // the timer takes care of it on the message thread
    if (hostLoad)
        undoHistory.startAfterHostLoads();
    else
        undoHistory.recordPresetName();
}

void PluginProcessor::recordPendingUndoSteps()
{
    undoHistory.recordPending();
}

void PluginProcessor::applyParametersToApvts(const VrelParameters& parameters)
{
    WholeSet set;
    set.parameters = parameters;
    writeWholeSet(std::move(set));
}

void PluginProcessor::writeSteppedParametersOntoTheirSteps()
{
    // A set being written puts every value on its step itself; the values are read only once no
    // set can come in between.
    if (!beginOwnWrite())
        return;
    std::array<ParameterWrite, kVrelParameterCount> writes{};
    std::size_t count = 0;
    const auto schema = getVrelParameterSchema();
    for (std::size_t row = 0; row < schema.size(); ++row)
    {
        const auto& spec = schema[row];
        auto* parameter = hostParameters[row];
        if (spec.kind == VrelParameterKind::Float || parameter == nullptr)
            continue;
        const float onStep = plainToVrelNormalizedValue(spec, sanitizeVrelPlainValue(spec, liveValue(row)));
        if (parameter->getValue() != onStep)
            writes[count++] = { parameter, onStep };
    }
    if (count > 0)
        parameterSetWriter.write({ writes.data(), count });
    endOwnWrite();
}

void PluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    writeSteppedParametersOntoTheirSteps();
    std::string name;
    VrelParameters values;
    {
        // The name and its values together: while a set is being written or waits, the set's
        // own values.
        const std::lock_guard lock(stateMutex);
        name = displayName;
        values = setPending() ? candidateSnapshot : snapshotFromApvts();
    }
    core.handOverParameterSnapshot(values); // the core holds what is saved
    const auto text = VrelStateSerializer::serialize(VrelStateSerializer::makePayload(values, name));
    destData.reset();
    destData.append(text.data(), text.size());
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    std::string text(static_cast<const char*>(data), static_cast<std::size_t>(sizeInBytes));
    auto payload = VrelStateSerializer::makeDefaultPayload();
    payload.entries.clear();
    payload.presetId.clear();
    if (!VrelStateSerializer::deserialize(text, payload).ok)
        return; // nothing changes and nothing is reported

    WholeSet set;
    set.parameters = VrelStateSerializer::makeParameters(payload);
    set.displayName = std::move(payload.presetId); // as saved: no trimming, no init-name rule
    set.coreStateText = std::move(text);

    // The editor's paste and A/B switch are the user's steps; any other load is the host's.
    const bool hostLoad = !parameterSetWriter.usersEditOnThisThread();
    {
        std::optional<UndoHistoryKeeper::HostLoad> counted;
        if (hostLoad)
            counted.emplace(undoHistory);
        writeWholeSet(std::move(set));
    }
    updateLatencyFromCore();
    keepUndoHistoryAfter(hostLoad);
}
} // namespace tarvesh::dunmeresaucebuscomp
