#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::uitest
{

/// Counts the repaint requests a component makes while this object lives, without a display:
/// it makes the component visible and puts a counting image cache on it (which paints the
/// component as usual). A component that was buffered to an image is buffered again afterwards.
/// Message thread.
class RepaintCounter
{
public:
    explicit RepaintCounter(juce::Component& component);
    ~RepaintCounter();

    RepaintCounter(const RepaintCounter&) = delete;
    RepaintCounter& operator=(const RepaintCounter&) = delete;

    /// Repaint requests since construction or the last reset.
    int count() const { return requests; }
    /// What those requests asked to repaint, in the component's own coordinates.
    const juce::RectangleList<int>& requestedArea() const { return area; }

    /// Starts counting from 0 again.
    void reset()
    {
        requests = 0;
        area.clear();
    }

private:
    juce::Component& component;
    bool wasBufferedToImage = false;
    int requests = 0;
    juce::RectangleList<int> area;
};

} // namespace tarvesh::ui_pro::uitest
