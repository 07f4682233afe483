#pragma once

#include "ui_pro/controls/header/ABControlActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// The header's A/B compare switch: slot buttons "A" and "B" with a "/" between them. It marks
/// the slot its owner reports as active and asks the owner to switch when the user clicks a
/// slot; it knows nothing of what a slot holds. The slots keep a fixed layout whatever the
/// component's size. Message thread only.
class ABControl : public juce::Component
{
public:
    /// Pointing-hand cursor, the style's size (70 x 32), no actions, slot A shown, available.
    ABControl();
    ~ABControl() override = default;

    /// Moves the bundle's members in, replacing the previous ones, then refreshState.
    void setActions(ABControlActions newActions);
    /// Empties every action, counts as available again, then refreshState.
    void clearActions();
    /// Re-reads availability (unset: available) and the active slot (when set); always repaints.
    void refreshState();
    /// Shows the slot as active and repaints; calls no action.
    void setActiveSlot(ABSlot slot);

    /// triggerSlot(A).
    void triggerSelectA();
    /// triggerSlot(B).
    void triggerSelectB();
    /// Refreshes; when available, shows the slot, asks the owner to select it, and refreshes again
    /// so a set activeSlot has the last word.
    void triggerSlot(ABSlot slot);

    /// Slot A's fixed rectangle (0, 0, slotWidth, slotHeight).
    juce::Rectangle<int> getAButtonBounds() const;
    /// The "/" cell between the slots.
    juce::Rectangle<int> getSeparatorBounds() const;
    /// Slot B's fixed rectangle.
    juce::Rectangle<int> getBButtonBounds() const;
    /// (0, 0, width, height) of the style.
    juce::Rectangle<int> getCanonicalBounds() const;

    /// 1 on slot A, 2 on slot B, 0 elsewhere (the separator included); half-open rectangles.
    int hitTestSlot(juce::Point<int> point) const;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    /// A release over a slot with any button triggers it, wherever the press began.
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    ABControlActions actions;
    ABSlot currentSlot = ABSlot::A; ///< the slot drawn as active
    bool available = true;          ///< last result of the availability test
    int hoveredPart = 0;            ///< 0 none, 1 slot A, 2 slot B

private:
    void drawSlot(juce::Graphics& g, juce::Rectangle<int> r, ABSlot slot, bool hovered) const;
    void drawSeparator(juce::Graphics& g, juce::Rectangle<int> r) const;
};

} // namespace tarvesh::ui_pro::controls
