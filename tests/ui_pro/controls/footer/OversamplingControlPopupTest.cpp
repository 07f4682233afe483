// The oversampling tile's open quality list: opening, hover, choosing, closing by a click outside
// or Escape, and the list deleting itself (and its tile being deleted) from inside its own
// handlers. This suite also runs under AddressSanitizer (selected by name in that tree).
#include "ui_pro/controls/footer/OversamplingControlPopup.h"

#include "ui_pro/controls/footer/EffectFooterControl.h"
#include "ui_pro/controls/footer/OversamplingTestSupport.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

using oversamplingtest::QualityOwner;
using oversamplingtest::TileInHost;
using Quality = OversamplingQuality;

// Opaque white, the colour the tests look for in the current row's text and its dot, matched with
// a tolerance of 40.
const juce::Colour kCurrentRowText { 0xffffffff };

/// A tile in a host with a selectable quality (Mix) and a mouse on the host.
struct OversamplingQualityListTest : ::testing::Test
{
    // Installs the owner's full bundle, so the tile starts selectable with the owner's default Mix
    // as its current quality.
    OversamplingQualityListTest() { f.tile.setActions(owner.actions()); }

    /// Centre of list row i (0 = Master at the top), host coordinates.
    juce::Point<float> rowCentre(int index) const
    {
        // Valid only while the list is open, because getPopup() is dereferenced without a check.
        return f.tile.getPopup()->getRowBounds(index).toFloat().getCentre();
    }

    void openByClick()
    {
        mouse.click(f.onTile());
        // A fatal assertion inside a void helper returns only from the helper, so a failing caller
        // carries on past this point.
        ASSERT_TRUE(f.tile.isPopupOpen());
    }

    QualityOwner owner;
    TileInHost f;
    // Declared after f because members are built in declaration order, so the host the mouse
    // drives already exists.
    uitest::SimulatedMouse mouse { f.host };
};

TEST_F(OversamplingQualityListTest, AClickOnTheTileOpensTheListOverTheHost)
{
    openByClick();
    auto* list = f.tile.getPopup();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getParentComponent(), &f.host);
    // The list is an overlay over the whole host and its last child, so it draws on top; the
    // visible box is a smaller rectangle inside it.
    EXPECT_EQ(list->getBounds(), f.host.getLocalBounds());
    EXPECT_EQ(f.host.getIndexOfChildComponent(list), f.host.getNumChildComponents() - 1);
    EXPECT_TRUE(list->getWantsKeyboardFocus());
    EXPECT_EQ(list->getBoxBounds(), TileInHost::kBox);
    // Rows are 38 px tall and start 8 px inside the box (12 + 8 = 20, 170 + 8 = 178); row 3 starts
    // at 178 + 3 * 38 = 292. Index 4 is past the four rows and gives an empty rectangle.
    EXPECT_EQ(list->getRowBounds(0), juce::Rectangle<int>(20, 178, 164, 38));
    EXPECT_EQ(list->getRowBounds(3), juce::Rectangle<int>(20, 292, 164, 38));
    EXPECT_EQ(list->getRowBounds(4), juce::Rectangle<int>());
    EXPECT_EQ(f.opened, 1);
    EXPECT_EQ(f.closed, 0);
}

TEST_F(OversamplingQualityListTest, ChoosingARowCallsTheOwnerOnceAndCloses)
{
    openByClick();
    mouse.click(rowCentre(0)); // Master (8x)
    // Row 0 is Master because the rows run from the highest quality down.
    EXPECT_EQ(owner.chosen, std::vector<Quality>({ Quality::Master }));
    EXPECT_FALSE(f.tile.isPopupOpen());
    EXPECT_EQ(f.tile.getPopup(), nullptr);
    EXPECT_EQ(f.host.getNumChildComponents(), 1);
    EXPECT_EQ(f.tile.getValueText(), "8x");
    EXPECT_EQ(f.closed, 1);

    owner.followChoice = false; // the owner keeps its quality: the tile shows what it reports
    openByClick();
    mouse.click(rowCentre(3)); // Live (1x)
    EXPECT_EQ(owner.chosen, std::vector<Quality>({ Quality::Master, Quality::Live }));
    // Live went to the owner, but the tile still shows 8x because it displays what getQuality
    // returns, not the row that was clicked.
    EXPECT_EQ(f.tile.getValueText(), "8x");
}

TEST_F(OversamplingQualityListTest, TheCurrentRowAndTheMarginsDoNothing)
{
    openByClick();
    // Clicking the row already current is ignored, and so are the four margin points just inside
    // the box edges; the list must stay open with no choice reported.
    mouse.click(rowCentre(1)); // Mix, the current quality
    const auto box = TileInHost::kBox.toFloat();
    for (const auto point : { box.getTopLeft().translated(4.0f, 60.0f), box.getTopLeft().translated(90.0f, 3.0f),
                              box.getBottomRight().translated(-4.0f, -30.0f),
                              box.getBottomLeft().translated(90.0f, -3.0f) })
        mouse.click(point);
    EXPECT_TRUE(f.tile.isPopupOpen());
    EXPECT_TRUE(owner.chosen.empty());
    EXPECT_EQ(f.closed, 0);
}

TEST_F(OversamplingQualityListTest, AClickOutsideTheBoxClosesOnce)
{
    // A point far outside the box and a click back on the tile both count as outside, so the tile
    // click must close the list rather than reopen it.
    for (const auto point : { juce::Point<float>(600.0f, 50.0f), f.onTile() })
    {
        SCOPED_TRACE(point.toString());
        const int closedBefore = f.closed;
        openByClick();
        mouse.click(point);
        EXPECT_FALSE(f.tile.isPopupOpen());
        EXPECT_EQ(f.host.getNumChildComponents(), 1);
        // Taking closedBefore per case makes each iteration check exactly one close.
        EXPECT_EQ(f.closed, closedBefore + 1);
    }
    EXPECT_TRUE(owner.chosen.empty());
    f.tile.closePopup(); // closing a closed list calls nothing
    EXPECT_EQ(f.closed, 2);
}

TEST_F(OversamplingQualityListTest, EscapeClosesAndOtherKeysPassOn)
{
    openByClick();
    // pressKey reports whether the key was consumed; an unhandled 'a' must return false and leave
    // the list open.
    EXPECT_FALSE(uitest::pressKey(*f.tile.getPopup(), juce::KeyPress('a')));
    ASSERT_TRUE(f.tile.isPopupOpen());
    EXPECT_TRUE(uitest::pressKey(*f.tile.getPopup(), juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(f.tile.isPopupOpen());
    EXPECT_EQ(f.host.getNumChildComponents(), 1);
    EXPECT_EQ(f.closed, 1);
}

TEST_F(OversamplingQualityListTest, HoverFollowsTheRowsAndRepaintsOnlyOnAChange)
{
    openByClick();
    auto* list = f.tile.getPopup();
    mouse.moveTo(rowCentre(2));
    EXPECT_EQ(list->getHoveredRow(), 2);
    // The counter starts after the first hover, so only later changes count: a move within row 2
    // adds nothing, and moving into the margin (row -1) adds one.
    uitest::RepaintCounter repaints(*list);
    mouse.moveTo(rowCentre(2).translated(5.0f, 3.0f));
    EXPECT_EQ(repaints.count(), 0);
    mouse.moveTo(TileInHost::kBox.toFloat().getTopLeft().translated(3.0f, 50.0f)); // margin
    EXPECT_EQ(list->getHoveredRow(), -1);
    EXPECT_EQ(repaints.count(), 1);
}

TEST_F(OversamplingQualityListTest, DeletingTheOpenTileRemovesItsListAndReportsTheClose)
{
    auto tile = std::make_unique<OversamplingControl>();
    int closes = 0;
    tile->onPopupClosed = [&closes] { ++closes; };
    tile->setTopLeftPosition(200, 6);
    f.strip.addAndMakeVisible(*tile);
    tile->setActions(owner.actions());
    tile->openPopup();
    // SafePointer becomes null once the list component is deleted, so the test can watch the list
    // go away without holding a dangling pointer.
    const juce::Component::SafePointer<juce::Component> list(tile->getPopup());
    ASSERT_NE(list, nullptr);

    tile.reset();
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(f.host.getNumChildComponents(), 1);
}

TEST_F(OversamplingQualityListTest, TheOwnerMayDeleteTheTileFromItsCallbacks)
{
    // Each case deletes the tile from inside a callback the list triggers: from setQuality on a
    // row click, or from onPopupClosed after an outside click or Escape. The tile and its list
    // must come through their own handlers without touching freed memory.
    struct Case
    {
        const char* name;
        bool deleteOnChoice; // else on close
        bool byEscape;
    };
    const Case cases[] = { { "choosing a row", true, false },
                           { "a click outside", false, false },
                           { "Escape", false, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto tile = std::make_unique<OversamplingControl>();
        tile->setTopLeftPosition(12, 6);
        f.strip.addAndMakeVisible(*tile);
        QualityOwner deletingOwner;
        auto actions = deletingOwner.actions();
        if (c.deleteOnChoice)
            actions.setQuality = [&](Quality quality)
            {
                deletingOwner.chosen.push_back(quality);
                tile.reset();
            };
        else
            tile->onPopupClosed = [&] { tile.reset(); };
        tile->setActions(std::move(actions));
        f.tile.setVisible(false); // only the new tile under the mouse

        // The new tile sits at (12, 6) in the strip, where f.tile sits, so the shared onTile point
        // lands on it.
        mouse.click(f.onTile());
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(tile->isPopupOpen());
        // Row 3 is Live, which differs from the owner's Mix, so the choice is accepted and
        // setQuality runs.
        if (c.byEscape)
            uitest::pressKey(*tile->getPopup(), juce::KeyPress(juce::KeyPress::escapeKey));
        else if (c.deleteOnChoice)
            mouse.click(tile->getPopup()->getRowBounds(3).toFloat().getCentre());
        else
            mouse.click({ 600.0f, 50.0f });

        EXPECT_EQ(tile, nullptr);
        EXPECT_EQ(f.host.getNumChildComponents(), 1);
        // Only the row-click case records a choice; closing never calls setQuality.
        EXPECT_EQ(deletingOwner.chosen.size(), c.deleteOnChoice ? 1u : 0u);
        f.tile.setVisible(true);
    }
}

TEST_F(OversamplingQualityListTest, TheCurrentRowIsHighlightedWithADot)
{
    openByClick();
    auto* list = f.tile.getPopup();
    // The whole host is rendered so the overlay list is drawn over it as it appears on screen.
    const auto image = uitest::renderComponent(f.host);
    const auto current = list->getRowBounds(1); // Mix
    const auto other = list->getRowBounds(0);
    // The dot: 140 px right of the inner x, 16 px below the row top, 6 x 6.
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, current.getX() + 143, current.getY() + 19),
                                     kCurrentRowText, 40));
    // The right part of another row holds no white, so the dot appears only on the current row;
    // within the left 122 px only the current row's text is white.
    EXPECT_EQ(uitest::countPixelsNear(image, other.withTrimmedLeft(130), kCurrentRowText, 40), 0);
    EXPECT_GT(uitest::countPixelsNear(image, current.withWidth(122), kCurrentRowText, 40), 5);
    EXPECT_EQ(uitest::countPixelsNear(image, other.withWidth(122), kCurrentRowText, 40), 0);
    // Outside the box the overlay is almost transparent.
    EXPECT_LE(uitest::pixelAt(image, 600, 50).getAlpha(), 2);
}

// Renders the open list over a full footer in a design-sized host, with Master hovered, as a
// gallery image.
TEST(OversamplingQualityListGallery, TheOpenListOverTheFooterOfADesignSizedHost)
{
    juce::Component host;
    host.setSize(1672, 400);
    EffectFooterControl footer;
    footer.setBounds(12, 332, 1648, 56); // the tile sits at (24, 338) in the host
    host.addAndMakeVisible(footer);
    QualityOwner owner;
    footer.setOversamplingActions(owner.actions());
    footer.setVersion("1.0.0");
    footer.setMeterPeaks(0.5f, 0.4f, 0.7f, 0.6f);

    uitest::SimulatedMouse mouse(host);
    // (54, 360) is 30 px right of and 22 px below the tile's corner at (24, 338), the same in-tile
    // point that onTile uses.
    mouse.click({ 54.0f, 360.0f });
    const auto& tile = footer.getOversamplingControl();
    ASSERT_TRUE(tile.isPopupOpen());
    // The box keeps a 12 px margin from the host's left edge, and its bottom at 162 + 168 = 330
    // sits 8 px above the tile's top at 338.
    EXPECT_EQ(tile.getPopupBounds(), juce::Rectangle<int>(12, 162, 180, 168));
    mouse.moveTo(tile.getPopup()->getRowBounds(0).toFloat().getCentre());
    EXPECT_EQ(tile.getPopup()->getHoveredRow(), 0);

    // Paints the host and all its children onto an opaque dark background, so the almost
    // transparent overlay shows as it would in the editor.
    const auto image = uitest::renderDrawing(host.getWidth(), host.getHeight(),
                                             [&host](juce::Graphics& g) { host.paintEntireComponent(g, true); },
                                             juce::Colour(0xff101316));
    EXPECT_TRUE(uitest::writeGalleryImage(image, "OversamplingControl", "quality-list-open-master-hovered"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
