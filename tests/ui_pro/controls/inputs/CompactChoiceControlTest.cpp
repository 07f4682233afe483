/*
 * Tests the compact choice control, a titled box that shows the selected item's label and opens a
 * popup menu of its items on a click. The fixture records every onChange id and dismisses any
 * popup left open. The tests cover how setItems keeps or replaces the selection, which calls
 * report, and how repaints follow the setters. They also cover what the menu shows and returns,
 * and how title, label and chevron are laid out at several widths and scales. A menu result is
 * applied by position to the list current when it arrives, and it is dropped once the control is
 * deleted.
 */
#include "ui_pro/controls/inputs/CompactChoiceControl.h"

#include "ui_pro/support/PopupMenus.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using Item = CompactChoiceControl::Item;

// Accent used both to check that setting an unchanged value does not repaint and to find the tick
// in a rendered menu.
const juce::Colour kAccent { 0xfff67f2d };

struct CompactChoiceFixture : ::testing::Test
{
    CompactChoiceFixture()
    {
        // At 100 by 28, a click at (50, 14) hits the middle of the box and one at (120, 14) falls
        // outside it.
        choice.setBounds(0, 0, 100, 28);
        choice.onChange = [this](int id) { reported.push_back(id); };
    }

    // Closes any menu left open, so the next test's counts of modal components start from none.
    ~CompactChoiceFixture() override { uitest::dismissPopupMenus(); }

    CompactChoiceControl choice { "MODE" };
    std::vector<int> reported;
};

using CompactChoiceControlTest = CompactChoiceFixture;

TEST_F(CompactChoiceControlTest, SetItemsKeepsOrReplacesTheSelectionSilently)
{
    // With no items, the selected id starts at 0.
    EXPECT_EQ(choice.getSelectedId(), 0);
    choice.setItems({ { 5, "Five" }, { 7, "Seven" } });
    // The old id 0 is not in the new list, so the first item, 5, is selected.
    EXPECT_EQ(choice.getSelectedId(), 5);
    choice.setSelectedId(7, juce::dontSendNotification);
    // Id 7 survives in the new list, so it stays selected and takes the new label.
    choice.setItems({ { 7, "Seven again" }, { 9, "Nine" } });
    EXPECT_EQ(choice.getSelectedId(), 7);
    EXPECT_EQ(choice.getSelectedLabel(), juce::String("Seven again"));
    // Id 7 is gone, so the first item, 1, is taken.
    choice.setItems({ { 1, "One" } });
    EXPECT_EQ(choice.getSelectedId(), 1);
    choice.setItems({});
    EXPECT_EQ(choice.getSelectedId(), 1); // an empty list keeps the old id
    EXPECT_TRUE(choice.getSelectedLabel().isEmpty());
    // None of these selection changes goes through onChange.
    EXPECT_TRUE(reported.empty());
}

TEST_F(CompactChoiceControlTest, FirstItemWithAnIdWinsEveryLookup)
{
    // Id 3 appears twice; lookups and the shown label use the first entry, whose enabled flag is
    // true.
    choice.setItems({ { 3, "First three" }, { 3, "Second three", false }, { 4, "Four" } });
    ASSERT_TRUE(choice.itemForId(3).has_value());
    EXPECT_EQ(choice.itemForId(3)->label, juce::String("First three"));
    EXPECT_TRUE(choice.itemForId(3)->enabled);
    EXPECT_FALSE(choice.itemForId(8).has_value());
    EXPECT_EQ(choice.getSelectedLabel(), juce::String("First three"));
}

TEST_F(CompactChoiceControlTest, SetSelectedIdNotifiesOnlyWhenAskedAndOnChange)
{
    choice.setItems({ { 5, "Five" }, { 7, "Seven", false } });
    choice.setSelectedId(7, juce::dontSendNotification);
    EXPECT_EQ(choice.getSelectedId(), 7); // the enabled flag plays no part here
    // The second call repeats 5 and reports nothing. The unknown 42 is ignored and leaves 7
    // selected, so only 5 and 7 are reported.
    choice.setSelectedId(5, juce::sendNotification);
    choice.setSelectedId(5, juce::sendNotification);
    choice.setSelectedId(7, juce::sendNotificationAsync); // reported at once as well
    choice.setSelectedId(42, juce::sendNotification);
    EXPECT_EQ(reported, std::vector<int>({ 5, 7 }));
    EXPECT_EQ(choice.getSelectedId(), 7);
}

TEST_F(CompactChoiceControlTest, TriggerSelectIdRefusesDisabledUnknownAndWhileDisabled)
{
    choice.setItems({ { 1, "One" }, { 2, "Two", false }, { 3, "Three" } });
    // A disabled item and an unknown id are both refused with false.
    EXPECT_FALSE(choice.triggerSelectId(2));
    EXPECT_FALSE(choice.triggerSelectId(9));
    EXPECT_TRUE(choice.triggerSelectId(1)); // already selected: true, no report
    EXPECT_TRUE(choice.triggerSelectId(3));
    choice.setEnabled(false);
    // While the whole control is disabled, even an enabled, already-selected id is refused.
    EXPECT_FALSE(choice.triggerSelectId(1));
    EXPECT_EQ(reported, std::vector<int>({ 3 }));
    EXPECT_EQ(choice.getSelectedId(), 3);
}

TEST_F(CompactChoiceControlTest, SettersRepaintOnlyOnChangeButItemsAlways)
{
    // Setting the current title and accent causes no repaint. New values repaint once each, and
    // setItems repaints on every call, even with the same empty list: 2 + 2 = 4.
    uitest::RepaintCounter repaints(choice);
    choice.setTitle("MODE");
    choice.setAccentColour(kAccent);
    EXPECT_EQ(repaints.count(), 0);
    choice.setTitle("DETECTOR");
    choice.setAccentColour(juce::Colours::cyan);
    choice.setItems({});
    choice.setItems({});
    EXPECT_EQ(repaints.count(), 4);
}

TEST_F(CompactChoiceControlTest, ClickOpensAMenuOfTheItemsWithTheSelectionTicked)
{
    choice.setItems({ { 10, "Peak" }, { 20, "RMS" }, { 30, "Blend" } });
    choice.setSelectedId(20, juce::dontSendNotification);
    uitest::SimulatedMouse mouse(choice);
    uitest::makeActiveApplication(choice);
    mouse.click({ 50.0f, 14.0f });

    auto* menu = uitest::waitForPopupMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is at least 140 wide even though the box is only 100, and each row is 25 high.
    EXPECT_GE(menu->getWidth(), 140);
    const auto rows = uitest::popupMenuRows(*menu);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows)
        EXPECT_EQ(row.getHeight(), 25);

    // The look draws the tick in the accent near the left of the ticked row only.
    const auto image = uitest::renderComponent(*menu);
    EXPECT_TRUE(uitest::writeGalleryImage(image, "CompactChoiceControl", "menu-open"));
    // Looks in a 20-pixel band starting 12 pixels into each row, where the tick is expected.
    const auto tickArea = [](juce::Rectangle<int> row) { return row.withX(row.getX() + 12).withWidth(20); };
    // Only the second row, RMS with id 20, is selected, so only that band may hold accent pixels.
    EXPECT_EQ(uitest::countPixelsNear(image, tickArea(rows[0]), kAccent, 40), 0);
    EXPECT_GT(uitest::countPixelsNear(image, tickArea(rows[1]), kAccent, 40), 3);
    EXPECT_EQ(uitest::countPixelsNear(image, tickArea(rows[2]), kAccent, 40), 0);
}

TEST_F(CompactChoiceControlTest, ChoosingFromTheMenuSelectsByPositionAndSkipsDisabledItems)
{
    choice.setItems({ { 10, "Peak" }, { 20, "RMS", false }, { 30, "Blend" } });
    uitest::SimulatedMouse mouse(choice);
    uitest::makeActiveApplication(choice);
    mouse.click({ 50.0f, 14.0f });
    auto* menu = uitest::waitForPopupMenu();
    ASSERT_NE(menu, nullptr);

    // Down twice: the first row, then past the disabled one to the third.
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::returnKey));
    // The chosen id arrives through the message loop, so the loop is pumped until it is reported.
    ASSERT_TRUE(uitest::pumpUntil([this] { return ! reported.empty(); }));
    EXPECT_EQ(reported, std::vector<int>({ 30 }));
    EXPECT_EQ(choice.getSelectedId(), 30);
}

TEST_F(CompactChoiceControlTest, ResultIsAppliedToTheListOfTheMomentItArrives)
{
    choice.setItems({ { 10, "Peak" }, { 20, "RMS" }, { 30, "Blend" } });
    uitest::SimulatedMouse mouse(choice);
    uitest::makeActiveApplication(choice);
    mouse.click({ 50.0f, 14.0f });
    auto* menu = uitest::waitForPopupMenu();
    ASSERT_NE(menu, nullptr);
    // Three Down presses highlight the third row, Blend (30).
    for (int i = 0; i < 3; ++i)
        uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::downKey));

    // The owner shortens the list while the menu is open: the third position names nothing now.
    choice.setItems({ { 40, "Other" }, { 50, "Another" } });
    // Return now yields the third position, which the two-item list lacks, so the menu selects
    // nothing.
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::returnKey));
    uitest::dismissPopupMenus();
    // Pumps the message loop, so any late result would be delivered before the checks.
    uitest::pumpMessages(30);
    EXPECT_TRUE(reported.empty());
    // The id is 40 because setItems silently replaced the missing 10 with the first new item, not
    // because of the menu.
    EXPECT_EQ(choice.getSelectedId(), 40);
}

TEST_F(CompactChoiceControlTest, DismissedMenuChangesNothing)
{
    choice.setItems({ { 10, "Peak" }, { 20, "RMS" } });
    uitest::SimulatedMouse mouse(choice);
    uitest::makeActiveApplication(choice);
    mouse.click({ 50.0f, 14.0f });
    auto* menu = uitest::waitForPopupMenu();
    ASSERT_NE(menu, nullptr);
    // Escape closes the menu without a choice, so the first item stays selected and nothing is
    // reported.
    uitest::pressKey(*menu, juce::KeyPress(juce::KeyPress::escapeKey));
    uitest::dismissPopupMenus();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(choice.getSelectedId(), 10);
}

TEST_F(CompactChoiceControlTest, NoMenuWithoutItemsWhileDisabledOrAfterADrag)
{
    auto* modal = juce::ModalComponentManager::getInstance();
    uitest::SimulatedMouse mouse(choice);

    mouse.click({ 50.0f, 14.0f }); // no items
    uitest::pumpMessages(30);
    EXPECT_EQ(modal->getNumModalComponents(), 0);

    choice.setItems({ { 1, "One" } });
    choice.setEnabled(false);
    // Neither a click nor a direct showMenu call opens a menu while the control is disabled.
    mouse.click({ 50.0f, 14.0f });
    choice.showMenu();
    uitest::pumpMessages(30);
    EXPECT_EQ(modal->getNumModalComponents(), 0);

    choice.setEnabled(true);
    mouse.click({ 120.0f, 14.0f }); // released outside the box
    // Press and release both happen inside the box, with a move between them.
    mouse.press({ 10.0f, 14.0f });
    mouse.dragTo({ 60.0f, 14.0f }); // a drag is no click
    mouse.release();
    uitest::pumpMessages(30);
    EXPECT_EQ(modal->getNumModalComponents(), 0);
}

TEST(CompactChoiceControlLifetime, DeletingTheControlWithItsMenuOpenDropsTheResult)
{
    std::vector<int> reported;
    auto choice = std::make_unique<CompactChoiceControl>("MODE");
    choice->setBounds(0, 0, 120, 28);
    choice->setItems({ { 1, "One" }, { 2, "Two" } });
    // The vector is declared before the control, so the by-reference capture stays valid after the
    // control is gone.
    choice->onChange = [&reported](int id) { reported.push_back(id); };
    // Ownership of the control moves into the helper, which gets the lambda to open the menu.
    // Afterwards no report may have reached the vector and no menu may stay modal.
    ASSERT_TRUE(uitest::pickAfterTheOwnerIsDeleted(std::move(choice),
                                                          [](CompactChoiceControl& owner) { owner.showMenu(); }));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST(CompactChoiceControlPainting, TitleTakesItsMeasuredWidthWithinLimits)
{
    // Title ink is found by the secondary text colour and label ink by the primary one.
    const auto textSecondary = style::colors().textSecondary;
    const auto titleInk = [&](const juce::String& title)
    {
        CompactChoiceControl choice(title);
        choice.setBounds(0, 0, 200, 28);
        // A label too long to fit, so its first drawn column marks where the title column ends.
        choice.setItems({ { 1, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX" } });
        const auto image = uitest::renderComponent(choice);
        // The label starts where the title column ends: find the first column of primary text.
        int firstLabelColumn = -1;
        // Scans columns left to right over rows 6 to 21 and stops at the first column with a
        // primary-coloured pixel.
        for (int x = 0; x < image.getWidth() && firstLabelColumn < 0; ++x)
            for (int y = 6; y < 22; ++y)
                if (uitest::coloursMatch(image.getPixelAt(x, y), style::colors().textPrimary, 40))
                {
                    firstLabelColumn = x;
                    break;
                }
        // Title ink lies left of the label (the chevron shares its colour, so look only there).
        const bool titleDrawn =
            uitest::countPixelsNear(image, { 0, 0, std::max(firstLabelColumn, 0), 28 }, textSecondary, 40) > 0;
        return std::pair<int, bool>(firstLabelColumn, titleDrawn);
    };

    const auto [noTitleStart, noTitleInk] = titleInk({});
    EXPECT_FALSE(noTitleInk);
    // With no title, the label starts at the 8-pixel margin.
    EXPECT_NEAR(noTitleStart, 8, 2);

    // One letter is far narrower than 38 pixels, so the title column is padded up to its minimum.
    const auto [oneLetterStart, oneLetterInk] = titleInk("A");
    EXPECT_TRUE(oneLetterInk);
    EXPECT_NEAR(oneLetterStart, 8 + 38, 2); // at least 38 wide

    const auto [longStart, longInk] = titleInk("A VERY LONG TITLE INDEED");
    EXPECT_TRUE(longInk);
    EXPECT_NEAR(longStart, 8 + 76, 2); // at most 76 wide
}

/// The first and last pixel columns in which two pictures of the same size differ, or (-1, -1).
std::pair<int, int> differingColumns(const juce::Image& a, const juce::Image& b)
{
    // The scan of each column stops at its first differing row. The value of last keeps moving
    // right, so it ends at the rightmost differing column.
    int first = -1;
    int last = -1;
    for (int x = 0; x < a.getWidth(); ++x)
        for (int y = 0; y < a.getHeight(); ++y)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return { first, last };
}

TEST(CompactChoiceControlPainting, TheLabelIsShortenedRightOfTheWholeTitleAtEveryScale)
{
    // The editor lays its controls out on a fixed canvas and scales it with the window: its
    // GLOBAL column's choices are 145 canvas pixels wide at every window size, drawn at half size
    // (960 x 474) up to full size, and beyond on screens that scale. Other columns are wider.
    const float scales[] = { 0.4984f, 0.5710f, 0.7466f, 0.9958f, 1.0f, 2.0f };
    // 145 is the narrowest width named above; 180 and 260 stand for the wider columns.
    const int widths[] = { 145, 180, 260 };
    const char* titles[] = { "DETECTOR", "MODE", "A VERY LONG TITLE INDEED" };
    const auto picture = [](const juce::String& title, const juce::String& label, int width, float scale)
    {
        CompactChoiceControl choice(title);
        choice.setBounds(0, 0, width, 28);
        choice.setItems({ { 1, label } });
        return uitest::renderComponent(choice, scale);
    };
    for (const float scale : scales)
        for (const int width : widths)
            for (const auto* title : titles)
            {
                SCOPED_TRACE(juce::String(title) + " at " + juce::String(width) + " px, scale " +
                             juce::String(scale));
                // Three renders isolate the ink: title-only against bare gives the title's right
                // edge, and with-label against title-only gives the label's extent.
                const auto withLabel = picture(title, "Classic Blend Detector Mode", width, scale);
                const auto titleOnly = picture(title, {}, width, scale);
                const auto bare = picture({}, {}, width, scale);
                const int titleRight = differingColumns(titleOnly, bare).second;
                const auto [labelLeft, labelRight] = differingColumns(withLabel, titleOnly);
                ASSERT_GE(titleRight, 0);
                ASSERT_GE(labelLeft, 0);
                // A clear gap, the title's own, lies between them.
                const int gap = labelLeft - titleRight - 1;
                // The gap must be at least 3 scaled pixels and never below 1. At scale 0.4984 that
                // is round(1.495) = 1; at scale 2.0 it is 6.
                EXPECT_GE(gap, std::max(1, juce::roundToInt(3.0f * scale)));
                // The label ends before the chevron's box (18 pixels inside the 8-pixel margin).
                EXPECT_LT(labelRight, juce::roundToInt(static_cast<float>(width - 8 - 18) * scale) + 1);
            }
}

TEST(CompactChoiceControlPainting, DisabledControlDimsItsTextsAndChevron)
{
    CompactChoiceControl choice("MODE");
    choice.setBounds(0, 0, 160, 28);
    choice.setItems({ { 1, "Peak" } });
    const auto enabled = uitest::renderComponent(choice);
    choice.setEnabled(false);
    const auto disabled = uitest::renderComponent(choice);

    // Over the dark box, text at alpha 0.38 and a chevron at 0.28 (from 0.95) keep well under half
    // of their enabled brightness.
    const auto brightest = [](const juce::Image& image, juce::Rectangle<int> area)
    {
        // The highest perceived brightness in the area picks up text and chevron strokes over the
        // dark box.
        float b = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                b = std::max(b, image.getPixelAt(x, y).getPerceivedBrightness());
        return b;
    };
    struct Area
    {
        const char* name;
        juce::Rectangle<int> area;
        float ratio;
    };
    // In a 160-wide box the chevron area runs from 134 to 152, which is 18 pixels inside the
    // 8-pixel margin.
    for (const auto& a : { Area { "title", { 8, 4, 40, 20 }, 0.45f }, Area { "label", { 60, 4, 60, 20 }, 0.45f },
                           Area { "chevron", { 134, 8, 18, 14 }, 0.40f } })
    {
        SCOPED_TRACE(a.name);
        EXPECT_GT(brightest(enabled, a.area), 0.5f);
        // The enabled picture must be clearly lit first, so the ratio check cannot pass on an
        // empty area.
        EXPECT_LT(brightest(disabled, a.area), a.ratio * brightest(enabled, a.area));
    }
}

TEST(CompactChoiceControlPainting, GalleryShowsTheStates)
{
    struct State
    {
        const char* name;
        juce::String title;
        int width;
        bool enabled;
        std::vector<Item> items;
    };
    // The empty-list state shows the title with no label.
    const std::vector<State> states {
        { "title-and-label", "MODE", 180, true, { { 0, "Stereo Linked" } } },
        { "no-title", {}, 120, true, { { 0, "Peak" } } },
        { "empty-list", "DETECTOR", 160, true, {} },
        { "disabled", "LISTEN", 160, false, { { 0, "L+R" } } },
        { "long-title-and-label", "A VERY LONG TITLE", 180, true, { { 0, "Classic Peak/RMS Blend" } } },
    };
    for (const auto& state : states)
    {
        CompactChoiceControl choice(state.title);
        choice.setBounds(0, 0, state.width, 28);
        choice.setItems(state.items);
        choice.setEnabled(state.enabled);
        // Each state is written at twice the size.
        EXPECT_TRUE(uitest::writeGalleryPicture(choice, "CompactChoiceControl", state.name, 2.0f));
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls
