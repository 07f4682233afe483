#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Rectangles of the footer components, relative to the footer bar.
struct FooterSlots
{
    juce::Rectangle<int> oversamplingSlot;
    juce::Rectangle<int> latencySlot;
    juce::Rectangle<int> sampleRateSlot;
    juce::Rectangle<int> inputMetersSlot;
    juce::Rectangle<int> outputMetersSlot;
    juce::Rectangle<int> outputModeSlot;
    juce::Rectangle<int> cpuUsageSlot;
    juce::Rectangle<int> versionLabelSlot;
};

} // namespace tarvesh::ui_pro::style
