#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The shipped VST3 module as JUCE's VST3 hosting loads it, and what a test reads from a hosted
// instance: its own parameters, its saved state.
namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
inline constexpr double kRate = 48000.0;

/// The module bundle in the build tree.
juce::File bundle();

/// Describes the module once; creates instances of it as a host does.
class Vst3Host
{
public:
    Vst3Host();

    /// The module's one description; null (and a test failure) when the module was not found.
    const juce::PluginDescription* description() const;

    /// A new instance at kRate and `blockSize`; null (and a test failure) when creation fails.
    std::unique_ptr<juce::AudioPluginInstance> createInstance(int blockSize = 512);

private:
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};

/// The plug-in's own parameters: everything but the wrapper's host bypass and "Program".
std::vector<juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& instance);

/// The plug-in parameter with this name; null (and a test failure) when there is none.
juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& instance, const juce::String& name);

/// The wrapper's "Program" parameter; null (and a test failure) when there is none.
juce::AudioProcessorParameter* programParameter(juce::AudioPluginInstance& instance);

/// Fills every channel with a 997 Hz sine of `amplitude`, starting at sample `start`.
template <typename Sample>
void fillSine(juce::AudioBuffer<Sample>& buffer, double amplitude, long start);

/// What the plug-in itself saves: its parameter values (plain, by parameter id) and its preset
/// name, read from the component chunk inside the host's state.
struct SavedState
{
    std::map<std::string, float> values;
    std::string presetName;
};
SavedState savedState(juce::AudioPluginInstance& instance);
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
