#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// Gives the component the keyboard focus when it is showing, and keeps the focus on it while
/// the window system hands its window's focus around, until the user moves on (see
/// KeyboardFocusKeeper). Message thread.
void giveKeyboardFocus(juce::Component& component);

/// Whether a focus the component lost only went around its window and is coming back to it: the
/// keeper still keeps the focus on the component and the focus is in the component's window now.
/// False once the user moved on or the window lost the focus. Message thread.
bool isKeyboardFocusComingBack(const juce::Component& component);

/// Keeps the keyboard focus where the user or a control put it last.
///
/// Inside a host's window the plug-in's window loses the focus at a press and gets it back: the
/// window manager focuses the host's top-level window, and the plug-in's window takes the focus
/// back as it handles the press. When that focus arrives, JUCE hands it to the component that
/// held it when the window lost it, not to the one the press has just focused, nor to the one a
/// control has just opened with the focus (a field, a pop-up). The keeper remembers the component
/// that holds the focus after each press, or that a control gave it to, and gives the focus back
/// to it whenever the focus lands elsewhere in the same window without the user moving on; a key
/// that reaches the window before that has happened goes to it too.
///
/// The user moves on with a press (the focus then stays where that press left it) or with Tab. A
/// component that is hidden, disabled or deleted is no longer kept, and a focus that left for
/// another window, or left the process, is not taken back.
///
/// A text field that selects all of its text when it gets the focus would select it all again
/// each time the window hands the focus back, also after a press into the field that already had
/// the keys, which places the caret in any text field. The keeper puts the caret back where such a
/// press put it, until the next key, press or drag.
///
/// One per process, created on first use, deleted at shutdown. Message thread.
class KeyboardFocusKeeper final : private juce::FocusChangeListener,
                                  private juce::MouseListener,
                                  private juce::KeyListener,
                                  public juce::DeletedAtShutdown
{
public:
    KeyboardFocusKeeper();
    ~KeyboardFocusKeeper() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(KeyboardFocusKeeper)

    /// Keeps the focus on the component from now on (nullptr: on nothing).
    void keep(juce::Component* component);
    /// The component kept now, or nullptr.
    juce::Component* getKeptComponent() const;

private:
    void globalFocusChanged(juce::Component* focused) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    /// Hears the keys of the kept component and, when no component inside used them, of its window.
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    /// Whether the kept component can still take the focus; forgets it when it cannot.
    bool keptCanTakeFocus();
    /// Gives the kept component the focus, and a text field its caret back where a press put it.
    void giveFocusBack();

    juce::Component::SafePointer<juce::Component> kept;
    juce::Component::SafePointer<juce::Component> keptWindow; ///< the kept component's top level
    /// The text field the last press went into while it had the keys, and where it put the caret.
    juce::Component::SafePointer<juce::TextEditor> pressedField;
    int caretOfPress = 0;
};

} // namespace tarvesh::ui_pro::controls
