#pragma once

// Gallery pictures of controls that paint no background of their own.

#include "ui_pro/support/ComponentRendering.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// The component with its children, enlarged by the scale, over the editor's dark background.
inline juce::Image renderOnDarkBackdrop(juce::Component& component, float scale = 2.0f)
{
    return uitest::renderDrawing(
        juce::roundToInt(static_cast<float>(component.getWidth()) * scale),
        juce::roundToInt(static_cast<float>(component.getHeight()) * scale),
        [&](juce::Graphics& g)
        {
            g.addTransform(juce::AffineTransform::scale(scale));
            component.paintEntireComponent(g, true);
        },
        juce::Colour(0xff101316));
}

} // namespace tarvesh::ui_pro::controls
