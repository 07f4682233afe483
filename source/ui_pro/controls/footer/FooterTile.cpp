/*
 * Paints a tile's label and value through the shared tile painter, with the face picked by enabled
 * state.
 */
#include "ui_pro/controls/footer/FooterTile.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{

juce::String FooterTile::getDisplayText() const
{
    return getLabelText() + "\n" + getValueText();
}

void FooterTile::paint(juce::Graphics& g)
{
    const auto& face = isEnabled() ? enabledFace : disabledFace;
    // Text width is the column minus both insets, never below 0: column 60, inset 6 gives 48.
    const int column = textColumn > 0 ? textColumn : getWidth();
    paintFooterTile(g, getLocalBounds(), face, getLabelText(), getValueText(),
                    std::max(0, column - 2 * face.insetX));
}

void FooterTile::mouseUp(const juce::MouseEvent&)
{
}

} // namespace tarvesh::ui_pro::controls
