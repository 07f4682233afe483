// Changes the user makes in the editor that set many values at once (a preset, a reset, a paste,
// an A/B switch, undo and redo) reach the format wrapper as one edit of the user's, holding each
// value it changed once; what the host does itself (a program, a state, automation) is no edit.
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"
#include "support/WholeSetFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using Values = std::map<const juce::AudioProcessorParameter*, float>;

class PluginEditorUsersEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.addListener(&format);
        test_support::startWithEmptyUndoHistory(processor);
    }
    void TearDown() override { processor.removeListener(&format); }

    // Snapshots the normalised value of every parameter the processor exposes.
    Values values() const
    {
        Values now;
        for (const auto* parameter : processor.getParameters())
            now[parameter] = parameter->getValue();
        return now;
    }

    /// Forgets what the format saw so far.
    void forget()
    {
        // Clears every counter the assertions read, so only what follows the call is counted.
        format.sets.clear();
        format.edits.clear();
        format.editsBegun = 0;
        format.reportsOutsideSets = 0;
    }

    PluginProcessor processor;
    // The format is declared before the editor, so it outlives the editor's destruction and still
    // hears anything the editor reports while it closes.
    test_support::WholeSetFormat format;
    PluginEditor editor{ processor };
    // This reference is bound to a member of the editor, so it must be declared after editor.
    ui_pro::controls::PresetSelector& selector = editor.master.presetSelector;
};

struct EditorAction
{
    const char* name;
    // An empty std::function means no scene is needed; the loop tests for that before calling it.
    std::function<void(PluginEditor&)> before; ///< sets the scene; not looked at
    std::function<void(PluginEditor&)> act;
};

TEST_F(PluginEditorUsersEditTest, EachActionIsOneEditHoldingEveryValueItChangedOnce)
{
    // Opens a "Program" transaction, loads the preset and records the pending changes, which
    // leaves a complete step for the undo and redo rows.
    const auto programStep = [](PluginEditor& e, int program) {
        e.pluginProcessor.undoManager.beginNewTransaction("Program");
        e.loadPresetByIndex(program);
        recordPendingParameterChanges(e.pluginProcessor.apvts);
    };
    const EditorAction actions[] = {
        { "a preset from the browser", {}, [](PluginEditor& e) { e.master.presetSelector.onPresetSelected(4); } },
        { "the next preset", [](PluginEditor& e) { e.loadPresetByIndex(2); },
          [](PluginEditor& e) { e.master.presetSelector.onNext(); } },
        { "the previous preset", [](PluginEditor& e) { e.loadPresetByIndex(2); },
          [](PluginEditor& e) { e.master.presetSelector.onPrevious(); } },
        { "INIT", [](PluginEditor& e) { e.loadPresetByIndex(5); },
          [](PluginEditor& e) { e.master.presetSelector.onInit(); } },
        { "Reset to Init from the menu", [](PluginEditor& e) { e.loadPresetByIndex(5); },
          [](PluginEditor& e) { ASSERT_TRUE(e.master.menuControl.triggerItem("reset")); } },
        { "a paste",
          [](PluginEditor& e) {
              e.loadPresetByIndex(7);
              e.copyCurrentStateToClipboard();
              e.loadPresetByIndex(1);
          },
          [](PluginEditor& e) { e.pasteStateFromClipboard(); } },
        { "an A/B switch",
          [](PluginEditor& e) {
              e.switchAbSlot(ABSlot::B);
              e.loadPresetByIndex(9);
          },
          [](PluginEditor& e) { e.switchAbSlot(ABSlot::A); } },
        { "Control+V", [](PluginEditor& e) {
              e.loadPresetByIndex(11);
              e.copyCurrentStateToClipboard();
              e.resetToInit();
          },
          [](PluginEditor& e) { e.keyPressed(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0)); } },
        { "undo of a preset", [&](PluginEditor& e) { programStep(e, 3); }, [](PluginEditor& e) { e.undoLastStep(); } },
        { "redo of a preset",
          [&](PluginEditor& e) {
              programStep(e, 3);
              e.undoLastStep();
          },
          [](PluginEditor& e) { e.redoNextStep(); } },
        { "Control+Z of a reset",
          [](PluginEditor& e) {
              e.loadPresetByIndex(6);
              e.resetToInit();
          },
          [](PluginEditor& e) { e.keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)); } },
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE(action.name);
        // The state from earlier rows carries over. Each before brings the processor to a state
        // where the action is sure to change something.
        if (action.before)
            action.before(editor);
        const auto before = values();
        // Clearing after the snapshot keeps whatever before caused out of the counts.
        forget();

        action.act(editor);

        const auto after = values();
        // Exactly one begun edit and one recorded edit: the many value changes must not split into
        // several edits.
        ASSERT_EQ(format.editsBegun, 1);
        ASSERT_EQ(format.edits.size(), 1u);
        Values expected;
        // Only parameters whose normalised value differs go into the expected set. For example, if
        // the action moves two parameters, expected holds those two and nothing else.
        for (const auto& [parameter, value] : after)
            if (value != before.at(parameter))
                expected[parameter] = value;
        ASSERT_FALSE(expected.empty()) << "the scene left nothing for the action to change";
        Values reported;
        // emplace returns false for a parameter that is already present, which flags a value
        // reported twice within the one edit.
        for (const auto& write : format.edits.front().changed)
            EXPECT_TRUE(reported.emplace(write.parameter, write.normalisedValue).second)
                << write.parameter->getName(64) << " reported twice";
        EXPECT_EQ(reported, expected);
        // Every whole set the format saw must have come inside the edit, counted by setsInside.
        EXPECT_EQ(format.edits.front().setsInside, static_cast<int>(format.sets.size()))
            << "a whole set outside the edit would reach the host as the host's own";
        EXPECT_EQ(format.reportsOutsideSets, 0);
    }
}

TEST_F(PluginEditorUsersEditTest, AnActionThatChangesNothingReportsNothing)
{
    // Switching to B changes no value, yet it still counts as one edit of the user's, with an
    // empty changed list.
    editor.switchAbSlot(ABSlot::B); // B holds the state the editor opened on
    ASSERT_EQ(format.edits.size(), 1u);
    EXPECT_TRUE(format.edits.front().changed.empty());
}

TEST_F(PluginEditorUsersEditTest, WhatTheHostDoesIsNoEditOfTheUsers)
{
    const auto state = test_support::stateText(processor);
    processor.setCurrentProgram(8);
    test_support::loadText(processor, state);
    test_support::setPlainNotifying(processor, ids::outputTrimDb, -4.0f);
    EXPECT_EQ(format.editsBegun, 0);
    // The three host actions produce two whole sets and begin no edit.
    EXPECT_EQ(format.sets.size(), 2u);

    // A value another thread changes while the user's undo runs is not the user's.
    struct ChangeElsewhereOnce final : juce::AudioProcessorValueTreeState::Listener
    {
        explicit ChangeElsewhereOnce(PluginProcessor& p) : processor(p) {}
        void parameterChanged(const juce::String&, float) override
        {
            // std::exchange returns the old flag and sets it, so only the first callback starts
            // the other thread.
            if (std::exchange(done, true))
                return;
            // The other thread is joined inside the callback, so its input trim change happens
            // while the undo is still running.
            std::thread([this] { test_support::setPlainNotifying(processor, ids::inputTrimDb, 5.0f); }).join();
        }
        PluginProcessor& processor;
        bool done = false;
    } elsewhere(processor);
    // Records the host's -4 dB first, then makes a "Trim" step that takes output trim from -4 to
    // -9, so undoing it returns to -4.
    recordPendingParameterChanges(processor.apvts);
    processor.undoManager.beginNewTransaction("Trim");
    test_support::setPlainNotifying(processor, ids::outputTrimDb, -9.0f);
    recordPendingParameterChanges(processor.apvts);
    const auto outputId = juce::String(ids::outputTrimDb.data(), ids::outputTrimDb.size());
    // The listener is added only after the step exists, so it fires during the undo and not while
    // the step is being set up.
    processor.apvts.addParameterListener(outputId, &elsewhere);
    forget();
    editor.undoLastStep();
    // The listener is removed before elsewhere leaves scope at the end of the test.
    processor.apvts.removeParameterListener(outputId, &elsewhere);

    ASSERT_TRUE(elsewhere.done);
    ASSERT_EQ(format.edits.size(), 1u);
    const auto& changed = format.edits.front().changed;
    // Only output trim is reported as the user's. Input trim keeps the 5 dB set from the other
    // thread, because the undo did not take it back.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.front().parameter, &test_support::hostParameter(processor, ids::outputTrimDb));
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::outputTrimDb), -4.0f);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::inputTrimDb), 5.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
