#pragma once

#include "ui_pro/controls/footer/OversamplingControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// The open quality list of an OversamplingControl: an almost transparent overlay over the whole
/// host that paints the list box with its four rows, tracks the row under the mouse, and turns a
/// click on a row into a choice and a click outside the box or Escape into a close. Choosing and
/// closing delete this list from inside its own handlers: they work from locals and touch no
/// member afterwards, and the destructor calls nothing back. Geometry is recomputed from the
/// owner at every paint and mouse event. Message thread only.
class OversamplingControl::Popup : public juce::Component
{
public:
    /// Wants keyboard focus and intercepts clicks on itself and its children; no row hovered.
    explicit Popup(OversamplingControl& ownerControl);
    ~Popup() override = default;

    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    /// The list box (this component's coordinates equal the host's).
    juce::Rectangle<int> getBoxBounds() const;
    /// Row i inside the box's inner margin (empty for a bad index).
    juce::Rectangle<int> getRowBounds(int index) const;
    /// The row under the point, or -1 outside the box and in its margin.
    int rowIndexAt(juce::Point<int> point) const;
    int getHoveredRow() const { return hoveredRow; }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    /// Outside the box closes the list; a row chooses its quality; the margin does nothing.
    void mouseUp(const juce::MouseEvent& event) override;
    /// Escape closes the list and is used; every other key falls through.
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;

private:
    OversamplingControl* owner; ///< not owned: the owner owns this list
    int hoveredRow = -1;
};

} // namespace tarvesh::ui_pro::controls
