#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// An outer section frame with a content padding. It takes no mouse clicks; it only paints and
/// tells its owner where content goes. Message thread.
class EffectSectionPanel : public juce::Component
{
public:
    /// Padding 10, no mouse interception.
    EffectSectionPanel();
    ~EffectSectionPanel() override = default;

    /// Stores the padding in pixels (negative gives 0), then lays out and repaints.
    void setContentPadding(int newPadding);

    /// The local bounds reduced by the padding on every side, sizes never below 0.
    juce::Rectangle<int> getContentBounds() const;

    /// The two-tone section frame over the local bounds, corner radius 14.
    void paint(juce::Graphics& g) override;

    int contentPadding = 10;
};

} // namespace tarvesh::ui_pro::controls
