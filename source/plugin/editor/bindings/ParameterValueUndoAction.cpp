/*
 * Replays one recorded parameter write. The stored plain value is converted to 0..1 and set inside
 * its own begin and end gesture pair, so the host sees each undo or redo as a single edit.
 */
#include "plugin/editor/bindings/ParameterValueUndoAction.h"

namespace tarvesh::dunmeresaucebuscomp
{
ParameterValueUndoAction::ParameterValueUndoAction(juce::RangedAudioParameter* parameterToSet, float oldPlainValue,
                                                   float newPlainValue)
    : parameter(parameterToSet)
    , oldValue(oldPlainValue)
    , newValue(newPlainValue)
{
}

bool ParameterValueUndoAction::perform()
{
    setInOneGesture(newValue);
    return true;
}

bool ParameterValueUndoAction::undo()
{
    setInOneGesture(oldValue);
    return true;
}

int ParameterValueUndoAction::getSizeInUnits()
{
    return 1;
}

void ParameterValueUndoAction::setInOneGesture(float plainValue)
{
    // A null parameter makes perform and undo do nothing while still reporting success.
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
    parameter->endChangeGesture();
}
} // namespace tarvesh::dunmeresaucebuscomp
