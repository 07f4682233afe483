#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::controls
{

/// The part of a two-part control under the point: first when its rectangle holds the point,
/// else second when its one does, else none. Rectangles are half-open, so a gap between them
/// belongs to neither. Any thread.
template <typename PartId>
PartId hitTestPair(juce::Point<int> point, juce::Rectangle<int> firstBounds, PartId first,
                   juce::Rectangle<int> secondBounds, PartId second, PartId none)
{
    if (firstBounds.contains(point))
        return first;
    if (secondBounds.contains(point))
        return second;
    return none;
}

} // namespace tarvesh::ui_pro::controls
