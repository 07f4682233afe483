// What undo and redo in the editor take back: only what happened since the host last loaded a
// state, and with the values the preset name and program that went with them.
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoopSteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using juce::ModifierKeys;

/// Longer than the parameter tree's slowest timer step: whatever it holds back is recorded.
constexpr int kTreeRecordsEverythingMs = 600;

/// The state a session was saved with: a factory preset with one value changed after it.
std::string savedSessionState()
{
    // A separate processor builds the saved state, so the processor under test starts with no undo
    // history of its own. The text holds program 5 with one band makeup value changed after it, so
    // after the load the display name is program 5's while the values differ from that factory
    // preset.
    PluginProcessor saved;
    saved.setCurrentProgram(5);
    test_support::setPlainNotifying(saved, ids::bandMidAMakeupDb, 4.5f);
    return test_support::stateText(saved);
}

/// One of the user's edits in an undo step of its own, recorded at once.
void usersOwnStep(PluginProcessor& processor, std::string_view id, float plainValue)
{
    // Anything still held back is recorded first, so it stays in the earlier transaction and not
    // in this step. The second call records the new value at once instead of leaving it to a
    // timer.
    processor.recordPendingUndoSteps();
    processor.undoManager.beginNewTransaction("Edit");
    test_support::setPlainNotifying(processor, id, plainValue);
    processor.recordPendingUndoSteps();
}

// Sends the key with Control held, plus any extra modifier such as Shift for redo. It returns
// pressKey's result, and every caller expects that to be true.
bool pressWithControl(PluginEditor& editor, int key, ModifierKeys::Flags extra = ModifierKeys::noModifiers)
{
    return ui_pro::uitest::pressKey(editor, juce::KeyPress(key, ModifierKeys(ModifierKeys::ctrlModifier | extra), 0));
}

struct HostLoadCase
{
    // This is used both as the printed parameter and as the gtest case suffix, so it must be a
    // valid identifier and unique among the rows.
    const char* name;
    // When false, the editor is built only after the load and the message loop have run. The
    // checks then read a freshly made editor's view of the history.
    bool editorOpenDuringLoad;
    bool earlierStep;   ///< the user changed something before the load
    bool fromHostThread; ///< the host loads on a thread of its own, not the message thread
};

// gtest calls this to print the parameter in failure messages instead of dumping its bytes.
void PrintTo(const HostLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class UndoAfterHostLoad : public ::testing::TestWithParam<HostLoadCase>
{
};

TEST_P(UndoAfterHostLoad, StartsTheHistoryAndNoUndoTakesItBack)
{
    const auto& c = GetParam();
    // The state text is built before the processor under test exists, so building it records
    // nothing in that processor's history.
    const auto loaded = savedSessionState();
    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor;
    if (c.editorOpenDuringLoad)
        editor = std::make_unique<PluginEditor>(processor);
    if (c.earlierStep)
        usersOwnStep(processor, ids::dryWetPct, 30.0f);

    // The thread is joined at once, so the load has finished before the message loop runs.
    if (c.fromHostThread)
        std::thread([&] { test_support::loadText(processor, loaded); }).join();
    else
        test_support::loadText(processor, loaded);
    // The loop runs longer than the tree's slowest timer step, so anything the tree still held
    // back is recorded before canUndo is checked. Without this, a late record could make undo
    // possible only after the asserts had passed.
    ui_pro::uitest::runMessageLoopSteps(kTreeRecordsEverythingMs);
    if (editor == nullptr)
        editor = std::make_unique<PluginEditor>(processor);

    auto& undoRedo = editor->master.undoRedoControl;
    // The header is refreshed before its flags are read, so undoEnabled and redoEnabled follow the
    // manager's state after the load.
    editor->refreshHeaderActionState();
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_FALSE(processor.undoManager.canRedo());
    EXPECT_FALSE(undoRedo.undoEnabled);
    EXPECT_FALSE(undoRedo.redoEnabled);

    // Both the button and Control+Z run with nothing to undo. The key still counts as handled, and
    // the state text must stay equal to the loaded text.
    undoRedo.actions.undo();
    EXPECT_TRUE(pressWithControl(*editor, 'z'));
    EXPECT_EQ(test_support::stateText(processor), loaded) << "nothing to undo";
    // The loaded program's name must also survive the undo that does nothing.
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), processor.getProgramName(5));

    // The user's own step undoes to the loaded values and no further.
    usersOwnStep(processor, ids::inputTrimDb, -6.0f);
    // Undoing the user's trim step gives exactly the loaded text, and the load leaves no step
    // beneath it to undo.
    EXPECT_TRUE(pressWithControl(*editor, 'z'));
    EXPECT_EQ(test_support::stateText(processor), loaded);
    EXPECT_FALSE(processor.undoManager.canUndo());
    // A further undo from the button changes nothing, and the trim step stays available to redo.
    undoRedo.actions.undo();
    EXPECT_EQ(test_support::stateText(processor), loaded);
    EXPECT_TRUE(processor.undoManager.canRedo());
}

// The rows cover six combinations of the three flags. The lambda names each generated test after
// its name field.
INSTANTIATE_TEST_SUITE_P(
    EveryWay, UndoAfterHostLoad,
    ::testing::Values(HostLoadCase{ "EditorOpenEarlierStepMessageThread", true, true, false },
                      HostLoadCase{ "EditorOpenEarlierStepHostThread", true, true, true },
                      HostLoadCase{ "EditorOpenFreshHostThread", true, false, true },
                      HostLoadCase{ "EditorOpenedAfterEarlierStepMessageThread", false, true, false },
                      HostLoadCase{ "EditorOpenedAfterFreshMessageThread", false, false, false },
                      HostLoadCase{ "EditorOpenedAfterEarlierStepHostThread", false, true, true }),
    [](const auto& row) { return std::string(row.param.name); });

/// What shows and what is saved of the preset: the header's name, the selector's current row, the
/// processor's name and program, the saved state's preset id.
struct ShownPreset
{
    juce::String header;
    // -1 is the row value used before any index has been read.
    int selectorRow = -1;
    juce::String displayName;
    int program = 0;
    std::string savedPresetId;
    // Compares member by member, so a difference in a single field, such as the header alone,
    // fails the check.
    bool operator==(const ShownPreset&) const = default;
};

void PrintTo(const ShownPreset& s, std::ostream* os)
{
    *os << "header \"" << s.header << "\", row " << s.selectorRow << ", name \"" << s.displayName << "\", program "
        << s.program << ", saved id \"" << s.savedPresetId << "\"";
}

class PluginEditorUndoHistoryTest : public ::testing::Test
{
protected:
    // Each test starts from an empty history, so canUndo and the step counts depend only on what
    // the test itself does.
    void SetUp() override { test_support::startWithEmptyUndoHistory(processor); }

    // Gathers the five views from the editor and the processor. The saved id comes from parsing
    // the state chunk as XML, and it is "?" when the chunk does not parse, so the comparison fails
    // instead of dereferencing null.
    ShownPreset shown()
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation(chunk);
        const auto xml = juce::parseXML(chunk.toString());
        return { editor.master.header.getPresetName(), editor.master.presetSelector.getCurrentIndex(),
                 processor.getCurrentPresetDisplayName(), processor.getCurrentProgram(),
                 xml != nullptr ? xml->getStringAttribute("preset_id").toStdString() : std::string("?") };
    }

    // The processor is declared before the editor because members are built in declaration order
    // and the editor takes the processor by reference.
    PluginProcessor processor;
    PluginEditor editor{ processor };
};

struct PresetAction
{
    const char* name;
    // startProgram picks between loadPresetByIndex and resetToInit before the action runs.
    int startProgram; ///< loaded in an earlier step; -1 for none ("-- init --")
    std::function<void(PluginEditor&)> act;
    std::function<void(PluginEditor&)> undo;
    std::function<void(PluginEditor&)> redo;
};

TEST_F(PluginEditorUndoHistoryTest, UndoAndRedoBringBackThePresetNameAndProgramWithTheValues)
{
    const auto undoButton = [](PluginEditor& e) { e.master.undoRedoControl.actions.undo(); };
    const auto redoButton = [](PluginEditor& e) { e.master.undoRedoControl.actions.redo(); };
    // ASSERT_TRUE inside a lambda returns only from the lambda, not from the test, so a failed key
    // press is reported and the loop goes on.
    const auto undoKey = [](PluginEditor& e) { ASSERT_TRUE(pressWithControl(e, 'z')); };
    const auto redoKey = [](PluginEditor& e) { ASSERT_TRUE(pressWithControl(e, 'z', ModifierKeys::shiftModifier)); };
    // The rows mix the button and the key for undo and redo, so both paths are exercised for each
    // kind of preset change.
    const PresetAction actions[] = {
        { "a preset from the browser", 4, [](PluginEditor& e) { e.master.presetSelector.onPresetSelected(9); },
          undoButton, redoButton },
        { "a preset from the browser with none before", -1,
          [](PluginEditor& e) { e.master.presetSelector.onPresetSelected(9); }, undoKey, redoKey },
        { "the next preset", 4, [](PluginEditor& e) { e.master.presetSelector.onNext(); }, undoKey, redoButton },
        { "the previous preset", 4, [](PluginEditor& e) { e.master.presetSelector.onPrevious(); }, undoButton,
          redoKey },
        { "INIT", 4, [](PluginEditor& e) { e.master.triggerInitAction(); }, undoButton, redoButton },
        { "Reset to Init from the menu", 12,
          [](PluginEditor& e) { ASSERT_TRUE(e.master.menuControl.triggerItem("reset")); }, undoKey, redoKey },
    };
    // The fixture's history builds up across the rows. Each row closes what came before in a
    // transaction of its own, so the row's undo reaches only its action.
    for (const auto& action : actions)
    {
        SCOPED_TRACE(action.name);
        if (action.startProgram >= 0)
            editor.loadPresetByIndex(action.startProgram);
        else
            editor.resetToInit();
        // What came before is a step of its own.
        processor.recordPendingUndoSteps();
        // Without a new transaction here, the starting load and the action could share one step,
        // and undo would go back past before.
        processor.undoManager.beginNewTransaction();
        const auto before = shown();
        const auto stateBefore = test_support::stateText(processor);

        action.act(editor);
        const auto after = shown();
        const auto stateAfter = test_support::stateText(processor);
        // This guard makes sure the later equality checks can tell the two states apart.
        ASSERT_FALSE(after == before) << "the action changed the preset";

        // Undo, redo and then undo again show that the step goes both ways more than once. Each
        // time it brings back the name, selector row, program and saved id together with the
        // values.
        action.undo(editor);
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(test_support::stateText(processor), stateBefore) << "values and name together";
        action.redo(editor);
        EXPECT_EQ(shown(), after);
        EXPECT_EQ(test_support::stateText(processor), stateAfter);
        action.undo(editor);
        EXPECT_EQ(shown(), before);
    }
}

TEST_F(PluginEditorUndoHistoryTest, UndoingAPasteBringsBackTheNameFromBeforeIt)
{
    // Program 7 is copied, then program 2 is loaded on top, so the paste puts back 7's values and
    // name over 2.
    editor.loadPresetByIndex(7);
    editor.copyCurrentStateToClipboard();
    editor.loadPresetByIndex(2);
    processor.recordPendingUndoSteps();
    processor.undoManager.beginNewTransaction();

    editor.pasteStateFromClipboard();
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), processor.getProgramName(7));
    // The paste must add exactly one step, with its own description, on top of the step for the
    // program before it.
    EXPECT_EQ(test_support::undoStepCount(processor), 2) << "the program before and the paste";
    EXPECT_EQ(processor.undoManager.getUndoDescription(), "Paste plugin state");

    editor.master.undoRedoControl.actions.undo();
    // After the undo, the processor's name and program, the header and the selector row all go
    // back to program 2, not to 7 or to no program.
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), processor.getProgramName(2));
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    EXPECT_EQ(editor.master.header.getPresetName(), processor.getProgramName(2));
    EXPECT_EQ(editor.master.presetSelector.getCurrentIndex(), 2);
}

TEST_F(PluginEditorUndoHistoryTest, AHostProgramOnItsOwnThreadJoinsTheOpenStepWithItsName)
{
    editor.loadPresetByIndex(3);
    processor.recordPendingUndoSteps();
    processor.undoManager.beginNewTransaction();

    // The host sets the program from a thread of its own, joined before the loop runs.
    std::thread([&] { processor.setCurrentProgram(8); }).join();
    ui_pro::uitest::runMessageLoopSteps(kTreeRecordsEverythingMs);
    // Unlike a state load, a program change does not clear the history. It joins the transaction
    // opened above, so a single undo goes back to program 3.
    ASSERT_TRUE(processor.undoManager.canUndo()) << "a program is no load: it stays undoable";
    editor.master.undoRedoControl.actions.undo();
    EXPECT_EQ(processor.getCurrentPresetDisplayName(), processor.getProgramName(3));
    EXPECT_EQ(processor.getCurrentProgram(), 3);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
