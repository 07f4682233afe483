/*
 * Ties button and choice controls to parameters. makeControlAttachment pushes parameter values
 * into the control while a flag is raised, and writeControlValue writes user changes only while
 * that flag is down, so echoes never become undo steps.
 */
#include "plugin/editor/bindings/ControlParameterAttachment.h"

#include "plugin/editor/bindings/ParameterUndoSteps.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
std::unique_ptr<juce::ParameterAttachment> makeControlAttachment(juce::RangedAudioParameter& parameter,
                                                                 juce::AudioProcessorValueTreeState& tree,
                                                                 bool& updatingControls,
                                                                 std::function<void(float)> showValue)
{
    return std::make_unique<juce::ParameterAttachment>(
        parameter,
        [&updatingControls, show = std::move(showValue)](float plainValue) {
            const juce::ScopedValueSetter<bool> updating(updatingControls, true);
            if (show)
                show(plainValue);
        },
        tree.undoManager);
}

void writeControlValue(juce::AudioProcessorValueTreeState& tree, juce::ParameterAttachment* attachment,
                       bool updatingControls, float plainValue)
{
    if (updatingControls || attachment == nullptr)
        return;
    writeAsCompleteGesture(tree, *attachment, plainValue);
}

int choiceCodeForValue(float plainValue, int lowest, int highest)
{
    if (! std::isfinite(plainValue))
        return lowest;
    // The default rounding mode rounds halves to even.
    const double rounded = std::nearbyint(static_cast<double>(plainValue));
    // For example 2.5 gives 2, 3.5 gives 4, and -1 with lowest 0 gives 0.
    return static_cast<int>(std::clamp(rounded, static_cast<double>(lowest), static_cast<double>(highest)));
}
} // namespace tarvesh::dunmeresaucebuscomp
