// The header's undo/redo, copy/paste and A/B compare.
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using ShownSlot = ui_pro::controls::ABSlot;

// SetUp empties the undo history, so each test's steps are the only ones present. The processor is
// declared before the editor so it is built first and outlives it, and the control references are
// declared after the editor they point into.
class PluginEditorHeaderActionsTest : public ::testing::Test
{
protected:
    void SetUp() override { test_support::startWithEmptyUndoHistory(processor); }

    void write(std::string_view id, float plainValue) { test_support::setPlainNotifying(processor, id, plainValue); }
    float value(std::string_view id) { return test_support::rawValue(processor, id); }

    /// One edit in an undo step of its own, its change recorded.
    void editAsStep(const juce::String& name, std::string_view id, float plainValue)
    {
        processor.undoManager.beginNewTransaction(name);
        write(id, plainValue);
        // The tree otherwise records the change later from its timer, and without this flush the
        // step would be empty when undone.
        recordPendingParameterChanges(processor.apvts);
    }

    PluginProcessor processor;
    PluginEditor editor{ processor };
    ui_pro::controls::UndoRedoControl& undoRedo = editor.master.undoRedoControl;
    ui_pro::controls::CopyPasteControl& copyPaste = editor.master.copyPasteControl;
};

TEST_F(PluginEditorHeaderActionsTest, UndoAndRedoButtonsActOnTheProcessorsHistory)
{
    editAsStep("Makeup", ids::bandMidAMakeupDb, 3.0f);
    editor.refreshHeaderActionState();
    EXPECT_TRUE(undoRedo.undoEnabled);
    EXPECT_FALSE(undoRedo.redoEnabled);
    EXPECT_EQ(undoRedo.actions.undoLabel(), "Makeup");

    // Undo returns the makeup to its 0 dB default. The buttons update without another
    // refreshHeaderActionState call.
    undoRedo.actions.undo();
    EXPECT_FLOAT_EQ(value(ids::bandMidAMakeupDb), 0.0f);
    EXPECT_FALSE(undoRedo.undoEnabled) << "refreshed at once";
    EXPECT_TRUE(undoRedo.redoEnabled);
    EXPECT_EQ(undoRedo.actions.redoLabel(), "Makeup");

    undoRedo.actions.redo();
    EXPECT_FLOAT_EQ(value(ids::bandMidAMakeupDb), 3.0f);
    EXPECT_TRUE(undoRedo.undoEnabled);
    EXPECT_FALSE(undoRedo.redoEnabled);
}

TEST_F(PluginEditorHeaderActionsTest, UndoRightAfterAnEditUndoesThatEditAndKeepsTheRedo)
{
    editAsStep("First", ids::bandMidAMakeupDb, 3.0f);
    // The second edit's change is still held back by the tree (it writes it from a timer).
    processor.undoManager.beginNewTransaction("Second");
    write(ids::dryWetPct, 40.0f);

    // The undo reverts the pending second edit, taking dry/wet back to 100 and leaving the first
    // step's makeup at 3.
    undoRedo.actions.undo();
    EXPECT_FLOAT_EQ(value(ids::dryWetPct), 100.0f);
    EXPECT_FLOAT_EQ(value(ids::bandMidAMakeupDb), 3.0f) << "undid the step before";
    recordPendingParameterChanges(processor.apvts); // whatever the tree writes later
    // Recording the held-back change afterwards must not clear the redo that the undo created.
    ASSERT_TRUE(processor.undoManager.canRedo());
    undoRedo.actions.redo();
    EXPECT_FLOAT_EQ(value(ids::dryWetPct), 40.0f);
}

TEST_F(PluginEditorHeaderActionsTest, PasteIsAvailableOnlyAfterACopy)
{
    editor.refreshHeaderActionState();
    EXPECT_TRUE(copyPaste.copyEnabled);
    EXPECT_FALSE(copyPaste.pasteEnabled);
    EXPECT_EQ(copyPaste.getCopyLabel(), "Copy");
    EXPECT_EQ(copyPaste.getPasteLabel(), "Paste");
    // The clipboard holds the state text as UTF-8 bytes, and paste becomes available as soon as
    // anything is copied.
    copyPaste.triggerCopy();
    EXPECT_TRUE(copyPaste.pasteEnabled) << "refreshed at once";
    EXPECT_EQ(juce::String::fromUTF8(static_cast<const char*>(editor.stateClipboard.getData()),
                                     static_cast<int>(editor.stateClipboard.getSize())),
              juce::String(test_support::stateText(processor)));
}

TEST_F(PluginEditorHeaderActionsTest, APasteIsOneNamedStepThatUndoRestores)
{
    editor.loadPresetByIndex(6);
    write(ids::bandMidAMakeupDb, 5.0f);
    editor.copyCurrentStateToClipboard();
    const auto copied = test_support::stateText(processor);
    // After a reset and an emptied history, the paste must bring back preset 6 with the makeup
    // edit as one step.
    editor.resetToInit();
    test_support::startWithEmptyUndoHistory(processor);

    copyPaste.triggerPaste();
    EXPECT_EQ(test_support::stateText(processor), copied);
    EXPECT_EQ(editor.master.header.getPresetName(), processor.getProgramName(6));
    EXPECT_EQ(editor.master.presetSelector.getCurrentIndex(), 6);
    EXPECT_EQ(test_support::undoStepCount(processor), 1);
    EXPECT_EQ(processor.undoManager.getUndoDescription(), "Paste plugin state");

    // Undo returns to the init values: makeup 0 dB and the low band off.
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ(value(ids::bandMidAMakeupDb), 0.0f);
    EXPECT_FLOAT_EQ(value(ids::bandLowEnable), 0.0f);
}

TEST_F(PluginEditorHeaderActionsTest, AClipboardThatDoesNotParseChangesNothingAndNamesNothing)
{
    editor.loadPresetByIndex(3);
    test_support::startWithEmptyUndoHistory(processor);
    const auto before = test_support::stateText(processor);
    // None of the three texts loads, so the state, the history and the preset selection all stay
    // as they were.
    for (const char* text : { "not a state", "<VrelState version=\"999\"/>", "\x01\x02" })
    {
        SCOPED_TRACE(text);
        editor.stateClipboard.replaceAll(text, std::strlen(text));
        editor.pasteStateFromClipboard();
        EXPECT_EQ(test_support::stateText(processor), before);
        EXPECT_FALSE(processor.undoManager.canUndo());
        EXPECT_EQ(editor.master.presetSelector.getCurrentIndex(), 3);
    }
    write(ids::dryWetPct, 50.0f);
    recordPendingParameterChanges(processor.apvts);
    // A later edit is not folded into a paste step, so no named paste transaction was left open.
    EXPECT_NE(processor.undoManager.getUndoDescription(), "Paste plugin state");
}

TEST_F(PluginEditorHeaderActionsTest, BothSlotsStartWithTheOpeningStateAndEachKeepsItsOwn)
{
    auto& ab = *editor.master.abControl;
    EXPECT_EQ(editor.abSlotStates[0], editor.abSlotStates[1]);
    EXPECT_EQ(ab.currentSlot, ShownSlot::A);
    const auto opening = test_support::stateText(processor);

    // B starts with the opening state, so switching shows no change. The edit then belongs to B,
    // and switching back to A restores A's makeup of 0.
    ab.triggerSlot(ShownSlot::B);
    EXPECT_EQ(editor.activeAbSlot, ABSlot::B);
    EXPECT_EQ(test_support::stateText(processor), opening) << "B holds the opening state";

    write(ids::bandMidAMakeupDb, 4.0f);
    ab.triggerSlot(ShownSlot::A);
    EXPECT_EQ(editor.activeAbSlot, ABSlot::A);
    EXPECT_FLOAT_EQ(value(ids::bandMidAMakeupDb), 0.0f);

    // A preset loaded in A travels with A. B shows its own makeup of 4 and the init name, and A
    // brings back program 8 with its name and selector index.
    editor.loadPresetByIndex(8);
    ab.triggerSlot(ShownSlot::B);
    EXPECT_FLOAT_EQ(value(ids::bandMidAMakeupDb), 4.0f);
    EXPECT_EQ(editor.master.header.getPresetName(), "-- init --");
    ab.triggerSlot(ShownSlot::A);
    EXPECT_EQ(processor.getCurrentProgram(), 8);
    EXPECT_EQ(editor.master.presetSelector.getCurrentIndex(), 8);
    EXPECT_EQ(editor.master.header.getPresetName(), processor.getProgramName(8));
}

TEST_F(PluginEditorHeaderActionsTest, ChoosingTheActiveSlotDoesNothing)
{
    // Switching to the slot already active neither reloads a state nor changes the active slot.
    editor.switchAbSlot(ABSlot::B);
    write(ids::bandMidAMakeupDb, 4.0f);
    const auto slotB = editor.abSlotStates[1];
    editor.switchAbSlot(ABSlot::B);
    EXPECT_FLOAT_EQ(value(ids::bandMidAMakeupDb), 4.0f);
    EXPECT_EQ(editor.abSlotStates[1], slotB) << "the active slot was captured";
    EXPECT_EQ(editor.activeAbSlot, ABSlot::B);
}

TEST_F(PluginEditorHeaderActionsTest, ASlotSwitchJoinsTheUndoStepOpenNow)
{
    editor.switchAbSlot(ABSlot::B);
    write(ids::bandMidAMakeupDb, 4.0f);
    // The switch back to A comes before the new step, and the step stays open across the switch to
    // B. Its recorded changes then appear under the open step's name rather than a step of their
    // own.
    editor.switchAbSlot(ABSlot::A);
    processor.undoManager.beginNewTransaction("Open step");
    editor.switchAbSlot(ABSlot::B);
    recordPendingParameterChanges(processor.apvts);
    EXPECT_EQ(processor.undoManager.getUndoDescription(), "Open step");
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
