// The selector's view and band lists: opening, placing, choosing, closing. A list deletes itself
// from inside its own mouse and key handlers, so these tests also run under AddressSanitizer
// (the suite is selected by name in that tree).
#include "ui_pro/controls/inputs/LaneBandSelectorControlPopup.h"

#include "ui_pro/controls/inputs/LaneBandSelectorTestSupport.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace selectortest;

using LaneBandSelectorListTest = SelectorWindow;

/// Centre of row i of the open list, in host coordinates (the list covers the host).
juce::Point<float> rowCentre(const LaneBandSelectorControl& selector, int index)
{
    return selector.getPopup()->getRowBounds(index).toFloat().getCentre();
}

// The selector sits at (40, 30) in the fixture's host, so onSelector(100, 16) lands on host point
// (140, 46). That point is inside the view hit area, which covers selector x 0 to 160.
TEST_F(LaneBandSelectorListTest, ClickOnTheViewHalfOpensTheViewListBelowIt)
{
    uitest::SimulatedMouse mouse(host);
    mouse.click(onSelector(100.0f, 16.0f));

    ASSERT_TRUE(selector.isPopupOpen());
    EXPECT_EQ(selector.getPopupKind(), PopupKind::View);
    auto* popup = selector.getPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParentComponent(), &host);
    EXPECT_EQ(popup->getBounds(), host.getLocalBounds());
    // In JUCE, children later in the host's list are drawn and hit-tested in front, so a
    // last-placed popup sits over the selector and takes the clicks there.
    EXPECT_EQ(host.getIndexOfChildComponent(popup), host.getNumChildComponents() - 1); // in front
    EXPECT_TRUE(popup->getWantsKeyboardFocus());
    // 188 x (7 x 30 + 12), 4 pixels below the view hit area.
    EXPECT_EQ(popup->getListBounds(), juce::Rectangle<int>(40, 66, 188, 222));
    // Worked: the list's top is the selector's top 30 plus its height 32 plus the gap 4, giving
    // 66. Row 3 then starts at 66 + 6 + 3 x 30 = 162, with an inset of 6 on each side, so x is 46
    // and the width is 188 - 12 = 176.
    EXPECT_EQ(popup->getRowBounds(3), juce::Rectangle<int>(46, 162, 176, 30));
}

TEST_F(LaneBandSelectorListTest, ClickOnTheBandHalfOpensTheBandList)
{
    uitest::SimulatedMouse mouse(host);
    mouse.click(onSelector(200.0f, 16.0f));
    ASSERT_TRUE(selector.isPopupOpen());
    EXPECT_EQ(selector.getPopupKind(), PopupKind::Band);
    // The band list starts where the band hit area begins, at selector x 160, so at 40 + 160 =
    // 200. Its height of 102 is 3 rows of 30 plus the same 12 of margin.
    EXPECT_EQ(selector.getPopup()->getListBounds(), juce::Rectangle<int>(200, 66, 188, 102));
}

TEST_F(LaneBandSelectorListTest, ChoosingARowReportsItClosesTheListAndShowsWhatTheOwnerReports)
{
    mapView = [](ViewMode) { return ViewMode::MidSide; }; // the owner shows something else
    uitest::SimulatedMouse mouse(host);
    mouse.click(onSelector(100.0f, 16.0f));
    ASSERT_TRUE(selector.isPopupOpen());
    // Row 3 of the view table is LeftRight, so that value reaches the owner, while mapView turns
    // what the owner then shows into MidSide.
    mouse.click(rowCentre(selector, 3)); // "L/R"

    EXPECT_EQ(chosenViews, std::vector<ViewMode>({ ViewMode::LeftRight }));
    EXPECT_FALSE(selector.isPopupOpen());
    EXPECT_EQ(selector.getPopup(), nullptr);
    // Only the selector is left in the host: the list was removed and deleted during the very
    // click that chose the row.
    EXPECT_EQ(host.getNumChildComponents(), 1);
    // The shown mode is read back from the owner after the choice, so it is MidSide here, not the
    // LeftRight that was clicked.
    EXPECT_EQ(selector.getViewMode(), ViewMode::MidSide);

    mouse.click(onSelector(200.0f, 16.0f));
    mouse.click(rowCentre(selector, 0)); // "Low Band"
    EXPECT_EQ(chosenBands, std::vector<BandMode>({ BandMode::Low }));
    EXPECT_EQ(selector.getBandMode(), BandMode::Low);
    EXPECT_FALSE(selector.isPopupOpen());
}

TEST_F(LaneBandSelectorListTest, EscapeClosesTheListWithoutAChoice)
{
    uitest::SimulatedMouse mouse(host);
    mouse.click(onSelector(100.0f, 16.0f));
    ASSERT_TRUE(selector.isPopupOpen());

    EXPECT_FALSE(uitest::pressKey(*selector.getPopup(), juce::KeyPress('a'))); // other keys pass on
    ASSERT_TRUE(selector.isPopupOpen());

    // Escape is reported as consumed, closes the list and sends no choice to the owner.
    EXPECT_TRUE(uitest::pressKey(*selector.getPopup(), juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(selector.isPopupOpen());
    EXPECT_EQ(host.getNumChildComponents(), 1);
    EXPECT_TRUE(chosenViews.empty());
}

TEST_F(LaneBandSelectorListTest, ClicksInTheMarginsOrOutsideCloseWithoutAChoice)
{
    uitest::SimulatedMouse mouse(host);
    struct Case
    {
        const char* name;
        juce::Point<float> offsetFromList; // from the list's top left
    };
    // Rows are inset 6 pixels inside the 188 x 222 list, so offsets 3, 185 and 219 fall in the
    // side and bottom margins. The last two cases land beyond the list, and the final one lands
    // back on the selector's view half, which closes the open list instead of reopening it.
    const Case cases[] = { { "left margin", { 3.0f, 60.0f } },         { "top margin", { 90.0f, 3.0f } },
                           { "right margin", { 185.0f, 60.0f } },      { "bottom margin", { 90.0f, 219.0f } },
                           { "outside the list", { 400.0f, 100.0f } }, { "on the selector", { 60.0f, -20.0f } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each pass reopens the view list, since the previous pass's click closed it.
        mouse.click(onSelector(100.0f, 16.0f));
        ASSERT_TRUE(selector.isPopupOpen());
        const auto list = selector.getPopup()->getListBounds().toFloat();
        mouse.click(list.getTopLeft() + c.offsetFromList);
        EXPECT_FALSE(selector.isPopupOpen());
    }
    EXPECT_TRUE(chosenViews.empty());
}

TEST_F(LaneBandSelectorListTest, OpeningTheSameKindTogglesAndTheOtherKindReplaces)
{
    selector.openPopup(PopupKind::View);
    const juce::Component::SafePointer<juce::Component> first(selector.getPopup());
    selector.openPopup(PopupKind::Band);
    // Opening the other kind deleted the view list, which the SafePointer shows by having become
    // null.
    EXPECT_EQ(first, nullptr); // deleted
    ASSERT_TRUE(selector.isPopupOpen());
    EXPECT_EQ(selector.getPopupKind(), PopupKind::Band);
    // There are two children, the selector and the new band list, so the old list also left the
    // host.
    EXPECT_EQ(host.getNumChildComponents(), 2);

    // Asking again for the kind that is already open closes it rather than reopening it.
    selector.openPopup(PopupKind::Band);
    EXPECT_FALSE(selector.isPopupOpen());
    EXPECT_EQ(host.getNumChildComponents(), 1);
}

TEST_F(LaneBandSelectorListTest, ListsKeepInsideTheHost)
{
    // Near the bottom the view list opens above its hit area.
    host.setSize(800, 300);
    selector.setTopLeftPosition(40, 250);
    // Placed below, the list would end at 250 + 32 + 4 + 222 = 508, past the 300 pixel tall host.
    // It is placed 4 pixels above the selector instead: 250 - 4 - 222 = 24.
    EXPECT_EQ(selector.popupBoundsFor(PopupKind::View), juce::Rectangle<int>(40, 24, 188, 222));
    // Near the right edge the band list ends 4 pixels from the edge.
    selector.setTopLeftPosition(600, 30);
    // The band list would start at 600 + 160 = 760 and end at 948, so it is pulled back to 800 - 4
    // - 188 = 608.
    EXPECT_EQ(selector.popupBoundsFor(PopupKind::Band), juce::Rectangle<int>(608, 66, 188, 102));
    // A kind outside the enum is placed like the band list.
    EXPECT_EQ(selector.popupBoundsFor(static_cast<PopupKind>(5)), selector.popupBoundsFor(PopupKind::Band));

    // The open list follows the selector when it moves.
    selector.openPopup(PopupKind::View);
    selector.setTopLeftPosition(100, 30);
    // After the move to (100, 30), the open list takes the new left edge 100 and the top 30 + 32 +
    // 4 = 66.
    EXPECT_EQ(selector.getPopup()->getListBounds(), juce::Rectangle<int>(100, 66, 188, 222));
}

TEST_F(LaneBandSelectorListTest, HoverFollowsTheRowsOnly)
{
    uitest::SimulatedMouse mouse(host);
    mouse.click(onSelector(100.0f, 16.0f));
    auto* popup = selector.getPopup();
    mouse.moveTo(rowCentre(selector, 2));
    EXPECT_EQ(popup->getHoveredRow(), 2);
    mouse.moveTo(popup->getListBounds().toFloat().getTopLeft().translated(3.0f, 50.0f)); // margin
    // A point 3 pixels into the left margin is inside the list but on no row, so the hover is
    // cleared to -1.
    EXPECT_EQ(popup->getHoveredRow(), -1);
    mouse.moveTo(rowCentre(selector, 6));
    EXPECT_EQ(popup->getHoveredRow(), 6);
    const auto list = popup->getListBounds();
    // Offset (6, 6) is the top-left corner of row 0, so a row includes its top and left edges.
    EXPECT_EQ(popup->rowIndexAt({ static_cast<float>(list.getX() + 6), static_cast<float>(list.getY() + 6) }), 0);
    // Offset 182 is 6 + 176, just past a row's right side, so that edge belongs to the margin.
    EXPECT_EQ(popup->rowIndexAt({ static_cast<float>(list.getX() + 182), static_cast<float>(list.getY() + 20) }), -1);
}

TEST_F(LaneBandSelectorListTest, ReadOnlyOrDisallowedSelectorsOpenNothing)
{
    uitest::SimulatedMouse mouse(host);
    selector.openPopup(PopupKind::View);
    selector.setReadOnly(true);
    // Making the selector read only closes a list that is already open.
    EXPECT_FALSE(selector.isPopupOpen());
    mouse.click(onSelector(100.0f, 16.0f));
    EXPECT_FALSE(selector.isPopupOpen());
    selector.setReadOnly(false);

    allowed = false;
    // refreshState makes the selector take up the owner's new answer before the clicks. With that
    // answer false, neither half opens and triggerSelectView sends nothing.
    selector.refreshState();
    mouse.click(onSelector(100.0f, 16.0f));
    mouse.click(onSelector(200.0f, 16.0f));
    EXPECT_FALSE(selector.isPopupOpen());
    selector.triggerSelectView(ViewMode::Left);
    EXPECT_TRUE(chosenViews.empty());

    allowed = true;
    selector.refreshState();
    // Disabling the component blocks the list too, even though the owner allows choices.
    selector.setEnabled(false);
    mouse.click(onSelector(100.0f, 16.0f));
    EXPECT_FALSE(selector.isPopupOpen());
}

TEST_F(LaneBandSelectorListTest, ChoiceIsDroppedWhenTheOwnerForbidsItMeanwhile)
{
    uitest::SimulatedMouse mouse(host);
    mouse.click(onSelector(100.0f, 16.0f));
    allowed = false; // the owner changes its mind while the list is open
    // Row 1 is Left. The click still closes the list, but permission is asked again when the
    // choice is made, so nothing reaches the owner and the view stays Stereo.
    mouse.click(rowCentre(selector, 1));
    EXPECT_FALSE(selector.isPopupOpen());
    EXPECT_TRUE(chosenViews.empty());
    EXPECT_EQ(selector.getViewMode(), ViewMode::Stereo);
}

TEST_F(LaneBandSelectorListTest, HidingTheBandSectionClosesOnlyTheBandList)
{
    selector.openPopup(PopupKind::View);
    selector.setBandSectionVisible(false);
    // Hiding the band section leaves an open view list alone.
    EXPECT_TRUE(selector.isPopupOpen());
    selector.setBandSectionVisible(true);

    selector.openPopup(PopupKind::Band);
    selector.setBandSectionVisible(false);
    EXPECT_FALSE(selector.isPopupOpen());
    EXPECT_EQ(host.getNumChildComponents(), 1);
    // With the band section hidden, a band choice is not passed to the owner.
    selector.triggerSelectBand(BandMode::High);
    EXPECT_TRUE(chosenBands.empty());
}

TEST_F(LaneBandSelectorListTest, DestroyingTheSelectorRemovesItsList)
{
    auto owned = std::make_unique<LaneBandSelectorControl>();
    host.addAndMakeVisible(*owned);
    owned->openPopup(PopupKind::Band);
    const juce::Component::SafePointer<juce::Component> list(owned->getPopup());
    ASSERT_NE(list, nullptr);
    // The three children are the fixture's selector, this second selector and its band list.
    EXPECT_EQ(host.getNumChildComponents(), 3);
    owned.reset();
    // Deleting the selector also deleted the list it had put into the host.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(host.getNumChildComponents(), 1);
}

TEST_F(LaneBandSelectorListTest, SelectedRowShowsTheListsAccentAndAccentChangesRepaintIt)
{
    // Distinct view and band accents let the image show which one the view list uses.
    selector.setViewAccentColour(juce::Colour(0xff20c7d8));
    selector.setBandAccentColour(juce::Colour(0xffd04080));
    selector.setViewMode(ViewMode::Mid); // row 4
    selector.openPopup(PopupKind::View);
    auto* popup = selector.getPopup();

    const auto image = uitest::renderComponent(host);
    EXPECT_TRUE(uitest::writeGalleryImage(image, "LaneBandSelectorControl", "view-list-open"));
    // Row 4 is Mid, the value set above, so it is the selected row.
    const auto selectedRow = popup->getRowBounds(4);
    const auto otherRow = popup->getRowBounds(1);
    // The label of the selected row is drawn in the accent; the others in 0xffe8eaed.
    EXPECT_GT(uitest::countPixelsNear(image, selectedRow.withTrimmedLeft(50), juce::Colour(0xff20c7d8), 30), 5);
    // Trimming 50 pixels from the left skips the row's icon, so only label pixels are counted,
    // with a colour tolerance of 30.
    EXPECT_EQ(uitest::countPixelsNear(image, otherRow.withTrimmedLeft(50), juce::Colour(0xff20c7d8), 30), 0);
    EXPECT_GT(uitest::countPixelsNear(image, otherRow.withTrimmedLeft(50), juce::Colour(0xffe8eaed), 30), 5);
    // The band accent must not appear anywhere in the view list.
    EXPECT_EQ(uitest::countPixelsNear(image, popup->getListBounds(), juce::Colour(0xffd04080), 20), 0);

    uitest::RepaintCounter repaints(*popup);
    selector.setViewAccentColour(juce::Colour(0xff20c7d8));
    // Setting the view accent to the colour it already has does not repaint the open list.
    EXPECT_EQ(repaints.count(), 0);
    selector.setBandAccentColour(juce::Colour(0xff40d080));
    selector.setAccentColour(juce::Colour(0xff40d080));
    selector.refreshState();
    // The new band accent, the shared accent and refreshState add up to three repaints of the open
    // list.
    EXPECT_EQ(repaints.count(), 3);
    selector.setViewMode(ViewMode::Left); // the control only
    EXPECT_EQ(repaints.count(), 3);
}

TEST_F(LaneBandSelectorListTest, GalleryShowsTheBandListWithAHoveredRow)
{
    selector.setBandAccentColour(juce::Colour(0xff52c46a));
    uitest::SimulatedMouse mouse(host);
    mouse.click(onSelector(200.0f, 16.0f));
    mouse.moveTo(rowCentre(selector, 2));
    // Row 2 of the band list is High Band, hovered after the click opened the list.
    EXPECT_TRUE(uitest::writeGalleryPicture(host, "LaneBandSelectorControl", "band-list-open-high-hovered"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
