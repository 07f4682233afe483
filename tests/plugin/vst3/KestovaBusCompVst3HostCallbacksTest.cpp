// The shipped VST3 module as hosts drive it through the VST3 interfaces: the edit controller runs
// on the host's threads only, holds the new values as soon as a host call that changes many of
// them returns (a program through the program parameter, a state loaded into the component and
// the controller), reports nothing the host set or loaded itself as an edit, and calls the host
// neither from a thread of its own nor after the host withdrew its handler or ended the plug-in.
// Two hosts: one that takes a restart for all values changed from inside its own calls (most
// hosts, JUCE's among them), and one that holds a lock there and would hang (Ardour 7), which
// hears of the values through the output parameter changes of its next process call.
#include "CheckingComponentHandler.h"
#include "RawVst3Plugin.h"

#include "ui_pro/support/XErrorTolerance.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
namespace
{
using Values = std::map<Steinberg::Vst::ParamID, double>;
using Restarts = CheckingComponentHandler::RestartsInsideCalls;
using SetDirty = CheckingComponentHandler::SetDirty;

struct Road
{
    const char* name;
    bool editorOpen;
    bool playing;
    Restarts restarts;
    SetDirty setDirty; ///< whether the host's handler offers IComponentHandler2
};

/// Where the editor at its first size (1440 x 710) shows what a user clicks: the header's buttons,
/// the preset name (which opens the preset browser) and, in the browser, the search field, the
/// factory collection, the third to fifth rows and the LOAD button.
struct EditorPoint
{
    int x;
    int y;
};
constexpr EditorPoint kInitButton{ 1044, 25 };
constexpr EditorPoint kPreviousButton{ 1084, 25 };
constexpr EditorPoint kPresetName{ 1154, 25 };
constexpr EditorPoint kNextButton{ 1224, 25 };
constexpr EditorPoint kUndoButton{ 1256, 25 };
constexpr EditorPoint kRedoButton{ 1288, 25 };
constexpr EditorPoint kSlotAButton{ 1318, 25 };
constexpr EditorPoint kSlotBButton{ 1349, 25 };
constexpr EditorPoint kCopyButton{ 1373, 25 };
constexpr EditorPoint kPasteButton{ 1391, 25 };
constexpr EditorPoint kBrowserSearchField{ 516, 83 };
constexpr EditorPoint kBrowserFactory{ 495, 194 };
constexpr EditorPoint kBrowserThirdRow{ 750, 251 };
constexpr EditorPoint kBrowserFourthRow{ 750, 277 };
constexpr EditorPoint kBrowserFifthRow{ 750, 302 };
constexpr EditorPoint kBrowserLoad{ 1302, 489 };

// Factory programs by the browser's order (A -> Z): "Mix Bus Glue" is the third of the three whose
// names hold "glue", "Console Drive Parallel" the fourth of all twenty.
constexpr int kMixBusGlueProgram = 1;
constexpr int kConsoleDriveParallelProgram = 15;

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

/// Values as the processor keeps them (floats): an output parameter change carries the float the
/// processor holds, the controller the double the host wrote.
std::map<Steinberg::Vst::ParamID, float> asStored(const Values& values)
{
    std::map<Steinberg::Vst::ParamID, float> stored;
    for (const auto& [id, value] : values)
        stored[id] = static_cast<float>(value);
    return stored;
}

RawVst3Plugin::Options optionsFor(Restarts restarts)
{
    RawVst3Plugin::Options options;
    if (restarts == Restarts::hang)
        options.hostName = "Ardour";
    return options;
}

bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/// A host's view of one plug-in: what it read back when told that all values changed, what came
/// as output parameter changes from the blocks it processed, what it set itself.
class HostedPlugin
{
public:
    HostedPlugin(Restarts restarts, bool playing, SetDirty setDirty = SetDirty::notOffered)
        : handler(restarts, setDirty), plugin(std::make_unique<RawVst3Plugin>(handler, optionsFor(restarts)))
    {
        EXPECT_TRUE(plugin->valid());
        plugin->setTransportPlaying(playing);
        plugin->startProcessing(256);
        handler.onValuesChanged = [this] { view = controllerValues(); };
        // An edit the plug-in reports goes to the processor with the next block, as hosts do.
        handler.onEdit = [this](Steinberg::Vst::ParamID id, double value) {
            view[id] = value;
            pendingChanges[id] = value;
        };
        view = controllerValues();
    }

    /// The values the controller gives.
    Values controllerValues()
    {
        Values values;
        for (auto id : plugin->parameterIds())
            values[id] = plugin->getParamNormalized(id);
        return values;
    }

    /// One block; its output parameter changes update the host's view.
    void process(const Values& changes = {})
    {
        for (const auto& [id, value] : plugin->process(changes))
            view[id] = value;
    }

    /// The program through the program parameter, as a host's preset menu does; the change also
    /// goes to the processor with the next block.
    void selectProgram(int program)
    {
        plugin->selectProgram(program);
        pendingChanges[plugin->programParameterId()] = plugin->programValue(program);
    }

    /// A host edit: the controller, and the processor through the next block.
    void edit(const std::string& title, double normalised)
    {
        const auto id = plugin->parameterId(title);
        plugin->setParamNormalized(id, normalised);
        view[id] = normalised;
        pendingChanges[id] = normalised;
    }

    /// The next block, with the host's changes since the last one.
    void processPending()
    {
        process(pendingChanges);
        pendingChanges.clear();
    }

    /// The controller shows the processor: loading the processor's own state into the controller
    /// (which copies the processor's values) changes none of its values.
    void expectControllerShowsTheProcessor()
    {
        const auto shown = controllerValues();
        plugin->setComponentState(plugin->getState());
        EXPECT_EQ(controllerValues(), shown);
    }

    CheckingComponentHandler handler;
    std::unique_ptr<RawVst3Plugin> plugin;
    Values view;
    Values pendingChanges;
};

class KestovaBusCompVst3HostCallbacksTest : public ::testing::TestWithParam<Road>
{
protected:
    void SetUp() override
    {
        if (GetParam().editorOpen)
        {
            if (!haveDisplay())
                GTEST_SKIP() << "no display";
            ui_pro::uitest::tolerateXErrors();
        }
        hosted = std::make_unique<HostedPlugin>(GetParam().restarts, GetParam().playing, GetParam().setDirty);
        ASSERT_TRUE(plugin().valid());
        ASSERT_GT(plugin().programCount(), 1);
        hosted->process();
        if (GetParam().editorOpen)
            plugin().openEditor();
        settle();
        hosted->handler.clear();
    }

    void TearDown() override { hosted.reset(); }

    RawVst3Plugin& plugin() { return *hosted->plugin; }
    CheckingComponentHandler& handler() { return hosted->handler; }
    bool hostTakesRestarts() const { return GetParam().restarts == Restarts::taken; }

    /// Lets the host's UI loop and its audio blocks run a little.
    void settle(int milliseconds = 100)
    {
        plugin().runUiLoopUntil(
            [this] {
                hosted->process();
                return false;
            },
            milliseconds);
    }

    /// Right after a host call that changed every value: the controller gives the new values, and
    /// a host that takes restarts inside its calls has been told so (and read them back there).
    void expectHostCallLeftTheNewValues(const Values& before, int reportsBefore)
    {
        const auto now = hosted->controllerValues();
        EXPECT_NE(now, before) << "the controller still gives the values from before";
        if (hostTakesRestarts())
        {
            EXPECT_GT(handler().valueChangeReports(), reportsBefore) << "the host was not told that all values changed";
            EXPECT_EQ(hosted->view, now);
        }
        else
        {
            EXPECT_EQ(handler().valueChangeReports(), reportsBefore);
        }
    }

    /// After the next block the host's view is the controller's: told within its call, or through
    /// the block's output parameter changes.
    void expectHostViewAfterNextBlock()
    {
        hosted->processPending();
        EXPECT_EQ(asStored(hosted->view), asStored(hosted->controllerValues()));
    }

    /// Whether a test that a sanitizer tree runs on half the roads runs on this one: the roads whose
    /// handler offers IComponentHandler2 (each host, editor and transport state among them).
    bool halfTheRoadsUnderSanitizers() const
    {
        return KBC_RAW_HOST_EVERY_ROAD || GetParam().setDirty == SetDirty::offered;
    }

    /// A user's click into the open editor, and a moment for the editor to take it.
    void click(EditorPoint point)
    {
        ASSERT_TRUE(plugin().clickEditor(point.x, point.y)) << "no editor window";
        settle(30);
    }

    /// The same click as a desktop delivers it (see RawVst3Plugin::clickEditorFocusingHost), handled:
    /// the editor's window holds the keyboard focus again, and what the press set off has run.
    void clickFocusingHost(EditorPoint point)
    {
        ASSERT_TRUE(plugin().clickEditorFocusingHost(point.x, point.y)) << "no editor window";
        ASSERT_TRUE(plugin().runUiLoopUntil([this] { return plugin().editorHoldsKeyboardFocus(); }))
            << "the editor's window never took the keyboard focus at the press";
        ui_pro::uitest::runReadyMessages();
    }

    std::unique_ptr<HostedPlugin> hosted;
};

TEST_P(KestovaBusCompVst3HostCallbacksTest, EveryProgramFromTheProgramParameter)
{
    for (int step = 1; step <= plugin().programCount(); ++step)
    {
        const int program = step % plugin().programCount(); // 1 .. last, then 0: each one a change
        SCOPED_TRACE(program);
        const auto before = hosted->controllerValues();
        const int reports = handler().valueChangeReports();
        hosted->selectProgram(program);
        expectHostCallLeftTheNewValues(before, reports);
        expectHostViewAfterNextBlock();
        hosted->expectControllerShowsTheProcessor();
    }
}

TEST_P(KestovaBusCompVst3HostCallbacksTest, AStateLoadedIntoComponentAndController)
{
    hosted->selectProgram(5);
    hosted->edit("Output Trim", 0.25);
    hosted->processPending();
    const auto saved = plugin().getState();
    const auto savedValues = hosted->controllerValues();

    hosted->selectProgram(11);
    hosted->processPending();
    const auto before = hosted->controllerValues();
    const int reports = handler().valueChangeReports();
    plugin().setState(saved);
    expectHostCallLeftTheNewValues(before, reports);
    EXPECT_EQ(hosted->controllerValues(), savedValues);
    expectHostViewAfterNextBlock();
    hosted->expectControllerShowsTheProcessor();
}

// Nothing a program leaves behind comes back over what the host did right after it: an edit, or a
// state it loaded. Many rounds, each with its own program.
TEST_P(KestovaBusCompVst3HostCallbacksTest, AnEditOrAStateRightAfterAProgramStands)
{
    const auto trim = plugin().parameterId("Output Trim");
    hosted->selectProgram(2);
    hosted->processPending();
    const auto state = plugin().getState();
    const auto stateValues = hosted->controllerValues();

    constexpr int kRounds = KBC_RAW_HOST_ROUNDS;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        const int program = 1 + round % (plugin().programCount() - 1);
        const double edited = 0.05 + 0.9 * static_cast<double>(round % 17) / 16.0;
        hosted->selectProgram(program);
        hosted->edit("Output Trim", edited);
        hosted->processPending();
        hosted->process();
        ASSERT_DOUBLE_EQ(plugin().getParamNormalized(trim), edited);
        ASSERT_FLOAT_EQ(static_cast<float>(hosted->view[trim]), static_cast<float>(edited));

        hosted->selectProgram(plugin().programCount() - program);
        plugin().setState(state);
        hosted->processPending();
        hosted->process();
        ASSERT_EQ(hosted->controllerValues(), stateValues);
        ASSERT_EQ(asStored(hosted->view), asStored(stateValues));
        if (round % 50 == 0)
            hosted->expectControllerShowsTheProcessor();
    }
    settle();
    EXPECT_EQ(hosted->controllerValues(), stateValues);
    hosted->expectControllerShowsTheProcessor();
}

// A switch the host left between two steps is put on the step the state keeps when the host
// saves, and the host hears of it: what it reads then is what it saved, and what it gets back.
TEST_P(KestovaBusCompVst3HostCallbacksTest, ASwitchBetweenStepsIsSavedAsTheHostReadsIt)
{
    const auto makeup = plugin().parameterId("Auto Makeup");
    hosted->edit("Auto Makeup", 0.3);
    hosted->processPending();
    const auto state = plugin().getState();
    EXPECT_EQ(plugin().getParamNormalized(makeup), 0.0);
    expectHostViewAfterNextBlock();
    EXPECT_EQ(hosted->view[makeup], 0.0);
    plugin().setState(state);
    EXPECT_EQ(plugin().getParamNormalized(makeup), 0.0);
}

// A host may hand the controller another handler, or withdraw it, at any time: from then on the
// one before hears nothing and is no longer held, and a new one gets what the first got.
TEST_P(KestovaBusCompVst3HostCallbacksTest, AHandlerWithdrawnOrReplaced)
{
    CheckingComponentHandler replacement(GetParam().restarts);
    replacement.onValuesChanged = [this] { hosted->view = hosted->controllerValues(); };
    plugin().setComponentHandler(&replacement);
    handler().withdrawn();
    EXPECT_EQ(handler().referencesHeld(), 0) << "the replaced handler is still held";

    const auto before = hosted->controllerValues();
    int reports = replacement.valueChangeReports();
    hosted->selectProgram(9);
    EXPECT_NE(hosted->controllerValues(), before);
    EXPECT_EQ(replacement.valueChangeReports() > reports, hostTakesRestarts());
    expectHostViewAfterNextBlock();
    const auto state = plugin().getState();
    const auto stateValues = hosted->controllerValues();

    plugin().setComponentHandler(nullptr);
    replacement.withdrawn();
    EXPECT_EQ(replacement.referencesHeld(), 0) << "the withdrawn handler is still held";
    hosted->selectProgram(4);
    EXPECT_NE(hosted->controllerValues(), stateValues);
    plugin().setState(state);
    EXPECT_EQ(hosted->controllerValues(), stateValues);
    settle();

    CheckingComponentHandler third(GetParam().restarts);
    plugin().setComponentHandler(&third);
    reports = third.valueChangeReports();
    hosted->selectProgram(13);
    EXPECT_EQ(third.valueChangeReports() > reports, hostTakesRestarts());
    settle();
    plugin().setComponentHandler(nullptr);
    third.withdrawn();
    EXPECT_EQ(third.referencesHeld(), 0);
}

// Opening, resizing and closing the editor while audio runs is nothing the host hears of.
TEST_P(KestovaBusCompVst3HostCallbacksTest, TheEditorOpenedResizedAndClosedReportsNothing)
{
    if (GetParam().editorOpen || !GetParam().playing || !hostTakesRestarts())
        GTEST_SKIP() << "opens the editor itself, while the transport plays; one host is enough";
    if (!haveDisplay())
        GTEST_SKIP() << "no display";
    ui_pro::uitest::tolerateXErrors();
    const auto before = hosted->view;
    for (int opening = 0; opening < 2; ++opening)
    {
        plugin().openEditor();
        settle();
        for (const auto& [width, height] : { std::pair{ 1216, 600 }, std::pair{ 1824, 900 }, std::pair{ 760, 375 } })
        {
            plugin().resizeEditor(width, height);
            settle();
        }
        plugin().closeEditor();
        settle();
    }
    EXPECT_TRUE(handler().callbacks().empty()) << handler().callbacks().front().name;
    EXPECT_EQ(hosted->view, before);
}

// A change the plug-in makes on a thread of its own (the channel listen it resets from its timer
// after the channel mode changed, while no editor puts that timer on the host's run loop) reaches
// the host as an output parameter change, never through the controller from that thread.
TEST_P(KestovaBusCompVst3HostCallbacksTest, AChangeOnAPluginThreadReachesTheHostAsOutput)
{
    if (GetParam().editorOpen)
        GTEST_SKIP() << "with the editor open the timer runs on the host's UI thread";
    const auto listen = plugin().parameterId("Channel Listen");
    hosted->edit("Channel Mode", 1.0); // M/S
    hosted->processPending();
    hosted->edit("Channel Listen", 0.5);
    hosted->processPending();
    hosted->edit("Channel Mode", 0.5); // L/R: the processor resets the channel listen
    hosted->processPending();
    EXPECT_TRUE(plugin().runUiLoopUntil([&] {
        hosted->process();
        return hosted->view[listen] == 0.0;
    })) << "the host never heard of the reset";
    EXPECT_TRUE(handler().callbacks().empty()) << handler().callbacks().front().name;
}

// A change the user makes in the editor that sets many values at once is the user's edit, as a
// knob turn is: each value it changed reaches the host once as beginEdit, performEdit and endEdit
// on the host's UI thread, outside the host's own calls, the controller holding the new value;
// nothing for a value that stayed; the host's handler is asked to mark its session changed where
// it offers IComponentHandler2; and no restart.
TEST_P(KestovaBusCompVst3HostCallbacksTest, EachEditorActionReachesTheHostAsTheUsersEdit)
{
    if (!GetParam().editorOpen)
        GTEST_SKIP() << "the user acts in the editor";
    if (!halfTheRoadsUnderSanitizers())
        GTEST_SKIP() << "a sanitizer tree runs this on half the roads";
    struct Action
    {
        const char* name;
        std::vector<EditorPoint> scene; ///< clicked first; not looked at
        std::vector<EditorPoint> clicks;
    };
    const Action actions[] = {
        { "INIT", { kNextButton }, { kInitButton } },
        { "the next preset", {}, { kNextButton } },
        { "the previous preset", { kNextButton, kNextButton }, { kPreviousButton } },
        { "a preset from the browser", {}, { kPresetName, kBrowserFactory, kBrowserFifthRow, kBrowserLoad } },
        { "an A/B switch", { kSlotBButton, kNextButton }, { kSlotAButton } },
        { "a paste", { kNextButton, kCopyButton, kNextButton }, { kPasteButton } },
        // INIT opens an undo step of its own (a program joins the one open); every program differs
        // from the defaults.
        { "undo of INIT", { kNextButton, kInitButton }, { kUndoButton } },
        { "redo of INIT", { kNextButton, kInitButton, kUndoButton }, { kRedoButton } },
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE(action.name);
        for (const auto point : action.scene)
            click(point);
        hosted->processPending();
        const auto before = hosted->controllerValues();
        handler().clear();
        for (std::size_t i = 0; i + 1 < action.clicks.size(); ++i)
            click(action.clicks[i]);
        ASSERT_TRUE(plugin().clickEditor(action.clicks.back().x, action.clicks.back().y));
        ASSERT_TRUE(plugin().runUiLoopUntil([&] {
            hosted->process();
            return hosted->controllerValues() != before;
        })) << "the controller never held new values";
        settle();

        const auto now = hosted->controllerValues();
        Values changed;
        for (const auto& [id, value] : now)
            if (value != before.at(id))
                changed[id] = value;
        std::map<Steinberg::Vst::ParamID, std::vector<std::string>> edits;
        Values performed;
        int dirtyMarks = 0;
        for (const auto& call : handler().callbacks())
        {
            if (call.name == "setDirty")
            {
                ++dirtyMarks;
                EXPECT_EQ(call.flags, 1);
                continue;
            }
            EXPECT_NE(call.name, "restartComponent") << "a restart for the user's edit";
            edits[call.id].push_back(call.name);
            if (call.name == "performEdit")
                performed[call.id] = call.value;
        }
        const std::vector<std::string> oneEdit{ "beginEdit", "performEdit", "endEdit" };
        for (const auto& [id, value] : changed)
        {
            EXPECT_EQ(edits[id], oneEdit) << "parameter " << id;
            EXPECT_EQ(performed[id], value) << "parameter " << id;
        }
        for (const auto& [id, calls] : edits)
            EXPECT_EQ(changed.count(id), 1u) << "an edit of parameter " << id << ", whose value stayed";
        EXPECT_EQ(dirtyMarks, GetParam().setDirty == SetDirty::offered ? 1 : 0);

        // The host's view follows the edits; handing them back to the processor changes nothing.
        // The controller's program parameter is the processor's program too (reading the state
        // back leaves it).
        EXPECT_EQ(hosted->view, now);
        hosted->processPending();
        EXPECT_EQ(hosted->controllerValues(), now);
        const double program = plugin().getParamNormalized(plugin().programParameterId());
        hosted->expectControllerShowsTheProcessor();
        EXPECT_EQ(plugin().getParamNormalized(plugin().programParameterId()), program);
    }
}

// A program the host chooses, a state it loads and a session it opens are its own: no edit, no
// mark of its session, also once the run loop and the blocks have run.
TEST_P(KestovaBusCompVst3HostCallbacksTest, WhatTheHostLoadsIsNoEditOfTheUsers)
{
    if (!halfTheRoadsUnderSanitizers())
        GTEST_SKIP() << "a sanitizer tree runs this on half the roads";
    hosted->selectProgram(7);
    hosted->processPending();
    const auto state = plugin().getState();
    hosted->selectProgram(2);
    hosted->processPending();
    settle();
    plugin().setState(state);
    hosted->processPending();
    settle();
    EXPECT_EQ(handler().editsAndDirtyMarks(), 0);

    HostedPlugin reopened(GetParam().restarts, GetParam().playing, GetParam().setDirty);
    reopened.plugin->setState(state);
    if (GetParam().editorOpen)
        reopened.plugin->openEditor();
    reopened.plugin->runUiLoopUntil(
        [&] {
            reopened.process();
            return false;
        },
        200);
    EXPECT_EQ(reopened.handler.editsAndDirtyMarks(), 0);
    EXPECT_EQ(reopened.controllerValues(), hosted->controllerValues());
}

// A state the host loads (a session opening) is where the editor's undo history starts: Control+Z
// right after it changes nothing and tells the host nothing; the user's own change after it
// undoes to the loaded values.
TEST_P(KestovaBusCompVst3HostCallbacksTest, UndoRightAfterTheHostLoadsChangesNothing)
{
    if (!GetParam().editorOpen)
        GTEST_SKIP() << "the user acts in the editor";
    if (!halfTheRoadsUnderSanitizers())
        GTEST_SKIP() << "a sanitizer tree runs this on half the roads";
    hosted->selectProgram(7);
    hosted->processPending();
    const auto state = plugin().getState();
    click(kNextButton); // a step of the user's before the load
    hosted->processPending();
    plugin().setState(state);
    hosted->processPending();
    settle(700); // longer than the parameter tree takes to record what it holds back
    const auto loaded = hosted->controllerValues();
    handler().clear();

    ASSERT_TRUE(plugin().pressControlKeyInEditor('z'));
    settle(300);
    EXPECT_EQ(handler().editsAndDirtyMarks(), 0);
    EXPECT_EQ(hosted->controllerValues(), loaded);
    hosted->expectControllerShowsTheProcessor();

    // The same key undoes the user's own change after the load, and then nothing more.
    click(kNextButton);
    ASSERT_TRUE(plugin().runUiLoopUntil([&] {
        hosted->process();
        return hosted->controllerValues() != loaded;
    })) << "the next preset changed nothing";
    ASSERT_TRUE(plugin().pressControlKeyInEditor('z'));
    EXPECT_TRUE(plugin().runUiLoopUntil([&] {
        hosted->process();
        return hosted->controllerValues() == loaded;
    })) << "Control+Z did not take the user's change back";
    ASSERT_TRUE(plugin().pressControlKeyInEditor('z'));
    settle(300);
    EXPECT_EQ(hosted->controllerValues(), loaded);
    hosted->expectControllerShowsTheProcessor();
}

// Typing into the preset browser's search field filters its list at each key, with the clicks and
// keys as a desktop delivers them: a click-to-focus window manager focuses the host's window at
// each press, and the keys go to the window holding the focus. The list is read by loading rows.
TEST_P(KestovaBusCompVst3HostCallbacksTest, TypingIntoTheBrowsersSearchFieldFiltersItsList)
{
    if (!GetParam().editorOpen)
        GTEST_SKIP() << "the user acts in the editor";
    if (!halfTheRoadsUnderSanitizers())
        GTEST_SKIP() << "a sanitizer tree runs this on half the roads";
    const auto program = [&] { return plugin().getParamNormalized(plugin().programParameterId()); };
    const auto typeIntoSearchField = [&](const char* text) {
        clickFocusingHost(kPresetName); // opens the browser
        clickFocusingHost(kBrowserSearchField);
        ASSERT_TRUE(plugin().typeAtFocus(text));
    };
    const auto doubleClickFocusingHost = [&](EditorPoint row) {
        clickFocusingHost(row);
        clickFocusingHost(row);
    };
    const auto loads = [&](int expected) {
        return plugin().runUiLoopUntil([&] {
            hosted->process();
            return program() == plugin().programValue(expected);
        });
    };
    const double before = program();
    ASSERT_NE(before, plugin().programValue(kMixBusGlueProgram));
    ASSERT_NE(before, plugin().programValue(kConsoleDriveParallelProgram));

    typeIntoSearchField("glue");
    settle();
    EXPECT_EQ(handler().editsAndDirtyMarks(), 0) << "typing a search is no edit";
    // Three rows: a fourth loads nothing, the third is the last of them.
    doubleClickFocusingHost(kBrowserFourthRow);
    doubleClickFocusingHost(kBrowserThirdRow);
    EXPECT_TRUE(loads(kMixBusGlueProgram)) << "the list was not filtered; the program's value went from " << before
                                           << " to " << program();

    // The search stays when the browser opens again; BackSpace takes it back letter by letter.
    typeIntoSearchField("\b\b\b\b");
    doubleClickFocusingHost(kBrowserFourthRow);
    EXPECT_TRUE(loads(kConsoleDriveParallelProgram)) << "the list is not whole again; the program's value is " << program();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, KestovaBusCompVst3HostCallbacksTest,
    ::testing::Values(Road{ "EditorClosedStopped", false, false, Restarts::taken, SetDirty::notOffered },
                      Road{ "EditorClosedPlaying", false, true, Restarts::taken, SetDirty::offered },
                      Road{ "EditorOpenStopped", true, false, Restarts::taken, SetDirty::notOffered },
                      Road{ "EditorOpenPlaying", true, true, Restarts::taken, SetDirty::offered },
                      Road{ "ArdourEditorClosedStopped", false, false, Restarts::hang, SetDirty::offered },
                      Road{ "ArdourEditorClosedPlaying", false, true, Restarts::hang, SetDirty::notOffered },
                      Road{ "ArdourEditorOpenStopped", true, false, Restarts::hang, SetDirty::offered },
                      Road{ "ArdourEditorOpenPlaying", true, true, Restarts::hang, SetDirty::notOffered }),
    [](const ::testing::TestParamInfo<Road>& road) { return std::string(road.param.name); });

// A host that gives the controller its handler only after connecting it (the framework does not
// offer the plug-in that handler) still hears of every program inside its call.
TEST(KestovaBusCompVst3HostCallbacksLateHandlerTest, EveryProgramFromTheProgramParameter)
{
    CheckingComponentHandler handler;
    RawVst3Plugin::Options options;
    options.order = RawVst3Plugin::HandlerOrder::afterConnecting;
    RawVst3Plugin plugin(handler, options);
    ASSERT_TRUE(plugin.valid());
    for (int step = 1; step <= plugin.programCount(); ++step)
    {
        const int program = step % plugin.programCount();
        SCOPED_TRACE(program);
        const int reports = handler.valueChangeReports();
        plugin.selectProgram(program);
        EXPECT_GT(handler.valueChangeReports(), reports) << "the host was not told that all values changed";
    }
}

// A host that takes no call back inside its own calls (Ardour) and hands the controller its
// handler after connecting it, or replaces it, then loads the controller's state: the framework's
// controller asks for a restart from inside that load, which must not reach the host's handler.
TEST(KestovaBusCompVst3HostCallbacksLateHandlerTest, AnArdourLikeHostGetsNoCallInsideItsOwnCalls)
{
    for (const bool replaced : { false, true })
    {
        SCOPED_TRACE(replaced ? "handler replaced" : "handler handed after connecting");
        CheckingComponentHandler first(Restarts::hang, SetDirty::offered);
        CheckingComponentHandler second(Restarts::hang, SetDirty::offered);
        RawVst3Plugin::Options options = optionsFor(Restarts::hang);
        if (!replaced)
            options.order = RawVst3Plugin::HandlerOrder::afterConnecting;
        RawVst3Plugin plugin(first, options);
        ASSERT_TRUE(plugin.valid());
        if (replaced)
        {
            plugin.setComponentHandler(&second);
            first.withdrawn();
        }
        const auto state = plugin.getState();
        plugin.setComponentState(state);
        plugin.setState(state);
        plugin.selectProgram(3);
        plugin.setComponentState(plugin.getState());
        CheckingComponentHandler third(Restarts::hang, SetDirty::offered);
        plugin.setComponentHandler(&third);
        plugin.setComponentState(state);
        plugin.setState(state);
        EXPECT_EQ(first.valueChangeReports() + second.valueChangeReports() + third.valueChangeReports(), 0);
        plugin.setComponentHandler(nullptr);
    }
}

// Ending the plug-in right after a program or a state, with whatever it still had to tell the
// host (output changes of a block that never comes): no call reaches the host after it withdrew
// its handler, nothing runs on memory the ending freed (AddressSanitizer), and the module unloads.
TEST(KestovaBusCompVst3HostCallbacksTeardownTest, EndingWithReportsPending)
{
    struct Ending
    {
        Restarts restarts;
        bool editor;
    };
    for (const auto ending : { Ending{ Restarts::taken, false }, Ending{ Restarts::hang, false },
                               Ending{ Restarts::taken, true }, Ending{ Restarts::hang, true } })
    {
        if (ending.editor && !haveDisplay())
            continue;
        ui_pro::uitest::tolerateXErrors();
        HostedPlugin hosted(ending.restarts, true);
        hosted.process();
        if (ending.editor)
            hosted.plugin->openEditor();
        hosted.selectProgram(6);
        hosted.plugin->setState(hosted.plugin->getState());
        hosted.selectProgram(3);
        if (ending.editor)
            hosted.plugin->closeEditor();
        hosted.plugin->setComponentHandler(nullptr);
        hosted.handler.withdrawn();
        EXPECT_EQ(hosted.handler.referencesHeld(), 0);
        hosted.plugin->unload();
    }
}

// Two instances on one host thread, one driven from inside the other's call back to the host:
// neither takes the other's calls for its own.
TEST(KestovaBusCompVst3HostCallbacksTwoInstancesTest, AProgramChosenInsideTheOthersReport)
{
    HostedPlugin first(Restarts::taken, true);
    HostedPlugin second(Restarts::taken, true);
    bool chooseInside = true;
    first.handler.onValuesChanged = [&] {
        first.view = first.controllerValues();
        if (chooseInside)
        {
            chooseInside = false;
            second.selectProgram(8);
        }
    };
    const auto secondBefore = second.controllerValues();
    const int secondReports = second.handler.valueChangeReports();
    first.selectProgram(12);
    EXPECT_FALSE(chooseInside);
    EXPECT_GT(second.handler.valueChangeReports(), secondReports);
    EXPECT_NE(second.controllerValues(), secondBefore);
    EXPECT_EQ(second.view, second.controllerValues());
    EXPECT_EQ(first.view, first.controllerValues());
    first.processPending();
    second.processPending();
    first.expectControllerShowsTheProcessor();
    second.expectControllerShowsTheProcessor();

    // And the programs are the ones chosen: each instance alone gives the same values.
    HostedPlugin alone(Restarts::taken, true);
    alone.selectProgram(8);
    EXPECT_EQ(alone.controllerValues(), second.controllerValues());
    alone.selectProgram(12);
    EXPECT_EQ(alone.controllerValues(), first.controllerValues());
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
