#include "ClapTestHost.h"
#include "X11EditorInput.h"
#include "X11HostWindow.h"

#include "parameters/VrelParameterIds.h"
#include "plugin/clap/ClapParameterIdentity.h"

#include <gtest/gtest.h>

// The product's editor in a host window, driven by X11 input events sent to the editor's own
// window, as a desktop delivers a user's clicks and keys.
namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
namespace
{
namespace ids = param_ids;

// Header buttons of the editor at its first size, 1440 x 710 (the shell's canvas scaled by
// 710 / 951): the preset selector's next button and its INIT button.
constexpr int kNextButtonX = 1224;
constexpr int kInitButtonX = 1044;
constexpr int kHeaderButtonY = 25;

TEST(KestovaBusCompClapEditorKeys, ControlZSentToTheEditorWindowUndoesTheResetAClickMade)
{
    X11HostWindow parent;
    X11EditorInput input;
    if (! parent.isOpen() || ! input.isOpen())
        GTEST_SKIP() << "no X display";
    ClapTestHost host;
    ASSERT_TRUE(host.create(ClapModule::require(KBC_KESTOVA_CLAP_PATH)));
    const auto& gui = host.gui();
    const auto* plugin = host.plugin();
    ASSERT_TRUE(gui.create(plugin, CLAP_WINDOW_API_X11, false));
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(gui.get_size(plugin, &width, &height));
    ASSERT_EQ(width, 1440u);
    ASSERT_EQ(height, 710u);
    const clap_window_t window = parent.clapWindow();
    ASSERT_TRUE(gui.set_parent(plugin, &window));
    ASSERT_TRUE(gui.show(plugin));
    unsigned long editorWindow = 0;
    ASSERT_TRUE(host.runLoopUntil([&] { return (editorWindow = input.editorWindowIn(window.x11)) != 0; }));
    host.runLoopFor(std::chrono::milliseconds(100));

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

    gui.destroy(plugin);
    host.runLoopFor(std::chrono::milliseconds(20));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
