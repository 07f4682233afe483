#pragma once

#include "ui_pro/controls/inputs/LaneBandSelectorControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// The view or band list of a LaneBandSelectorControl. It covers its whole host (transparent
/// outside the list), so a click anywhere outside the list closes it. Choosing a row or closing
/// deletes this component from inside its own mouse and key handlers: those handlers copy what
/// they need into locals first and touch no member afterwards. Message thread.
class LaneBandSelectorControl::Popup : public juce::Component
{
public:
    /// A list of the kind for the selector; no row hovered.
    Popup(LaneBandSelectorControl& selector, PopupKind listKind);
    ~Popup() override;

    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    /// The list rectangle in this component's coordinates, recomputed from the selector's bounds.
    juce::Rectangle<int> getListBounds() const;
    /// Row i of the list (176 x 30 from 6 pixels inside the list's top left), local coordinates.
    juce::Rectangle<int> getRowBounds(int index) const;
    /// Index of the row under the point, or -1 outside the list and in its margins.
    int rowIndexAt(juce::Point<float> position) const;
    /// The hovered row, or -1.
    int getHoveredRow() const { return hoveredRow; }

    /// Tracks the hovered row.
    void mouseMove(const juce::MouseEvent& e) override;
    /// Clears the hovered row.
    void mouseExit(const juce::MouseEvent& e) override;
    /// A row chooses its value; anywhere else closes the list. Either way this list is deleted.
    void mouseUp(const juce::MouseEvent& e) override;
    /// Escape closes (and deletes) the list; other keys are passed on.
    bool keyPressed(const juce::KeyPress& key) override;
    /// The list panel with its rows; the rest stays transparent.
    void paint(juce::Graphics& g) override;

    LaneBandSelectorControl& owner;
    PopupKind kind;
    int hoveredRow = -1;

private:
    void setHoveredRow(int row);
};

} // namespace tarvesh::ui_pro::controls
