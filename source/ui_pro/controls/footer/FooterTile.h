#pragma once

#include "ui_pro/controls/footer/FooterTileFace.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// The common part of the footer's readout tiles: a display-only tile that paints its label over
/// its value in a recessed panel, greyed when disabled, and ignores clicks. A tile keeps its
/// text column however wide its slot is. Message thread only.
class FooterTile : public juce::Component
{
public:
    ~FooterTile() override = default;

    /// The tile's label ("CPU:", "LATENCY", ...).
    virtual juce::String getLabelText() const = 0;
    /// The stored value as the tile prints it.
    virtual juce::String getValueText() const = 0;
    /// Label, a line feed, then the value text.
    juce::String getDisplayText() const;
    /// (0, 0, width, height) of the tile's style record.
    juce::Rectangle<int> getCanonicalBounds() const { return canonicalBounds; }

    void paint(juce::Graphics& g) override;
    /// The tile takes no action on clicks.
    void mouseUp(const juce::MouseEvent& event) override;

protected:
    /// Sized to the style record; textColumnWidth 0 or less lets the text span the whole tile.
    template <typename TileStyle>
    FooterTile(const TileStyle& look, int textColumnWidth)
        : canonicalBounds(0, 0, look.width, look.height),
          enabledFace(footerTileFace(look, true)),
          disabledFace(footerTileFace(look, false)),
          textColumn(textColumnWidth)
    {
        setSize(look.width, look.height);
    }

private:
    juce::Rectangle<int> canonicalBounds;
    FooterTileFace enabledFace;
    FooterTileFace disabledFace;
    int textColumn;
};

} // namespace tarvesh::ui_pro::controls
