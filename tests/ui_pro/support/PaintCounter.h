#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tarvesh::ui_pro::uitest
{
/// Counts how often a component is painted (drawn itself, not handed over from an image it keeps) while this
/// object lives, and how much of its area those paints covered. It puts a counting image cache on the
/// component; a component that kept itself in an image still does (the counter keeps the image the way JUCE's
/// own cache does), so the costs it measures stay the product's. Message thread.
class PaintCounter
{
public:
    explicit PaintCounter(juce::Component& component);
    ~PaintCounter();

    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    /// Paints since construction or the last reset.
    std::int64_t paints() const noexcept { return paintCount; }
    /// The painted area since then, in the component's own pixels (clip rectangles summed).
    double paintedArea() const noexcept { return area; }
    /// Everything those paints covered, in the component's own coordinates.
    const juce::RectangleList<int>& paintedRegion() const noexcept { return region; }
    /// Starts counting from 0 again.
    void reset() noexcept
    {
        paintCount = 0;
        area = 0.0;
        region.clear();
    }

    /// The component's own area, to compare paintedArea with.
    double componentArea() const;

private:
    class CountingCache;

    juce::Component& component;
    bool wasBufferedToImage = false;
    std::int64_t paintCount = 0;
    double area = 0.0;
    juce::RectangleList<int> region;
};
} // namespace tarvesh::ui_pro::uitest
