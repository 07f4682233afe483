#pragma once

// Helpers shared by the toggle button tests: paint a button in a chosen state and lay several
// states out on one gallery sheet.

#include "ui_pro/support/ComponentRendering.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro::controls::buttontest
{

/// One state of a button as the user can see it.
struct VisibleState
{
    const char* name;
    bool on = false;
    bool highlighted = false;
    bool down = false;
};

/// Paints the button's face for the state (its toggle state is set, without notification).
template <typename ButtonType>
juce::Image paintState(ButtonType& button, const VisibleState& state)
{
    button.setToggleState(state.on, juce::dontSendNotification);
    return uitest::renderDrawing(button.getWidth(), button.getHeight(),
                                 [&](juce::Graphics& g) { button.paintButton(g, state.highlighted, state.down); });
}

/// Perceived brightness of one pixel.
inline float brightnessAt(const juce::Image& image, int x, int y)
{
    return uitest::pixelAt(image, x, y).getPerceivedBrightness();
}

/// Paints each state of the button side by side at twice the size on a dark background.
template <typename ButtonType>
juce::Image stateSheet(ButtonType& button, const std::vector<VisibleState>& states)
{
    constexpr int kGap = 8;
    const int cellWidth = button.getWidth() + kGap;
    return uitest::renderDrawing(
        2 * (kGap + cellWidth * static_cast<int>(states.size())), 2 * (button.getHeight() + 2 * kGap),
        [&](juce::Graphics& g)
        {
            g.addTransform(juce::AffineTransform::scale(2.0f));
            for (size_t i = 0; i < states.size(); ++i)
            {
                const juce::Graphics::ScopedSaveState saved(g);
                g.setOrigin(kGap + cellWidth * static_cast<int>(i), kGap);
                button.setToggleState(states[i].on, juce::dontSendNotification);
                button.paintButton(g, states[i].highlighted, states[i].down);
            }
        },
        juce::Colour(0xff101316));
}

} // namespace tarvesh::ui_pro::controls::buttontest
