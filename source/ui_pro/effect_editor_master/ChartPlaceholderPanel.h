#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::effect_editor_master
{

/// What the shell's chart slot shows while no chart content is set: a dark framed plate with the
/// caption "CHART(S) SLOT". It takes no mouse clicks. Message thread.
class ChartPlaceholderPanel : public juce::Component
{
public:
    /// The plate's fill.
    static constexpr juce::uint32 kBackgroundArgb = 0xff0d1115;

    /// No mouse interception.
    ChartPlaceholderPanel();
    ~ChartPlaceholderPanel() override = default;

    /// The area the plate covers: the local bounds.
    juce::Rectangle<int> getPlotBounds() const;

    /// Plate (corner radius 4), section frame and caption; nothing for an empty plot area.
    void paint(juce::Graphics& g) override;
};

} // namespace tarvesh::ui_pro::effect_editor_master
