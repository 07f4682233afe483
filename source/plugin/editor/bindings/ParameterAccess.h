#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

// How the editor reaches host parameters by id. Message thread.
namespace tarvesh::dunmeresaucebuscomp
{
/// The host parameter of an id, or null when the tree has no such parameter;
/// callers skip whatever they wanted to bind to a missing one.
juce::RangedAudioParameter* rangedParameter(juce::AudioProcessorValueTreeState& tree, std::string_view id);

/// The live plain value of the host parameter of an id, or `fallback` when the
/// tree has no such parameter.
float rawParameterValue(juce::AudioProcessorValueTreeState& tree, std::string_view id, float fallback = 0.0f);
} // namespace tarvesh::dunmeresaucebuscomp
