#include "plugin/PluginEditor.h"

// Steps of construction and of the refresh whose work is not done yet: the refresh cycle, the
// chart and overlay bindings, the header actions and keyboard shortcuts, presets, reset and the
// header menu. Each is called where it belongs and does nothing for now.
namespace tarvesh::dunmeresaucebuscomp
{
bool PluginEditor::keyPressed(const juce::KeyPress&)
{
    return false;
}

void PluginEditor::configurePresetBindings()
{
}

void PluginEditor::configureUndoRedoBindings()
{
}

void PluginEditor::configureCopyPasteBindings()
{
}

void PluginEditor::configureAbCompareBindings()
{
}

void PluginEditor::configureMenuBindings()
{
}

void PluginEditor::refreshPresetRows()
{
}

void PluginEditor::syncPresetDisplayFromProcessorState()
{
}

void PluginEditor::copyCurrentStateToClipboard()
{
}

void PluginEditor::pasteStateFromClipboard()
{
}

void PluginEditor::switchAbSlot(ABSlot)
{
}

void PluginEditor::loadPresetByIndex(int)
{
}

void PluginEditor::resetToInit()
{
}

void PluginEditor::refreshMenuItems()
{
}
} // namespace tarvesh::dunmeresaucebuscomp
