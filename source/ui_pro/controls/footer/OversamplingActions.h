#pragma once

#include "ui_pro/controls/footer/OversamplingQuality.h"

#include <functional>

namespace tarvesh::ui_pro::controls
{

/// What the oversampling tile asks of an owner that lets the user choose the quality. Passed by
/// value and moved into the control; any member may be empty. Called on the message thread.
struct OversamplingActions
{
    /// The owner's current quality; empty makes the quality fixed.
    std::function<OversamplingQuality()> getQuality;
    /// Applies a quality the user chose; empty makes the quality fixed.
    std::function<void(OversamplingQuality)> setQuality;
    /// Whether the quality may change now; empty counts as changeable.
    std::function<bool()> canChangeQuality;
};

} // namespace tarvesh::ui_pro::controls
