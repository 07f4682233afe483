#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::primitives
{

/// A brushed-metal side column with an optional vertical separator. It takes no mouse clicks and
/// is kept in an image (an UncoveredImageCache), so it repaints only when its size or its
/// separator changes, and draws the image only where nothing opaque covers it.
/// Message thread.
class SidePanel : public juce::Component
{
public:
    /// No separator, buffered to an image, no mouse interception.
    SidePanel();
    ~SidePanel() override = default;

    /// Sets the separator's x and its top and bottom y (local pixels); repaints only when one
    /// changed. A negative x or a top not above the bottom shows no separator.
    void setVerticalSeparator(int x, int top, int bottom);

    /// Metal panel, centre glow, inner shadow and, when set, the separator.
    void paint(juce::Graphics& g) override;

    int separatorX = -1;
    int separatorTop = 0;
    int separatorBottom = 0;
};

} // namespace tarvesh::ui_pro::primitives
