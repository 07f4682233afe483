#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tarvesh::ui_pro::controls
{

/// What the undo/redo control asks of its owner. Passed by value and moved into the control; any
/// member may be empty. Called on the message thread.
struct UndoRedoActions
{
    /// Whether an undo is possible now; empty counts as false (Undo disabled).
    std::function<bool()> canUndo;
    /// Whether a redo is possible now; empty counts as false (Redo disabled).
    std::function<bool()> canRedo;
    /// Performs the undo; empty does nothing.
    std::function<void()> undo;
    /// Performs the redo; empty does nothing.
    std::function<void()> redo;
    /// Names the undo step; empty gives an empty text.
    std::function<juce::String()> undoLabel;
    /// Names the redo step; empty gives an empty text.
    std::function<juce::String()> redoLabel;
};

} // namespace tarvesh::ui_pro::controls
