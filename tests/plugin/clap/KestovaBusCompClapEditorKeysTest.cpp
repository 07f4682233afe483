#include "ClapTestHost.h"
#include "X11HostWindow.h"

#include "plugin/support/X11EditorInput.h"

#include "parameters/VrelParameterIds.h"
#include "parameters/VrelStateSerializer.h"
#include "plugin/clap/ClapParameterIdentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// The product's editor in a host window, driven by X11 input events sent to the editor's own
// window, as a desktop delivers a user's clicks and keys.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
namespace
{
namespace ids = param_ids;
using test_support::X11EditorInput;

// Header buttons of the editor at its first size, 1440 x 710 (the shell's canvas scaled by
// 710 / 951): the preset selector's next button and its INIT button.
constexpr int kNextButtonX = 1224;
constexpr int kInitButtonX = 1044;
constexpr int kHeaderButtonY = 25;

// The THRESHOLD knob's value text in the bottom panel at the same size.
constexpr int kThresholdValueX = 623;
constexpr int kThresholdValueY = 613;

// The preset name in the header (it opens the preset browser) and, in the browser, the search
// field and the third and fourth rows.
constexpr int kPresetNameX = 1154;
constexpr int kBrowserSearchFieldX = 516;
constexpr int kBrowserSearchFieldY = 83;
constexpr int kBrowserRowX = 750;
constexpr int kBrowserThirdRowY = 251;
constexpr int kBrowserFourthRowY = 277;

/// The shipped editor shown at its first size in a host's top-level window.
class KestovaBusCompClapEditorKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! parent.isOpen() || ! input.isOpen())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(host.create(ClapModule::require(KBC_KESTOVA_CLAP_PATH)));
        ASSERT_TRUE(gui().create(plugin(), CLAP_WINDOW_API_X11, false));
        created = true;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        ASSERT_TRUE(gui().get_size(plugin(), &width, &height));
        ASSERT_EQ(width, 1440u);
        ASSERT_EQ(height, 710u);
        ASSERT_TRUE(gui().set_parent(plugin(), &window));
        ASSERT_TRUE(gui().show(plugin()));
        ASSERT_TRUE(host.runLoopUntil([this] { return (editorWindow = input.editorWindowIn(window.x11)) != 0; }));
        host.runLoopFor(std::chrono::milliseconds(100));
    }

    void TearDown() override
    {
        if (! created)
            return;
        gui().destroy(plugin());
        host.runLoopFor(std::chrono::milliseconds(20));
    }

    const clap_plugin_gui_t& gui() const { return host.gui(); }
    const clap_plugin_t* plugin() const { return host.plugin(); }

    /// A click as a desktop delivers it (see X11EditorInput::clickFocusingTopLevel), handled: the
    /// editor's window holds the keyboard focus again, and what the press set off has run.
    void clickFocusingHost(int x, int y)
    {
        input.clickFocusingTopLevel(window.x11, editorWindow, x, y);
        ASSERT_TRUE(host.runLoopUntil([this] { return input.focusedWindow() == editorWindow; }))
            << "the editor's window never took the keyboard focus at the press";
        ASSERT_TRUE(host.runLoopUntilQuiet());
    }

    /// The name of the preset the plug-in's state holds.
    std::string savedPresetName() const
    {
        const auto state = host.saveState();
        VrelStatePayload payload;
        const auto read = VrelStateSerializer::deserialize(
            std::string(reinterpret_cast<const char*>(state.data()), state.size()), payload);
        return read.ok ? payload.presetId : std::string("(no state)");
    }

    X11HostWindow parent;
    X11EditorInput input;
    ClapTestHost host;
    const clap_window_t window = parent.clapWindow();
    unsigned long editorWindow = 0;
    bool created = false;
};

TEST_F(KestovaBusCompClapEditorKeys, ControlZSentToTheEditorWindowUndoesTheResetAClickMade)
{
    // Every factory program switches the low band on; the defaults leave it off.
    const clap_id lowBand = clapParameterId(ids::bandLowEnable);
    ASSERT_EQ(host.parameterValue(lowBand), 0.0);
    input.click(editorWindow, kNextButtonX, kHeaderButtonY);
    ASSERT_TRUE(host.runLoopUntil([&] { return host.parameterValue(lowBand) == 1.0; }))
        << "the click on the next button loaded no program";
    input.click(editorWindow, kInitButtonX, kHeaderButtonY);
    ASSERT_TRUE(host.runLoopUntil([&] { return host.parameterValue(lowBand) == 0.0; }))
        << "the click on INIT reset nothing";

    input.pressControlKey(editorWindow, 'z');
    EXPECT_TRUE(host.runLoopUntil([&] { return host.parameterValue(lowBand) == 1.0; }))
        << "Control+Z did not undo the reset";
    input.pressControlKey(editorWindow, 'z', true);
    EXPECT_TRUE(host.runLoopUntil([&] { return host.parameterValue(lowBand) == 0.0; }))
        << "Control+Shift+Z did not redo the reset";
}

// A change the user makes in the editor that sets many values at once is the user's: the host
// re-reads every value and marks its session changed, once per change, at once (the host drives
// the plug-in's loop, so the click runs on its main thread), with no value event of its own.
TEST_F(KestovaBusCompClapEditorKeys, EachChangeInTheEditorMarksTheSessionOnceAndTheHostRereadsTheValues)
{
    const clap_id lowBand = clapParameterId(ids::bandLowEnable);
    struct Step
    {
        const char* name;
        std::function<void()> act;
        double lowBandAfter;
    };
    const Step steps[] = {
        { "the next preset", [&] { input.click(editorWindow, kNextButtonX, kHeaderButtonY); }, 1.0 },
        { "INIT", [&] { input.click(editorWindow, kInitButtonX, kHeaderButtonY); }, 0.0 },
        { "Control+Z", [&] { input.pressControlKey(editorWindow, 'z'); }, 1.0 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        const int marks = host.dirtyMarks.load();
        const int rescans = host.valueRescans.load();
        step.act();
        ASSERT_TRUE(host.runLoopUntil([&] { return host.parameterValue(lowBand) == step.lowBandAfter; }));
        EXPECT_EQ(host.dirtyMarks.load(), marks + 1);
        EXPECT_EQ(host.valueRescans.load(), rescans + 1);
        host.runLoopFor(std::chrono::milliseconds(50));
        EXPECT_EQ(host.dirtyMarks.load(), marks + 1) << "marked more than once";
        OutputEvents reported;
        host.params().flush(host.plugin(), InputEvents().list(), reported.list());
        EXPECT_TRUE(reported.recorded().empty()) << "the values went out one by one too";
    }
}

// A state the host loads (a session opening) is where the undo history starts: Control+Z right
// after it changes nothing, marks nothing and asks for no rescan.
TEST_F(KestovaBusCompClapEditorKeys, ControlZRightAfterTheHostLoadsAStateChangesNothing)
{
    const clap_id lowBand = clapParameterId(ids::bandLowEnable);
    input.click(editorWindow, kNextButtonX, kHeaderButtonY);
    ASSERT_TRUE(host.runLoopUntil([&] { return host.parameterValue(lowBand) == 1.0; }));
    const auto session = host.saveState();
    // Steps of the user's that the load would join: undoing them would leave other values.
    input.click(editorWindow, kNextButtonX, kHeaderButtonY);
    ASSERT_TRUE(host.runLoopUntil([&] { return host.saveState() != session; }));
    input.click(editorWindow, kInitButtonX, kHeaderButtonY);
    ASSERT_TRUE(host.runLoopUntil([&] { return host.parameterValue(lowBand) == 0.0; }));

    ASSERT_TRUE(host.loadState(session));
    // Longer than the parameter tree takes to record what it holds back.
    host.runLoopFor(std::chrono::milliseconds(700));
    ASSERT_EQ(host.parameterValue(lowBand), 1.0);
    const int marks = host.dirtyMarks.load();
    const int rescans = host.valueRescans.load();

    input.pressControlKey(editorWindow, 'z');
    host.runLoopFor(std::chrono::milliseconds(300));
    EXPECT_EQ(host.parameterValue(lowBand), 1.0) << "Control+Z took the loaded state back";
    EXPECT_EQ(host.dirtyMarks.load(), marks);
    EXPECT_EQ(host.valueRescans.load(), rescans);
    EXPECT_EQ(host.saveState(), session);
}

// Typing into the preset browser's search field filters its list at each key, with the clicks and
// keys as a desktop delivers them: a click-to-focus window manager focuses the host's window at
// each press, and the keys go to the window holding the focus. The list is read by loading rows.
TEST_F(KestovaBusCompClapEditorKeys, TypingIntoTheBrowsersSearchFieldFiltersItsList)
{
    const auto typeIntoSearchField = [&](const char* text) {
        clickFocusingHost(kPresetNameX, kHeaderButtonY); // opens the browser
        clickFocusingHost(kBrowserSearchFieldX, kBrowserSearchFieldY);
        input.typeAtFocus(text);
    };
    const auto doubleClickRow = [&](int y) {
        clickFocusingHost(kBrowserRowX, y);
        clickFocusingHost(kBrowserRowX, y);
    };
    const auto loads = [&](const std::string& name) {
        return host.runLoopUntil([&] { return savedPresetName() == name; });
    };
    ASSERT_EQ(savedPresetName(), "");
    const int marks = host.dirtyMarks.load();

    typeIntoSearchField("glue");
    ASSERT_TRUE(host.runLoopUntilQuiet());
    EXPECT_EQ(host.dirtyMarks.load(), marks) << "typing a search is no edit";
    // Three rows: a fourth loads nothing, the third is the last of them.
    doubleClickRow(kBrowserFourthRowY);
    doubleClickRow(kBrowserThirdRowY);
    EXPECT_TRUE(loads("Mix Bus Glue")) << "the list was not filtered; loaded: " << savedPresetName();

    // The search stays when the browser opens again; BackSpace takes it back letter by letter.
    typeIntoSearchField("\b\b\b\b");
    doubleClickRow(kBrowserFourthRowY);
    EXPECT_TRUE(loads("Console Drive Parallel")) << "the list is not whole again; loaded: " << savedPresetName();
}

TEST_F(KestovaBusCompClapEditorKeys, TypingAfterADoubleClickOnAKnobsValueGoesIntoItsField)
{
    // The host's window holds the keyboard focus, as a window manager gives it. The field the
    // double-click opens takes it for the editor's window, and the keys typed then, which go
    // wherever the focus is, reach the field.
    input.focus(window.x11);
    const clap_id threshold = clapParameterId(ids::bandMidAThresholdDb);
    const auto isMinus12 = [&] { return std::abs(host.parameterValue(threshold) + 12.0) < 0.05; };
    ASSERT_FALSE(isMinus12());
    input.click(editorWindow, kThresholdValueX, kThresholdValueY);
    input.click(editorWindow, kThresholdValueX, kThresholdValueY);
    host.runLoopFor(std::chrono::milliseconds(100));
    input.typeAtFocus("-12\n");
    EXPECT_TRUE(host.runLoopUntil(isMinus12))
        << "the typed value did not reach the field; the threshold is " << host.parameterValue(threshold);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
