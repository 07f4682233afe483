// The factory programs, the preset display name and the host state chunk.
#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelStateSerializer.h"
#include "plugin/JuceText.h"
#include "plugin/PluginProcessor.h"

#include <string>

namespace tarvesh::dunmeresaucebuscomp
{
int PluginProcessor::getNumPrograms()
{
    return static_cast<int>(detail::kFactoryPresetCount);
}

int PluginProcessor::getCurrentProgram()
{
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
    currentProgram.store(index);
    presetDisplayName = std::string(preset.name);
    applyParametersToApvts(detail::makeFactoryPresetParameters(preset));
    core.recallFactoryPreset(static_cast<unsigned>(index));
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
    return presetDisplayName.empty() ? juce::String(kInitPresetDisplayName)
                                     : detail::toJuceString(presetDisplayName);
}

void PluginProcessor::setCurrentPresetDisplayName(const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty() || trimmed.equalsIgnoreCase(kInitPresetDisplayName))
    {
        presetDisplayName.clear();
        currentProgram.store(0);
        return;
    }
    presetDisplayName = trimmed.toStdString();
    currentProgram.store(programForName(presetDisplayName));
}

void PluginProcessor::applyParametersToApvts(const VrelParameters& parameters)
{
    clearAutoGrRuntimeState(true);

    // Schema order: a band's threshold and makeup are written before its Auto GR switch, the
    // channel mode before channel listen.
    const auto payload = VrelStateSerializer::makePayload(parameters, presetDisplayName);
    for (const auto& entry : payload.entries)
    {
        const auto* spec = findVrelParameter(entry.id);
        auto* parameter = apvts.getParameter(detail::toJuceString(entry.id));
        if (spec != nullptr && parameter != nullptr)
            parameter->setValueNotifyingHost(plainToVrelNormalizedValue(*spec, entry.value));
    }

    // The channel listen just written stands, also against a reset that the channel-mode write
    // requested before it: the tree does not report a write that leaves the live value as it
    // was, so that write would otherwise not count as a newer change.
    if (channelListenParameter != nullptr)
        recordChannelListenRequest(static_cast<float>(channelListenParameter->getIndex()));
    snapshotParametersToCore();
}

void PluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto snapshot = snapshotFromApvts();
    core.handOverParameterSnapshot(snapshot); // the core holds what is saved
    const auto text =
        VrelStateSerializer::serialize(VrelStateSerializer::makePayload(snapshot, presetDisplayName));
    destData.reset();
    destData.append(text.data(), text.size());
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const std::string text(static_cast<const char*>(data), static_cast<std::size_t>(sizeInBytes));
    auto payload = VrelStateSerializer::makeDefaultPayload();
    payload.entries.clear();
    payload.presetId.clear();
    if (!VrelStateSerializer::deserialize(text, payload).ok)
        return; // nothing changes and nothing is reported

    presetDisplayName = payload.presetId; // as saved: no trimming, no init-name rule
    currentProgram.store(programForName(presetDisplayName));
    core.loadState(text);
    applyParametersToApvts(VrelStateSerializer::makeParameters(payload));
    updateLatencyFromCore();
}
} // namespace tarvesh::dunmeresaucebuscomp
