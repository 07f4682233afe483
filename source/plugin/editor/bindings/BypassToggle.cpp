/*
 * Makes the power toggle one named undo step that records the value before and after, so undo
 * restores the earlier state.
 */
#include "plugin/editor/bindings/BypassToggle.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/editor/bindings/ParameterAccess.h"
#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "plugin/editor/bindings/ParameterValueUndoAction.h"

#include <memory>

namespace tarvesh::dunmeresaucebuscomp
{
void toggleBypassAsUndoStep(juce::AudioProcessorValueTreeState& tree)
{
    auto* bypass = rangedParameter(tree, param_ids::bypass);
    if (bypass == nullptr)
        return;
    // A live value of 0.7 counts as bypassed, so the action goes from 1 to 0.
    const bool bypassed = rawParameterValue(tree, param_ids::bypass) >= 0.5f;
    auto action = std::make_unique<ParameterValueUndoAction>(bypass, bypassed ? 1.0f : 0.0f, bypassed ? 0.0f : 1.0f);
    performNamedUndoStep(tree, kToggleBypassStepName, [&] {
        // The undo manager takes ownership through release; without one, the action runs at once
        // and is freed when the function returns.
        if (tree.undoManager != nullptr)
            tree.undoManager->perform(action.release());
        else
            action->perform();
    });
}
} // namespace tarvesh::dunmeresaucebuscomp
