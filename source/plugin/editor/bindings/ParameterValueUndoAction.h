#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// An undoable write of one parameter: perform sets `newValue`, undo sets
/// `oldValue` (plain units), each inside its own host gesture. Owns nothing;
/// the parameter outlives the undo history that holds the action. Message
/// thread.
class ParameterValueUndoAction : public juce::UndoableAction
{
public:
    ParameterValueUndoAction(juce::RangedAudioParameter* parameterToSet, float oldPlainValue, float newPlainValue);
    ~ParameterValueUndoAction() override = default;

    /// Sets the new value; true.
    bool perform() override;
    /// Sets the old value; true.
    bool undo() override;
    /// 1.
    int getSizeInUnits() override;

    juce::RangedAudioParameter* parameter;
    float oldValue;
    float newValue;

private:
    void setInOneGesture(float plainValue);
};
} // namespace tarvesh::dunmeresaucebuscomp
