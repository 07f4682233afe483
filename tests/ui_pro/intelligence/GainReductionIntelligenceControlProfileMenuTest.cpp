/*
 * Exercises the profile menu of GainReductionIntelligenceControl: which items buildProfileMenu
 * lists, how handleProfileMenuResult maps a chosen item id back to a profile or an action, and how
 * the live popup behaves when opened by a click or by showProfileMenu. describe flattens a
 * juce::PopupMenu into strings so a whole menu can be checked with one EXPECT_EQ. Profile items
 * carry ids 1..N in list order and the three actions carry 10001..10003. A built menu comes with a
 * profileIds snapshot, and results are resolved against that snapshot. The lifetime tests drive a
 * real popup through PanelWithOpenMenu and check that a late pick does nothing once the panel is
 * gone or read-only.
 */
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "RecordingPanel.h"
#include "ScopedProfileHome.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/PopupMenus.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

using intelligencetest::Events;
using intelligencetest::RecordingPanel;
using Panel = GainReductionIntelligenceControl;
using Lines = std::vector<juce::String>;

/// The menu as lines: "id name", " [x]" when ticked, " (off)" when disabled, "---" for a separator.
Lines describe(const juce::PopupMenu& menu)
{
    Lines lines;
    // The iterator is built without its recursive flag, so only top-level items are listed, in
    // display order.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators have no useful id or text, so a fixed marker keeps their position visible in
        // the comparison.
        if (item.isSeparator)
        {
            lines.push_back("---");
            continue;
        }
        // For example, ticked and enabled item 3 "Drum Bus" becomes "3 Drum Bus [x]", and a
        // disabled action becomes "10002 Edit Custom Profile... (off)".
        lines.push_back(juce::String(item.itemID) + " " + item.text + (item.isTicked ? " [x]" : "") +
                        (item.isEnabled ? "" : " (off)"));
    }
    return lines;
}

// The eight entries of a fresh panel, with drum bus ticked as the default active profile; tests
// copy this list and adjust it.
const Lines kFactoryLines { "1 Kick", "2 Snare", "3 Drum Bus [x]", "4 Bass", "5 Vocal", "6 Mix Bus", "7 Master",
                            "8 Custom" };

// All profiles made here are marked editable, yet the tests below show that the menu's separators
// and edit items follow the id and not this flag.
GainReductionProfileSpec userProfile(const juce::String& id, const juce::String& name)
{
    GainReductionProfileSpec profile;
    profile.id = id;
    profile.name = name;
    profile.userEditable = true;
    return profile;
}

/// Creates a profile through the editor: "Save Current as Custom Profile...", then CREATE.
void createProfile(Panel& panel, const juce::String& name)
{
    // Opens the editor in create mode, and the commit reads the name field. A failed ASSERT here
    // leaves only this helper, and the calling test carries on.
    panel.saveCurrentAsProfile();
    panel.profileEditorFields[Panel::kProfileNameField].setText(name);
    panel.commitProfileEditor();
    ASSERT_FALSE(panel.profileEditorVisible);
}

TEST(GainReductionProfileMenu, FactoryListOffersTheProfilesAndOnlySaving)
{
    Panel panel;
    const auto built = panel.buildProfileMenu();
    auto expected = kFactoryLines;
    // The actions follow one separator. Edit and delete stay disabled because no user profile is
    // active.
    expected.insert(expected.end(), { "---", "10001 Save Current as Custom Profile...",
                                      "10002 Edit Custom Profile... (off)", "10003 Delete Custom Profile (off)" });
    EXPECT_EQ(describe(built.menu), expected);
    // profileIds[i] is the profile behind item id i + 1.
    EXPECT_EQ(built.profileIds, std::vector<juce::String>({ "kick", "snare", "drum_bus", "bass", "vocal", "mix_bus",
                                                            "master", "custom" }));

    // The editable factory profile has no user id: still nothing to edit or delete.
    panel.setProfile("custom");
    const auto custom = describe(panel.buildProfileMenu().menu);
    // Eight profile lines take indices 0..7, the separator takes 8 and Save takes 9, so Edit and
    // Delete sit at 10 and 11.
    EXPECT_EQ(custom[7], juce::String("8 Custom [x]"));
    EXPECT_EQ(custom[10], juce::String("10002 Edit Custom Profile... (off)"));
    EXPECT_EQ(custom[11], juce::String("10003 Delete Custom Profile (off)"));
}

TEST(GainReductionProfileMenu, UserProfilesFollowTheFactoryOnesAfterASeparatorInSavedOrder)
{
    // Set up before the panel, since createProfile commits through the editor.
    profiletest::ScopedProfileHome home;
    Panel panel;
    createProfile(panel, "Zeta");
    createProfile(panel, "Alpha");

    // A committed create makes the new profile active, so the tick moves from drum bus to the last
    // profile made.
    auto expected = kFactoryLines;
    expected[2] = "3 Drum Bus";
    // User profiles keep their creation order (Zeta before Alpha), not alphabetical order. Ids
    // continue after the factory ones, and Edit and Delete become enabled because a user profile
    // is active.
    expected.insert(expected.end(), { "---", "9 Zeta", "10 Alpha [x]", "---",
                                      "10001 Save Current as Custom Profile...", "10002 Edit Custom Profile...",
                                      "10003 Delete Custom Profile" });
    const auto built = panel.buildProfileMenu();
    EXPECT_EQ(describe(built.menu), expected);
    ASSERT_EQ(built.profileIds.size(), 10u);
    // Item 10 maps to index 9, the newest profile, which is the active one.
    EXPECT_EQ(built.profileIds[9], panel.activeProfileId);
}

TEST(GainReductionProfileMenu, SeparatorsMarkOnlyTheStepFromOtherProfilesToUserProfiles)
{
    Panel panel;
    // All five entries are editable, so only the ids decide the separators. The leading user entry
    // gets none, Kick to B gets one, and B to C and C to Snare get none. A is ticked because
    // drum_bus is gone and the active id moves to the first entry.
    panel.setProfiles({ userProfile("user_a_1", "A"), userProfile("kick", "Kick"), userProfile("user_b_2", "B"),
                        userProfile("user_c_3", "C"), userProfile("snare", "Snare") });
    const auto lines = describe(panel.buildProfileMenu().menu);
    EXPECT_EQ(lines, Lines({ "1 A [x]", "2 Kick", "---", "3 B", "4 C", "5 Snare", "---",
                             "10001 Save Current as Custom Profile...", "10002 Edit Custom Profile...",
                             "10003 Delete Custom Profile" }));
}

TEST(GainReductionProfileMenu, ResultsActOnTheProfilesTheMenuShowed)
{
    RecordingPanel f;
    auto& panel = f.panel;
    // The snapshot is taken before the reorder below.
    const auto built = panel.buildProfileMenu();

    // The owner reorders the list while the menu is open: item 1 still means "kick".
    auto reordered = Panel::makeDefaultProfiles();
    std::reverse(reordered.begin(), reordered.end());
    // After reversing, position 1 holds a different profile, but result 1 is resolved through
    // built.profileIds[0], which is "kick".
    panel.setProfiles(reordered);
    panel.handleProfileMenuResult(1, built.profileIds);
    EXPECT_EQ(panel.activeProfileId, juce::String("kick"));

    // A profile that is gone, and results that name nothing, do nothing.
    panel.setProfiles({ userProfile("only", "Only") });
    // 2 names "snare", which is no longer listed. 0 and -1 name no item, 9 lies past the eight
    // snapshot ids, and 10000 and 10004 sit just outside the action ids.
    for (const int result : { 2, 0, -1, 9, 10000, 10004 })
    {
        SCOPED_TRACE(result);
        panel.handleProfileMenuResult(result, built.profileIds);
    }
    EXPECT_EQ(panel.activeProfileId, juce::String("only"));
    // Moving the active id to "only" inside setProfiles raised no event; only the pick reported.
    EXPECT_EQ(f.events, Events({ "profile kick" }));
    EXPECT_FALSE(panel.profileEditorVisible);
    EXPECT_FALSE(panel.profileDeleteConfirmationVisible);
}

TEST(GainReductionProfileMenu, ActionResultsOpenTheEditorOrTheConfirmation)
{
    Panel panel;
    // The action results below do not depend on these ids: after setProfiles, Edit acts on
    // user_a_1, which is not in them.
    const auto ids = panel.buildProfileMenu().profileIds;

    panel.handleProfileMenuResult(Panel::kEditProfileItemId, ids); // a factory profile: nothing
    panel.handleProfileMenuResult(Panel::kDeleteProfileItemId, ids);
    EXPECT_FALSE(panel.profileEditorVisible);
    EXPECT_FALSE(panel.profileDeleteConfirmationVisible);

    // Save opens the editor even while a factory profile is active.
    panel.handleProfileMenuResult(Panel::kSaveProfileItemId, ids);
    EXPECT_TRUE(panel.profileEditorVisible);
    EXPECT_TRUE(panel.profileEditorCreatesNew);
    // Closes the editor so the Edit check below starts from a closed state.
    panel.cancelProfileEditor();

    // drum_bus disappears, so user_a_1 becomes the active profile.
    panel.setProfiles({ userProfile("user_a_1", "A") });
    panel.handleProfileMenuResult(Panel::kEditProfileItemId, ids);
    EXPECT_TRUE(panel.profileEditorVisible);
    EXPECT_FALSE(panel.profileEditorCreatesNew);
    EXPECT_EQ(panel.profileBeingEdited.id, juce::String("user_a_1"));
    // Opening the delete confirmation closes the editor, so the two are never open together.
    panel.handleProfileMenuResult(Panel::kDeleteProfileItemId, ids);
    EXPECT_FALSE(panel.profileEditorVisible);
    EXPECT_TRUE(panel.profileDeleteConfirmationVisible);
    EXPECT_EQ(panel.profilePendingDeletion.id, juce::String("user_a_1"));
}

TEST(GainReductionProfileMenu, ClickOnTheSelectorOpensTheMenuAndAPickSelects)
{
    RecordingPanel f;
    uitest::SimulatedMouse mouse(f.panel);
    mouse.click(f.selectorCentre());
    // The ASSERT ends the test if no popup appeared.
    auto* menu = uitest::waitForPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->getWidth(), 220);
    EXPECT_TRUE(uitest::writeGalleryImage(uitest::renderComponent(*menu), "GainReductionIntelligenceControl",
                                          "profile-menu"));

    // The first Down highlights the first item (Kick) and Return picks it. The result arrives
    // asynchronously, so pumpUntil waits for the event.
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(uitest::pumpUntil([&f] { return ! f.events.empty(); }));
    EXPECT_EQ(f.events, Events({ "profile kick" }));
    // Closes any leftover popup so that later tests start with no modal components.
    uitest::dismissPopupMenus();
}

TEST(GainReductionProfileMenu, NoMenuWhileReadOnlyOrWithoutTheSelector)
{
    // An open popup menu counts as a modal component, so a count of zero shows that no menu
    // opened.
    auto* modal = juce::ModalComponentManager::getInstance();
    RecordingPanel f;
    f.panel.setReadOnly(true);
    f.panel.showProfileMenu();
    // Gives an asynchronously shown menu time to appear before the count is checked.
    uitest::pumpMessages(30);
    EXPECT_EQ(modal->getNumModalComponents(), 0);

    f.panel.setReadOnly(false);
    // This config differs from the default only in its fourth and fifth flags; per the test name,
    // it hides the selector.
    f.panel.setConfig({ 1, 0.0f, 12.0f, false, true, true, true });
    f.panel.showProfileMenu();
    uitest::pumpMessages(30);
    EXPECT_EQ(modal->getNumModalComponents(), 0);
}

/// A panel on the desktop with its profile menu open and the "Save Current..." item highlighted.
struct PanelWithOpenMenu
{
    PanelWithOpenMenu()
    {
        panel->onProfileChanged = [this](juce::String id) { reported.push_back(id); };
        panel->setVisible(true);
        panel->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        panel->showProfileMenu();
        menu = uitest::waitForPopupMenu();
        // Returns with menu null if nothing appeared; each test then stops at its ASSERT on menu.
        if (menu == nullptr)
            return;
        // Down to the first profile, then past the other seven and the separator to the action.
        for (int i = 0; i < 9; ++i)
            uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));
    }

    // The menus are closed in the body, which runs before any member is destroyed, so no popup
    // outlives the panel.
    ~PanelWithOpenMenu() { uitest::dismissPopupMenus(); }

    /// Picks the highlighted item, if the menu is still there, and lets everything settle.
    void pick()
    {
        // The SafePointer becomes null if the menu component has been deleted, so Return is only
        // sent to a live menu.
        if (menu != nullptr)
            uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::returnKey));
        // Dismissing and then pumping lets any asynchronous result callback run before the test
        // checks its outcome.
        uitest::dismissPopupMenus();
        uitest::pumpMessages(30);
    }

    // Members are destroyed in reverse order, so the panel goes before home.
    profiletest::ScopedProfileHome home;
    std::unique_ptr<Panel> panel = std::make_unique<Panel>();
    juce::Component::SafePointer<juce::Component> menu;
    std::vector<juce::String> reported;
};

TEST(GainReductionProfileMenuLifetime, ResultAfterThePanelIsGoneIsDropped)
{
    PanelWithOpenMenu f;
    ASSERT_NE(f.menu, nullptr);
    // Destroys the panel while its menu is open. reported lives in the fixture, so it can still be
    // read afterwards.
    f.panel.reset();
    f.pick();
    EXPECT_TRUE(f.reported.empty());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST(GainReductionProfileMenuLifetime, ResultWhileReadOnlyIsDropped)
{
    PanelWithOpenMenu f;
    ASSERT_NE(f.menu, nullptr);
    // Read-only is switched on after the menu opened, so the check happens when the result
    // arrives.
    f.panel->setReadOnly(true);
    f.pick();
    EXPECT_FALSE(f.panel->profileEditorVisible);
    EXPECT_TRUE(f.reported.empty());

    // Writable again, the same pick opens the editor (no file is touched until CREATE).
    f.panel->setReadOnly(false);
    f.panel->showProfileMenu();
    f.menu = uitest::waitForPopupMenu();
    ASSERT_NE(f.menu, nullptr);
    // The same nine steps as in the constructor, ending on Save.
    for (int i = 0; i < 9; ++i)
        uitest::pressKey(*f.menu, juce::KeyPress(juce::KeyPress::downKey));
    f.pick();
    EXPECT_TRUE(f.panel->profileEditorVisible);
}

} // namespace
} // namespace tarvesh::ui_pro
