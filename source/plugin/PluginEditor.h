#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvesh::dunmeresaucebuscomp
{
class PluginProcessor;

/// The plug-in's editor window: the product name above a generic view of every host
/// parameter. Holds a reference to its processor, which outlives it. Message thread.
class PluginEditor : public juce::AudioProcessorEditor
{
public:
    /// Builds the window for `processor`.
    explicit PluginEditor(PluginProcessor& processor);
    ~PluginEditor() override;

    PluginEditor(const PluginEditor&) = delete;
    PluginEditor& operator=(const PluginEditor&) = delete;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /// The processor this editor shows.
    PluginProcessor& pluginProcessor;

private:
    static constexpr int kTitleHeight = 40;
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 720;

    juce::Label title;
    juce::GenericAudioProcessorEditor parameterView;
};
} // namespace tarvesh::dunmeresaucebuscomp
