#pragma once

#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "plugin/processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The processor's undo history as the editor tests look at it. Message thread.
namespace tarvesh::dunmeresaucebuscomp::test_support
{
/// Records what the parameter tree still holds back and empties the undo
/// history, so a test sees only the steps it makes itself.
inline void startWithEmptyUndoHistory(PluginProcessor& processor)
{
    recordPendingParameterChanges(processor.apvts);
    processor.undoManager.clearUndoHistory();
}

/// The number of undo steps after recording what the tree holds back (undone
/// and redone again to count them, which leaves the values as they were).
inline int undoStepCount(PluginProcessor& processor)
{
    recordPendingParameterChanges(processor.apvts);
    auto& undoManager = processor.undoManager;
    int steps = 0;
    while (undoManager.canUndo() && undoManager.undo())
        ++steps;
    for (int i = 0; i < steps; ++i)
        undoManager.redo();
    return steps;
}
} // namespace tarvesh::dunmeresaucebuscomp::test_support
