#include "ui_pro/support/KeyboardInput.h"

namespace tarvesh::ui_pro::uitest
{
namespace
{
/// A key without modifiers as a keyboard makes it for the character ('\b' is BackSpace, '\n'
/// Return, '\x1b' Escape).
juce::KeyPress keyFor(juce::juce_wchar character)
{
    if (character == '\b')
        return juce::KeyPress(juce::KeyPress::backspaceKey);
    if (character == '\n')
        return juce::KeyPress(juce::KeyPress::returnKey);
    if (character == 0x1b)
        return juce::KeyPress(juce::KeyPress::escapeKey);
    return juce::KeyPress(static_cast<int>(character), juce::ModifierKeys(), character);
}
} // namespace

bool pressKey(juce::Component& target, const juce::KeyPress& key)
{
    const auto previousModifiers = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = key.getModifiers();

    bool used = false;
    for (juce::Component::SafePointer<juce::Component> current(&target); current != nullptr && ! used;)
    {
        auto* parent = current->getParentComponent();
        used = current->keyPressed(key);
        current = used ? nullptr : parent; // the handler may have deleted the component
    }

    juce::ModifierKeys::currentModifiers = previousModifiers;
    return used;
}

void typeText(juce::Component& target, const juce::String& text)
{
    for (const auto character : text)
        pressKey(target, keyFor(character));
}

void typeIntoWindow(juce::ComponentPeer& peer, const juce::String& text)
{
    juce::ModifierKeys::currentModifiers = {};
    for (const auto character : text)
        peer.handleKeyPress(keyFor(character));
}

} // namespace tarvesh::ui_pro::uitest
