#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// What a knob shows for a normalised value of its parameter (clamped to 0..1):
/// the parameter's own text, trimmed, followed by a blank and its unit label
/// unless the label is empty or the text already contains it. Message thread.
juce::String parameterValueText(const juce::RangedAudioParameter& parameter, float normalisedValue);
} // namespace tarvesh::dunmeresaucebuscomp
