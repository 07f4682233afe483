#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::controls
{

/// An opaque child laid over part of its parent that paints the parent's own picture of that
/// part, through a function the parent gives it. JUCE paints everything beneath a component that
/// is not opaque, and a parent with rounded corners never is: each repaint of its busy area would
/// paint the window behind it as well. Laid over an area where the parent's picture is opaque,
/// the layer is what a repaint there paints, alone. It takes no mouse input. Message thread.
class ParentAreaLayer : public juce::Component
{
public:
    /// `paintParentPicture` draws in the parent's coordinates; the layer clips it to itself.
    explicit ParentAreaLayer(std::function<void(juce::Graphics&)> paintParentPicture);

    /// The parent's picture of the area under the layer.
    void paint(juce::Graphics& g) override;

private:
    std::function<void(juce::Graphics&)> paintParent;
};

} // namespace tarvesh::ui_pro::controls
