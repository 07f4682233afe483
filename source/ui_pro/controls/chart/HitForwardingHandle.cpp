/*
 * Limits the crossover handle's mouse hits to its grip band, letting other clicks pass.
 */
#include "ui_pro/controls/chart/HitForwardingHandle.h"

namespace tarvesh::ui_pro::controls
{

bool HitForwardingHandle::hitTest(int x, int y)
{
    return getHandleHitBounds().contains(x, y);
}

} // namespace tarvesh::ui_pro::controls
