#include "ui_pro/support/KeyboardInput.h"

namespace tarvesh::ui_pro::uitest
{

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
        pressKey(target, juce::KeyPress(static_cast<int>(character), juce::ModifierKeys(), character));
}

} // namespace tarvesh::ui_pro::uitest
