#include "ui_pro/controls/KeyboardFocusKeeper.h"

#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoopSteps.h"
#include "ui_pro/support/ScopedDesktopWindow.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// A component that takes the keyboard focus, as the editor's window, its knobs and its pop-ups do.
struct FocusTaker : juce::Component
{
    FocusTaker() { setWantsKeyboardFocus(true); }
};

/// A plug-in's window as a host embeds it: it wants the keys itself (for its shortcuts) and holds
/// a knob, a pop-up with a text field in it, and an area that takes no focus.
class KeyboardFocusKeeperTest : public ::testing::Test
{
protected:
    KeyboardFocusKeeperTest()
    {
        window.setSize(400, 300);
        knob.setBounds(0, 0, 100, 100);
        popup.setBounds(150, 0, 250, 200);
        field.setBounds(10, 10, 200, 30);
        plain.setBounds(0, 220, 400, 80);
        popup.addAndMakeVisible(field);
        window.addAndMakeVisible(knob);
        window.addAndMakeVisible(popup);
        window.addAndMakeVisible(plain);
    }

    void SetUp() override
    {
        ASSERT_TRUE(desktop.takeDisplayFocus()) << "the window never took the display's keyboard focus";
        // The pop-up opened with the focus, as the preset browser does.
        giveKeyboardFocus(popup);
        uitest::runReadyMessages();
        ASSERT_TRUE(popup.hasKeyboardFocus(false));
    }

    void press(juce::Component& target)
    {
        mouse.click(window.getLocalArea(&target, target.getLocalBounds()).toFloat().getCentre());
    }

    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    FocusTaker window;
    FocusTaker knob;
    FocusTaker popup;
    juce::TextEditor field;
    juce::Component plain;
    uitest::ScopedDesktopWindow desktop{ window };
    uitest::SimulatedMouse mouse{ window };
};

TEST_F(KeyboardFocusKeeperTest, TheFocusAPressOrAControlGaveStaysWhenTheWindowHandsItBack)
{
    struct Case
    {
        const char* name;
        std::function<void()> press;
        juce::Component* expected;
    };
    const Case cases[] = {
        { "a press into the pop-up's field", [&] { press(field); }, &field },
        { "a field its control opened", [&] { giveKeyboardFocus(field); }, &field },
        { "a press on a knob", [&] { press(knob); }, &knob },
        { "a press where nothing takes the focus: the window's own", [&] { press(plain); }, &window },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        giveKeyboardFocus(popup);
        uitest::runReadyMessages();
        // The window lost the focus to the host's window at the press; when it comes back, JUCE
        // gives it to the pop-up, which held it then.
        desktop.handFocusAround(c.press);
        EXPECT_EQ(focused(), c.expected);
    }
}

TEST_F(KeyboardFocusKeeperTest, KeysTypedBeforeTheFocusIsPutRightReachTheField)
{
    // A busy loop handles the window's events, the keys among them, before the posted message
    // that puts the focus right.
    auto& peer = *desktop.getPeer();
    peer.handleFocusLoss();
    press(field);
    peer.handleFocusGain();
    ASSERT_EQ(focused(), &popup);
    uitest::typeIntoWindow(peer, "glue");
    EXPECT_EQ(field.getText(), juce::String("glue"));
    EXPECT_EQ(focused(), &field);
}

TEST_F(KeyboardFocusKeeperTest, APressIntoAFieldThatHadTheKeysPlacesTheCaret)
{
    // The field selects all when it gets the focus, as the editor's fields do; the window's
    // hand-back must not select all again after a press that placed the caret.
    field.setSelectAllWhenFocused(true);
    giveKeyboardFocus(field);
    uitest::runReadyMessages();
    auto& peer = *desktop.getPeer();
    uitest::typeIntoWindow(peer, "glu");
    desktop.handFocusAround([&] { press(field); }); // right of the text: the caret goes to its end
    uitest::typeIntoWindow(peer, "e");
    EXPECT_EQ(field.getText(), juce::String("glue"));

    // A first press into a field without the keys selects all of it, as the field does.
    giveKeyboardFocus(popup);
    uitest::runReadyMessages();
    desktop.handFocusAround([&] { press(field); });
    uitest::typeIntoWindow(peer, "x");
    EXPECT_EQ(field.getText(), juce::String("x"));
}

TEST_F(KeyboardFocusKeeperTest, TheUserMovesOnAndAFocusThatLeftTheWindowStaysAway)
{
    // Tab moves the focus on as the user asks.
    giveKeyboardFocus(field);
    uitest::runReadyMessages();
    desktop.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::tabKey));
    uitest::runReadyMessages();
    EXPECT_NE(focused(), &field);
    EXPECT_EQ(KeyboardFocusKeeper::getInstance()->getKeptComponent(), nullptr);

    // A field that closed is not given the focus again.
    giveKeyboardFocus(field);
    uitest::runReadyMessages();
    field.setVisible(false);
    knob.grabKeyboardFocus();
    uitest::runReadyMessages();
    EXPECT_EQ(focused(), &knob);
    field.setVisible(true);

    // A focus that left for another window is not taken back, and a lost focus is coming back only
    // while it is in the field's window.
    giveKeyboardFocus(field);
    uitest::runReadyMessages();
    EXPECT_TRUE(isKeyboardFocusComingBack(field));
    desktop.getPeer()->handleFocusLoss();
    uitest::runReadyMessages();
    EXPECT_EQ(focused(), nullptr);
    EXPECT_FALSE(isKeyboardFocusComingBack(field));
    desktop.getPeer()->handleFocusGain();
    uitest::runReadyMessages();
    EXPECT_EQ(focused(), &field);
    EXPECT_FALSE(isKeyboardFocusComingBack(knob));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
