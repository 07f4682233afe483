#pragma once

#include "ui_pro/controls/inputs/KnobTextAppearance.h"
#include "ui_pro/controls/inputs/KnobValuePlacement.h"
#include "ui_pro/controls/inputs/PressOutsideWatcher.h"
#include "ui_pro/style/AccentColorRole.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tarvesh::ui_pro::controls
{

/// The library's rotary knob: a normalised value 0..1 drawn as a knob with a ring of ticks, a
/// title row above it and a value text below it or in a box at its right. Vertical drags change
/// the value (Shift for fine steps), a double-click fires a reset-style callback, and a
/// double-click on the value text opens an inline editor. The owner pushes value and text through
/// setters (which fire no value or gesture callback) and receives user actions through callbacks.
/// Message thread.
class KnobControl : public juce::Component, public juce::SettableTooltipClient
{
public:
    /// Where the three rows of the control lie; a row that is not shown stays 0, 0, 0, 0.
    struct BoundsLayout
    {
        juce::Rectangle<int> title;
        juce::Rectangle<int> knob;
        juce::Rectangle<int> value;
    };

    /// Value 0.5, title "KNOB", the Primary accent, 86 x 96 pixels, hidden inline editor.
    KnobControl();
    ~KnobControl() override;

    KnobControl(const KnobControl&) = delete;
    KnobControl& operator=(const KnobControl&) = delete;

    // Setters: none fires a value or gesture callback.

    /// Stores the sanitized value (no step snap); repaints when it changed.
    void setNormalisedValue(float newValue);
    /// Number of detents (1 or less: continuous); re-snaps the value without notifying.
    void setStepCount(int newStepCount);
    /// Stores the title and uses it as the tooltip; repaints when it changed.
    void setTitle(juce::String newTitle);
    /// Shows or hides the title row; repaints when it changed.
    void setTitleVisible(bool shouldBeVisible);
    /// Places the value below the knob or at its right; repaints when it changed.
    void setValuePlacement(KnobValuePlacement newPlacement);
    /// Shows or hides the value row; hiding it cancels an open inline edit. Repaints on change.
    void setValueVisible(bool shouldBeVisible);
    /// Allows or forbids inline editing; forbidding it cancels an open edit. Repaints on change.
    void setValueEditable(bool shouldBeEditable);
    /// Makes the value display-only (dimmed); doing so cancels an open edit. Repaints on change.
    void setValueReadOnly(bool shouldBeReadOnly);
    /// Shows this text instead of the automatic percentage; always repaints.
    void setValueText(juce::String newText);
    /// Returns to the automatic percentage; repaints when an override was set.
    void clearValueTextOverride();
    /// Accent by role; recolours the inline editor and repaints when it changed.
    void setAccentRole(style::AccentColorRole newRole);
    /// An explicit accent that wins over the role; recolours the editor and repaints on change.
    void setAccentColour(juce::Colour newColour);
    /// Returns to the role's accent; recolours the editor and repaints when an override was set.
    void clearAccentColourOverride();
    /// Title row height in pixels; a negative value is ignored. Always repaints otherwise.
    void setTitleHeightOverride(int newHeight);
    /// Gap between title and knob in pixels; a negative value is ignored. Always repaints otherwise.
    void setTitleToKnobSpacingOverride(int newSpacing);
    /// Gap between knob and value in pixels; a negative value is ignored. Always repaints otherwise.
    void setKnobToValueSpacingOverride(int newSpacing);
    /// Returns to the style's title height; repaints when an override was set.
    void clearTitleHeightOverride();
    /// Returns to the style's title-to-knob gap; repaints when an override was set.
    void clearTitleToKnobSpacingOverride();
    /// Returns to the style's knob-to-value gap; repaints when an override was set.
    void clearKnobToValueSpacingOverride();
    /// Knob diameter cap in pixels for the Below placement (0 or less: the style's cap).
    void setMaxDiameterOverride(int newDiameter);
    /// Title font height and colour; an invalid appearance is ignored. Always repaints otherwise.
    void setTitleTextAppearance(KnobTextAppearance appearance);
    /// Value font height and colour; an invalid appearance is ignored. Always repaints otherwise.
    void setValueTextAppearance(KnobTextAppearance appearance);

    // Queries.

    /// The current value, 0..1.
    float getNormalisedValue() const { return normalisedValue; }
    /// The accent override when set, else the role's accent colour.
    juce::Colour getAccentColour() const;
    /// The title height override when set, else the style's (pixels).
    int getTitleHeight() const;
    /// The title-to-knob gap override when set, else the style's (pixels).
    int getTitleToKnobSpacing() const;
    /// The knob-to-value gap override when set, else the style's (pixels).
    int getKnobToValueSpacing() const;
    /// 0, 0 and the style's canonical size (86 x 96).
    juce::Rectangle<int> getCanonicalBounds() const;
    /// The title, knob and value rectangles for the current local bounds.
    BoundsLayout computeBoundsLayout() const;
    /// The title row of computeBoundsLayout().
    juce::Rectangle<int> getTitleBounds() const;
    /// The knob square of computeBoundsLayout().
    juce::Rectangle<int> getKnobBounds() const;
    /// The value row of computeBoundsLayout().
    juce::Rectangle<int> getValueBounds() const;
    /// The override text when set, else the automatic percentage of the value.
    juce::String getValueText() const;
    /// True when enabled, the value is shown, editable and not read-only, and a commit callback is set.
    bool canEditValueText() const;
    /// True while the inline value editor is shown.
    bool isValueEditorOpen() const { return valueEditor.isVisible(); }

    /// Non-finite or negative gives 0, above 1 gives 1. Any thread.
    static float sanitizeNormalisedValue(float value) noexcept;
    /// True when the font size is finite and greater than 0. Any thread.
    static bool isValidAppearance(const KnobTextAppearance& appearance) noexcept;
    /// The sanitized value as a whole percentage, halves to even ("12%" for 0.125). Any thread.
    static juce::String autoValueText(float value);
    /// The nearest of stepCount evenly spaced detents (halves away from zero); unchanged when continuous.
    float applyStepSnap(float value) const noexcept;

    // User actions (the owner may call them too).

    /// Sanitizes and snaps; when that changes the value stores it, fires onValueChanged and
    /// repaints. Returns whether the value changed.
    bool triggerSetNormalisedValue(float newValue);
    /// Ends an open gesture and fires onDoubleClick; returns false without effect when unset.
    bool triggerDoubleClick();
    /// Closes an open drag gesture and fires onGestureEnd.
    void endGestureIfNeeded();
    /// Opens the inline editor on the value row with the shown text, all selected.
    void beginValueTextEdit();
    /// Hides the editor and hands its trimmed text to onValueTextCommitted; the value is unchanged.
    void commitValueTextEdit();
    /// Hides the editor and fires onValueTextEditCancelled.
    void cancelValueTextEdit();

    // Mouse and painting.

    /// Opens a gesture from the pointer's y and the current value (every button and click count).
    void mouseDown(const juce::MouseEvent& e) override;
    /// Moves the value by the vertical distance from the mouse-down (fine with Shift).
    void mouseDrag(const juce::MouseEvent& e) override;
    /// Ends an open gesture.
    void mouseUp(const juce::MouseEvent& e) override;
    /// Opens the inline editor on an editable value text, otherwise fires the double-click action.
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    /// Title, knob and value text; no background.
    void paint(juce::Graphics& g) override;

    /// Draws the knob body, tick ring and pointer dot into the square. Nothing for an empty one.
    void drawKnob(juce::Graphics& g, juce::Rectangle<int> area) const;

    // Callbacks, fired by user actions only.

    std::function<void()> onGestureBegin;                          ///< every mouse-down
    std::function<void(float)> onValueChanged;                     ///< a user action changed the value
    std::function<void()> onGestureEnd;                            ///< an open drag gesture ended
    std::function<void()> onDoubleClick;                           ///< a double-click that opens no editor
    std::function<void(const juce::String&)> onValueTextCommitted; ///< trimmed text of a committed edit
    std::function<void()> onValueTextEditCancelled;                ///< the inline edit was cancelled

    // The same callbacks under the names the product editor uses.

    std::function<void()>& onDragStarted { onGestureBegin };
    std::function<void()>& onDragEnded { onGestureEnd };
    std::function<void()>& onDoubleClicked { onDoubleClick };
    std::function<void()>& onValueTextCancelled { onValueTextEditCancelled };

    // State.

    float normalisedValue = 0.5f;
    juce::String title { "KNOB" };
    bool titleVisible = true;
    bool valueVisible = true;
    bool valueEditable = true;
    bool valueReadOnly = false;
    bool closingValueEditor = false; ///< true only while the control itself hides the editor
    KnobValuePlacement valuePlacement = KnobValuePlacement::Below;
    std::optional<juce::String> valueTextOverride;
    style::AccentColorRole accentRole = style::AccentColorRole::Primary;
    std::optional<juce::Colour> accentColourOverride;
    KnobTextAppearance titleAppearance;
    KnobTextAppearance valueAppearance;
    std::optional<int> titleHeightOverride;
    std::optional<int> titleToKnobSpacingOverride;
    std::optional<int> knobToValueSpacingOverride;
    bool dragging = false;
    float dragStartY = 0.0f;     ///< mouse y at mouse-down, local coordinates
    float dragStartValue = 0.5f; ///< value at mouse-down
    int stepCount = 0;           ///< detents; 0 or 1 means continuous
    int maxDiameterOverride = 0; ///< knob diameter cap; 0 or less leaves the style's cap
    juce::TextEditor valueEditor;

private:
    void recolourValueEditor();
    void hideValueEditor();
    void setValueFlag(bool& stored, bool newValue, bool valueThatEndsEditing);
    void setOverride(std::optional<int>& stored, int newValue);
    void clearOverride(std::optional<int>& stored);
    BoundsLayout layoutBelow(juce::Rectangle<int> bounds, int contentX, int contentWidth) const;
    BoundsLayout layoutRight(juce::Rectangle<int> bounds, int contentX, int contentWidth) const;
    void paintTitle(juce::Graphics& g, juce::Rectangle<int> area) const;
    void paintValueText(juce::Graphics& g, juce::Rectangle<int> area) const;
    /// Puts the text the control shows into the open inline editor, unless the user has typed.
    void showValueTextInEditor();

    juce::String textPutInEditor; ///< what the control last put into the inline editor
    /// Closes the inline editor, as losing the focus does, on a press anywhere else in the window.
    PressOutsideWatcher pressOutsideEditor { valueEditor, [this] { cancelValueTextEdit(); } };
};

} // namespace tarvesh::ui_pro::controls
