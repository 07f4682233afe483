/*
 * Looks up host parameters and their live plain values by id, converting each string_view id to a
 * juce::String for the tree's lookup.
 */
#include "plugin/editor/bindings/ParameterAccess.h"

#include "plugin/JuceText.h"

namespace tarvesh::dunmeresaucebuscomp
{
juce::RangedAudioParameter* rangedParameter(juce::AudioProcessorValueTreeState& tree, std::string_view id)
{
    return tree.getParameter(detail::toJuceString(id));
}

float rawParameterValue(juce::AudioProcessorValueTreeState& tree, std::string_view id, float fallback)
{
    // The tree gives no atomic for an unknown id, so the fallback stands in.
    if (const auto* value = tree.getRawParameterValue(detail::toJuceString(id)))
        return value->load();
    return fallback;
}
} // namespace tarvesh::dunmeresaucebuscomp
