/*
 * Implements the rotary knob: one normalised value in 0..1, three layout rows (title, knob square,
 * value text) worked out afresh from the local bounds and the style on each query, and an inline
 * TextEditor for typing a value. Owner setters store state and repaint, while the trigger methods
 * and mouse handlers also fire the user callbacks. Each setter or trigger that changes the value
 * or its text ends with showValueTextInEditor, so an open, untouched field follows what the knob
 * shows. A drag runs mouseDown, mouseDrag, mouseUp with dragging as the shared flag, and
 * endGestureIfNeeded closes it before a double-click action or an inline edit. The editor is
 * hidden only through hideValueEditor, whose closingValueEditor flag keeps its own focus loss from
 * counting as a cancel.
 */
#include "ui_pro/controls/inputs/KnobControl.h"

#include "ui_pro/controls/KeyboardFocusKeeper.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// Nearest integer with halves going to the even neighbour (12.5 gives 12, 13.5 gives 14).
double roundHalfToEven(double value) noexcept
{
    const double nearest = std::round(value); // halves away from zero
    // An exact .5 fraction: 12.5 / 2 = 6.25 rounds to 6, times 2 gives 12; 13.5 / 2 = 6.75 rounds
    // to 7, giving 14. trunc keeps the sign, so -2.5 gives -2 the same way.
    if (std::abs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return nearest;
}

} // namespace

KnobControl::KnobControl()
{
    // The text appearances start as copies of the style's sizes and colours; only
    // setTitleTextAppearance and setValueTextAppearance replace them later.
    const auto& knobStyle = style::knobControl();
    titleAppearance = { knobStyle.titleFontSize, knobStyle.titleColour };
    valueAppearance = { knobStyle.valueFontSize, knobStyle.valueColour };

    setMouseCursor(juce::MouseCursor::PointingHandCursor);

    // Single line, Return does not break the line but commits, and the whole text is selected on
    // focus so typing replaces the shown value.
    valueEditor.setMultiLine(false);
    valueEditor.setReturnKeyStartsNewLine(false);
    valueEditor.setSelectAllWhenFocused(true);
    valueEditor.setJustification(juce::Justification::centred);
    valueEditor.setVisible(false);
    valueEditor.setColour(juce::TextEditor::backgroundColourId, style::colors().surfaceOverlay.withAlpha(0.96f));
    valueEditor.setColour(juce::TextEditor::textColourId, knobStyle.valueColour);
    // Outline and highlight follow the accent; the role and accent setters call this again so an
    // open field matches a new accent.
    recolourValueEditor();

    valueEditor.onReturnKey = [this] { commitValueTextEdit(); };
    valueEditor.onEscapeKey = [this] { cancelValueTextEdit(); };
    valueEditor.onFocusLost = [this]
    {
        // The control's own hide sequence moves the focus away; that is no cancel, nor is a focus
        // that only went around the window (a host's window hands it around at every press). A
        // press elsewhere closes the field by itself (pressOutsideEditor).
        if (closingValueEditor || ! valueEditor.isVisible() || isKeyboardFocusComingBack(valueEditor))
            return;
        cancelValueTextEdit();
    };
    // Added without being made visible; beginValueTextEdit shows it.
    addChildComponent(valueEditor);

    setWantsKeyboardFocus(true);
    // Starts at the style's canonical size, the rectangle getCanonicalBounds reports.
    setSize(knobStyle.canonicalWidth, knobStyle.canonicalHeight);
}

KnobControl::~KnobControl() = default;

void KnobControl::setNormalisedValue(float newValue)
{
    // Sanitized but not snapped, so with 5 steps a pushed 0.3 stays 0.3 until setStepCount or a
    // user action snaps it.
    if (assignAndRepaintIfChanged(*this, normalisedValue, sanitizeNormalisedValue(newValue)))
        showValueTextInEditor();
}

void KnobControl::setStepCount(int newStepCount)
{
    if (stepCount == newStepCount)
        return;
    stepCount = newStepCount;
    // Re-snaps the stored value silently: going from continuous to 3 steps turns 0.3 into 0.5 (0.3
    // times 2 is 0.6, rounds to index 1, and 1 / 2 is 0.5), with no onValueChanged.
    if (assignAndRepaintIfChanged(*this, normalisedValue, applyStepSnap(normalisedValue)))
        showValueTextInEditor();
}

void KnobControl::setTitle(juce::String newTitle)
{
    if (title == newTitle)
        return;
    title = std::move(newTitle);
    setTooltip(title);
    repaint();
}

void KnobControl::setTitleVisible(bool shouldBeVisible)
{
    assignAndRepaintIfChanged(*this, titleVisible, shouldBeVisible);
}

void KnobControl::setValuePlacement(KnobValuePlacement newPlacement)
{
    assignAndRepaintIfChanged(*this, valuePlacement, newPlacement);
}

void KnobControl::setValueVisible(bool shouldBeVisible)
{
    setValueFlag(valueVisible, shouldBeVisible, false);
}

void KnobControl::setValueEditable(bool shouldBeEditable)
{
    setValueFlag(valueEditable, shouldBeEditable, false);
}

void KnobControl::setValueReadOnly(bool shouldBeReadOnly)
{
    setValueFlag(valueReadOnly, shouldBeReadOnly, true);
}

void KnobControl::setValueFlag(bool& stored, bool newValue, bool valueThatEndsEditing)
{
    if (stored == newValue)
        return;
    stored = newValue;
    // False ends an edit for the visible and editable flags, true for read-only; with no field
    // open cancelValueTextEdit returns at once and fires nothing.
    if (newValue == valueThatEndsEditing)
        cancelValueTextEdit(); // reports the end of the edit through the cancel callback
    repaint();
}

void KnobControl::setValueText(juce::String newText)
{
    // No equality check: the same text still repaints and refreshes an open, untouched field.
    valueTextOverride = std::move(newText);
    repaint();
    showValueTextInEditor();
}

void KnobControl::clearValueTextOverride()
{
    if (! valueTextOverride.has_value())
        return;
    valueTextOverride.reset();
    repaint();
    showValueTextInEditor();
}

void KnobControl::setAccentRole(style::AccentColorRole newRole)
{
    if (accentRole == newRole)
        return;
    accentRole = newRole;
    recolourValueEditor();
    repaint();
}

void KnobControl::setAccentColour(juce::Colour newColour)
{
    if (accentColourOverride == newColour)
        return;
    accentColourOverride = newColour;
    recolourValueEditor();
    repaint();
}

void KnobControl::clearAccentColourOverride()
{
    if (! accentColourOverride.has_value())
        return;
    accentColourOverride.reset();
    recolourValueEditor();
    repaint();
}

void KnobControl::setOverride(std::optional<int>& stored, int newValue)
{
    // A negative value leaves the stored override as it was; 0 is accepted and removes that height
    // or gap. An equal value still repaints.
    if (newValue < 0)
        return;
    stored = newValue;
    repaint();
}

void KnobControl::clearOverride(std::optional<int>& stored)
{
    if (! stored.has_value())
        return;
    stored.reset();
    repaint();
}

void KnobControl::setTitleHeightOverride(int newHeight)
{
    setOverride(titleHeightOverride, newHeight);
}

void KnobControl::setTitleToKnobSpacingOverride(int newSpacing)
{
    setOverride(titleToKnobSpacingOverride, newSpacing);
}

void KnobControl::setKnobToValueSpacingOverride(int newSpacing)
{
    setOverride(knobToValueSpacingOverride, newSpacing);
}

void KnobControl::clearTitleHeightOverride()
{
    clearOverride(titleHeightOverride);
}

void KnobControl::clearTitleToKnobSpacingOverride()
{
    clearOverride(titleToKnobSpacingOverride);
}

void KnobControl::clearKnobToValueSpacingOverride()
{
    clearOverride(knobToValueSpacingOverride);
}

void KnobControl::setMaxDiameterOverride(int newDiameter)
{
    // Stored as given, 0 or negative included; layoutBelow then falls back to the style's cap.
    assignAndRepaintIfChanged(*this, maxDiameterOverride, newDiameter);
}

void KnobControl::setTitleTextAppearance(KnobTextAppearance appearance)
{
    // An invalid font size keeps the previous appearance, colour included.
    if (! isValidAppearance(appearance))
        return;
    titleAppearance = appearance;
    repaint();
}

void KnobControl::setValueTextAppearance(KnobTextAppearance appearance)
{
    if (! isValidAppearance(appearance))
        return;
    valueAppearance = appearance;
    repaint();
}

juce::Colour KnobControl::getAccentColour() const
{
    // The role stays stored under an override, so clearing the override shows the role's colour
    // again.
    return accentColourOverride.value_or(style::accentColor(accentRole));
}

int KnobControl::getTitleHeight() const
{
    return titleHeightOverride.value_or(style::knobControl().titleHeight);
}

int KnobControl::getTitleToKnobSpacing() const
{
    return titleToKnobSpacingOverride.value_or(style::knobControl().titleToKnobSpacing);
}

int KnobControl::getKnobToValueSpacing() const
{
    return knobToValueSpacingOverride.value_or(style::knobControl().knobToValueSpacing);
}

juce::Rectangle<int> KnobControl::getCanonicalBounds() const
{
    const auto& knobStyle = style::knobControl();
    return { 0, 0, knobStyle.canonicalWidth, knobStyle.canonicalHeight };
}

KnobControl::BoundsLayout KnobControl::computeBoundsLayout() const
{
    // Nothing is cached: each getter recomputes, so the rows always match the current size.
    const auto bounds = getLocalBounds();
    const int padding = style::knobControl().horizontalPadding;
    const int contentWidth = bounds.getWidth() - 2 * padding;
    // Narrower than twice the padding, or no height: all three rectangles stay empty.
    if (contentWidth <= 0 || bounds.getHeight() <= 0)
        return {};

    const int contentX = bounds.getX() + padding;
    if (valuePlacement == KnobValuePlacement::Right)
        return layoutRight(bounds, contentX, contentWidth);
    return layoutBelow(bounds, contentX, contentWidth);
}

KnobControl::BoundsLayout KnobControl::layoutBelow(juce::Rectangle<int> bounds, int contentX, int contentWidth) const
{
    const auto& knobStyle = style::knobControl();
    const int y = bounds.getY();
    const int h = bounds.getHeight();

    // A hidden row gives up its spacing as well as its height.
    const int titleHeight = titleVisible ? getTitleHeight() : 0;
    const int titleSpacing = titleVisible ? getTitleToKnobSpacing() : 0;
    const int valueHeight = valueVisible ? knobStyle.valueHeight : 0;
    const int valueSpacing = valueVisible ? getKnobToValueSpacing() : 0;

    // At least 1 pixel, so the knob keeps a size even when the text rows take all the height.
    const int availableHeight = std::max(1, h - titleHeight - titleSpacing - valueHeight - valueSpacing);
    const int cap = maxDiameterOverride > 0 ? maxDiameterOverride : knobStyle.maxKnobDiameter;
    // With, say, height 96, title 14 plus gap 4 and value 16 plus gap 4, 58 pixels are left; with
    // content width 70 and a cap of 64 the diameter is 58.
    const int diameter = std::min({ availableHeight, contentWidth, cap });

    const int stack = titleHeight + titleSpacing + diameter + valueSpacing + valueHeight;
    // Centres the whole stack; an odd leftover pixel goes below. When the rows are taller than the
    // control the stack starts at the top and runs past the bottom.
    const int top = y + std::max(0, (h - stack) / 2);
    const int knobTop = top + titleHeight + titleSpacing;

    BoundsLayout layout;
    if (titleVisible)
        layout.title = { contentX, top, contentWidth, titleHeight };
    // Centred horizontally in the content width.
    layout.knob = { contentX + (contentWidth - diameter) / 2, knobTop, diameter, diameter };
    if (valueVisible)
        layout.value = { contentX, knobTop + diameter + valueSpacing, contentWidth, valueHeight };
    return layout;
}

KnobControl::BoundsLayout KnobControl::layoutRight(juce::Rectangle<int> bounds, int contentX, int contentWidth) const
{
    const auto& knobStyle = style::knobControl();
    const int y = bounds.getY();
    // Right placement: the title spans the full width at the top, the value box sits at the right
    // edge under it, and the knob is centred in the space left of the box.
    int top = y;
    int remainingHeight = bounds.getHeight();
    int remainingWidth = contentWidth;

    BoundsLayout layout;
    if (titleVisible)
    {
        // Title and its gap are each cut to the height still free, so remainingHeight does not go
        // below 0.
        const int titleHeight = std::min(getTitleHeight(), remainingHeight);
        layout.title = { contentX, y, contentWidth, titleHeight };
        remainingHeight -= titleHeight;
        const int titleSpacing = std::min(getTitleToKnobSpacing(), remainingHeight);
        remainingHeight -= titleSpacing;
        top = y + titleHeight + titleSpacing;
    }

    if (valueVisible)
    {
        // A value box wider than the content takes all of it, leaving remainingWidth 0.
        const int valueWidth = std::min(knobStyle.sideValueWidth, contentWidth);
        layout.value = { contentX + contentWidth - valueWidth, top, valueWidth, remainingHeight };
        remainingWidth = contentWidth - valueWidth;
        // The gap takes only the width that is left, so remainingWidth stays at 0 or more.
        remainingWidth -= std::min(getKnobToValueSpacing(), remainingWidth);
    }

    // The diameter override applies to the stacked placement only.
    const int smaller = std::min(remainingWidth, remainingHeight);
    // Falls back to a 1 pixel knob when no room is left. With content 70, value box 48 and gap 6,
    // 16 pixels are left; with 60 pixels of height the diameter is 16.
    const int diameter = smaller <= 0 ? 1 : std::min(knobStyle.maxKnobDiameter, smaller);
    layout.knob = { contentX + (remainingWidth - diameter) / 2, top + (remainingHeight - diameter) / 2, diameter,
                    diameter };
    return layout;
}

juce::Rectangle<int> KnobControl::getTitleBounds() const
{
    return computeBoundsLayout().title;
}

juce::Rectangle<int> KnobControl::getKnobBounds() const
{
    return computeBoundsLayout().knob;
}

juce::Rectangle<int> KnobControl::getValueBounds() const
{
    return computeBoundsLayout().value;
}

juce::String KnobControl::getValueText() const
{
    // A text override survives value changes; only clearValueTextOverride brings the percentage
    // back.
    return valueTextOverride.value_or(autoValueText(normalisedValue));
}

bool KnobControl::canEditValueText() const
{
    // Without a commit callback, a double-click on the value row falls through to onDoubleClick.
    return isEnabled() && valueVisible && valueEditable && ! valueReadOnly && onValueTextCommitted != nullptr;
}

float KnobControl::sanitizeNormalisedValue(float value) noexcept
{
    // Infinity also gives 0, not 1, because it fails the finiteness test first.
    if (! std::isfinite(value) || value < 0.0f)
        return 0.0f;
    return std::min(value, 1.0f);
}

bool KnobControl::isValidAppearance(const KnobTextAppearance& appearance) noexcept
{
    return std::isfinite(appearance.fontSize) && appearance.fontSize > 0.0f;
}

juce::String KnobControl::autoValueText(float value)
{
    const float percent = sanitizeNormalisedValue(value) * 100.0f;
    // 0.125 gives 12.5 and so "12%"; 0.375 gives 37.5, and halves to even give "38%".
    return juce::String(static_cast<int>(roundHalfToEven(percent))) + "%";
}

float KnobControl::applyStepSnap(float value) const noexcept
{
    // A step count of 0, 1 or below leaves the value untouched.
    if (stepCount <= 1)
        return value;

    const double lastIndex = static_cast<double>(stepCount) - 1.0;
    // With 5 steps (last index 4): 0.6 gives 2.4, index 2, value 0.5; 0.625 gives 2.5, rounded
    // away to 3, value 0.75.
    double index = std::round(static_cast<double>(value) * lastIndex); // halves away from zero
    // Written as a negated comparison so a NaN, which fails every comparison, also lands on index
    // 0.
    if (! (index >= 0.0))                                              // negative or not a number
        index = 0.0;
    index = std::min(index, lastIndex);
    return static_cast<float>(index / lastIndex);
}

bool KnobControl::triggerSetNormalisedValue(float newValue)
{
    // Compared after snapping, so moves within one detent change nothing and fire no callback.
    const float snapped = applyStepSnap(sanitizeNormalisedValue(newValue));
    if (snapped == normalisedValue)
        return false;

    normalisedValue = snapped;
    // The callback runs with normalisedValue already updated, before the repaint and the field
    // refresh.
    if (onValueChanged)
        onValueChanged(snapped);
    repaint();
    showValueTextInEditor();
    return true;
}

bool KnobControl::triggerDoubleClick()
{
    if (! onDoubleClick)
        return false;

    // Gives the owner onGestureEnd before the double-click action when a drag is still open.
    endGestureIfNeeded();
    // The gesture-end callback may have cleared the action; calling an empty one would abort.
    if (onDoubleClick)
        onDoubleClick();
    return true;
}

void KnobControl::endGestureIfNeeded()
{
    if (! dragging)
        return;
    // Cleared before the callback, so a call back into here from onGestureEnd fires nothing a
    // second time.
    dragging = false;
    if (onGestureEnd)
        onGestureEnd();
}

void KnobControl::beginValueTextEdit()
{
    if (! canEditValueText())
        return;

    // An open drag ends before editing starts, so the owner sees the gesture close.
    endGestureIfNeeded();
    closingValueEditor = false;
    // Kept so showValueTextInEditor can tell whether the user has typed since.
    textPutInEditor = getValueText();
    valueEditor.setFont(style::makeFont(valueAppearance.fontSize));
    valueEditor.setText(textPutInEditor, juce::dontSendNotification);

    const auto area = getValueBounds();
    // The field reaches 3 pixels past the value row on each side and 2 above and below.
    valueEditor.setBounds(area.getX() - 3, area.getY() - 2, std::max(0, area.getWidth() + 6),
                          std::max(0, area.getHeight() + 4));
    valueEditor.setVisible(true);
    valueEditor.toFront(false);
    // Watches for presses outside the field until hideValueEditor stops it.
    pressOutsideEditor.start();
    // Off screen the field opens without keyboard focus.
    if (isShowing())
        giveKeyboardFocus(valueEditor);
    // Selected here too, because select-all-on-focus acts only when the focus arrives.
    valueEditor.selectAll();
}

void KnobControl::showValueTextInEditor()
{
    // While the field is open the value may still change (the host, automation, an undo): the
    // field must never offer an older value than the control shows, which Return would write
    // back. What the user typed stays.
    if (! valueEditor.isVisible() || valueEditor.getText() != textPutInEditor)
        return;
    // Field opened on "50%", nothing typed, automation moves the value to 0.6: the field now shows
    // "60%", selected; had the user typed "7", that would stay.
    const auto text = getValueText();
    if (text == textPutInEditor)
        return;
    textPutInEditor = text;
    valueEditor.setText(text, juce::dontSendNotification);
    valueEditor.selectAll();
}

void KnobControl::hideValueEditor()
{
    pressOutsideEditor.stop();
    // Raised only while the field hides and hands off focus, both of which can fire onFocusLost
    // before this method returns.
    closingValueEditor = true;
    valueEditor.setVisible(false);
    if (isShowing())
        valueEditor.giveAwayKeyboardFocus();
    closingValueEditor = false;
}

void KnobControl::commitValueTextEdit()
{
    if (! valueEditor.isVisible())
        return;

    // Read and trimmed before hiding; the value itself is left to the owner's callback.
    const auto text = valueEditor.getText().trim();
    // Hidden before the callback, so the owner sees isValueEditorOpen false and any value it then
    // sets leaves the closed field alone.
    hideValueEditor();
    if (onValueTextCommitted)
        onValueTextCommitted(text);
}

void KnobControl::cancelValueTextEdit()
{
    if (! valueEditor.isVisible())
        return;

    // Hidden first, as in a commit, before the owner is told.
    hideValueEditor();
    if (onValueTextEditCancelled)
        onValueTextEditCancelled();
}

void KnobControl::recolourValueEditor()
{
    const auto accent = getAccentColour();
    valueEditor.setColour(juce::TextEditor::outlineColourId, accent);
    valueEditor.setColour(juce::TextEditor::focusedOutlineColourId, accent);
    valueEditor.setColour(juce::TextEditor::highlightColourId, accent.withAlpha(0.35f));
}

void KnobControl::mouseDown(const juce::MouseEvent& e)
{
    // Start point and start value are saved so each drag step is measured from the press, not
    // added up from the last step.
    dragStartY = e.position.y;
    dragStartValue = normalisedValue;
    dragging = true;
    if (onGestureBegin)
        onGestureBegin();
}

void KnobControl::mouseDrag(const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto& knobStyle = style::knobControl();
    // Upward is positive and dragPixels pixels span the full range: with 200 pixels, 50 up from
    // 0.5 gives 0.75, or 0.525 with Shift and a fine factor of 0.1.
    float delta = (dragStartY - e.position.y) / static_cast<float>(knobStyle.dragPixels);
    if (e.mods.isShiftDown())
        delta *= knobStyle.fineDragFactor;
    // Sanitized and snapped, so dragging past either end stays at 0 or 1.
    triggerSetNormalisedValue(dragStartValue + delta);
}

void KnobControl::mouseUp(const juce::MouseEvent&)
{
    endGestureIfNeeded();
}

void KnobControl::mouseDoubleClick(const juce::MouseEvent& e)
{
    // A double-click elsewhere, or on the value row when editing is not allowed, fires the
    // double-click action.
    if (getValueBounds().contains(e.getPosition()) && canEditValueText())
        beginValueTextEdit();
    else
        triggerDoubleClick();
}

} // namespace tarvesh::ui_pro::controls
