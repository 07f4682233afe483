/*
 * Holds the panel's state and turns the mouse and the typed target into changes of it. Setters
 * store what the owner sends and repaint without firing callbacks. Gestures (dragging the meter,
 * the value editor, AUTO, the profile selector) change the same fields and then report through the
 * callback members, and a target change is always wrapped in onTargetGestureBegin and
 * onTargetGestureEnd. While the profile editor or the delete confirmation is open, it takes every
 * click and the target cannot be edited. targetDragActive and suppressTargetEditorFocusLoss keep
 * the begin/end pairs and the editor's focus handling consistent across these paths.
 */
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/controls/KeyboardFocusKeeper.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/intelligence/GainReductionIntelligencePalette.h"

#include <algorithm>
#include <utility>

namespace tarvesh::ui_pro
{
namespace
{

using Palette = GainReductionIntelligencePalette;

// Same value as PopupLookAndFeel's initial accent, so the frame and the profile menu start alike.
const juce::Colour kDefaultAccent { 0xfff67f2d };
const juce::Colour kEditorBackground { 0xff0e1217 };

/// The text of a typed target read as a number: only digits, points and minus signs count, and
/// what is left reads as 0 when it is no number.
double readTypedNumber(const juce::String& typed)
{
    // Example: " 4.2 dB " is trimmed and filtered to "4.2", giving 4.2; "abc" filters to an empty
    // string and reads as 0. The caller steps and clamps the result.
    return typed.trim().retainCharacters("0123456789.-").getDoubleValue();
}

} // namespace

GainReductionIntelligenceControl::GainReductionIntelligenceControl()
{
    setTitle("GR INTELLIGENCE");
    // Called here so the base frame and the value editor take the default accent before anything
    // is shown.
    setAccentColour(kDefaultAccent);
    setTitleInset(23);
    setTitleTopOffset(5);
    setTitleHeight(30);
    setTitleFontHeight(13.0f);
    setContentPadding(18);
    // The base frame ignores the mouse; this panel is driven by it.
    setInterceptsMouseClicks(true, true);

    // The list starts with the factory profiles, which include the default active id "drum_bus".
    profiles = makeDefaultProfiles();

    targetValueEditor.setMultiLine(false);
    targetValueEditor.setReturnKeyStartsNewLine(false);
    targetValueEditor.setSelectAllWhenFocused(true);
    targetValueEditor.setJustification(juce::Justification::centred);
    targetValueEditor.setColour(juce::TextEditor::backgroundColourId, kEditorBackground.withAlpha(0.98f));
    targetValueEditor.setColour(juce::TextEditor::textColourId, Palette::primaryText);
    recolourTargetValueEditor();
    targetValueEditor.onReturnKey = [this] { commitTargetValueEdit(); };
    targetValueEditor.onEscapeKey = [this] { cancelTargetValueEdit(); };
    targetValueEditor.onFocusLost = [this]
    {
        // Hiding the editor moves the focus away; that is no cancel of a commit in progress, nor is
        // a focus that only went around the window (a host's window hands it around at a press).
        if (! suppressTargetEditorFocusLoss && ! controls::isKeyboardFocusComingBack(targetValueEditor))
            cancelTargetValueEdit();
    };
    // Added hidden; only beginTargetValueEdit shows it.
    addChildComponent(targetValueEditor);
    setUpProfileEditorFields();

    setWantsKeyboardFocus(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // The default layout 1 gives 520 x 210.
    setSize(getCanonicalBounds().getWidth(), getCanonicalBounds().getHeight());
}

GainReductionIntelligenceControl::~GainReductionIntelligenceControl() = default;

void GainReductionIntelligenceControl::setConfig(const GainReductionIntelligenceConfig& newConfig)
{
    // A copy, so the fallback range never changes the caller's record.
    auto usable = newConfig;
    // A range the meter cannot map (not finite, inverted or empty, or too wide for a float to
    // hold its span) falls back to 0..12 dB.
    const bool rangeUsable = isFinite(usable.displayMinDb) && isFinite(usable.displayMaxDb) &&
                             usable.displayMinDb < usable.displayMaxDb &&
                             isFinite(usable.displayMaxDb - usable.displayMinDb);
    // Example: min 12 and max 0 is inverted and becomes 0..12.
    if (! rangeUsable)
    {
        usable.displayMinDb = 0.0f;
        usable.displayMaxDb = 12.0f;
    }
    // Compared after the fallback, so an unusable range that maps onto the current configuration
    // changes nothing.
    if (usable == config)
        return;

    config = usable;
    setTitle(isFullLayout() ? "GAIN REDUCTION INTELLIGENCE" : "GR INTELLIGENCE");
    setTitleFontHeight(isFullLayout() ? 17.0f : 13.0f);
    // The target follows a narrowed range without a callback: with a new range of 6..24, a target
    // of 3 becomes 6.
    targetGainReductionDb = clampDisplayDb(targetGainReductionDb);
    // The marker, readout and overlay fields depend on the layout and range, so open editors are
    // placed again.
    resized();
    repaint();
}

bool GainReductionIntelligenceControl::hasProfile(const juce::String& id) const
{
    return std::any_of(profiles.begin(), profiles.end(), [&id](const auto& p) { return p.id == id; });
}

void GainReductionIntelligenceControl::setProfile(juce::String id)
{
    if (hasProfile(id))
        controls::assignAndRepaintIfChanged(*this, activeProfileId, std::move(id));
}

void GainReductionIntelligenceControl::triggerProfileSelection(juce::String id)
{
    // Unknown or already active ids fire nothing.
    if (! hasProfile(id) || id == activeProfileId)
        return;
    activeProfileId = id;
    // The id is stored before the callback, so the owner reads the new active profile from inside
    // it.
    if (onProfileChanged)
        onProfileChanged(id);
    repaint();
}

void GainReductionIntelligenceControl::setProfiles(std::vector<GainReductionProfileSpec> newProfiles)
{
    // Only entries that pass isUsableProfile are kept.
    newProfiles.erase(std::remove_if(newProfiles.begin(), newProfiles.end(),
                                     [](const auto& p) { return ! isUsableProfile(p); }),
                      newProfiles.end());
    // A list with nothing usable keeps the current list and active id.
    if (newProfiles.empty())
        return;

    profiles = std::move(newProfiles);
    // When the active profile is gone from the new list, the first entry becomes active.
    if (! hasProfile(activeProfileId))
        activeProfileId = profiles.front().id;
    repaint();
}

void GainReductionIntelligenceControl::setMeasuredGainReduction(float valueDb, float peakDb)
{
    if (! isFinite(valueDb) || ! isFinite(peakDb))
    {
        // Already invalid and zeroed: nothing to repaint.
        if (! telemetryValid && measuredGainReductionDb == 0.0f && peakGainReductionDb == 0.0f)
            return;
        telemetryValid = false;
        measuredGainReductionDb = 0.0f;
        peakGainReductionDb = 0.0f;
        repaint();
        return;
    }

    // A negative average counts as 0, and the peak is never below the average. Example: 4 and 3
    // give average 4 and peak 4; -1 and 2 give 0 and 2.
    const float average = valueDb > 0.0f ? valueDb : 0.0f;
    const float peak = std::max(peakDb, average);
    // The readouts show tenths of a dB: a change below that shows nothing new.
    const bool looksTheSame = telemetryValid && roundToTenthDb(average) == roundToTenthDb(measuredGainReductionDb) &&
                              roundToTenthDb(peak) == roundToTenthDb(peakGainReductionDb);
    // Stored even when the display looks the same, so small changes add up to a visible change
    // later.
    measuredGainReductionDb = average;
    peakGainReductionDb = peak;
    telemetryValid = true;
    if (! looksTheSame)
        repaint();
}

void GainReductionIntelligenceControl::setTelemetryValid(bool isValid)
{
    controls::assignAndRepaintIfChanged(*this, telemetryValid, isValid);
}

void GainReductionIntelligenceControl::setTargetGainReduction(float targetDb)
{
    // Clamped only, not stepped, so the owner's value is shown as sent, within the range.
    const float clamped = clampDisplayDb(targetDb);
    if (clamped == targetGainReductionDb)
        return;
    targetGainReductionDb = clamped;
    // The readout follows the target's x, so an open value editor is moved with it.
    resized();
    repaint();
}

void GainReductionIntelligenceControl::setAutoThresholdEnabled(bool isEnabled)
{
    controls::assignAndRepaintIfChanged(*this, autoThresholdEnabled, isEnabled);
}

void GainReductionIntelligenceControl::setReadOnly(bool isReadOnly)
{
    if (readOnly == isReadOnly)
        return;
    readOnly = isReadOnly;
    if (readOnly)
    {
        // Every open editor closes and a running drag ends; endTargetDrag fires
        // onTargetGestureEnd, so a gesture the owner saw begin is always closed.
        cancelProfileDeleteConfirmation();
        cancelProfileEditor();
        cancelTargetValueEdit();
        endTargetDrag();
    }
    repaint();
}

void GainReductionIntelligenceControl::setAccentColour(juce::Colour newAccent)
{
    EffectInsetModulePanel::setAccentColour(newAccent);
    profileMenuLookAndFeel.setAccentColour(newAccent);
    recolourTargetValueEditor();
    recolourProfileEditorFields();
    repaint();
}

juce::Rectangle<int> GainReductionIntelligenceControl::getCanonicalBounds() const
{
    if (isFullLayout())
        return { 0, 0, 520, 252 };
    if (isMeterOnlyLayout())
        return { 0, 0, 520, 92 };
    return { 0, 0, 520, 210 };
}

bool GainReductionIntelligenceControl::triggerSetAutoThresholdEnabled(bool isEnabled)
{
    // Returns false so callers can tell an ignored request from a switch.
    if (readOnly || isEnabled == autoThresholdEnabled)
        return false;
    autoThresholdEnabled = isEnabled;
    if (onAutoThresholdEnabledChanged)
        onAutoThresholdEnabledChanged(isEnabled);
    repaint();
    return true;
}

void GainReductionIntelligenceControl::beginTargetDrag(float mouseX)
{
    // A second begin is ignored, so onTargetGestureBegin fires once per drag.
    if (targetDragActive)
        return;
    targetDragActive = true;
    dragStartX = mouseX;
    // Fine moves are measured from these values, not from the current target.
    dragStartTargetDb = targetGainReductionDb;
    if (onTargetGestureBegin)
        onTargetGestureBegin();
}

void GainReductionIntelligenceControl::updateTargetFromMouse(float mouseX, bool fine)
{
    double wanted = 0.0;
    if (fine)
    {
        // Shift moves a fifth of the range across the meter's width, from the drag's start.
        const double span = static_cast<double>(config.displayMaxDb) - config.displayMinDb;
        const double meterWidth = getMeterBounds().getWidth();
        double dx = static_cast<double>(mouseX) - dragStartX;
        if (meterWidth > 1.0)
            dx /= meterWidth;
        // Example: range 0..12 (span 12), meter 400 pixels wide, mouse 100 pixels right of the
        // start: 12 x 0.2 x 0.25 = 0.6 dB added to the start target. With a meter 1 pixel wide or
        // less, dx stays in pixels.
        wanted = dragStartTargetDb + span * 0.2 * dx;
    }
    else
    {
        // Without Shift the target jumps to the absolute position under the mouse.
        wanted = xToTargetDb(mouseX);
    }

    // Fires a change only when the 0.1 dB step differs, so small mouse moves within one step
    // report nothing.
    const float stepped = stepAndClampTargetDb(wanted);
    if (stepped == targetGainReductionDb)
        return;
    targetGainReductionDb = stepped;
    if (onTargetGainReductionChanged)
        onTargetGainReductionChanged(stepped);
    repaint();
}

void GainReductionIntelligenceControl::endTargetDrag()
{
    if (! targetDragActive)
        return;
    targetDragActive = false;
    if (onTargetGestureEnd)
        onTargetGestureEnd();
}

void GainReductionIntelligenceControl::mouseDown(const juce::MouseEvent& e)
{
    if (isOverlayShown() || ! canEditTarget())
        return;
    // The marker can be grabbed 5 pixels outside its handle, and a click anywhere on the meter
    // moves the target to it at once.
    const auto grabArea = getTargetMarkerBounds().expanded(5).toFloat();
    if (grabArea.contains(e.position) || getMeterBounds().toFloat().contains(e.position))
    {
        beginTargetDrag(e.position.x);
        updateTargetFromMouse(e.position.x, e.mods.isShiftDown());
    }
}

void GainReductionIntelligenceControl::mouseDrag(const juce::MouseEvent& e)
{
    if (targetDragActive)
        updateTargetFromMouse(e.position.x, e.mods.isShiftDown());
}

void GainReductionIntelligenceControl::mouseUp(const juce::MouseEvent& e)
{
    // An open overlay takes clicks only on its own two buttons.
    if (isOverlayShown())
    {
        const bool editing = profileEditorVisible;
        // Which pair of buttons is live depends on which overlay is open; clicks elsewhere on the
        // panel do nothing.
        const auto action = editing ? profileEditorSaveBounds() : profileDeleteConfirmBounds();
        const auto cancel = editing ? profileEditorCancelBounds() : profileDeleteCancelBounds();
        if (action.toFloat().contains(e.position))
            editing ? commitProfileEditor() : confirmProfileDelete();
        else if (cancel.toFloat().contains(e.position))
            editing ? cancelProfileEditor() : cancelProfileDeleteConfirmation();
        return;
    }

    const bool wasDragging = targetDragActive;
    endTargetDrag();
    if (wasDragging)
        return; // a drag released over a button is no click on it

    // Selector and AUTO act on release, so a press that turned into a target drag does not click
    // them.
    if (getProfileSelectorBounds().toFloat().contains(e.position))
        showProfileMenu();
    else if (getAutoThresholdBounds().toFloat().contains(e.position))
        triggerSetAutoThresholdEnabled(! autoThresholdEnabled);
}

void GainReductionIntelligenceControl::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (isOverlayShown() || ! canEditTarget())
        return;
    // The hit area is 4 pixels larger than the readout.
    if (getTargetReadoutBounds().expanded(4).toFloat().contains(e.position))
        beginTargetValueEdit();
}

void GainReductionIntelligenceControl::beginTargetValueEdit()
{
    // The owner may call this too; a locked target must not open an editor whose commit reports.
    if (isOverlayShown() || ! canEditTarget())
        return;
    // Shows the target with one decimal, such as "3.0".
    targetValueEditor.setText(juce::String(targetGainReductionDb, 1), juce::dontSendNotification);
    targetValueEditor.setBounds(getTargetReadoutBounds());
    targetValueEditor.setVisible(true);
    targetValueEditor.toFront(false);
    // Focus is asked for only on screen; the editor still opens with its text selected for a later
    // focus.
    if (isShowing() || isOnDesktop())
        controls::giveKeyboardFocus(targetValueEditor);
    targetValueEditor.selectAll();
}

void GainReductionIntelligenceControl::hideTargetValueEditor()
{
    // The flag brackets the hide, so onFocusLost does not read it as a cancel while a commit is
    // running.
    suppressTargetEditorFocusLoss = true;
    targetValueEditor.setVisible(false); // moves the focus away when the editor had it
    suppressTargetEditorFocusLoss = false;
}

void GainReductionIntelligenceControl::commitTargetValueEdit()
{
    // Return arriving after the editor has already closed does nothing.
    if (! targetValueEditor.isVisible())
        return;

    const double typed = readTypedNumber(targetValueEditor.getText());
    // Hidden before the callbacks run, so the owner sees the editor closed.
    hideTargetValueEditor();
    const float stepped = stepAndClampTargetDb(typed);
    // A typed change is reported as one short gesture: begin, the new value, end. Typing the
    // current value reports nothing.
    if (stepped != targetGainReductionDb)
    {
        if (onTargetGestureBegin)
            onTargetGestureBegin();
        targetGainReductionDb = stepped;
        if (onTargetGainReductionChanged)
            onTargetGainReductionChanged(stepped);
        if (onTargetGestureEnd)
            onTargetGestureEnd();
    }
    // Repaints even without a change, since the editor has closed over the readout.
    repaint();
}

void GainReductionIntelligenceControl::cancelTargetValueEdit()
{
    if (targetValueEditor.isVisible())
        hideTargetValueEditor();
}

void GainReductionIntelligenceControl::resized()
{
    // Only an open editor is moved; a hidden one gets its bounds when it opens.
    if (targetValueEditor.isVisible())
        targetValueEditor.setBounds(getTargetReadoutBounds());
    resizedProfileEditor();
}

void GainReductionIntelligenceControl::recolourTargetValueEditor()
{
    // Reads the accent the base frame holds, so this must run after the base accent is set, as
    // setAccentColour does.
    const auto accent = accentColour;
    targetValueEditor.setColour(juce::TextEditor::outlineColourId, accent);
    targetValueEditor.setColour(juce::TextEditor::focusedOutlineColourId, accent);
    targetValueEditor.setColour(juce::TextEditor::highlightColourId, accent.withAlpha(0.32f));
}

} // namespace tarvesh::ui_pro
