#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Look of the header menu button and its popup. The popup's sizes and fonts are multiplied by
/// the menu's UI scale factor at use; the button's fields and rowCornerRadius are used as stored.
struct MenuControlStyle
{
    int width;
    int height;
    int cornerRadius; ///< button corner, also its glow
    int iconBarWidth;
    int iconBarHeight;
    int iconBarGap;
    int popupWidth;
    int popupMinHeight;
    int popupMaxHeight;
    int itemRowHeight; ///< action, link and toggle rows; information rows add 16
    int headerRowHeight;
    int separatorRowHeight;
    int popupCornerRadius;
    int popupMargin;  ///< minimum distance of the popup from the host edges
    int popupGap;     ///< gap between the button and the popup
    int popupPadding; ///< inset of the rows from the panel edge on all four sides
    int rowCornerRadius;
    float labelFontSize;
    float descriptionFontSize;
    float headerFontSize; ///< drawn bold
    juce::Colour background;
    juce::Colour backgroundHover;
    juce::Colour backgroundDisabled;
    juce::Colour outline;
    juce::Colour outlineOpen;
    juce::Colour popupBackground;
    juce::Colour popupOutline;
    juce::Colour popupShadow;
    juce::Colour popupBackdrop;
    juce::Colour rowHoverFill;
    juce::Colour separatorColour;
    juce::Colour labelColour;
    juce::Colour descriptionColour;
    juce::Colour headerColour;
    juce::Colour iconColour;
    juce::Colour accent;
    juce::Colour alternateTextColour;
    juce::Colour disabledColour;
};

} // namespace tarvesh::ui_pro::style
