// Typing into the panel's fields inside a host's window, where a press moves the window's focus
// away and back and JUCE hands it back to what held it before the press.
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "RecordingPanel.h"
#include "ScopedProfileHome.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/ScopedDesktopWindow.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

using Panel = GainReductionIntelligenceControl;

/// An editor's window that wants the keys itself (for its shortcuts), holding the panel.
struct EditorWindow : juce::Component
{
    EditorWindow() { setWantsKeyboardFocus(true); }
};

struct GainReductionTypingTest : ::testing::Test
{
    GainReductionTypingTest()
    {
        window.setSize(560, 240);
        panel.setTopLeftPosition(0, 0);
        window.addAndMakeVisible(panel);
    }

    void SetUp() override
    {
        ASSERT_TRUE(desktop.takeDisplayFocus()) << "the window never took the display's keyboard focus";
        window.grabKeyboardFocus();
    }

    /// A click as a host's window passes it on.
    void clickInHostWindow(juce::Point<float> point)
    {
        desktop.handFocusAround([&] { mouse.click(point); });
    }

    void type(const juce::String& text) { uitest::typeIntoWindow(*desktop.getPeer(), text); }

    juce::TextEditor& field(int index) { return panel.profileEditorFields[static_cast<size_t>(index)]; }

    profiletest::ScopedProfileHome home;
    intelligencetest::RecordingPanel recorder;
    Panel& panel = recorder.panel;
    EditorWindow window;
    uitest::ScopedDesktopWindow desktop{ window };
    uitest::SimulatedMouse mouse{ window };
};

TEST_F(GainReductionTypingTest, TheProfileEditorsFieldsTakeTypingOpenedFromTheMenuAndAfterAClick)
{
    for (int run = 0; run < 3; ++run)
    {
        SCOPED_TRACE(run);
        // The menu's choice arrives while the window is away (the menu had the focus).
        desktop.handFocusAround([&] { panel.saveCurrentAsProfile(); });
        ASSERT_TRUE(panel.profileEditorVisible);
        EXPECT_TRUE(field(Panel::kProfileNameField).hasKeyboardFocus(false));
        type("Mine"); // the name is all selected at opening
        EXPECT_EQ(field(Panel::kProfileNameField).getText(), juce::String("Mine"));

        // A numeric field (the values are never negative), then the name again.
        for (int k = 0; k < Panel::kProfileValueFieldCount; ++k)
        {
            clickInHostWindow(panel.profileEditorNumericEditorBounds(k).toFloat().getCentre());
            type("-4");
            EXPECT_TRUE(field(k + 1).getText().contains("-4")) << "field " << k << ": " << field(k + 1).getText();
        }
        clickInHostWindow(panel.profileEditorNameEditorBounds().toFloat().getCentre());
        type("2");
        EXPECT_TRUE(field(Panel::kProfileNameField).getText().contains("2"));

        // Escape in a field cancels the editor.
        type("\x1b");
        ASSERT_TRUE(uitest::pumpUntil([this] { return ! panel.profileEditorVisible; }));
    }
}

TEST_F(GainReductionTypingTest, TheTargetFieldTakesTypingAfterADoubleClickAndReturnSetsIt)
{
    const auto readout = recorder.readoutCentre();
    clickInHostWindow(readout);
    desktop.handFocusAround([&] {
        mouse.press(readout); // the second press of a double click
        mouse.release();
    });
    ASSERT_TRUE(panel.targetValueEditor.isVisible());
    EXPECT_TRUE(panel.targetValueEditor.hasKeyboardFocus(false));
    type("4\n");
    ASSERT_TRUE(uitest::pumpUntil([this] { return ! panel.targetValueEditor.isVisible(); }));
    EXPECT_EQ(recorder.changedValues, std::vector<float>({ 4.0f }));
}

} // namespace
} // namespace tarvesh::ui_pro
