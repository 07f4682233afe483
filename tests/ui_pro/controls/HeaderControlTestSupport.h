#pragma once

// Helpers shared by the header control tests: a plain host to place a control in (so the mouse
// can press, drag and release around it), and a gallery strip of several renderings.

#include "ui_pro/support/ComponentRendering.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace tarvesh::ui_pro::controls::headertest
{

/// A dark host component with the control at (kOffset, kOffset).
struct HostedControl
{
    static constexpr int kOffset = 20;

    explicit HostedControl(juce::Component& control, int width = 200, int height = 80)
    {
        host.setBounds(0, 0, width, height);
        control.setTopLeftPosition(kOffset, kOffset);
        host.addAndMakeVisible(control);
    }

    /// A point given in the control's coordinates, in the host's.
    static juce::Point<float> at(float x, float y) { return { x + kOffset, y + kOffset }; }

    juce::Component host;
};

/// A point and the part a control's hit test must find there.
template <typename PartId>
struct HitCase
{
    int x;
    int y;
    PartId part;
};

/// Checks the hit test at every point of the table.
template <typename PartId, typename HitTest>
void expectHits(const HitTest& hitTest, std::initializer_list<HitCase<PartId>> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(hitTest(juce::Point<int>(c.x, c.y)), c.part);
    }
}

/// The images side by side, 8 px apart on a dark background, at their own sizes.
inline juce::Image sideBySide(const std::vector<juce::Image>& images)
{
    constexpr int kGap = 8;
    int width = kGap;
    int height = 0;
    for (const auto& image : images)
    {
        width += image.getWidth() + kGap;
        height = std::max(height, image.getHeight());
    }
    return uitest::renderDrawing(width, height + 2 * kGap,
                                 [&images](juce::Graphics& g)
                                 {
                                     int x = kGap;
                                     for (const auto& image : images)
                                     {
                                         g.drawImageAt(image, x, kGap);
                                         x += image.getWidth() + kGap;
                                     }
                                 },
                                 juce::Colour(0xff101316));
}

} // namespace tarvesh::ui_pro::controls::headertest
