/*
 * Finds the one plug-in description in the VST3 bundle whose path is fixed at build time, and
 * creates instances from it through JUCE's VST3 format. It also gives tests helpers over an
 * instance: its own parameters, a parameter by name, the Program parameter, a continuous sine test
 * signal, and the plug-in's saved state read out of the host's wrapped state. The constructor
 * fills the descriptions list that description and createInstance read. A missing bundle, or a
 * count other than one, fails the test there, and createInstance then returns null when nothing
 * was found.
 */
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
juce::File bundle()
{
    return juce::File(KBC_VST3_BUNDLE);
}

Vst3Host::Vst3Host()
{
    EXPECT_TRUE(bundle().isDirectory()) << bundle().getFullPathName();
    format.findAllTypesForFile(descriptions, bundle().getFullPathName());
    EXPECT_EQ(descriptions.size(), 1);
}

const juce::PluginDescription* Vst3Host::description() const
{
    return descriptions.isEmpty() ? nullptr : descriptions[0];
}

std::unique_ptr<juce::AudioPluginInstance> Vst3Host::createInstance(int blockSize)
{
    if (description() == nullptr)
        return nullptr;
    juce::String error;
    // kRate is also the rate fillSine divides by, so test signals match the instance's sample
    // rate.
    auto instance = format.createInstanceFromDescription(*description(), kRate, blockSize, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

std::vector<juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> own;
    // Leaves out the bypass parameter and any parameter whose name, truncated to 128 characters,
    // is "Program".
    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter() && parameter->getName(128) != "Program")
            own.push_back(parameter);
    return own;
}

juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : ownParameters(instance))
        if (parameter->getName(128) == name)
            return parameter;
    // The failure does not stop the test, so callers get null and must check it.
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

juce::AudioProcessorParameter* programParameter(juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName(128) == "Program")
            return parameter;
    ADD_FAILURE() << "no Program parameter";
    return nullptr;
}

// Writes the same 997 Hz sine to every channel. Its phase runs from sample index start, so passing
// start advanced by each block's length joins blocks without a jump.
template <typename Sample>
void fillSine(juce::AudioBuffer<Sample>& buffer, double amplitude, long start)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(
                c, i,
                static_cast<Sample>(amplitude * std::sin(2.0 * std::numbers::pi * 997.0 *
                                                         static_cast<double>(start + i) / kRate)));
}

// Explicit instantiations let other files call fillSine for float and double buffers.
template void fillSine(juce::AudioBuffer<float>&, double, long);
template void fillSine(juce::AudioBuffer<double>&, double, long);

SavedState savedState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock wrapped;
    instance.getStateInformation(wrapped);
    const auto host = juce::AudioProcessor::getXmlFromBinary(wrapped.getData(), static_cast<int>(wrapped.getSize()));
    const auto* component = host != nullptr ? host->getChildByName("IComponent") : nullptr;
    if (component == nullptr)
    {
        ADD_FAILURE() << "the host state holds no component state";
        return {};
    }
    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding(component->getAllSubText());

    // The plug-in's text comes first; the framework appends its own private data after it.
    const auto text = chunk.toString();
    // Adding 12, the length of "</VrelState>", keeps the closing tag. When the tag is absent, the
    // whole text is parsed and the tag-name check below fails.
    const auto end = text.indexOf("</VrelState>");
    const auto xml = juce::parseXML(text.substring(0, end < 0 ? text.length() : end + 12));
    if (xml == nullptr || !xml->hasTagName("VrelState"))
    {
        ADD_FAILURE() << "the component state is no plug-in state";
        return {};
    }
    SavedState saved;
    saved.presetName = xml->getStringAttribute("preset_id").toStdString();
    // Without a Parameters child the values stay empty; a repeated id keeps its last value.
    if (const auto* parameters = xml->getChildByName("Parameters"))
        for (const auto* param : parameters->getChildWithTagNameIterator("Param"))
            saved.values[param->getStringAttribute("id").toStdString()] =
                static_cast<float>(param->getDoubleAttribute("value"));
    return saved;
}
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
