#pragma once

#include "ui_pro/controls/header/CopyPasteActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// The header's Copy and Paste icon buttons (44 x 32, fixed layout), driven by a CopyPasteActions
/// bundle. It polls nothing: the owner calls refreshState whenever availability may have changed.
/// Message thread only.
class CopyPasteControl : public juce::Component
{
public:
    /// Which button a point or the hover names.
    enum class ButtonId : std::int32_t
    {
        None = 0,
        Copy = 1,
        Paste = 2,
    };

    /// Pointing-hand cursor, 44 x 32, repaints on mouse activity, no keyboard focus; both buttons
    /// disabled until a bundle is installed.
    CopyPasteControl();
    ~CopyPasteControl() override = default;

    /// Moves the bundle's members in, replacing the previous ones, then refreshState.
    void setActions(CopyPasteActions newActions);
    /// Empties every action, then refreshState.
    void clearActions();
    /// A button is enabled when its action is set and its test is unset or true (the test is not
    /// called when the action is unset); always repaints.
    void refreshState();

    /// Refreshes, copies when enabled, refreshes again.
    void triggerCopy();
    /// Refreshes, pastes when enabled, refreshes again.
    void triggerPaste();

    /// The copyLabel result, else "Copy".
    juce::String getCopyLabel() const;
    /// The pasteLabel result, else "Paste".
    juce::String getPasteLabel() const;

    /// (0, 0, 20, 32).
    juce::Rectangle<int> getCopyButtonBounds() const;
    /// (24, 0, 20, 32).
    juce::Rectangle<int> getPasteButtonBounds() const;
    /// (0, 0, 44, 32).
    juce::Rectangle<int> getCanonicalBounds() const;

    /// The button whose rectangle holds the point (half-open), None in the gap and outside.
    ButtonId hitTestButton(juce::Point<int> point) const;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    /// Only a left-button release over a button triggers it.
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    CopyPasteActions actions;
    bool copyEnabled = false;
    bool pasteEnabled = false;
    ButtonId hoveredButton = ButtonId::None;

private:
    void drawButton(juce::Graphics& g, juce::Rectangle<int> r, ButtonId id, bool enabled) const;
    static void drawCopyIcon(juce::Graphics& g, juce::Point<int> centre, juce::Colour colour);
    static void drawPasteIcon(juce::Graphics& g, juce::Point<int> centre, juce::Colour colour);
};

} // namespace tarvesh::ui_pro::controls
