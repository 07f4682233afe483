#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host parameter index a bound control carries in its component properties,
// which hosts ask for through the editor when they build a context menu for a
// control. Message thread.
namespace tarvesh::dunmeresaucebuscomp
{
/// Marks the control with the parameter's host index.
void markHostParameterIndex(juce::Component& control, const juce::AudioProcessorParameter& parameter);

/// Removes the mark from the control.
void clearHostParameterIndex(juce::Component& control);

/// The index marked on the control or its nearest marked ancestor, up to and
/// including `top`; -1 when there is none. Only a whole number from 0 to below
/// `parameterCount` counts as a mark: anything else is passed over and the walk
/// goes on to the parent.
int findHostParameterIndex(const juce::Component& control, const juce::Component& top, int parameterCount);
} // namespace tarvesh::dunmeresaucebuscomp
