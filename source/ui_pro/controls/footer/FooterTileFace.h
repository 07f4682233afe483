#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// Colours and metrics of one paint of a footer tile: a recessed panel with an optional glow, a
/// thin outline, and a label row over a value row.
struct FooterTileFace
{
    juce::Colour fill;
    juce::Colour outline;
    juce::Colour labelColour;
    juce::Colour valueColour;
    juce::Colour glowColour;
    float glowStrength = 0.0f; ///< 0 or less: no glow
    float cornerRadius = 0.0f;
    int insetX = 0;   ///< left inset of both rows
    int labelTop = 0; ///< top of the 14 px label row
    int valueTop = 0; ///< top of the 18 px value row
    float labelFontSize = 0.0f;
    float valueFontSize = 0.0f;
};

/// The face a tile style record gives (any record with the tile fields: corner radius, insets,
/// fonts and the background, outline and text colours), enabled or disabled; no glow.
template <typename TileStyle>
FooterTileFace footerTileFace(const TileStyle& look, bool enabled)
{
    FooterTileFace face;
    face.fill = enabled ? look.background : look.backgroundDisabled;
    face.outline = look.outline;
    face.labelColour = enabled ? look.labelColour : look.disabledTextColour;
    face.valueColour = enabled ? look.valueColour : look.disabledTextColour;
    face.cornerRadius = static_cast<float>(look.cornerRadius);
    face.insetX = look.paddingX;
    face.labelTop = look.labelTop;
    face.valueTop = look.valueTop;
    face.labelFontSize = look.labelFontSize;
    face.valueFontSize = look.valueFontSize;
    return face;
}

/// Paints a footer tile over the bounds: the recessed panel and outline along the bounds inset
/// by half a pixel, the glow between them, then the label and value rows textWidth wide (centred
/// left; a text too wide is narrowed a little, then cut with an ellipsis). Message thread.
void paintFooterTile(juce::Graphics& g, juce::Rectangle<int> bounds, const FooterTileFace& face,
                     const juce::String& label, const juce::String& value, int textWidth);

} // namespace tarvesh::ui_pro::controls
