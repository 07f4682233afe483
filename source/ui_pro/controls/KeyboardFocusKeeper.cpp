#include "ui_pro/controls/KeyboardFocusKeeper.h"

namespace tarvesh::ui_pro::controls
{

JUCE_IMPLEMENT_SINGLETON(KeyboardFocusKeeper)

void giveKeyboardFocus(juce::Component& component)
{
    auto& keeper = *KeyboardFocusKeeper::getInstance();
    keeper.keep(&component);
    if (component.isShowing() || component.isOnDesktop())
        component.grabKeyboardFocus();
}

bool isKeyboardFocusComingBack(const juce::Component& component)
{
    auto* keeper = KeyboardFocusKeeper::getInstanceWithoutCreating();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return keeper != nullptr && keeper->getKeptComponent() == &component && focused != nullptr &&
           focused->getTopLevelComponent() == component.getTopLevelComponent();
}

KeyboardFocusKeeper::KeyboardFocusKeeper()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addFocusChangeListener(this);
    desktop.addGlobalMouseListener(this);
}

KeyboardFocusKeeper::~KeyboardFocusKeeper()
{
    keep(nullptr);
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeGlobalMouseListener(this);
    desktop.removeFocusChangeListener(this);
    clearSingletonInstance();
}

void KeyboardFocusKeeper::keep(juce::Component* component)
{
    if (component == kept.getComponent())
        return;
    if (auto* previous = kept.getComponent())
        previous->removeKeyListener(this);
    kept = component;
    if (component != nullptr)
        component->addKeyListener(this);
}

juce::Component* KeyboardFocusKeeper::getKeptComponent() const
{
    return kept.getComponent();
}

bool KeyboardFocusKeeper::keptCanTakeFocus()
{
    auto* target = kept.getComponent();
    if (target != nullptr && target->isShowing() && target->isEnabled() && target->getWantsKeyboardFocus())
        return true;
    keep(nullptr);
    return false;
}

void KeyboardFocusKeeper::globalFocusChanged(juce::Component* focused)
{
    // Runs after the focus moved (JUCE posts it), so it sees where a whole press left the focus.
    if (! keptCanTakeFocus())
        return;
    auto* target = kept.getComponent();
    if (focused == nullptr || focused == target)
        return; // the window lost the focus, or it is where it belongs
    if (focused->getTopLevelComponent() != target->getTopLevelComponent())
        return; // another window took it
    target->grabKeyboardFocus();
}

void KeyboardFocusKeeper::mouseDown(const juce::MouseEvent&)
{
    // Listeners hear a press after the pressed component took the focus and handled it.
    keep(juce::Component::getCurrentlyFocusedComponent());
}

bool KeyboardFocusKeeper::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Tab moves the focus on as the user asks: it is not taken back.
    const auto modifiers = key.getModifiers().withoutFlags(juce::ModifierKeys::shiftModifier);
    if (key.getKeyCode() == juce::KeyPress::tabKey && ! modifiers.isAnyModifierKeyDown())
        keep(nullptr);
    return false;
}

} // namespace tarvesh::ui_pro::controls
