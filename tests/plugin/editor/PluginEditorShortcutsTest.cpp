// The editor's keyboard shortcuts and the focus that lets them reach it.
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/ScopedDesktopWindow.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using juce::ModifierKeys;

// The modifier flags are kept as plain ints so a case can combine them with | and build a
// ModifierKeys from the sum.
constexpr int kControl = ModifierKeys::ctrlModifier;
constexpr int kShift = ModifierKeys::shiftModifier;
constexpr int kAlt = ModifierKeys::altModifier;

// The processor is declared before the editor, so it is built first and destroyed last, because
// the editor takes it at construction.
class PluginEditorShortcutsTest : public ::testing::Test
{
protected:
    // Each test starts with an empty undo history, so undo and redo act only on the transactions
    // the test makes itself.
    void SetUp() override { test_support::startWithEmptyUndoHistory(processor); }

    // Sets a parameter by its plain value through the notifying helper, as a control or host
    // would.
    void write(std::string_view id, float plainValue) { test_support::setPlainNotifying(processor, id, plainValue); }
    // Raw value of the band mid A makeup parameter, the one every shortcut case edits.
    float makeup() { return test_support::rawValue(processor, ids::bandMidAMakeupDb); }

    PluginProcessor processor;
    PluginEditor editor{ processor };
};

// The expected effect of one key press in the case table.
enum class Outcome
{
    Undo,
    Redo,
    Copy,
    Nothing, // handled, but nothing to do (a paste with an empty clipboard)
    Unhandled,
};

// Each case starts from makeup at 1 with one undone step waiting to be redone and an empty
// clipboard. It then presses one key and checks whether the editor handled it, the makeup value
// and the clipboard.
TEST_F(PluginEditorShortcutsTest, ControlWithZYCAndVByKeyCodeInEitherCase)
{
    struct Case
    {
        // The key code and the text character are set separately, so each case can check that the
        // editor matches the letter's key code in either case and ignores a control character in
        // the text.
        int keyCode;
        juce::juce_wchar text;
        int modifiers;
        Outcome outcome;
    };
    // With Control held X11 gives Z the text character 0x1A; the key code is the letter.
    const Case cases[] = {
        { 'z', 0x1A, kControl, Outcome::Undo },
        { 'Z', 'z', kControl, Outcome::Undo },
        { 'z', 'z', kControl | kAlt, Outcome::Undo },
        { 'Z', 0x1A, kControl | kShift, Outcome::Redo },
        { 'z', 'Z', kControl | kShift, Outcome::Redo },
        { 'y', 0x19, kControl, Outcome::Redo },
        { 'Y', 'Y', kControl | kShift, Outcome::Redo },
        { 'c', 0x03, kControl, Outcome::Copy },
        { 'C', 'C', kControl | kShift, Outcome::Copy },
        { 'v', 0x16, kControl, Outcome::Nothing },
        { 'V', 'v', kControl, Outcome::Nothing },
        { 'z', 'z', 0, Outcome::Unhandled },
        { 'Z', 'Z', kShift, Outcome::Unhandled },
        { 'y', 'y', kAlt, Outcome::Unhandled },
        { 'c', 'c', 0, Outcome::Unhandled },
        { 'v', 'v', 0, Outcome::Unhandled },
        { 'x', 0x18, kControl, Outcome::Unhandled },
        { 0x1A, 0x1A, kControl, Outcome::Unhandled },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String::toHexString(c.keyCode) + " text " + juce::String::toHexString((int) c.text) +
                     " modifiers " + juce::String(c.modifiers));
        // One step undone: both undo and redo have something to do.
        test_support::startWithEmptyUndoHistory(processor);
        // Cleared so that a copy left over from an earlier case cannot make the clipboard check
        // pass.
        editor.stateClipboard.reset();
        // Two transactions set makeup to 1 and then to 2. Recording after each write puts that
        // write into its own undo step.
        for (const float v : { 1.0f, 2.0f })
        {
            processor.undoManager.beginNewTransaction("Makeup");
            write(ids::bandMidAMakeupDb, v);
            recordPendingParameterChanges(processor.apvts);
        }
        // Undoing the second step leaves makeup at 1. From here an undo goes back to 0 and a redo
        // goes forward to 2.
        processor.undoManager.undo();
        ASSERT_FLOAT_EQ(makeup(), 1.0f);

        const bool handled = ui_pro::uitest::pressKey(editor, juce::KeyPress(c.keyCode, ModifierKeys(c.modifiers), c.text));
        EXPECT_EQ(handled, c.outcome != Outcome::Unhandled);
        // Worked values: Undo gives 0, Redo gives 2, and Copy, Nothing and Unhandled leave makeup
        // at 1.
        const float expectedMakeup = c.outcome == Outcome::Undo ? 0.0f : c.outcome == Outcome::Redo ? 2.0f : 1.0f;
        EXPECT_FLOAT_EQ(makeup(), expectedMakeup);
        // Only a copy fills the clipboard. A paste from the clipboard emptied earlier must leave
        // it empty.
        EXPECT_EQ(editor.stateClipboard.isEmpty(), c.outcome != Outcome::Copy);
        if (handled)
        {
            // After a handled key, the shell's redo button must already match the undo manager.
            EXPECT_EQ(editor.master.undoRedoControl.redoEnabled, processor.undoManager.canRedo()) << "not refreshed";
        }
    }
}

TEST_F(PluginEditorShortcutsTest, ControlVPastesTheCopiedState)
{
    write(ids::bandMidAMakeupDb, 6.0f);
    // Control+C copies the state with makeup at 6 into the editor's clipboard.
    ASSERT_TRUE(ui_pro::uitest::pressKey(editor, juce::KeyPress('c', ModifierKeys(kControl), 0x03)));
    write(ids::bandMidAMakeupDb, 0.0f);
    // The history is emptied after makeup goes back to 0, so any undo step seen after the paste
    // comes from the paste alone.
    test_support::startWithEmptyUndoHistory(processor);
    ASSERT_TRUE(ui_pro::uitest::pressKey(editor, juce::KeyPress('v', ModifierKeys(kControl), 0x16)));
    EXPECT_FLOAT_EQ(makeup(), 6.0f);
    EXPECT_EQ(processor.undoManager.getUndoDescription(), "Paste plugin state");
    EXPECT_TRUE(editor.master.undoRedoControl.undoEnabled);
}

TEST_F(PluginEditorShortcutsTest, ControlZWithinTheTreesWriteDelayUndoesTheLastEditAndKeepsTheRedo)
{
    // The first edit is recorded as its own step. The second is left pending on purpose.
    processor.undoManager.beginNewTransaction("First");
    write(ids::bandMidAMakeupDb, 3.0f);
    recordPendingParameterChanges(processor.apvts);
    processor.undoManager.beginNewTransaction("Second");
    write(ids::dryWetPct, 40.0f); // not yet written into the tree's state

    // Control+Z must undo the pending dry/wet write back to 100 and leave the recorded makeup of 3
    // alone.
    ASSERT_TRUE(ui_pro::uitest::pressKey(editor, juce::KeyPress('z', ModifierKeys(kControl), 0x1A)));
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::dryWetPct), 100.0f);
    EXPECT_FLOAT_EQ(makeup(), 3.0f);
    // Waiting past the delay checks that the delayed write of the undone value does not arrive
    // later as a new edit that clears the redo.
    ui_pro::uitest::pumpMessages(700); // longer than the tree's write delay
    ASSERT_TRUE(processor.undoManager.canRedo()) << "the redo was lost";
    // Control+Shift+Z redoes the dry/wet edit: it returns to 40 while makeup stays at 3.
    ASSERT_TRUE(ui_pro::uitest::pressKey(editor, juce::KeyPress('Z', ModifierKeys(kControl | kShift), 0x1A)));
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::dryWetPct), 40.0f);
    EXPECT_FLOAT_EQ(makeup(), 3.0f);
}

TEST_F(PluginEditorShortcutsTest, AClickLeavesTheFocusInTheEditorAndAFocusedTextFieldKeepsItsKeys)
{
    editor.setVisible(true);
    ui_pro::uitest::ScopedDesktopWindow window(editor);
    ASSERT_NE(window.getPeer(), nullptr);
    // The window must be mapped and hold the display's focus before a click can focus a part.
    ASSERT_TRUE(window.takeDisplayFocus());
    ui_pro::uitest::pumpMessages(50); // the display's focus events, which JUCE follows
    ASSERT_TRUE(window.getPeer()->isFocused());
    // All focus is cleared first, so the next check shows that the click gave the focus and not
    // some earlier state.
    juce::Component::unfocusAllComponents();
    ASSERT_FALSE(editor.hasKeyboardFocus(true));
    ui_pro::uitest::SimulatedMouse mouse(editor);
    // The chart takes no focus of its own: the editor, which wants it, does.
    const auto chart = editor.getLocalArea(&editor.chartA, editor.chartA.getLocalBounds());
    mouse.click(chart.getCentre().toFloat());
    EXPECT_TRUE(editor.hasKeyboardFocus(true));

    // A text field of the editor clicked into keeps the focus, and its Control+Z is its own.
    juce::TextEditor field;
    // The field covers x 10 to 210 and y 10 to 40, so the click at (50, 25) lands inside it.
    field.setBounds(10, 10, 200, 30);
    editor.addAndMakeVisible(field);
    mouse.click({ 50.0f, 25.0f });
    EXPECT_TRUE(field.hasKeyboardFocus(true));
    ui_pro::uitest::typeText(field, "abc");
    // A parameter edit is recorded after the typing, so the editor's own undo would have something
    // to undo if the key reached it.
    processor.undoManager.beginNewTransaction("Edit");
    write(ids::bandMidAMakeupDb, 3.0f);
    recordPendingParameterChanges(processor.apvts);
    // Makeup staying at 3 shows the editor did not take the key. The empty text shows the field
    // used it to undo its own typing.
    EXPECT_TRUE(ui_pro::uitest::pressKey(field, juce::KeyPress('z', ModifierKeys(kControl), 0x1A)));
    EXPECT_FLOAT_EQ(makeup(), 3.0f);
    EXPECT_TRUE(field.getText().isEmpty()) << "the field undid its typing";
    // Detaches the local field from the editor before the test ends.
    editor.removeChildComponent(&field);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
