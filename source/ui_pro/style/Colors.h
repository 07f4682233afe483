#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// The 29 base colours of the interface, in sheet order.
struct Colors
{
    juce::Colour background;
    juce::Colour backgroundAlt;
    juce::Colour surface;
    juce::Colour surfaceLow;
    juce::Colour surfaceHigh;
    juce::Colour surfaceRaised;  ///< popup menu and browser surfaces
    juce::Colour surfaceDeep;    ///< header background, browser boxes, end of the popup gradient
    juce::Colour surfaceOverlay; ///< translucent dark field fill
    juce::Colour surfaceHover;
    juce::Colour surfaceSunken;
    juce::Colour borderSubtle;
    juce::Colour border;         ///< standard outline of tiles, popups and boxes
    juce::Colour borderStrong;   ///< stronger outline (idle crossover handle line)
    juce::Colour borderFocus;
    juce::Colour borderPopup;
    juce::Colour borderDisabled; ///< outline of an unavailable header button
    juce::Colour divider;
    juce::Colour shadow;
    juce::Colour textPrimary;    ///< primary text
    juce::Colour textSecondary;  ///< secondary text and labels
    juce::Colour textMuted;      ///< muted text
    juce::Colour textDisabled;
    juce::Colour textInverse;
    juce::Colour textHighlight;
    juce::Colour accent;         ///< the library's accent
    juce::Colour accentHover;
    juce::Colour accentPressed;
    juce::Colour warning;
    juce::Colour danger;
};

} // namespace tarvesh::ui_pro::style
