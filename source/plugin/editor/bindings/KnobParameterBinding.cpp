/*
 * Binds one knob to one parameter in both directions. Parameter changes arrive through the
 * attachment into showValue, and the knob's drag, value, double-click and text callbacks write
 * back inside gestures. An optional display offset is added to what the knob shows and subtracted
 * from what it writes. The callbacks capture this, so the destructor clears them and ends any open
 * gesture.
 */
#include "plugin/editor/bindings/KnobParameterBinding.h"

#include "plugin/editor/bindings/HostParameterIndexMark.h"
#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "plugin/editor/bindings/ParameterValueText.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
float clampNormalised(float value)
{
    // NaN and negative infinity give 0; positive infinity gives 1.
    if (! std::isfinite(value))
        return value > 0.0f ? 1.0f : 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}
} // namespace

KnobParameterBinding::KnobParameterBinding(juce::RangedAudioParameter& parameterToBind,
                                           ui_pro::controls::KnobControl& knobToBind,
                                           juce::AudioProcessorValueTreeState& tree, std::function<float()> offset)
    : parameter(parameterToBind)
    , knob(knobToBind)
    , parameterTree(tree)
    , attachment(
          parameterToBind, [this](float plainValue) { parameterChanged(plainValue); }, tree.undoManager)
    , displayOffset(std::move(offset))
{
    knob.onDragStarted = [this] { dragStarted(); };
    knob.onValueChanged = [this](float normalisedValue) { valueChanged(normalisedValue); };
    knob.onDragEnded = [this] { dragEnded(); };
    knob.onDoubleClicked = [this] { resetToDefault(); };
    knob.onValueTextCommitted = [this](const juce::String& text) { valueTextCommitted(text); };
    // The knob is wired and marked before the initial update, so its first value arrives with
    // every callback in place.
    markHostParameterIndex(knob, parameter);
    attachment.sendInitialUpdate();
}

KnobParameterBinding::~KnobParameterBinding()
{
    // A host must never be left with a gesture that nobody ends.
    if (dragActive)
    {
        dragActive = false;
        attachment.endGesture();
    }
    clearHostParameterIndex(knob);
    knob.onDragStarted = nullptr;
    knob.onValueChanged = nullptr;
    knob.onDragEnded = nullptr;
    knob.onDoubleClicked = nullptr;
    knob.onValueTextCommitted = nullptr;
    knob.onValueTextCancelled = nullptr;
}

float KnobParameterBinding::currentOffset() const
{
    if (! displayOffset)
        return 0.0f;
    const float offset = displayOffset();
    // A missing or non-finite offset counts as zero.
    return std::isfinite(offset) ? offset : 0.0f;
}

float KnobParameterBinding::clampToRange(float plainValue) const
{
    const auto& range = parameter.getNormalisableRange();
    if (! std::isfinite(plainValue))
        return range.start;
    return std::clamp(plainValue, range.start, range.end);
}

void KnobParameterBinding::showValue(float plainValue)
{
    // With offset 3 and the parameter at -10 the knob shows -7, clamped into the parameter's
    // range.
    const float shown = clampToRange(plainValue + currentOffset());
    // Any change notification from the knob while this is raised returns at once in valueChanged
    // instead of being written back.
    const juce::ScopedValueSetter<bool> updating(updatingKnob, true);
    const float normalised = parameter.convertTo0to1(shown);
    knob.setNormalisedValue(normalised);
    knob.setValueText(parameterValueText(parameter, normalised));
}

void KnobParameterBinding::parameterChanged(float plainValue)
{
    // With an offset the knob shows more than the parameter: during a drag it
    // follows the mouse, and the value catches up when the drag ends.
    if (dragActive && displayOffset)
        return;
    showValue(plainValue);
}

void KnobParameterBinding::dragStarted()
{
    // A repeated drag start keeps the one gesture open, so begins and ends stay paired.
    if (dragActive)
        return;
    dragActive = true;
    beginGestureStep(parameterTree, attachment);
}

void KnobParameterBinding::valueChanged(float normalisedValue)
{
    if (updatingKnob)
        return;
    if (! dragActive)
    {
        // Values are written only inside a gesture this binding opened; the knob
        // goes back to what the parameter holds.
        showValue(parameter.convertFrom0to1(parameter.getValue()));
        return;
    }
    const float clamped = clampNormalised(normalisedValue);
    knob.setValueText(parameterValueText(parameter, clamped));
    // Writes the shown value less the offset: a knob at -7 with offset 3 writes -10.
    attachment.setValueAsPartOfGesture(clampToRange(parameter.convertFrom0to1(clamped) - currentOffset()));
}

void KnobParameterBinding::dragEnded()
{
    if (! dragActive)
        return;
    dragActive = false;
    attachment.endGesture();
    // Parameter changes were skipped during the drag, so the knob is reset to the parameter plus
    // the offset.
    if (displayOffset)
        showValue(parameter.convertFrom0to1(parameter.getValue()));
}

void KnobParameterBinding::resetToDefault()
{
    const float defaultValue = parameter.convertFrom0to1(clampNormalised(parameter.getDefaultValue()));
    // Writing the default less the offset makes the knob show the default itself: default 0 with
    // offset 3 writes -3.
    writeAsCompleteGesture(parameterTree, attachment, clampToRange(defaultValue - currentOffset()));
}

void KnobParameterBinding::valueTextCommitted(const juce::String& text)
{
    // The text is read as a shown value, and a result outside 0 to 1 is clamped before the knob
    // and the parameter take it.
    const float normalised = clampNormalised(parameter.getValueForText(text));
    knob.setNormalisedValue(normalised);
    knob.setValueText(parameterValueText(parameter, normalised));
    writeAsCompleteGesture(parameterTree, attachment,
                           clampToRange(parameter.convertFrom0to1(normalised) - currentOffset()));
}
} // namespace tarvesh::dunmeresaucebuscomp
