#pragma once

#include "ui_pro/layout/ComponentSlotHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::layout
{

/// The generic strip along the bottom of the editor: a recessed panel that places the components
/// registered in it at fixed design rectangles, stretching their x positions (never their sizes)
/// to its actual width. Message thread only.
class FooterBar : public ComponentSlotHost
{
public:
    FooterBar() = default;
    ~FooterBar() override = default;

    /// The local bounds less the footer paddings of the style sheet (12 px left and right, 6 px
    /// top and bottom), sizes at least 0.
    juce::Rectangle<int> getContentBounds() const;

    /// The factor that maps stored x positions to this width: width / (smallest x + largest
    /// right edge) of the entries still alive; 1 when there is nothing to stretch or no width.
    float getStretchFactor() const;

    /// Recessed panel, top lines and outline of the footer style.
    void paint(juce::Graphics& g) override;
    /// Each live entry at (x x getStretchFactor() rounded, y, width, height) of its stored bounds.
    void resized() override;
};

} // namespace tarvesh::ui_pro::layout
