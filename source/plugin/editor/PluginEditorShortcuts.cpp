#include "plugin/editor/PluginEditor.h"

// The editor's keyboard shortcuts, all with the command key (Control on Linux).
namespace tarvesh::dunmeresaucebuscomp
{
bool PluginEditor::keyPressed(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (! modifiers.isCommandDown())
        return false;
    // The key code, not the text character: with Control held, X11 reports Z as the control
    // character 0x1A.
    switch (juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode())))
    {
        case 'Z':
            if (modifiers.isShiftDown())
                redoNextStep();
            else
                undoLastStep();
            break;
        case 'Y':
            redoNextStep();
            break;
        case 'C':
            copyCurrentStateToClipboard();
            break;
        case 'V':
            pasteStateFromClipboard();
            break;
        default:
            return false;
    }
    refreshHeaderActionState();
    return true;
}
} // namespace tarvesh::dunmeresaucebuscomp
