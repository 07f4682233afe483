#pragma once

#include "plugin/processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <string_view>

// Helpers that drive a PluginProcessor the way a host or an editor does.
namespace tarvesh::dunmeresaucebuscomp::test_support
{
/// The host parameter of an id; the test fails (and throws) when the tree has none.
juce::RangedAudioParameter& hostParameter(PluginProcessor& processor, std::string_view id);

/// Sets a parameter to a plain value and notifies the host, as automation or an editor
/// gesture does; the live raw value follows and listeners run on the calling thread.
void setPlainNotifying(PluginProcessor& processor, std::string_view id, float plainValue);

/// The live raw (plain) value of an id.
float rawValue(PluginProcessor& processor, std::string_view id);

/// The plain value the parameter object itself holds (set silently or not).
float heldPlainValue(PluginProcessor& processor, std::string_view id);

/// The processor's state chunk as text.
std::string stateText(PluginProcessor& processor);

/// Hands the processor a state chunk given as text, as a host or the editor does.
void loadText(PluginProcessor& processor, const std::string& text);

/// Hands the processor a state chunk, as a host or the editor does.
void loadChunk(PluginProcessor& processor, const juce::MemoryBlock& chunk);

/// Fills every channel with amplitude * sin(2 pi hz (start + i) / rate).
template <typename Sample>
void fillSine(juce::AudioBuffer<Sample>& buffer, double rate, double hz, double amplitude, long start = 0);

/// Runs `blocks` stereo blocks of `samples` holding a 1 kHz sine of `amplitude` through the
/// processor (prepared at `rate`); returns the last block.
juce::AudioBuffer<float> runSineBlocks(PluginProcessor& processor, int blocks, int samples, double rate,
                                       double amplitude);

/// The largest absolute sample of a buffer over all channels.
template <typename Sample>
double peakOf(const juce::AudioBuffer<Sample>& buffer);
} // namespace tarvesh::dunmeresaucebuscomp::test_support
