#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of an instrument belt (used by other products of the library).
struct InstrumentBeltStyle
{
    int height;
    juce::Colour background;
    juce::Colour outline;
};

} // namespace tarvesh::ui_pro::style
