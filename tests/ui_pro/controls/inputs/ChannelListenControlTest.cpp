/*
 * Exercises the channel listen selector, which wraps a titled compact choice and rebuilds its
 * items from a routing mode. The tests drive it through setRoutingMode, setSelection,
 * triggerSelect and a real popup menu, and the fixture's vector collects every onSelectionChanged
 * report in order. They pin down four rules: a new control is in Single mode with only L+R and is
 * disabled; mode changes keep the chosen position without reporting; Single forces Both; and
 * reports come only from notifying calls or user picks. Gallery pictures record each mode.
 */
#include "ui_pro/controls/inputs/ChannelListenControl.h"

#include "ui_pro/support/PopupMenus.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using Selection = ChannelListenControl::Selection;
using RoutingMode = ChannelListenControl::RoutingMode;

// Copies the item labels in list order, so a whole menu can be compared with an expected vector in
// one assertion.
std::vector<juce::String> labelsOf(const ChannelListenControl& listen)
{
    std::vector<juce::String> labels;
    for (const auto& item : listen.choice.getItems())
        labels.push_back(item.label);
    return labels;
}

struct ChannelListenFixture : ::testing::Test
{
    // The fixed 150 by 28 area lets the tests check that the inner choice fills the control, and
    // it puts a click at (75, 14) in its middle.
    ChannelListenFixture()
    {
        listen.setBounds(0, 0, 150, 28);
        listen.onSelectionChanged = [this](Selection s) { reported.push_back(s); };
    }

    ChannelListenControl listen;
    std::vector<Selection> reported;
};

using ChannelListenControlTest = ChannelListenFixture;

// A fresh control is in Single mode: one item, disabled, Both selected, and the choice covers the
// whole control.
TEST_F(ChannelListenControlTest, NewControlOffersOnlyBothChannelsAndIsDisabled)
{
    EXPECT_EQ(listen.choice.title, juce::String("LISTEN"));
    EXPECT_EQ(labelsOf(listen), std::vector<juce::String>({ "L+R" }));
    EXPECT_EQ(listen.choice.getSelectedLabel(), juce::String("L+R"));
    EXPECT_FALSE(listen.choice.isEnabled());
    EXPECT_EQ(listen.getSelection(), Selection::Both);
    EXPECT_EQ(listen.choice.getBounds(), listen.getLocalBounds());
    EXPECT_TRUE(listen.choice.isVisible());
}

TEST_F(ChannelListenControlTest, ItemTextsFollowTheRoutingMode)
{
    struct Case
    {
        RoutingMode mode;
        std::vector<juce::String> labels;
        bool enabled;
    };
    // Item ids equal positions, which the later tests rely on: Both is 0, LeftOrMid is 1 and
    // RightOrSide is 2.
    const std::vector<Case> cases { { RoutingMode::LeftRight, { "L+R", "Left", "Right" }, true },
                                    { RoutingMode::MidSide, { "M+S", "Mid", "Side" }, true },
                                    { RoutingMode::Single, { "L+R" }, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        listen.setRoutingMode(c.mode);
        EXPECT_EQ(labelsOf(listen), c.labels);
        EXPECT_EQ(listen.choice.isEnabled(), c.enabled);
        for (int id = 0; id < static_cast<int>(c.labels.size()); ++id)
            EXPECT_EQ(listen.choice.getItems()[static_cast<size_t>(id)].id, id);
    }
    // No mode change reports, even when it changes what is shown.
    EXPECT_TRUE(reported.empty());
}

TEST_F(ChannelListenControlTest, SwitchingModesKeepsThePositionSilentlyAndSingleResetsIt)
{
    listen.setRoutingMode(RoutingMode::LeftRight);
    listen.setSelection(Selection::LeftOrMid, juce::dontSendNotification);
    EXPECT_EQ(listen.choice.getSelectedLabel(), juce::String("Left"));

    // Switching between the two-channel modes keeps the position: Left at index 1 becomes Mid at
    // index 1, and getSelection stays LeftOrMid.
    listen.setRoutingMode(RoutingMode::MidSide);
    EXPECT_EQ(listen.choice.getSelectedLabel(), juce::String("Mid"));
    EXPECT_EQ(listen.getSelection(), Selection::LeftOrMid);

    // Single has one item, so the selection falls back to Both (id 0); going back to LeftRight
    // does not restore Left.
    listen.setRoutingMode(RoutingMode::Single);
    EXPECT_EQ(listen.getSelection(), Selection::Both);
    EXPECT_EQ(listen.choice.getSelectedId(), 0);

    listen.setRoutingMode(RoutingMode::LeftRight);
    EXPECT_TRUE(listen.choice.isEnabled());
    EXPECT_EQ(listen.choice.getSelectedLabel(), juce::String("L+R"));
    EXPECT_TRUE(reported.empty());
}

TEST_F(ChannelListenControlTest, SetSelectionNotifiesOnceWhenAskedAndForcesBothInSingle)
{
    // In Single mode even a notifying call is forced to Both, and since nothing changed, nothing
    // is reported.
    listen.setSelection(Selection::LeftOrMid, juce::sendNotification);
    EXPECT_EQ(listen.getSelection(), Selection::Both);
    EXPECT_TRUE(reported.empty());

    listen.setRoutingMode(RoutingMode::LeftRight);
    listen.setSelection(Selection::LeftOrMid, juce::sendNotification);
    // The repeated call sets the value it already has, so only the first produces a report.
    listen.setSelection(Selection::LeftOrMid, juce::sendNotification);
    EXPECT_EQ(reported, std::vector<Selection>({ Selection::LeftOrMid }));

    // A silent call still stores the new selection.
    listen.setSelection(Selection::RightOrSide, juce::dontSendNotification);
    EXPECT_EQ(listen.getSelection(), Selection::RightOrSide);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(ChannelListenControlTest, TriggerSelectStoresWhatTheChoiceAccepts)
{
    listen.triggerSelect(Selection::RightOrSide); // disabled in mode Single
    EXPECT_EQ(listen.getSelection(), Selection::Both);
    listen.setRoutingMode(RoutingMode::MidSide);
    // This goes through the choice the way a user pick does, so it reports. An id the choice
    // refuses leaves the stored selection as it was.
    listen.triggerSelect(Selection::RightOrSide);
    EXPECT_EQ(listen.getSelection(), Selection::RightOrSide);
    EXPECT_EQ(reported, std::vector<Selection>({ Selection::RightOrSide }));
    listen.triggerSelect(static_cast<Selection>(5)); // no such item
    EXPECT_EQ(listen.getSelection(), Selection::RightOrSide);
}

TEST_F(ChannelListenControlTest, ChoosingSideFromTheMenuReportsRightOrSide)
{
    listen.setRoutingMode(RoutingMode::MidSide);
    uitest::SimulatedMouse mouse(listen);
    uitest::makeActiveApplication(listen);
    mouse.click({ 75.0f, 14.0f });

    auto* modal = juce::ModalComponentManager::getInstance();
    ASSERT_TRUE(uitest::pumpUntil([modal] { return modal->getNumModalComponents() > 0; }));
    auto* menu = modal->getModalComponent(0);
    // No row is highlighted when the menu opens, so the first Down reaches row one and three
    // presses reach Side in MidSide mode.
    for (int i = 0; i < 3; ++i)
        uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::returnKey));
    // The menu result arrives through the message loop, so the loop is pumped until a report
    // appears.
    ASSERT_TRUE(uitest::pumpUntil([this] { return ! reported.empty(); }));
    EXPECT_EQ(reported, std::vector<Selection>({ Selection::RightOrSide }));
    EXPECT_EQ(listen.choice.getSelectedLabel(), juce::String("Side"));
    // Waits for the menu to leave the modal stack before the test ends.
    uitest::pumpUntil([modal] { return modal->getNumModalComponents() == 0; });
}

TEST_F(ChannelListenControlTest, GalleryShowsEachMode)
{
    // Pictures are written at twice the size. Single comes first because it is the state of a new
    // control.
    EXPECT_TRUE(uitest::writeGalleryPicture(listen, "ChannelListenControl", "single-disabled", 2.0f));
    listen.setRoutingMode(RoutingMode::LeftRight);
    listen.setSelection(Selection::LeftOrMid, juce::dontSendNotification);
    EXPECT_TRUE(uitest::writeGalleryPicture(listen, "ChannelListenControl", "left-right-left", 2.0f));
    listen.setRoutingMode(RoutingMode::MidSide);
    listen.setSelection(Selection::Both, juce::dontSendNotification);
    EXPECT_TRUE(uitest::writeGalleryPicture(listen, "ChannelListenControl", "mid-side-both", 2.0f));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
