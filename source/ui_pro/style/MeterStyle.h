#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// General look of level meters.
struct MeterStyle
{
    juce::Colour background;
    juce::Colour unlitColour;
    juce::Colour peakColour;
    int segmentGap;
};

} // namespace tarvesh::ui_pro::style
