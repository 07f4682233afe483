#include "ui_pro/controls/KeyboardFocusKeeper.h"

namespace tarvesh::ui_pro::controls
{

JUCE_IMPLEMENT_SINGLETON(KeyboardFocusKeeper)

void giveKeyboardFocus(juce::Component& component)
{
    KeyboardFocusKeeper::getInstance()->keep(&component);
    component.grabKeyboardFocus(); // nothing while it is not showing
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
    pressedField = nullptr;
    if (auto* previous = kept.getComponent())
        previous->removeKeyListener(this);
    if (auto* window = keptWindow.getComponent())
        window->removeKeyListener(this);
    kept = component;
    keptWindow = component != nullptr ? component->getTopLevelComponent() : nullptr;
    if (component != nullptr)
        component->addKeyListener(this);
    if (auto* window = keptWindow.getComponent(); window != nullptr && window != component)
        window->addKeyListener(this);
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

void KeyboardFocusKeeper::giveFocusBack()
{
    kept->grabKeyboardFocus(); // nothing when it has the focus
    // A text field selects all of its text again when it gets the focus back; a press into it while
    // it had the keys put the caret somewhere. Done at every hand-back until the next key or press:
    // the window may hand the focus back more than once for one press.
    if (auto* field = pressedField.getComponent(); field != nullptr && field->hasKeyboardFocus(false))
        field->setCaretPosition(caretOfPress);
}

void KeyboardFocusKeeper::globalFocusChanged(juce::Component* focused)
{
    // Runs after the focus moved (JUCE posts it), so it sees where a whole press left the focus.
    if (! keptCanTakeFocus() || focused == nullptr)
        return; // nothing kept, or the window lost the focus
    if (focused != kept.getComponent() && focused->getTopLevelComponent() != keptWindow.getComponent())
        return; // another window took it
    giveFocusBack();
}

void KeyboardFocusKeeper::mouseDown(const juce::MouseEvent& e)
{
    // Listeners hear a press after the pressed component took the focus and handled it.
    auto* hadTheKeys = kept.getComponent();
    keep(juce::Component::getCurrentlyFocusedComponent());
    auto* field = dynamic_cast<juce::TextEditor*>(e.eventComponent);
    const bool placesTheCaret = field != nullptr && field == hadTheKeys && field == kept.getComponent() &&
                                ! e.mods.isShiftDown() && ! e.mods.isPopupMenu();
    pressedField = placesTheCaret ? field : nullptr;
    if (placesTheCaret)
        caretOfPress = field->getTextIndexAt(e.getPosition());
}

void KeyboardFocusKeeper::mouseDrag(const juce::MouseEvent& e)
{
    // The user selects text: the field's own selection stands.
    if (auto* field = pressedField.getComponent();
        field != nullptr && e.eventComponent == field && field->getTextIndexAt(e.getPosition()) != caretOfPress)
        pressedField = nullptr;
}

bool KeyboardFocusKeeper::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (origin == kept.getComponent())
    {
        pressedField = nullptr; // the caret is the typing's now
        // Tab moves the focus on as the user asks: it is not taken back.
        const auto modifiers = key.getModifiers().withoutFlags(juce::ModifierKeys::shiftModifier);
        if (key.getKeyCode() == juce::KeyPress::tabKey && ! modifiers.isAnyModifierKeyDown())
            keep(nullptr);
        return false;
    }

    // A key that reached the kept component's window while the focus is elsewhere in it: the window
    // handed the focus back and the posted message that puts it right has not run yet (a busy loop
    // handles the window's events in one go). The key goes where the focus belongs.
    if (! keptCanTakeFocus() || kept->hasKeyboardFocus(false))
        return false;
    giveFocusBack();
    auto* peer = kept->getPeer();
    return kept->hasKeyboardFocus(false) && peer != nullptr && peer->handleKeyPress(key);
}

} // namespace tarvesh::ui_pro::controls
