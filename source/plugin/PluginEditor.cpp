#include "plugin/PluginEditor.h"

#include "plugin/PluginProcessor.h"

namespace tarvesh::dunmeresaucebuscomp
{
PluginEditor::PluginEditor(PluginProcessor& processorToShow)
    : juce::AudioProcessorEditor(processorToShow), pluginProcessor(processorToShow),
      parameterView(processorToShow)
{
    title.setText(processorToShow.getName(), juce::dontSendNotification);
    title.setJustificationType(juce::Justification::centred);
    title.setFont(juce::Font(22.0f, juce::Font::bold));
    addAndMakeVisible(title);
    addAndMakeVisible(parameterView);

    setResizable(true, false);
    setSize(kWidth, kHeight);
}

PluginEditor::~PluginEditor() = default;

void PluginEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void PluginEditor::resized()
{
    auto bounds = getLocalBounds();
    title.setBounds(bounds.removeFromTop(kTitleHeight));
    parameterView.setBounds(bounds);
}
} // namespace tarvesh::dunmeresaucebuscomp
