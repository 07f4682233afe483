/*
 * Paints the outer two-tone section frame and gives its owner a padded content rectangle. It takes
 * no clicks. A padding change re-runs layout and repaints.
 */
#include "ui_pro/controls/panels/EffectSectionPanel.h"

#include "ui_pro/controls/PaddedContentBounds.h"
#include "ui_pro/style/v2/EffectPainters.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{

EffectSectionPanel::EffectSectionPanel()
{
    setInterceptsMouseClicks(false, false);
}

void EffectSectionPanel::setContentPadding(int newPadding)
{
    contentPadding = std::max(newPadding, 0);
    // resized() lets a derived panel re-place its children inside the new padding before the
    // repaint.
    resized();
    repaint();
}

juce::Rectangle<int> EffectSectionPanel::getContentBounds() const
{
    return paddedContentBounds(getLocalBounds(), contentPadding);
}

void EffectSectionPanel::paint(juce::Graphics& g)
{
    style::v2::drawEffectSectionFrame(g, getLocalBounds().toFloat(), 14.0f);
}

} // namespace tarvesh::ui_pro::controls
