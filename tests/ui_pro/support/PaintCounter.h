#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tarvesh::ui_pro::uitest
{
/// Counts, while it lives, the real paints of a component on screen: how often JUCE called its
/// paint() (a call that JUCE skips because the component's opaque children cover all that is to be
/// painted does not count), and what those paints covered. It puts a counting image cache on the
/// component, which paints the component as usual; the component must keep no image of its own.
/// Message thread.
class PaintCounter
{
public:
    explicit PaintCounter(juce::Component& component);
    ~PaintCounter();

    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    /// Calls of the component's paint() since construction or the last reset.
    std::int64_t paints() const noexcept { return paintCount; }
    /// The bounds of what each of those calls could paint, together, in the component's own
    /// coordinates.
    const juce::RectangleList<int>& paintedRegion() const noexcept { return region; }
    /// Starts counting from 0 again.
    void reset() noexcept
    {
        paintCount = 0;
        region.clear();
    }

private:
    class CountingCache;

    juce::Component& component;
    std::int64_t paintCount = 0;
    juce::RectangleList<int> region;
};
} // namespace tarvesh::ui_pro::uitest
