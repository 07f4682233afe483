#pragma once

#include "ui_pro/controls/chart/DraggableCrossoverHandle.h"

namespace tarvesh::ui_pro::controls
{

/// A crossover handle that takes the mouse only on its 12 px grip band, so that a full-width
/// handle laid over a display lets every other click fall through to what lies beneath.
/// Message thread.
class HitForwardingHandle : public DraggableCrossoverHandle
{
public:
    /// True only inside getHandleHitBounds().
    bool hitTest(int x, int y) override;
};

} // namespace tarvesh::ui_pro::controls
