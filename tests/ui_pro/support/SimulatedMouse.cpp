#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>

namespace tarvesh::ui_pro::uitest
{
namespace
{

// Event times are simulated so that click counting does not depend on how fast a test runs.
constexpr juce::int64 kEventSpacingMs = 20;
constexpr juce::int64 kPauseBeforeClickMs = 1000; // longer than any double-click timeout

} // namespace

SimulatedMouse::SimulatedMouse(juce::Component& rootComponent)
    : root(rootComponent),
      eventTimeMs(juce::Time::currentTimeMillis())
{
    if (root.getPeer() == nullptr)
        window = std::make_unique<ScopedDesktopWindow>(root);
}

void SimulatedMouse::moveTo(juce::Point<float> newPosition, juce::ModifierKeys keys)
{
    heldButtons = {};
    send(newPosition, keys.withoutMouseButtons());
}

void SimulatedMouse::press(juce::Point<float> newPosition, juce::ModifierKeys keys)
{
    heldButtons = keys.isAnyMouseButtonDown() ? keys.withOnlyMouseButtons()
                                              : juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // The mouse arrives before the button goes down, as a real pointer would.
    send(newPosition, keys.withoutMouseButtons());
    send(newPosition, keys.withoutMouseButtons().withFlags(heldButtons.getRawFlags()));
}

void SimulatedMouse::dragTo(juce::Point<float> newPosition, juce::ModifierKeys keys)
{
    send(newPosition, keys.withoutMouseButtons().withFlags(heldButtons.getRawFlags()));
}

void SimulatedMouse::release(juce::ModifierKeys keys)
{
    heldButtons = {};
    send(position, keys.withoutMouseButtons());
}

void SimulatedMouse::click(juce::Point<float> newPosition, juce::ModifierKeys keys)
{
    eventTimeMs += kPauseBeforeClickMs;
    press(newPosition, keys);
    release(keys);
}

void SimulatedMouse::doubleClick(juce::Point<float> newPosition, juce::ModifierKeys keys)
{
    click(newPosition, keys);
    press(newPosition, keys);
    release(keys);
}

void SimulatedMouse::wheel(juce::Point<float> newPosition, float deltaY, juce::ModifierKeys keys)
{
    send(newPosition, keys.withoutMouseButtons().withFlags(heldButtons.getRawFlags()));
    if (auto* peer = peerOrFail())
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        eventTimeMs += kEventSpacingMs;
        peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, toPeer(newPosition),
                               eventTimeMs, details);
    }
}

void SimulatedMouse::send(juce::Point<float> newPosition, juce::ModifierKeys modifiers)
{
    position = newPosition;
    auto* peer = peerOrFail();
    if (peer == nullptr)
        return;

    eventTimeMs += kEventSpacingMs;
    // Components read keyboard modifiers from the global state, as they would after a real event.
    juce::ModifierKeys::currentModifiers = modifiers;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, toPeer(newPosition), modifiers,
                           juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, eventTimeMs);
}

juce::ComponentPeer* SimulatedMouse::peerOrFail() const
{
    auto* peer = root.getPeer();
    if (peer == nullptr)
        ADD_FAILURE() << "the component has no native window: is a display available?";
    return peer;
}

juce::Point<float> SimulatedMouse::toPeer(juce::Point<float> rootPosition) const
{
    return root.getPeer()->getComponent().getLocalPoint(&root, rootPosition);
}

} // namespace tarvesh::ui_pro::uitest
