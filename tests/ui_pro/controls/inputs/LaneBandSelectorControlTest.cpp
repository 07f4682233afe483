// The selector's summary line: sizes, hit areas, texts, icons, colours and the action flow.
#include "ui_pro/controls/inputs/LaneBandSelectorControl.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/controls/inputs/LaneBandSelectorTestSupport.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace selectortest;

// This is the colour the summary uses when no accent has been set, as the first test checks on the
// dots and both labels.
const juce::Colour kAccent { 0xfff67f2d };
const juce::Colour kSecondary { 0xff9f9d9f };
// Text colour of the summary while the owner forbids choosing.
const juce::Colour kDimmed { 0xff5f666e };
// Fill colour of a hover box: the base 0xff0e1217 brightened by 0.08.
const juce::Colour kHoverFill = juce::Colour(0xff0e1217).brighter(0.08f);

// Summary cells of a 340 pixel selector with the prefix: prefix 6..64, view icon 64..106 (dots at
// 75, 85, 95), view label 106..188, separator 188..206, band icon 206..248 (dots at 217, 227,
// 237), band label 248..334.
const juce::Rectangle<int> kViewLabelCell { 106, 0, 82, 32 };
// The band label cell is 334 - 248 = 86 wide and ends 6 pixels before the 340 pixel edge, matching
// the prefix's 6 pixel start.
const juce::Rectangle<int> kBandLabelCell { 248, 0, 86, 32 };

/// Which of the three dots of an icon drawn into a 42 x 32 cell are filled with the accent; the
/// dots are centred at x 11, 21 and 31 on row 16.
std::array<bool, 3> filledDots(const std::function<void(juce::Graphics&)>& drawIcon)
{
    // The icon is drawn alone into a fresh 42 x 32 image, so the dot centres can be read at fixed
    // pixels. An open dot is a ring, which leaves its centre unlike the accent.
    const auto image = uitest::renderDrawing(42, 32, drawIcon);
    // A tolerance of 8 per channel lets antialiased fills still count as the accent.
    return { uitest::coloursMatch(image.getPixelAt(11, 16), kAccent, 8),
             uitest::coloursMatch(image.getPixelAt(21, 16), kAccent, 8),
             uitest::coloursMatch(image.getPixelAt(31, 16), kAccent, 8) };
}

int inkNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // A tolerance of 24 counts antialiased text as ink of the given colour.
    return uitest::countPixelsNear(image, area, colour, 24);
}

TEST(LaneBandSelectorControl, NewSelectorShowsStereoAndTheMidBandInTheDefaultAccent)
{
    LaneBandSelectorControl selector;
    // A new selector takes the canonical 340 x 32 size, with both the prefix and the band section
    // shown.
    EXPECT_EQ(selector.getBounds(), juce::Rectangle<int>(0, 0, 340, 32));
    EXPECT_EQ(selector.getViewMode(), ViewMode::Stereo);
    EXPECT_EQ(selector.getBandMode(), BandMode::Mid);
    EXPECT_FALSE(selector.isPopupOpen());
    EXPECT_TRUE(selector.isSelectionEnabled());

    const auto image = uitest::renderComponent(selector);
    EXPECT_TRUE(uitest::writeGalleryImage(image, "LaneBandSelectorControl", "default"));
    EXPECT_GT(inkNear(image, { 6, 0, 58, 32 }, kSecondary), 10); // "ACTIVE:"
    for (const int x : { 75, 85, 95, 227 })                      // Stereo: all three; Mid Band: the middle
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, x, 16), kAccent, 8)) << x;
    for (const int x : { 217, 237 })
        EXPECT_EQ(uitest::pixelAt(image, x, 16).getAlpha(), 0) << x; // open dots are rings
    // Both labels take the default accent while choosing is allowed.
    EXPECT_GT(inkNear(image, kViewLabelCell, kAccent), 10);
    EXPECT_GT(inkNear(image, kBandLabelCell, kAccent), 10);
    // The separator dot, in the secondary colour at alpha 0.74.
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 197, 16), kSecondary.withAlpha(0.74f), 12))
        << uitest::pixelAt(image, 197, 16);
}

TEST(LaneBandSelectorControl, CanonicalSizeFollowsThePrefixAndTheBandSection)
{
    LaneBandSelectorControl selector;
    struct Case
    {
        bool prefix;
        bool band;
        int width;
    };
    for (const auto c :
         { Case { true, true, 340 }, Case { true, false, 160 }, Case { false, true, 238 }, Case { false, false, 104 } })
    {
        // The four cases show the parts are not additive: the prefix adds 102 pixels with the band
        // section and only 56 without it.
        SCOPED_TRACE(juce::String(c.prefix ? "prefix" : "no prefix") + (c.band ? ", band" : ", no band"));
        selector.setActivePrefixVisible(c.prefix);
        selector.setBandSectionVisible(c.band);
        EXPECT_EQ(selector.getCanonicalBounds(), juce::Rectangle<int>(0, 0, c.width, 32));
    }
    // These are the fixed widths the summary reports for its icon column, view label, band label
    // and separator.
    EXPECT_EQ(selector.summaryIconColumnWidth(), 28);
    EXPECT_EQ(selector.summaryViewLabelWidth(), 64);
    EXPECT_EQ(selector.summaryBandLabelWidth(), 94);
    EXPECT_EQ(selector.summarySeparatorWidth(), 12);
}

TEST(LaneBandSelectorControl, HitAreasSplitTheControl)
{
    LaneBandSelectorControl selector;
    // The view half covers x 0 to 160, and the band half covers the rest of the 340 pixels.
    EXPECT_EQ(selector.getViewHitBounds(), juce::Rectangle<int>(0, 0, 160, 32));
    EXPECT_EQ(selector.getBandHitBounds(), juce::Rectangle<int>(160, 0, 180, 32));

    selector.setSize(150, 32); // narrower than the view half: the band area still starts at 160
    // At 150 wide the view area has zero width rather than 150. The band area starts at 160, past
    // the right edge, with no width left.
    EXPECT_EQ(selector.getViewHitBounds(), juce::Rectangle<int>(0, 0, 0, 32));
    EXPECT_EQ(selector.getBandHitBounds(), juce::Rectangle<int>(160, 0, 0, 32));

    selector.setSize(401, 41);
    selector.setBandSectionVisible(false);
    // With the band section hidden, the 160 x 32 view area is centred: (401 - 160) / 2 = 120.5
    // lands on 120, and (41 - 32) / 2 = 4.5 lands on 4.
    EXPECT_EQ(selector.getViewHitBounds(), juce::Rectangle<int>(120, 4, 160, 32));
    // Without the band section there is no band hit area.
    EXPECT_TRUE(selector.getBandHitBounds().isEmpty());
}

TEST(LaneBandSelectorControl, TextTablesAndRows)
{
    const std::array<const char*, 7> labels { "Stereo", "Left", "Right", "L/R", "Mid", "Side", "M/S" };
    const std::array<const char*, 7> icons { "both", "left", "right", "left/right", "mid", "side", "mid/side" };
    LaneBandSelectorControl selector;
    const auto viewRows = selector.rowsFor(PopupKind::View);
    ASSERT_EQ(viewRows.size(), 7u);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        // ViewMode values 0 to 6 index both tables in this order, and each row's value equals that
        // index.
        EXPECT_EQ(LaneBandSelectorControl::viewLabel(static_cast<ViewMode>(i)), juce::String(labels[i]));
        EXPECT_EQ(LaneBandSelectorControl::viewIcon(static_cast<ViewMode>(i)), juce::String(icons[i]));
        EXPECT_EQ(viewRows[static_cast<size_t>(i)].label, juce::String(labels[i]));
        EXPECT_EQ(viewRows[static_cast<size_t>(i)].icon, juce::String(icons[i]));
        EXPECT_EQ(viewRows[static_cast<size_t>(i)].value, i);
    }
    // Out-of-range view modes, whether above or below the range, fall back to Stereo's label and
    // icon.
    EXPECT_EQ(LaneBandSelectorControl::viewLabel(static_cast<ViewMode>(9)), juce::String("Stereo"));
    EXPECT_EQ(LaneBandSelectorControl::viewIcon(static_cast<ViewMode>(-1)), juce::String("both"));

    const auto bandRows = selector.rowsFor(PopupKind::Band);
    const std::array<const char*, 3> bandLabels { "Low Band", "Mid Band", "High Band" };
    const std::array<const char*, 3> bandIcons { "low", "mid", "high" };
    ASSERT_EQ(bandRows.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(LaneBandSelectorControl::bandLabel(static_cast<BandMode>(i)), juce::String(bandLabels[i]));
        EXPECT_EQ(bandRows[static_cast<size_t>(i)].label, juce::String(bandLabels[i]));
        EXPECT_EQ(bandRows[static_cast<size_t>(i)].icon, juce::String(bandIcons[i]));
        EXPECT_EQ(bandRows[static_cast<size_t>(i)].value, i);
    }
    // Out-of-range band modes fall back to the short label Mid, not Mid Band, and to the mid icon.
    EXPECT_EQ(LaneBandSelectorControl::bandLabel(static_cast<BandMode>(3)), juce::String("Mid"));
    EXPECT_EQ(LaneBandSelectorControl::bandIcon(static_cast<BandMode>(3)), juce::String("mid"));
    EXPECT_EQ(selector.rowsFor(static_cast<PopupKind>(2)).size(), 3u); // any non-zero kind is Band
}

TEST(LaneBandSelectorControl, ViewIconsFillTheDotsOfTheirChannels)
{
    LaneBandSelectorControl selector;
    struct Case
    {
        int view;
        std::array<bool, 3> filled;
    };
    // Some modes share a dot pattern: L/R and Side fill the outer two dots, and Stereo and M/S
    // fill all three. The out-of-range views 7 and -1 fill none, even though viewLabel falls back
    // to Stereo for them.
    const Case cases[] = {
        { 0, { true, true, true } },  { 1, { true, false, false } },  { 2, { false, false, true } },
        { 3, { true, false, true } }, { 4, { false, true, false } },  { 5, { true, false, true } },
        { 6, { true, true, true } },  { 7, { false, false, false } }, { -1, { false, false, false } }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(filledDots(
                      [&](juce::Graphics& g) {
                          // The icon cell is 42 x 32 at the origin, matching the sample points in
                          // filledDots.
                          selector.drawViewIcon(g, { 0, 0, 42, 32 }, static_cast<ViewMode>(c.view), kAccent);
                      }),
                  c.filled);
    }
}

TEST(LaneBandSelectorControl, BandIconsFillTheDotOfTheirBand)
{
    LaneBandSelectorControl selector;
    struct Case
    {
        int band;
        std::array<bool, 3> filled;
    };
    // Band 3 is out of range and fills no dot, unlike bandLabel, which falls back to Mid for it.
    const Case cases[] = { { 0, { true, false, false } },
                           { 1, { false, true, false } },
                           { 2, { false, false, true } },
                           { 3, { false, false, false } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.band);
        EXPECT_EQ(filledDots(
                      [&](juce::Graphics& g) {
                          selector.drawBandIcon(g, { 0, 0, 42, 32 }, static_cast<BandMode>(c.band), kAccent);
                      }),
                  c.filled);
    }
    // Open dots are rings in 0xff9f9d9f.
    const auto image = uitest::renderDrawing(42, 32,
                                             [&](juce::Graphics& g) {
                                                 selector.drawBandIcon(g, { 0, 0, 42, 32 }, BandMode::Low, kAccent);
                                             });
    // The area x 24 to 38, y 10 to 22 surrounds the open dot at x 31, and a tolerance of 40 allows
    // for the antialiased ring.
    EXPECT_GT(uitest::countPixelsNear(image, { 24, 10, 14, 12 }, kSecondary, 40), 6);
}

TEST(LaneBandSelectorControl, AccentsColourTheirHalvesAndRepaintOnlyOnChange)
{
    LaneBandSelectorControl selector;
    const auto viewColour = style::laneBaseAccentColour(style::SignalLaneRole::Mid);
    const auto bandColour = style::laneBandAccentColour(style::SignalLaneRole::Mid, style::SignalBandRole::High);
    selector.setViewAccentColour(viewColour);
    selector.setBandAccentColour(bandColour);
    const auto image = uitest::renderComponent(selector);
    // Each label takes its own half's accent, and the default accent no longer appears in the view
    // label.
    EXPECT_GT(inkNear(image, kViewLabelCell, viewColour), 10);
    EXPECT_GT(inkNear(image, kBandLabelCell, bandColour), 10);
    EXPECT_EQ(inkNear(image, kViewLabelCell, kAccent), 0);

    uitest::RepaintCounter repaints(selector);
    selector.setViewAccentColour(viewColour);
    selector.setBandAccentColour(bandColour);
    selector.setActivePrefixVisible(true);
    selector.setBandSectionVisible(true);
    selector.setReadOnly(false);
    // Setting each property to the value it already has causes no repaint.
    EXPECT_EQ(repaints.count(), 0);
    selector.setAccentColour(viewColour); // differs from the band accent: sets both
    // bandAccentColour is read directly to check that the shared setter overwrote the band accent.
    EXPECT_EQ(selector.bandAccentColour, viewColour);
    selector.setAccentColour(viewColour);
    selector.setViewMode(ViewMode::Stereo); // always repaints
    selector.setBandMode(BandMode::Mid);
    // The four calls made after the unchanged-value block produce three repaints in total.
    EXPECT_EQ(repaints.count(), 3);
}

TEST(LaneBandSelectorControl, OutOfRangeValuesShowTheFallbackTexts)
{
    LaneBandSelectorControl selector;
    selector.setViewMode(static_cast<ViewMode>(12));
    selector.setBandMode(static_cast<BandMode>(-4));
    const auto image = uitest::renderComponent(selector);
    // With both modes out of range, no dot of either icon comes near the accent, even at a
    // tolerance of 40.
    for (const int x : { 75, 85, 95, 217, 227, 237 })
        EXPECT_FALSE(uitest::coloursMatch(uitest::pixelAt(image, x, 16), kAccent, 40)) << x;
    // The view label falls back to "Stereo"; the band label to "Mid", shorter than "Mid Band".
    LaneBandSelectorControl defaultSelector;
    const auto defaults = uitest::renderComponent(defaultSelector);
    // Equal ink in the view label cell shows that the same text, Stereo, was drawn as in a default
    // selector.
    EXPECT_EQ(inkNear(image, kViewLabelCell, kAccent), inkNear(defaults, kViewLabelCell, kAccent));
    const int fallbackInk = inkNear(image, kBandLabelCell, kAccent);
    EXPECT_GT(fallbackInk, 5);
    EXPECT_LT(fallbackInk, inkNear(defaults, kBandLabelCell, kAccent));
    EXPECT_TRUE(uitest::writeGalleryImage(image, "LaneBandSelectorControl", "out-of-range-values"));
}

using LaneBandSelectorControlTest = SelectorWindow;

TEST_F(LaneBandSelectorControlTest, ActionsDriveTheShownStateAndUserChoices)
{
    shownView = ViewMode::Side;
    shownBand = BandMode::High;
    selector.setActions(makeActions());
    // setActions reads the shown view and band from the owner at once, replacing the defaults
    // Stereo and Mid.
    EXPECT_EQ(selector.getViewMode(), ViewMode::Side);
    EXPECT_EQ(selector.getBandMode(), BandMode::High);

    // Setters show a value without asking or telling the owner.
    selector.setViewMode(ViewMode::Left);
    EXPECT_EQ(selector.getViewMode(), ViewMode::Left);
    EXPECT_TRUE(chosenViews.empty());

    // A triggered choice goes to the owner, and the selector then shows what the owner reports
    // back.
    selector.triggerSelectView(ViewMode::Mid);
    selector.triggerSelectBand(BandMode::Low);
    EXPECT_EQ(chosenViews, std::vector<ViewMode>({ ViewMode::Mid }));
    EXPECT_EQ(chosenBands, std::vector<BandMode>({ BandMode::Low }));
    EXPECT_EQ(selector.getViewMode(), ViewMode::Mid);
    EXPECT_EQ(selector.getBandMode(), BandMode::Low);

    allowed = false;
    // With the owner now refusing, refreshState turns selection off.
    selector.refreshState();
    EXPECT_FALSE(selector.isSelectionEnabled());
    selector.clearActions();
    // Without actions there is no owner to refuse, so selection is enabled again.
    EXPECT_TRUE(selector.isSelectionEnabled());
    EXPECT_EQ(selector.getViewMode(), ViewMode::Mid); // kept without a currentView action
    selector.triggerSelectView(ViewMode::Right);      // no selectView: shown directly
    EXPECT_EQ(selector.getViewMode(), ViewMode::Right);
    // The choice of Right did not reach the recorder, which still holds only Mid.
    EXPECT_EQ(chosenViews.size(), 1u);
}

TEST_F(LaneBandSelectorControlTest, HoverBoxesMarkTheHitAreaUnderThePointerWhileLive)
{
    uitest::SimulatedMouse mouse(host);
    // Selector x 100 is inside the view half, which runs from 0 to 160.
    mouse.moveTo(onSelector(100.0f, 16.0f));
    EXPECT_TRUE(selector.hoveringView);
    EXPECT_FALSE(selector.hoveringBand);
    auto image = uitest::renderComponent(selector);
    // Pixel (3, 16) lies in the view hover box and matches kHoverFill to within 2 per channel.
    // Pixel (336, 20) in the band half stays transparent.
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 3, 16), kHoverFill, 2)) << uitest::pixelAt(image, 3, 16);
    EXPECT_EQ(uitest::pixelAt(image, 336, 20).getAlpha(), 0);
    EXPECT_TRUE(uitest::writeGalleryImage(image, "LaneBandSelectorControl", "hover-view"));

    // Selector x 300 is inside the band half, which runs from 160 to 340.
    mouse.moveTo(onSelector(300.0f, 16.0f));
    EXPECT_FALSE(selector.hoveringView);
    EXPECT_TRUE(selector.hoveringBand);
    image = uitest::renderComponent(selector);
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 336, 20), kHoverFill, 2))
        << uitest::pixelAt(image, 336, 20);

    allowed = false;
    // Forbidding choices makes the selector not live, so no hover box is drawn even though the
    // pointer is still over the band half.
    selector.refreshState();
    image = uitest::renderComponent(selector);
    EXPECT_EQ(uitest::pixelAt(image, 336, 20).getAlpha(), 0); // no hover boxes when not live
    EXPECT_TRUE(uitest::writeGalleryImage(image, "LaneBandSelectorControl", "selection-disabled"));

    mouse.moveTo(onSelector(100.0f, 80.0f)); // leaves the control
    EXPECT_FALSE(selector.hoveringView || selector.hoveringBand);

    selector.setReadOnly(true);
    // A read-only selector sets no hover flag, even with the pointer back on the view half.
    mouse.moveTo(onSelector(100.0f, 16.0f));
    EXPECT_FALSE(selector.hoveringView || selector.hoveringBand);
}

TEST_F(LaneBandSelectorControlTest, SummaryIsDimmedWhenSelectionIsNotAllowed)
{
    allowed = false;
    selector.refreshState();
    const auto image = uitest::renderComponent(selector);
    // Both labels and the prefix switch to the dimmed colour, and neither the accent nor the
    // secondary colour remains in them.
    EXPECT_GT(inkNear(image, kViewLabelCell, kDimmed), 10);
    EXPECT_GT(inkNear(image, kBandLabelCell, kDimmed), 10);
    EXPECT_EQ(inkNear(image, kViewLabelCell, kAccent), 0);
    EXPECT_GT(inkNear(image, { 6, 0, 58, 32 }, kDimmed), 10);
    EXPECT_EQ(inkNear(image, { 6, 0, 58, 32 }, kSecondary), 0);
    // The icons keep their accent.
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 85, 16), kAccent, 8));
}

TEST(LaneBandSelectorControl, GalleryShowsTheSummaryVariants)
{
    struct State
    {
        const char* name;
        std::function<void(LaneBandSelectorControl&)> setUp;
    };
    const std::vector<State> states {
        { "no-prefix", [](LaneBandSelectorControl& s) { s.setActivePrefixVisible(false); } },
        { "no-band-section", [](LaneBandSelectorControl& s) { s.setBandSectionVisible(false); } },
        { "no-prefix-no-band",
          [](LaneBandSelectorControl& s)
          {
              s.setActivePrefixVisible(false);
              s.setBandSectionVisible(false);
          } },
        { "mid-side-low-lane-colours",
          [](LaneBandSelectorControl& s)
          {
              s.setViewMode(ViewMode::MidSide);
              s.setBandMode(BandMode::Low);
              s.setViewAccentColour(style::laneBaseAccentColour(style::SignalLaneRole::Side));
              s.setBandAccentColour(style::laneBandAccentColour(style::SignalLaneRole::Side, 0));
          } },
        { "left-high-disabled",
          [](LaneBandSelectorControl& s)
          {
              s.setViewMode(ViewMode::Left);
              s.setBandMode(BandMode::High);
              s.setEnabled(false);
          } },
    };
    for (const auto& state : states)
    {
        LaneBandSelectorControl selector;
        // Each variant starts from a new selector with default modes and accents.
        state.setUp(selector);
        // The image is taken at the width the variant's parts call for, for example 104 pixels
        // with neither prefix nor band section.
        selector.setSize(selector.getCanonicalBounds().getWidth(), 32);
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(selector), "LaneBandSelectorControl", state.name));
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls
