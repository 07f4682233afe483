// The oversampling tile: factors and labels, fixed and selectable modes, placement of its list
// and what the tile paints. The open list itself is tested in OversamplingControlPopupTest.
#include "ui_pro/controls/footer/OversamplingControl.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/controls/HeaderControlTestSupport.h"
#include "ui_pro/controls/footer/OversamplingTestSupport.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarvesh::ui_pro::controls
{
namespace
{

using oversamplingtest::QualityOwner;
using oversamplingtest::TileInHost;
using Quality = OversamplingQuality;

TEST(OversamplingControlTest, StartsAtDesignTwiceFixedWithAPointingHand)
{
    OversamplingControl tile;
    // 72 x 44 is both the starting size and the canonical size, and the whole tile is the button.
    EXPECT_EQ(tile.getBounds(), juce::Rectangle<int>(0, 0, 72, 44));
    EXPECT_EQ(tile.getCanonicalBounds(), juce::Rectangle<int>(0, 0, 72, 44));
    EXPECT_EQ(tile.getButtonBounds(), tile.getLocalBounds());
    EXPECT_EQ(tile.getDisplayText(), "OS:\n2x");
    EXPECT_EQ(tile.getCurrentQuality(), Quality::Design);
    EXPECT_FALSE(tile.isQualityMutable());
    EXPECT_FALSE(tile.isPopupOpen());
    EXPECT_TRUE(tile.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    // The list runs from the highest quality down: Master, Mix, Design, Live.
    EXPECT_EQ(OversamplingControl::getPopupRowsVisualTopToBottom(),
              OversamplingControl::PopupRows({ Quality::Master, Quality::Mix, Quality::Design, Quality::Live }));
}

TEST(OversamplingControlTest, FactorsAndListLabelsFollowTheQualityTable)
{
    struct Case
    {
        int quality;
        int factor;
        const char* label;
    };
    // Out-of-range qualities (4 and -1) fall back to factor 2 with an empty name, so their label
    // is just the " (2x)" suffix.
    const Case cases[] = { { 0, 1, "Live (1x)" }, { 1, 2, "Design (2x)" }, { 2, 4, "Mix (4x)" },
                           { 3, 8, "Master (8x)" }, { 4, 2, " (2x)" },      { -1, 2, " (2x)" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quality);
        const auto quality = static_cast<Quality>(c.quality);
        EXPECT_EQ(OversamplingControl::oversamplingFactorFor(quality), c.factor);
        EXPECT_EQ(OversamplingControl::popupLabelFor(quality), c.label);
    }
}

TEST(OversamplingControlTest, AFixedRateShowsItsFactorAndMakesTheQualityFixed)
{
    struct Case
    {
        int factor;
        const char* value;
    };
    // Factors below 2 (0, -3 and 1) all show 1x; larger factors are shown as given, even 16, which
    // no quality in the table has.
    const Case cases[] = { { 0, "1x" }, { -3, "1x" }, { 1, "1x" }, { 8, "8x" }, { 16, "16x" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.factor);
        QualityOwner owner;
        OversamplingControl tile;
        tile.setActions(owner.actions());
        // The owner's bundle makes the tile mutable first, so each case shows that a fixed rate
        // overrides it.
        ASSERT_TRUE(tile.isQualityMutable());
        tile.setFixedOversamplingRate(c.factor);
        EXPECT_EQ(tile.getValueText(), c.value);
        EXPECT_FALSE(tile.isQualityMutable());
        EXPECT_FALSE(tile.isChevronVisible());
        EXPECT_EQ(tile.getCurrentQuality(), Quality::Mix); // read by setActions, kept
    }

    OversamplingControl tile;
    // Unlike setFixedOversamplingRate, setFixedQuality also sets the current quality.
    tile.setFixedQuality(Quality::Master);
    EXPECT_EQ(tile.getValueText(), "8x");
    EXPECT_EQ(tile.getCurrentQuality(), Quality::Master);
}

TEST(OversamplingControlTest, RepeatedFixedRatesRepaintOnlyWhenTheTileChanges)
{
    OversamplingControl tile;
    uitest::RepaintCounter repaints(tile);
    tile.setFixedOversamplingRate(1); // 2x -> 1x
    EXPECT_EQ(repaints.count(), 1);
    for (int tick = 0; tick < 30; ++tick)
        tile.setFixedOversamplingRate(1);
    tile.setFixedOversamplingRate(-2); // also shows 1x
    // Thirty repeats, and a different input that also shows 1x, add no repaint.
    EXPECT_EQ(repaints.count(), 1);

    QualityOwner owner;
    owner.shown = Quality::Live; // 1x with a chevron
    tile.setActions(owner.actions());
    repaints.reset();
    tile.setFixedOversamplingRate(1); // the chevron goes
    // One repaint although the text stays 1x, since the chevron going away is itself a change.
    EXPECT_EQ(repaints.count(), 1);
}

TEST(OversamplingControlTest, TheQualityIsMutableOnlyWithGetterSetterAndConsent)
{
    struct Case
    {
        const char* name;
        bool getter;
        bool setter;
        std::optional<bool> canChange;
        bool mutableQuality;
    };
    // A mutable tile needs both a getter and a setter; canChangeQuality must return true when
    // present, and an absent one counts as consent. "no setter" fails even with consent given.
    const Case cases[] = {
        { "all set, consent unset", true, true, std::nullopt, true },
        { "consent given", true, true, true, true },
        { "consent refused", true, true, false, false },
        { "no getter", false, true, std::nullopt, false },
        { "no setter", true, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QualityOwner owner;
        owner.canChange = c.canChange;
        TileInHost f;
        f.tile.setActions(owner.actions(c.getter, c.setter));
        EXPECT_EQ(f.tile.isQualityMutable(), c.mutableQuality);
        EXPECT_EQ(f.tile.isChevronVisible(), c.mutableQuality);

        // Opening, the opened counter and the selection result all follow the same flag: a tile
        // that cannot change opens nothing and forwards no choice.
        f.tile.openPopup();
        EXPECT_EQ(f.tile.isPopupOpen(), c.mutableQuality);
        EXPECT_EQ(f.tile.getPopup() != nullptr, c.mutableQuality);
        EXPECT_EQ(f.opened, c.mutableQuality ? 1 : 0);
        // Live differs from the owner's Mix, so on a mutable tile this choice goes through to the
        // owner.
        EXPECT_EQ(f.tile.triggerQualitySelection(Quality::Live), c.mutableQuality);
        EXPECT_EQ(owner.chosen.size(), c.mutableQuality ? 1u : 0u);
    }
}

TEST(OversamplingControlTest, AFixedRateIgnoresClicksButStillLightsUp)
{
    TileInHost f;
    // A fixed rate with no actions still lets the tile light up under the mouse, but a click opens
    // no list and adds no child to the host.
    f.tile.setFixedOversamplingRate(1);
    uitest::SimulatedMouse mouse(f.host);
    mouse.moveTo(f.onTile());
    EXPECT_TRUE(f.tile.isHovered());
    mouse.click(f.onTile());
    EXPECT_FALSE(f.tile.isPopupOpen());
    EXPECT_EQ(f.host.getNumChildComponents(), 1);
    EXPECT_EQ(f.opened, 0);
    mouse.moveTo({ 500.0f, 100.0f });
    EXPECT_FALSE(f.tile.isHovered());
}

TEST(OversamplingControlTest, ShowsTheOwnersQualityAsSoonAsItReportsIt)
{
    QualityOwner owner;
    OversamplingControl tile;
    tile.setActions(owner.actions());
    // Mix, the owner's default, shows as 4x.
    EXPECT_EQ(tile.getValueText(), "4x");
    owner.shown = Quality::Master;
    EXPECT_EQ(tile.getValueText(), "8x"); // asked at every call
    // The current quality keeps the value read at setActions until refreshState reads it again.
    EXPECT_EQ(tile.getCurrentQuality(), Quality::Mix);
    tile.refreshState();
    EXPECT_EQ(tile.getCurrentQuality(), Quality::Master);

    tile.clearActions(); // the last read quality and factor stay
    EXPECT_EQ(tile.getValueText(), "8x");
    // With the bundle cleared there is no getter or setter, so the quality can no longer change.
    EXPECT_FALSE(tile.isQualityMutable());
}

TEST(OversamplingControlTest, SelectingTheCurrentQualityOrWithoutConsentChangesNothing)
{
    QualityOwner owner;
    TileInHost f;
    f.tile.setActions(owner.actions());
    f.tile.openPopup();

    // Choosing the quality that is already current returns false and leaves the list open.
    EXPECT_FALSE(f.tile.triggerQualitySelection(Quality::Mix));
    EXPECT_TRUE(f.tile.isPopupOpen());

    owner.canChange = false; // the owner takes its consent back while the list is open
    f.tile.setActions(owner.actions());
    EXPECT_FALSE(f.tile.isPopupOpen()); // new actions close the list
    EXPECT_FALSE(f.tile.triggerQualitySelection(Quality::Live));
    EXPECT_TRUE(owner.chosen.empty());
}

TEST(OversamplingControlTest, TheListBoxSitsAboveTheTileInsideItsHost)
{
    OversamplingControl tile;
    struct Case
    {
        const char* name;
        juce::Rectangle<int> button;
        juce::Rectangle<int> host;
        juce::Rectangle<int> expected;
    };
    // The box is 180 x 168, placed 8 px above the button with its right edge on the button's right
    // edge, then clamped 12 px inside the host. For the footer's left end, 24 + 72 - 180 = -84 is
    // raised to 12, and y = 889 - 8 - 168 = 713. For the right edge, 1660 + 72 - 180 = 1552 is
    // lowered to 1672 - 12 - 180 = 1480.
    const juce::Rectangle<int> canvas { 0, 0, 1672, 951 };
    const Case cases[] = {
        { "footer's left end: 12 px from the edge", { 24, 889, 72, 44 }, canvas, { 12, 713, 180, 168 } },
        { "room on the left: right edges aligned", { 400, 889, 72, 44 }, canvas, { 292, 713, 180, 168 } },
        { "near the top: pushed down", { 400, 100, 72, 44 }, canvas, { 292, 12, 180, 168 } },
        { "right edge", { 1660, 889, 72, 44 }, canvas, { 1480, 713, 180, 168 } },
        { "host too small: top left stays", { 40, 60, 72, 44 }, { 0, 0, 150, 100 }, { 12, 12, 180, 168 } },
        { "offset host", { 400, 500, 72, 44 }, { 100, 50, 600, 600 }, { 292, 324, 180, 168 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tile.getPopupBoundsForButton(c.button, c.host), c.expected);
    }
    // With no parent there is no host, so the bounds below come from the canvas: the button at (0,
    // 0) puts the box at negative x and y, which clamp to the 12 px margin.
    EXPECT_EQ(tile.getPopupHost(), nullptr);
    EXPECT_EQ(tile.getPopupBounds(), juce::Rectangle<int>(12, 12, 180, 168)); // in the design canvas
}

TEST(OversamplingControlTest, TheHostIsTheParentsParentElseTheParent)
{
    TileInHost f;
    // The tile at (12, 6) in a strip at y 340 sits at (12, 346) in the host, and 346 - 8 - 168 =
    // 170 gives the box's top.
    EXPECT_EQ(f.tile.getPopupHost(), &f.host);
    EXPECT_EQ(f.tile.getButtonBoundsInHost(), juce::Rectangle<int>(12, 346, 72, 44));
    EXPECT_EQ(f.tile.getPopupBounds(), TileInHost::kBox);

    juce::Component lone;
    lone.setSize(300, 300);
    OversamplingControl tile;
    tile.setTopLeftPosition(100, 250);
    lone.addAndMakeVisible(tile);
    // With no grandparent, the tile's direct parent becomes the host.
    EXPECT_EQ(tile.getPopupHost(), &lone);
    EXPECT_EQ(tile.getButtonBoundsInHost(), juce::Rectangle<int>(100, 250, 72, 44));
}

/// Pixels of the area clearly brighter than the tile and its disabled texts: the chevron's strokes.
int countBrightPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    // Scans every pixel of the area, one row at a time.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (uitest::pixelAt(image, x, y).getBrightness() > 0.45f)
                ++count;
    return count;
}

/// True for a clearly orange pixel (the open outline).
bool isOrange(juce::Colour c)
{
    // The check uses how far red exceeds blue rather than one exact colour, so the outline passes
    // in any shade of orange.
    return c.getRed() > 120 && c.getRed() > c.getBlue() + 60;
}

TEST(OversamplingControlTest, PaintsAChevronOnlyWhenSelectableAndTheOpenOutline)
{
    QualityOwner owner;
    TileInHost f;
    const auto chevronArea = juce::Rectangle<int>(58, 10, 12, 24); // right of the text column

    auto image = uitest::renderComponent(f.tile);
    // Without actions the tile is fixed, so no chevron is drawn.
    EXPECT_EQ(countBrightPixels(image, chevronArea), 0);

    f.tile.setActions(owner.actions());
    image = uitest::renderComponent(f.tile);
    EXPECT_GT(countBrightPixels(image, chevronArea), 4);
    EXPECT_FALSE(isOrange(uitest::pixelAt(image, 0, 22)));

    f.tile.openPopup();
    image = uitest::renderComponent(f.tile);
    // (0, 22) is on the left edge at mid-height and (36, 0) is on the top edge at mid-width, so
    // the outline is checked on two sides.
    EXPECT_TRUE(isOrange(uitest::pixelAt(image, 0, 22))) << uitest::pixelAt(image, 0, 22);
    EXPECT_TRUE(isOrange(uitest::pixelAt(image, 36, 0))) << uitest::pixelAt(image, 36, 0);

    f.tile.setEnabled(false);
    image = uitest::renderComponent(f.tile);
    // Disabling hides the chevron even though the tile is selectable and its list is open.
    EXPECT_EQ(countBrightPixels(image, chevronArea), 0);
}

TEST(OversamplingControlTest, GalleryOfTheTileStates)
{
    QualityOwner owner;
    // Each state gets its own host, so one tile's mouse position and flags cannot leak into
    // another.
    TileInHost fixed;
    fixed.tile.setFixedOversamplingRate(1);
    TileInHost selectable;
    selectable.tile.setActions(owner.actions());
    TileInHost hovered;
    hovered.tile.setActions(owner.actions());
    uitest::SimulatedMouse mouse(hovered.host);
    mouse.moveTo(hovered.onTile());
    TileInHost disabled;
    disabled.tile.setEnabled(false);

    std::vector<juce::Image> images;
    for (auto* f : { &fixed, &selectable, &hovered, &disabled })
        images.push_back(renderOnDarkBackdrop(f->tile));
    EXPECT_TRUE(uitest::writeGalleryImage(headertest::sideBySide(images), "OversamplingControl",
                                          "fixed-selectable-hovered-disabled"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
