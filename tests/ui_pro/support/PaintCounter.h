#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>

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
    /// Paints of the window that reached the component since construction or the last reset,
    /// whether JUCE called its paint() or only its children's.
    std::int64_t passes() const noexcept { return passCount; }
    /// Of those, the ones that reached beyond all that the component and its children asked to
    /// repaint since the paint before: on a component that holds all a window shows, the paints
    /// the window system made by itself.
    std::int64_t unaskedPasses() const noexcept { return unaskedPassCount; }
    /// The bounds of what each of those calls could paint, together, in the component's own
    /// coordinates.
    const juce::RectangleList<int>& paintedRegion() const noexcept { return region; }
    /// Counts from now on, among the paints, those that reach into this area (the component's
    /// own coordinates); exactly, not by the clip's bounds.
    void watchArea(juce::RectangleList<int> area) { watched = std::move(area); }
    /// Paints since the last reset that reached into the watched area.
    std::int64_t paintsIntoWatchedArea() const noexcept { return watchedPaintCount; }
    /// Starts counting from 0 again.
    void reset() noexcept
    {
        paintCount = 0;
        passCount = 0;
        unaskedPassCount = 0;
        watchedPaintCount = 0;
        region.clear();
    }

private:
    class CountingCache;

    juce::Component& component;
    std::int64_t paintCount = 0;
    std::int64_t passCount = 0;
    std::int64_t unaskedPassCount = 0;
    std::int64_t watchedPaintCount = 0;
    juce::RectangleList<int> region;
    juce::RectangleList<int> watched;
    juce::RectangleList<int> asked;
};
} // namespace tarvesh::ui_pro::uitest
