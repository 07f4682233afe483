#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of the preset browser popup; the pane rectangles are in popup coordinates.
struct PresetBrowserStyle
{
    int popupWidth;
    int popupHeight;
    int popupCornerRadius;
    int popupMargin;
    int rowHeight; ///< table row height (drawing, hit testing, scrolling)
    juce::Rectangle<int> topFilterRowBounds;
    juce::Rectangle<int> leftNavigationBounds;
    juce::Rectangle<int> centerTableBounds;
    juce::Rectangle<int> inspectorBounds;
    juce::Rectangle<int> bottomStatusBounds;
    juce::Rectangle<int> previewBounds;
    juce::Colour previewBackground;
    juce::Colour previewGridColour;
    juce::Colour previewAccent;
};

} // namespace tarvesh::ui_pro::style
