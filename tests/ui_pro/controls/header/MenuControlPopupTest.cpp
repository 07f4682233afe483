/*
 * Checks MenuControlPopup, the panel that MenuControl opens, using the MenuInHost fixture, which
 * holds the host, the menu, the chosen ids, a count of closes and the keepOpen flag. Row heights,
 * padding and panel size scale with the menu's UI scale factor, and each row reports its bounds
 * and maps points back to an index. Choosing a row, clicking outside and pressing Escape do not
 * act inside the event: each one posts a call to the message loop, so tests flush it with
 * runPostedCalls before checking results. Drawing is checked by counting pixels near colours from
 * the menu style, or by reading single pixels. Deleting the menu turns any calls still pending
 * into no-ops.
 */
#include "ui_pro/controls/header/MenuControlPopup.h"

#include "ui_pro/controls/header/MenuControl.h"
#include "ui_pro/controls/header/MenuTestSupport.h"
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

#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using menutest::entry;
using menutest::MenuInHost;
using uitest::countPixelsNear;
using uitest::pixelAt;
using namespace menutest;

/// Runs every call posted so far: a marker posted now runs after them, in posting order.
void runPostedCalls()
{
    // juce::MessageManager::callAsync runs calls in the order they were posted, so once the marker
    // has run every earlier call has run too. Because ASSERT_TRUE sits in a void helper, a failure
    // only returns from this helper.
    bool markerRan = false;
    juce::MessageManager::callAsync([&markerRan] { markerRan = true; });
    ASSERT_TRUE(uitest::pumpUntil([&markerRan] { return markerRan; }));
}

/// The glyph zone at the right end of an ordinary row's text area.
juce::Rectangle<int> glyphZoneOf(juce::Rectangle<int> row, const MenuControl& menu)
{
    // At scale 1 the zone spans from 40 to 12 pixels before the row's right edge: 12 pixels of
    // padding plus a zone 28 pixels wide.
    const int padding = menu.scaledMetric(12);
    const int zone = menu.scaledMetric(28);
    return { row.getRight() - padding - zone, row.getY(), zone, row.getHeight() };
}

TEST(MenuControlPopupTest, RowHeightsAndPanelSizeFollowTheScale)
{
    MenuInHost f;
    // There is one item of each kind, plus kind 17, which is outside the named kinds and is laid
    // out like an action row.
    f.menu->setItems({ entry("a", MenuItemKind::Action, "Action"), entry("l", MenuItemKind::Link, "Link"),
                       entry("t", MenuItemKind::Toggle, "Toggle"), entry("i", MenuItemKind::Info, "Info"),
                       entry("h", MenuItemKind::Header, "Header"), entry({}, MenuItemKind::Separator, {}),
                       entry("o", static_cast<MenuItemKind>(17), "Unknown kind") });

    struct Case
    {
        float scale;
        std::vector<int> rowHeights;
        int padding;
        int panelWidth;
        int panelMinHeight;
    };
    // At scale 1 the rows add up to 42+42+42+58+34+12+42 = 272, and 8 of padding on each side
    // gives 288, which is above the minimum of 220. At scale 0.5 everything halves: 136 + 8 = 144,
    // which is above 110.
    const Case cases[] = {
        { 1.0f, { 42, 42, 42, 58, 34, 12, 42 }, 8, 440, 220 },
        { 0.5f, { 21, 21, 21, 29, 17, 6, 21 }, 4, 220, 110 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // The popup reference is fetched again on every pass, because the previous one was
        // deleted.
        auto& popup = f.openPopup(); // emptying the items below closes (and deletes) it
        f.menu->setUiScaleFactor(c.scale);
        const auto panel = f.menu->getMenuPopupBounds();
        EXPECT_EQ(panel.getWidth(), c.panelWidth);

        int top = panel.getY() + c.padding;
        for (size_t i = 0; i < c.rowHeights.size(); ++i)
        {
            SCOPED_TRACE(i);
            const auto row = popup.getRowBounds(static_cast<int>(i));
            // Rows stack from the top padding with no gaps between them, and each one is the panel
            // width minus the padding on both sides.
            EXPECT_EQ(row, juce::Rectangle<int>(panel.getX() + c.padding, top, c.panelWidth - 2 * c.padding,
                                                c.rowHeights[i]));
            // Both the top-left corner and the pixel just inside the bottom-right corner map back
            // to the same row, so a row's bounds are half-open.
            EXPECT_EQ(popup.rowIndexAt(row.getTopLeft()), static_cast<int>(i));
            EXPECT_EQ(popup.rowIndexAt(row.getBottomRight() - juce::Point<int>(1, 1)), static_cast<int>(i));
            top += c.rowHeights[i];
        }
        // The panel height is the minimum height or the height of the content plus padding on both
        // sides, whichever is larger.
        EXPECT_EQ(panel.getHeight(), std::max(c.panelMinHeight, top + c.padding - panel.getY()));

        f.menu->setItems({});
        // With no items the panel falls back to its minimum height.
        EXPECT_EQ(f.menu->getMenuPopupBounds().getHeight(), c.panelMinHeight);
        f.menu->setItems({ entry("a", MenuItemKind::Action, "Action"), entry("l", MenuItemKind::Link, "Link"),
                           entry("t", MenuItemKind::Toggle, "Toggle"), entry("i", MenuItemKind::Info, "Info"),
                           entry("h", MenuItemKind::Header, "Header"), entry({}, MenuItemKind::Separator, {}),
                           entry("o", static_cast<MenuItemKind>(17), "Unknown kind") });
    }
}

TEST(MenuControlPopupTest, PointsInThePaddingOrBelowTheRowsLieOnNoRow)
{
    MenuInHost f;
    f.menu->setItems({ entry("reset", MenuItemKind::Action, "Reset") });
    auto& popup = f.openPopup();
    const auto panel = f.menu->getMenuPopupBounds();
    const auto row = popup.getRowBounds(0);
    // One 42-pixel row plus 16 of padding is only 58, so the height is clamped to 220 and leaves
    // empty space below the row.
    ASSERT_EQ(panel.getHeight(), 220); // the single row leaves room below it

    for (const auto point : { juce::Point<int>(row.getCentreX(), panel.getY() + 3),   // top padding
                              juce::Point<int>(panel.getX() + 3, row.getCentreY()),   // left padding
                              juce::Point<int>(panel.getRight() - 3, row.getCentreY()), // right padding
                              juce::Point<int>(row.getCentreX(), row.getBottom()),      // just below the row
                              juce::Point<int>(row.getCentreX(), panel.getBottom() - 20),
                              juce::Point<int>(20, 400) })                               // outside the panel
    {
        SCOPED_TRACE(testing::PrintToString(point));
        EXPECT_EQ(popup.rowIndexAt(point), -1);
    }
}

TEST(MenuControlPopupTest, AClickOnARowChoosesItAfterTheClickHasReturned)
{
    MenuInHost f;
    f.openPopup();
    uitest::SimulatedMouse mouse(f.host);

    mouse.click(f.rowCentre(kReset));
    EXPECT_TRUE(f.chosen.empty()); // not inside the click
    runPostedCalls();
    EXPECT_EQ(f.chosen, std::vector<juce::String> { "reset" });
    // The fixture's owner chose to keep the menu open after this choice, so the popup survives.
    EXPECT_TRUE(f.menu->menuOpen); // the owner kept it open

    f.keepOpen = false;
    // With keepOpen false, the same posted choice also closes the menu and fires onClosed exactly
    // once.
    mouse.click(f.rowCentre(kManualLink));
    runPostedCalls();
    EXPECT_EQ(f.chosen.back(), juce::String("manual"));
    EXPECT_FALSE(f.menu->menuOpen);
    EXPECT_EQ(f.closed, 1);
}

TEST(MenuControlPopupTest, AClickOutsideThePanelClosesTheMenuLater)
{
    MenuInHost f;
    uitest::SimulatedMouse mouse(f.host);
    // The second point lies on the menu's own button in host coordinates; clicking it also closes
    // the menu later, like any other click outside the panel.
    for (const auto outside : { juce::Point<float>(20.0f, 400.0f), juce::Point<float>(689.0f, 28.0f) /* button */ })
    {
        SCOPED_TRACE(testing::PrintToString(outside));
        f.closed = 0;
        f.openPopup();
        mouse.click(outside);
        EXPECT_TRUE(f.menu->menuOpen);
        EXPECT_EQ(f.closed, 0); // onClosed fires when the posted call runs, not inside the click
        runPostedCalls();
        EXPECT_FALSE(f.menu->menuOpen);
        EXPECT_EQ(f.menu->popup, nullptr);
        EXPECT_EQ(f.closed, 1);
        EXPECT_TRUE(f.chosen.empty());
    }
}

TEST(MenuControlPopupTest, InertRowsAndThePaddingLeaveTheMenuOpenAndCallNothing)
{
    MenuInHost f;
    auto& popup = f.openPopup();
    uitest::SimulatedMouse mouse(f.host);
    const auto panel = f.menu->getMenuPopupBounds();

    // These rows are non-choosable: structural rows, info, disabled rows and rows whose id or URL
    // is blank.
    for (const int inert : { kHeader, kSeparator, kVersionInfo, kDisabledAction, kBlankIdAction,
                             kDisabledDeleteAction, kBlankUrlLink })
        mouse.click(f.rowCentre(inert));
    // A click on the top padding, which lies on no row.
    mouse.click({ static_cast<float>(panel.getCentreX()), static_cast<float>(panel.getY() + 3) });
    runPostedCalls();

    EXPECT_TRUE(f.chosen.empty());
    EXPECT_TRUE(f.menu->menuOpen);
    // The same popup object is still in place, so nothing rebuilt it.
    EXPECT_EQ(f.menu->popup.get(), &popup);
    EXPECT_EQ(f.closed, 0);
}

TEST(MenuControlPopupTest, EscapeClosesTheMenuLaterAndOtherKeysFallThroughToTheHost)
{
    MenuInHost f;
    auto& popup = f.openPopup();

    // Unused keys return false and reach the host, which records them in host.keys.
    EXPECT_FALSE(uitest::pressKey(popup, juce::KeyPress('a')));
    EXPECT_FALSE(uitest::pressKey(popup, juce::KeyPress(juce::KeyPress::returnKey)));
    ASSERT_EQ(f.host.keys.size(), 2);
    EXPECT_TRUE(f.menu->menuOpen);

    // Escape is consumed, so the host records no new key, but closing still waits for the posted
    // call.
    EXPECT_TRUE(uitest::pressKey(popup, juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(f.host.keys.size(), 2); // used by the popup
    EXPECT_TRUE(f.menu->menuOpen);
    runPostedCalls();
    EXPECT_FALSE(f.menu->menuOpen);
    EXPECT_EQ(f.closed, 1);
}

TEST(MenuControlPopupTest, HoverTracksEveryRowButOnlyChoosableRowsGetAPlateAndAPointingHand)
{
    MenuInHost f;
    auto& popup = f.openPopup();
    uitest::SimulatedMouse mouse(f.host);
    mouse.moveTo({ 20.0f, 400.0f });
    ASSERT_EQ(popup.hoveredIndex, -1);

    for (int index = 0; index < kEntryCount; ++index)
    {
        SCOPED_TRACE(index);
        // canActivate decides which rows count as choosable here.
        const bool choosable = f.menu->canActivate(f.menu->items[static_cast<size_t>(index)]);
        const auto row = popup.getRowBounds(index);
        // A spot inside the row's plate clear of any text or glyph.
        const juce::Point<int> plateSpot { row.getX() + 4, row.getBottom() - 4 };

        // Resetting hover by hand makes every row start from an unhovered baseline picture.
        popup.hoveredIndex = -1;
        const auto unhovered = uitest::renderComponent(f.host);
        uitest::RepaintCounter repaints(popup);
        mouse.moveTo(f.rowCentre(index));
        EXPECT_EQ(popup.hoveredIndex, index);
        // Entering a row causes exactly one repaint, even for rows that draw nothing different.
        EXPECT_EQ(repaints.count(), 1);
        EXPECT_EQ(popup.getMouseCursor() == juce::MouseCursor::PointingHandCursor, choosable);
        const auto hovered = uitest::renderComponent(f.host);
        if (choosable)
        {
            // Only choosable rows change the plate pixel; every other row must render exactly as
            // before.
            EXPECT_NE(pixelAt(hovered, plateSpot.x, plateSpot.y), pixelAt(unhovered, plateSpot.x, plateSpot.y));
        }
        else
        {
            EXPECT_TRUE(uitest::imagesEqual(hovered, unhovered));
        }
    }

    mouse.moveTo({ 20.0f, 400.0f });
    EXPECT_EQ(popup.hoveredIndex, -1);
    // Moving off all rows clears the hover and puts the normal cursor back.
    EXPECT_TRUE(popup.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST(MenuControlPopupTest, LeavingThePopupClearsTheHover)
{
    MenuInHost f;
    auto& popup = f.openPopup();
    uitest::SimulatedMouse mouse(f.host);
    mouse.moveTo(f.rowCentre(kReset));
    ASSERT_EQ(popup.hoveredIndex, kReset);

    uitest::RepaintCounter repaints(popup);
    mouse.moveTo({ -20.0f, -20.0f }); // off the host, which the popup covers
    EXPECT_EQ(popup.hoveredIndex, -1);
    EXPECT_EQ(repaints.count(), 1);
}

TEST(MenuControlPopupTest, DeletingTheMenuWhileCallsArePendingMakesThemDoNothing)
{
    MenuInHost f;
    f.openPopup();
    uitest::SimulatedMouse mouse(f.host);
    mouse.click(f.rowCentre(kReset));      // a pending choice
    mouse.click({ 20.0f, 400.0f });        // a pending close
    EXPECT_TRUE(uitest::pressKey(*f.menu->popup, juce::KeyPress(juce::KeyPress::escapeKey))); // another

    f.menu.reset(); // closes the open menu: onClosed runs once, here
    EXPECT_EQ(f.closed, 1);
    runPostedCalls();
    EXPECT_TRUE(f.chosen.empty());
    EXPECT_EQ(f.closed, 1);
    // The host has no children left, so the popup was removed along with the menu.
    EXPECT_EQ(f.host.getNumChildComponents(), 0);
}

TEST(MenuControlPopupTest, TogglesShowATickOnlyWhenCheckedAndLabelsStopBeforeTheGlyphZone)
{
    MenuInHost f;
    auto& popup = f.openPopup();
    const auto& look = style::menuControl();
    const auto image = uitest::renderComponent(f.host);

    const auto checkedZone = glyphZoneOf(popup.getRowBounds(kHelpChecked), *f.menu);
    // The tick in the checked toggle shows as at least 5 pixels near the accent colour.
    EXPECT_GT(countPixelsNear(image, checkedZone, look.accent, 16), 4);

    // The very long label of the unchecked toggle is cut short before the zone, which stays empty.
    const auto longRow = popup.getRowBounds(kLongToggle);
    const auto uncheckedZone = glyphZoneOf(longRow, *f.menu);
    // A tolerance of 60 is wide, so a zero count means nothing resembling the tick or the text
    // reaches the zone.
    EXPECT_EQ(countPixelsNear(image, uncheckedZone, look.accent, 60), 0);
    EXPECT_EQ(countPixelsNear(image, uncheckedZone, look.labelColour, 60), 0);
    EXPECT_GT(countPixelsNear(image, longRow.withRight(uncheckedZone.getX()), look.labelColour, 16), 50);
    // The last 40 pixels before the zone still hold label pixels, which shows the text is cut at
    // the zone rather than well before it.
    EXPECT_GT(countPixelsNear(image, longRow.withRight(uncheckedZone.getX()).withLeft(uncheckedZone.getX() - 40),
                              look.labelColour, 16),
              0); // it runs right up to the zone
}

TEST(MenuControlPopupTest, LabelsUseTheirStateColours)
{
    MenuInHost f;
    auto& popup = f.openPopup();
    const auto& look = style::menuControl();
    const auto image = uitest::renderComponent(f.host);
    const auto textOf = [&](int index)
    {
        const auto row = popup.getRowBounds(index);
        return row.withRight(glyphZoneOf(row, *f.menu).getX());
    };

    struct Case
    {
        const char* name;
        int index;
        juce::Colour present;
        juce::Colour absent;
    };
    const Case cases[] = {
        // Grey blends of anti-aliased white text come close to the disabled grey, so active rows
        // are told apart by the colours that blends cannot make.
        { "active label", kReset, look.labelColour, look.alternateTextColour },
        { "active description", kReset, look.descriptionColour, look.alternateTextColour },
        { "alternate colour", kDeleteAction, look.alternateTextColour, look.labelColour },
        { "alternate but disabled", kDisabledDeleteAction, look.disabledColour, look.alternateTextColour },
        { "disabled", kDisabledAction, look.disabledColour, look.labelColour },
        { "blank id", kBlankIdAction, look.disabledColour, look.labelColour },
        { "info is always inert", kVersionInfo, look.disabledColour, look.labelColour },
        { "header", kHeader, look.headerColour, look.labelColour },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each label area must hold more than 5 pixels near its expected colour and none near the
        // colour it must not use.
        EXPECT_GT(countPixelsNear(image, textOf(c.index), c.present, 10), 5);
        EXPECT_EQ(countPixelsNear(image, textOf(c.index), c.absent, 10), 0);
    }
}

TEST(MenuControlPopupTest, LinksShowAnArrowInTheirStateColour)
{
    MenuInHost f;
    auto& popup = f.openPopup();
    const auto& look = style::menuControl();
    const auto image = uitest::renderComponent(f.host);

    const auto activeZone = glyphZoneOf(popup.getRowBounds(kManualLink), *f.menu);
    const auto inertZone = glyphZoneOf(popup.getRowBounds(kBlankUrlLink), *f.menu);
    // The active arrow matches the icon colour within 24; the inert arrow matches only the
    // disabled colour.
    EXPECT_GT(countPixelsNear(image, activeZone, look.iconColour, 24), 3);
    EXPECT_GT(countPixelsNear(image, inertZone, look.disabledColour, 16), 3);
    EXPECT_EQ(countPixelsNear(image, inertZone, look.iconColour, 24), 0);
}

TEST(MenuControlPopupTest, SeparatorAndInfoDividerAreOnePixelLines)
{
    MenuInHost f;
    auto& popup = f.openPopup();
    const auto& look = style::menuControl();
    const auto image = uitest::renderComponent(f.host);

    const auto separator = popup.getRowBounds(kSeparator);
    // The line sits in the middle row of the separator; at scale 1 the row is 12 high, so the line
    // is 6 below its top.
    const int lineY = separator.getY() + separator.getHeight() / 2;
    EXPECT_EQ(pixelAt(image, separator.getX() + 6, lineY), look.separatorColour);
    EXPECT_EQ(pixelAt(image, separator.getRight() - 7, lineY), look.separatorColour);
    // getRight is exclusive, so the line covers x + 6 through right − 7, an inset of 6 pixels at
    // each end.
    EXPECT_NE(pixelAt(image, separator.getX() + 5, lineY), look.separatorColour);
    EXPECT_NE(pixelAt(image, separator.getRight() - 6, lineY), look.separatorColour);
    // The pixels directly above and below differ, so the line is exactly one pixel thick.
    EXPECT_NE(pixelAt(image, separator.getCentreX(), lineY - 1), look.separatorColour);
    EXPECT_NE(pixelAt(image, separator.getCentreX(), lineY + 1), look.separatorColour);

    const auto info = popup.getRowBounds(kVersionInfo);
    // The info divider is drawn 7 pixels below the row top and inset 10 pixels at each end.
    EXPECT_EQ(pixelAt(image, info.getX() + 10, info.getY() + 7), look.separatorColour);
    EXPECT_EQ(pixelAt(image, info.getRight() - 11, info.getY() + 7), look.separatorColour);
    EXPECT_NE(pixelAt(image, info.getX() + 9, info.getY() + 7), look.separatorColour);
}

TEST(MenuControlPopupTest, ThePanelBarelyTintsTheHostAroundIt)
{
    MenuInHost f;
    const auto closed = uitest::renderComponent(f.host);
    f.openPopup();
    const auto open = uitest::renderComponent(f.host);

    // Outside the panel only the faint backdrop shows; inside, the panel covers the host.
    EXPECT_LE(uitest::channelDistance(pixelAt(open, 20, 400), pixelAt(closed, 20, 400)), 1);
    const auto panel = f.menu->getMenuPopupBounds();
    // Near the panel's bottom edge the pixels differ, which shows the panel covers the host there.
    EXPECT_GT(uitest::channelDistance(pixelAt(open, panel.getCentreX(), panel.getBottom() - 3),
                                      pixelAt(closed, panel.getCentreX(), panel.getBottom() - 3)),
              0);
}

TEST(MenuControlPopupTest, GalleryShowsTheOpenMenuAtBothScales)
{
    MenuInHost f;
    f.openPopup();
    uitest::SimulatedMouse mouse(f.host);
    mouse.moveTo(f.rowCentre(kReset));
    EXPECT_TRUE(uitest::writeGalleryPicture(f.host, "MenuControl", "open-every-kind-hover-reset"));

    f.menu->setUiScaleFactor(0.5f);
    mouse.moveTo(f.rowCentre(kManualLink));
    EXPECT_TRUE(uitest::writeGalleryPicture(f.host, "MenuControl", "open-every-kind-scale-half", 2.0f));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
