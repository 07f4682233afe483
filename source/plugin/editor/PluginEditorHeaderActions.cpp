#include "plugin/editor/PluginEditor.h"

#include "plugin/editor/bindings/ParameterUndoSteps.h"
#include "plugin/processor/PluginProcessor.h"

#include <limits>

// The header's undo/redo pair, copy/paste pair and A/B compare. Copy, paste and A/B keep the
// processor's state text in memory blocks of the editor; nothing goes to the system clipboard.
// Undo, redo, paste and an A/B switch are the user's edits: the host hears of the values they
// change as of knobs turned.
namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::ABControlActions;
using ui_pro::controls::CopyPasteActions;
using ui_pro::controls::UndoRedoActions;

constexpr const char* kPasteStepName = "Paste plugin state";

ui_pro::controls::ABSlot shownSlot(ABSlot slot)
{
    return slot == ABSlot::B ? ui_pro::controls::ABSlot::B : ui_pro::controls::ABSlot::A;
}

ABSlot editorSlot(ui_pro::controls::ABSlot slot)
{
    return slot == ui_pro::controls::ABSlot::B ? ABSlot::B : ABSlot::A;
}

std::size_t slotIndex(ABSlot slot)
{
    return slot == ABSlot::B ? 1u : 0u;
}

/// Loads a state text the processor wrote; a block too large to pass is not loaded. The
/// processor changes nothing for a text it cannot read.
void loadState(PluginProcessor& processor, const juce::MemoryBlock& state)
{
    if (state.isEmpty() || state.getSize() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return;
    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}
} // namespace

void PluginEditor::refreshHeaderActionState()
{
    master.undoRedoControl.refreshState();
    master.copyPasteControl.refreshState();
}

void PluginEditor::undoLastStep()
{
    moveThroughUndoHistory(true);
}

void PluginEditor::redoNextStep()
{
    moveThroughUndoHistory(false);
}

void PluginEditor::moveThroughUndoHistory(bool back)
{
    pluginProcessor.performUsersEdit([this, back] {
        pluginProcessor.recordPendingUndoSteps();
        auto& undoManager = pluginProcessor.undoManager;
        back ? undoManager.undo() : undoManager.redo();
    });
    syncPresetDisplayFromProcessorState(); // the step took its preset name back or forth too
    refreshHeaderActionState();
}

void PluginEditor::configureUndoRedoBindings()
{
    auto& undoManager = pluginProcessor.undoManager;
    UndoRedoActions actions;
    actions.canUndo = [&undoManager] { return undoManager.canUndo(); };
    actions.canRedo = [&undoManager] { return undoManager.canRedo(); };
    actions.undo = [this] { undoLastStep(); };
    actions.redo = [this] { redoNextStep(); };
    actions.undoLabel = [&undoManager] { return undoManager.getUndoDescription(); };
    actions.redoLabel = [&undoManager] { return undoManager.getRedoDescription(); };
    master.undoRedoControl.setActions(std::move(actions));
}

void PluginEditor::configureCopyPasteBindings()
{
    CopyPasteActions actions;
    actions.canCopy = [] { return true; };
    actions.canPaste = [this] { return ! stateClipboard.isEmpty(); };
    actions.copy = [this] {
        copyCurrentStateToClipboard();
        refreshHeaderActionState();
    };
    actions.paste = [this] {
        pasteStateFromClipboard();
        refreshHeaderActionState();
    };
    actions.copyLabel = [] { return juce::String("Copy"); };
    actions.pasteLabel = [] { return juce::String("Paste"); };
    master.copyPasteControl.setActions(std::move(actions));
}

void PluginEditor::copyCurrentStateToClipboard()
{
    stateClipboard.reset();
    pluginProcessor.getStateInformation(stateClipboard);
}

void PluginEditor::pasteStateFromClipboard()
{
    if (stateClipboard.isEmpty())
        return;
    // One undo step, and none (not even its name) when the text changes nothing.
    pluginProcessor.performUsersEdit([this] {
        performNamedUndoStep(pluginProcessor.apvts, kPasteStepName,
                             [this] { loadState(pluginProcessor, stateClipboard); });
    });
    syncPresetDisplayFromProcessorState();
}

void PluginEditor::configureAbCompareBindings()
{
    if (master.abControl == nullptr)
        return;
    // Both slots start with the state the editor opened on.
    pluginProcessor.getStateInformation(abSlotStates[0]);
    abSlotStates[1] = abSlotStates[0];
    activeAbSlot = ABSlot::A;

    ABControlActions actions;
    actions.activeSlot = [this] { return shownSlot(activeAbSlot); };
    actions.selectSlot = [this](ui_pro::controls::ABSlot slot) { switchAbSlot(editorSlot(slot)); };
    actions.isAvailable = [] { return true; };
    master.abControl->setActions(std::move(actions));
    master.abControl->setActiveSlot(ui_pro::controls::ABSlot::A);
}

void PluginEditor::switchAbSlot(ABSlot target)
{
    if (target == activeAbSlot)
        return;
    // The slot being left keeps its latest state. The load joins the undo step open now.
    pluginProcessor.performUsersEdit([this, target] {
        pluginProcessor.getStateInformation(abSlotStates[slotIndex(activeAbSlot)]);
        activeAbSlot = target;
        loadState(pluginProcessor, abSlotStates[slotIndex(target)]);
    });
    syncPresetDisplayFromProcessorState();
    refreshHeaderActionState();
}
} // namespace tarvesh::dunmeresaucebuscomp
