// The factory programs in the header: rows, previous and next, the shown name and "Reset to
// Init" from the init button and the menu.
#include "plugin/editor/PluginEditor.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/processor/BandAutoGrIds.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/UndoHistory.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
namespace ids = param_ids;
using ui_pro::controls::PresetCategory;

// Fixture that starts every test with an empty undo history. Step counts and undo descriptions
// then come only from what the test itself does.
class PluginEditorPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override { test_support::startWithEmptyUndoHistory(processor); }

    // The selector's current index, which is -1 when no program is shown, as after a reset.
    int shownIndex() const { return editor.master.presetSelector.getCurrentIndex(); }

    /// The indexes of the rows marked current.
    std::vector<int> currentRows() const
    {
        // Indexes of every visible row flagged current. An empty vector means no row is marked.
        std::vector<int> current;
        for (const auto* row : editor.master.presetSelector.getVisibleRows())
            if (row->isCurrent)
                current.push_back(row->index);
        return current;
    }

    /// Parameters off their schema default, by name.
    juce::StringArray parametersOffDefault()
    {
        juce::StringArray off;
        // Compares each ranged parameter's normalised value with its normalised default, within
        // 1e-6. Parameters that are not ranged are skipped, and names are cut to 64 characters.
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
                if (std::abs(ranged->getValue() - ranged->getDefaultValue()) > 1.0e-6f)
                    off.add(ranged->getName(64));
        return off;
    }

    PluginProcessor processor;
    PluginEditor editor{ processor };
};

TEST_F(PluginEditorPresetsTest, ListsTheTwentyFactoryProgramsWithTheLoadedOneMarked)
{
    // Program 4 is loaded first so that its row is the one expected to be marked.
    editor.loadPresetByIndex(4);
    const auto& selector = editor.master.presetSelector;
    const auto rows = selector.getVisibleRows();
    ASSERT_EQ(rows.size(), 20u);
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        // Looks a row up by its program index. Every row must carry its program's name and the
        // same factory metadata, and none may be a favourite, recent or tagged.
        const auto* row = selector.findSelectablePreset(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name, processor.getProgramName(i));
        EXPECT_EQ(row->kind, PresetCategory::Factory);
        EXPECT_EQ(row->category, "Factory");
        EXPECT_EQ(row->author, "Tarvesh");
        EXPECT_EQ(row->mode, "Factory");
        EXPECT_EQ(row->description, "KestovaBusComp");
        EXPECT_FALSE(row->isFavourite);
        EXPECT_FALSE(row->isRecent);
        EXPECT_TRUE(row->tags.isEmpty());
    }
    // Exactly one row is marked, the loaded program 4.
    EXPECT_EQ(currentRows(), std::vector<int>{ 4 });
    EXPECT_EQ(processor.getCurrentProgram(), 4);
    EXPECT_EQ(selector.getPresetCount(), 20);
    EXPECT_EQ(selector.getDisplayName(), processor.getProgramName(4));
    // The selector's display name and the header's name both show program 4.
    EXPECT_EQ(editor.master.header.getPresetName(), processor.getProgramName(4));
}

TEST_F(PluginEditorPresetsTest, TheCurrentRowMarkFollowsTheSelectorNotAProgramChangeByTheHost)
{
    editor.loadPresetByIndex(3);
    // Changes the program on the processor directly, without going through the editor.
    processor.setCurrentProgram(7); // the host, behind the editor's back
    // Rebuilds the rows. The mark stays on the selector's 3, not the processor's 7.
    editor.refreshPresetRows();
    EXPECT_EQ(currentRows(), std::vector<int>{ 3 });
    // Opening the browser rebuilds the rows from the selector too.
    ASSERT_TRUE(editor.master.presetSelector.onRefreshRequested);
    editor.master.presetSelector.onRefreshRequested();
    EXPECT_EQ(currentRows(), std::vector<int>{ 3 });
}

TEST_F(PluginEditorPresetsTest, PreviousAndNextWrapAroundTheProgramsAndStartFromNone)
{
    auto& selector = editor.master.presetSelector;
    struct Case
    {
        int from; // -1: after a reset
        bool next;
        int expected;
    };
    // Wrapping over 20 programs: previous from 0 gives 19 and next from 19 gives 0. With nothing
    // shown after a reset (-1), previous goes to the last program (19) and next to the first (0).
    const Case cases[] = { { 0, false, 19 }, { 0, true, 1 }, { 19, true, 0 }, { 19, false, 18 },
                           { -1, false, 19 }, { -1, true, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
        if (c.from < 0)
            editor.resetToInit();
        else
            editor.loadPresetByIndex(c.from);
        // Confirms the start state: a reset shows -1, a load shows that program.
        ASSERT_EQ(shownIndex(), c.from);
        (c.next ? selector.onNext : selector.onPrevious)();
        EXPECT_EQ(shownIndex(), c.expected);
        // The processor's program, its display name and the row mark all follow the step.
        EXPECT_EQ(processor.getCurrentProgram(), c.expected);
        EXPECT_EQ(processor.getCurrentPresetDisplayName(), processor.getProgramName(c.expected));
        EXPECT_EQ(currentRows(), std::vector<int>{ c.expected });
    }
}

TEST_F(PluginEditorPresetsTest, TheBrowserLoadsAProgramAndIgnoresIndexesOutOfRange)
{
    editor.master.presetSelector.onPresetSelected(12);
    EXPECT_EQ(processor.getCurrentProgram(), 12);
    // State snapshot taken after the valid load of 12, to prove the out-of-range choices change
    // nothing.
    const auto before = test_support::stateText(processor);
    // -1 lies below the range, 20 is one past the last program and 1000 is far beyond it. Each
    // must leave the state text unchanged and the shown index at 12.
    for (const int index : { -1, 20, 1000 })
    {
        SCOPED_TRACE(index);
        editor.master.presetSelector.onPresetSelected(index);
        EXPECT_EQ(test_support::stateText(processor), before);
        EXPECT_EQ(shownIndex(), 12);
    }
}

TEST_F(PluginEditorPresetsTest, AProgramLoadJoinsTheUndoStepOpenNow)
{
    // The transaction is opened before the load, and the load joins it. Only one step exists
    // afterwards, and it keeps the name "Open step".
    processor.undoManager.beginNewTransaction("Open step");
    editor.loadPresetByIndex(2);
    EXPECT_EQ(test_support::undoStepCount(processor), 1);
    EXPECT_EQ(processor.undoManager.getUndoDescription(), "Open step");
}

TEST_F(PluginEditorPresetsTest, TheShownNameFollowsTheProcessorsDisplayName)
{
    const auto program4 = processor.getProgramName(4);
    struct Case
    {
        juce::String name;
        int index;
        juce::String shown;
    };
    // Blank names and any letter case of the init marker show "-- init --" with no index. A padded
    // copy of program 4's name is trimmed and matched to index 4. A lowercased copy does not
    // match, so it is shown as it stands with -1, as is any other name.
    const Case cases[] = {
        { "", -1, "-- init --" },
        { "   ", -1, "-- init --" },
        { "-- INIT --", -1, "-- init --" },
        { "  " + program4 + " ", 4, program4 },
        { program4.toLowerCase(), -1, program4.toLowerCase() },
        { "Someone's Own", -1, "Someone's Own" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Program 9 is loaded before each case, so every case has to move the index away from a
        // set value.
        editor.loadPresetByIndex(9);
        processor.setCurrentPresetDisplayName(c.name);
        // Reads the display name from the processor and updates the selector, header and rows from
        // it.
        editor.syncPresetDisplayFromProcessorState();
        EXPECT_EQ(shownIndex(), c.index);
        // The row count stays at 20 whatever name is shown.
        EXPECT_EQ(editor.master.presetSelector.getPresetCount(), 20);
        EXPECT_EQ(editor.master.presetSelector.getDisplayName(), c.shown);
        EXPECT_EQ(editor.master.header.getPresetName(), c.shown);
        // A row is marked only when the name matched a program.
        EXPECT_EQ(currentRows(), c.index < 0 ? std::vector<int>{} : std::vector<int>{ c.index });
    }
}

/// The ways to reset: the init button and the menu.
enum class ResetPath
{
    InitButton,
    Menu,
};

// Runs every reset test once for each ResetPath, on top of the presets fixture's processor and
// editor.
class PluginEditorResetTest : public PluginEditorPresetsTest, public ::testing::WithParamInterface<ResetPath>
{
protected:
    void trigger()
    {
        // The init button path calls the selector's onInit handler. The menu path triggers the
        // "reset" item, which must report that it was found. A failed ASSERT in this void helper
        // ends only trigger, not the test.
        if (GetParam() == ResetPath::InitButton)
            editor.master.presetSelector.onInit();
        else
            ASSERT_TRUE(editor.master.menuControl.triggerItem("reset"));
    }
};

TEST_P(PluginEditorResetTest, PutsEveryParameterToItsDefaultInOneNamedStep)
{
    // Far from the defaults: a program (outer bands on, crossovers moved), M/S, and every band
    // in Auto GR holding runtime offsets.
    editor.loadPresetByIndex(5);
    // Channel mode 2 is M/S, as the comment above says, and the lane B low/mid crossover is moved
    // to 400 Hz.
    test_support::setPlainNotifying(processor, ids::channelMode, 2.0f);
    test_support::setPlainNotifying(processor, ids::crossoverBLowMidHz, 400.0f);
    for (int lane = 0; lane < 2; ++lane)
        for (int band = 0; band < 3; ++band)
        {
            // Covers 2 lanes by 3 bands, six in all: Auto GR on, and runtime offsets stored
            // straight into the processor.
            test_support::setPlainNotifying(processor, detail::bandParameterIds(lane, band).autoGr, 1.0f);
            processor.runtimeThresholdOffsetDb[lane][band].store(-7.5f);
            processor.runtimeMakeupOffsetDb[lane][band].store(4.0f);
        }
    // The setup's own changes are cleared, so the reset is the only step counted below.
    test_support::startWithEmptyUndoHistory(processor);
    const auto before = test_support::stateText(processor);
    // A precondition: if nothing were off its default, the reset would prove nothing.
    ASSERT_FALSE(parametersOffDefault().isEmpty());

    trigger();
    // The reset itself brings every parameter to its default. The check is repeated after the pump
    // below.
    EXPECT_EQ(parametersOffDefault(), juce::StringArray());
    ui_pro::uitest::pumpMessages(120); // the processor's deferred notifications
    EXPECT_EQ(parametersOffDefault(), juce::StringArray()) << "a band's hand-off changed a value";
    // Both outer bands are off at their defaults, although program 5 had them on (the undo below
    // restores 1).
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandLowEnable), 0.0f);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandHighEnable), 0.0f);

    EXPECT_EQ(processor.getCurrentPresetDisplayName(), "-- init --");
    EXPECT_EQ(editor.master.header.getPresetName(), "-- init --");
    EXPECT_EQ(shownIndex(), -1);
    // The init button path leaves the selector with no rows (0). The menu path keeps the 20 rows
    // until the browser refreshes them.
    EXPECT_EQ(editor.master.presetSelector.getPresetCount(), GetParam() == ResetPath::InitButton ? 0 : 20);
    // The menu's reset leaves the rows to the browser's next opening.
    editor.master.presetSelector.onRefreshRequested();
    // After the refresh no row is marked.
    EXPECT_TRUE(currentRows().empty());

    // The whole reset is one step, named "Reset to Init". Undoing it restores M/S, the low band
    // and the 400 Hz crossover.
    EXPECT_EQ(test_support::undoStepCount(processor), 1);
    EXPECT_EQ(processor.undoManager.getUndoDescription(), "Reset to Init");
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::channelMode), 2.0f);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::bandLowEnable), 1.0f);
    EXPECT_FLOAT_EQ(test_support::rawValue(processor, ids::crossoverBLowMidHz), 400.0f);
}

TEST_P(PluginEditorResetTest, AResetThatChangesNothingLeavesNoStep)
{
    // A reset followed by a cleared history, so the reset below finds nothing to change.
    editor.resetToInit();
    test_support::startWithEmptyUndoHistory(processor);
    trigger();
    EXPECT_FALSE(processor.undoManager.canUndo());
    // A later real change, once recorded, must not land in a step named "Reset to Init". This
    // shows the reset left no such step open for later changes to join.
    test_support::setPlainNotifying(processor, ids::dryWetPct, 50.0f);
    recordPendingParameterChanges(processor.apvts);
    EXPECT_NE(processor.undoManager.getUndoDescription(), "Reset to Init");
}

TEST_P(PluginEditorResetTest, TheInitButtonRefreshesTheHeaderButtonsAtOnce)
{
    editor.loadPresetByIndex(5);
    // Refreshing before and after clearing the history makes the undo button start disabled.
    editor.refreshHeaderActionState();
    test_support::startWithEmptyUndoHistory(processor);
    editor.refreshHeaderActionState();
    ASSERT_FALSE(editor.master.undoRedoControl.undoEnabled);
    trigger();
    // The menu's reset leaves the buttons to the next refresh.
    EXPECT_EQ(editor.master.undoRedoControl.undoEnabled, GetParam() == ResetPath::InitButton);
}

// Names the instances "InitButton" and "Menu" instead of numbering them.
INSTANTIATE_TEST_SUITE_P(BothWays, PluginEditorResetTest, ::testing::Values(ResetPath::InitButton, ResetPath::Menu),
                         [](const ::testing::TestParamInfo<ResetPath>& path) {
                             return std::string(path.param == ResetPath::InitButton ? "InitButton" : "Menu");
                         });

TEST_F(PluginEditorPresetsTest, Gallery)
{
    editor.setSize(1440, 710);
    // Pictures of the first, a middle and the last program.
    for (const int program : { 0, 7, 19 })
    {
        editor.loadPresetByIndex(program);
        EXPECT_TRUE(ui_pro::uitest::writeGalleryPicture(editor, "PluginEditor", "preset-" + juce::String(program)));
    }
    // The browser is opened for one picture and closed again afterwards.
    editor.master.presetSelector.openBrowser();
    EXPECT_TRUE(ui_pro::uitest::writeGalleryPicture(editor, "PluginEditor", "preset-browser"));
    editor.master.presetSelector.closeBrowser();
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
