#pragma once

#include "ui_pro/support/ScopedDesktopWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarvesh::ui_pro::uitest
{

/// A mouse driven through JUCE's own event path (the native peer's mouse input source), so
/// components see exactly what a user produces: enter/exit, hit testing, drags captured by the
/// pressed component, click counts and mouse listeners. Positions are in the root's coordinates.
/// Puts the root on the desktop when it has no native window yet. Message thread.
class SimulatedMouse
{
public:
    explicit SimulatedMouse(juce::Component& root);

    /// Moves with no button held.
    void moveTo(juce::Point<float> position, juce::ModifierKeys keys = {});

    /// Presses a button at the position: the left one unless the modifiers name another.
    void press(juce::Point<float> position, juce::ModifierKeys keys = {});

    /// Moves with the pressed button held.
    void dragTo(juce::Point<float> position, juce::ModifierKeys keys = {});

    /// Releases the held button where the mouse is.
    void release(juce::ModifierKeys keys = {});

    /// Press and release, spaced in time from earlier clicks so it never counts as a double click.
    void click(juce::Point<float> position, juce::ModifierKeys keys = {});

    /// Two clicks in quick succession at one position.
    void doubleClick(juce::Point<float> position, juce::ModifierKeys keys = {});

    /// One wheel movement; a positive deltaY scrolls up.
    void wheel(juce::Point<float> position, float deltaY, juce::ModifierKeys keys = {});

    /// Where the last event happened, in the root's coordinates.
    juce::Point<float> getPosition() const { return position; }

private:
    void send(juce::Point<float> newPosition, juce::ModifierKeys modifiers);
    juce::ComponentPeer* peerOrFail() const;
    juce::Point<float> toPeer(juce::Point<float> rootPosition) const;

    juce::Component& root;
    std::unique_ptr<ScopedDesktopWindow> window;
    juce::int64 eventTimeMs;
    juce::Point<float> position;
    juce::ModifierKeys heldButtons;
};

} // namespace tarvesh::ui_pro::uitest
