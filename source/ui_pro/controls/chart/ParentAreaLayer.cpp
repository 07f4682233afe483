/*
 * Paints the parent's picture of the area this opaque, click-through child covers.
 */
#include "ui_pro/controls/chart/ParentAreaLayer.h"

#include <utility>

namespace tarvesh::ui_pro::controls
{

ParentAreaLayer::ParentAreaLayer(std::function<void(juce::Graphics&)> paintParentPicture)
    : paintParent(std::move(paintParentPicture))
{
    setOpaque(true);
    setInterceptsMouseClicks(false, false);
}

void ParentAreaLayer::paint(juce::Graphics& g)
{
    // With the layer at (100, 40), parent point (100, 40) lands at local (0, 0).
    g.setOrigin(-getPosition());
    if (paintParent)
        paintParent(g);
}

} // namespace tarvesh::ui_pro::controls
