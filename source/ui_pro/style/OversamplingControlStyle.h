#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of the footer's oversampling tile and its quality popup.
struct OversamplingControlStyle
{
    int width;
    int height;
    int cornerRadius; ///< tile corner radius, also the glow's
    int paddingX;
    int labelTop;
    int valueTop;
    int chevronWidth;      ///< width kept free at the right for the chevron
    int popupWidth;
    int popupRowHeight;
    int popupPadding;      ///< popup height = rows x row height + twice this
    int popupGap;          ///< gap between the tile and the popup above it
    int popupCornerRadius;
    int popupMargin;       ///< minimum distance of the popup from the host edges
    int popupRowCornerRadius;
    float labelFontSize;
    float valueFontSize;
    float popupFontSize;
    float chevronStrokeWidth; ///< a stroke width, not a font size: never scaled
    juce::Colour background;
    juce::Colour backgroundActive; ///< while hovered or open
    juce::Colour backgroundDisabled;
    juce::Colour outline;
    juce::Colour outlineOpen;
    juce::Colour labelColour; ///< label text; popup row text
    juce::Colour valueColour; ///< value text; current popup row text and its dot
    juce::Colour disabledTextColour;
    juce::Colour chevronColour;
    juce::Colour glowColour;
    juce::Colour popupBackdrop; ///< fill of the whole popup host area
    juce::Colour popupBackground;
    juce::Colour popupOutline;
    juce::Colour popupShadow;
    juce::Colour popupRowHoverFill;
    juce::Colour popupRowCurrentFill;
};

} // namespace tarvesh::ui_pro::style
