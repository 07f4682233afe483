#pragma once

#include "ui_pro/controls/header/UndoRedoActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// The header's Undo and Redo arrow buttons (layout from the style sheet, 78 x 32), driven by an
/// UndoRedoActions bundle. It polls nothing: the owner calls refreshState whenever its history
/// may have changed. Message thread only.
class UndoRedoControl : public juce::Component
{
public:
    /// Which button a point or the hover names.
    enum class ButtonId : std::int32_t
    {
        None = 0,
        Undo = 1,
        Redo = 2,
    };

    /// Pointing-hand cursor, the style's size; both buttons disabled until a bundle says otherwise.
    UndoRedoControl();
    ~UndoRedoControl() override = default;

    /// Moves the bundle's members in, replacing the previous ones, then refreshState.
    void setActions(UndoRedoActions newActions);
    /// Empties every action, then refreshState.
    void clearActions();
    /// A button is enabled only when its test is set and returns true; always repaints.
    void refreshState();

    /// Refreshes, undoes when enabled and set, refreshes again.
    void triggerUndo();
    /// Refreshes, redoes when enabled and set, refreshes again.
    void triggerRedo();

    /// The undoLabel result, else an empty text.
    juce::String getUndoLabel() const;
    /// The redoLabel result, else an empty text.
    juce::String getRedoLabel() const;

    /// (0, 0, buttonWidth, buttonHeight).
    juce::Rectangle<int> getUndoButtonBounds() const;
    /// (buttonWidth + buttonGap, 0, buttonWidth, buttonHeight).
    juce::Rectangle<int> getRedoButtonBounds() const;
    /// (0, 0, width, height) of the style.
    juce::Rectangle<int> getCanonicalBounds() const;

    /// The button whose rectangle holds the point (half-open), None in the gap and outside.
    ButtonId hitTestButton(juce::Point<int> point) const;

    /// The undo arrow for a button rectangle: a curve ending left at its head, whose two strokes
    /// meet at the tip. Redo is its mirror image.
    static juce::Path makeUndoIconPath(juce::Rectangle<int> r);
    /// The redo arrow for a button rectangle.
    static juce::Path makeRedoIconPath(juce::Rectangle<int> r);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    /// A release over a button with any mouse button triggers it.
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    UndoRedoActions actions;
    bool undoEnabled = false;
    bool redoEnabled = false;
    ButtonId hoveredButton = ButtonId::None;

private:
    void drawButton(juce::Graphics& g, juce::Rectangle<int> r, ButtonId id, bool enabled) const;
};

} // namespace tarvesh::ui_pro::controls
