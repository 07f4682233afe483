/*
 * Renders a MultibandChartOverlay and checks pixels to confirm how it paints: the tint on the
 * active band's column, the mix marker box, its text and its dashed line, hidden markers and
 * absent bands, the rounding in mixMarkerText, painting at very small sizes, and gallery
 * snapshots. Each test builds a fresh RecordingOverlay fixture. It may split the fixture into
 * three bands, then drives the overlay only through its setters and renders it. Expected colours
 * are fixed pixels sampled at set coordinates, so the tests depend on the fixture's kWidth ×
 * kHeight layout.
 */
#include "ui_pro/controls/chart/MultibandChartOverlay.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/controls/chart/MultibandOverlayTestSupport.h"
#include "ui_pro/controls/PaintAtSize.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace overlaytest;

// Accent given to every band in the tint test, so the expected tint is the same whichever band is
// active.
const juce::Colour kOrange { 0xfff67f2d };
// Fill colour of a mix marker's box; the tests find markers by counting pixels near this colour.
const juce::Colour kDarkFill { 0xff0a0d11 };

/// The overlay with its children painted over opaque black.
juce::Image renderOverBlack(juce::Component& overlay)
{
    // Painting over opaque black lets a translucent tint be predicted exactly as black overlaid
    // with the accent.
    return uitest::renderDrawing(
        overlay.getWidth(), overlay.getHeight(), [&](juce::Graphics& g) { overlay.paintEntireComponent(g, true); },
        juce::Colours::black);
}

TEST(MultibandChartOverlayPainting, ActiveBandColumnIsTintedWithItsAccent)
{
    // Orange at 12% alpha over black comes to roughly (30, 15, 5). The checks accept 2 levels of
    // difference per channel.
    const auto tint = juce::Colours::black.overlaidWith(kOrange.withAlpha(0.12f));
    // One scenario: the band layout, the highlight flag, the active band, and the colours expected
    // at x 250 (mid column) and x 80 (low column).
    struct Case
    {
        const char* name;
        bool threeBands;
        bool highlight;
        Band active;
        juce::Colour atMid;
        juce::Colour atLow;
    };
    // Only the first two cases tint a column: three bands present, highlight on, and an active
    // band that exists. A hidden highlight, a single band, or a Band value of 5 all leave both
    // columns black.
    const Case cases[] = {
        { "mid active", true, true, Band::Mid, tint, juce::Colours::black },
        { "low active", true, true, Band::Low, juce::Colours::black, tint },
        { "highlight hidden", true, false, Band::Mid, juce::Colours::black, juce::Colours::black },
        { "only one band present", false, true, Band::Mid, juce::Colours::black, juce::Colours::black },
        { "active band outside the three", true, true, static_cast<Band>(5), juce::Colours::black,
          juce::Colours::black },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture per case keeps one case's state from leaking into the next.
        RecordingOverlay fixture;
        auto& overlay = fixture.overlay;
        if (c.threeBands)
            fixture.splitIntoThreeBands();
        overlay.setBandAccents(kOrange, kOrange, kOrange);
        overlay.setActiveBandHighlightVisible(c.highlight);
        overlay.setActiveBand(c.active);
        const auto image = renderOverBlack(overlay);
        // Samples are taken at y 250, inside the plotting rows. The streamed pixel shows the
        // actual colour when a check fails.
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 250, 250), c.atMid, 2)) << uitest::pixelAt(image, 250, 250);
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 80, 250), c.atLow, 2)) << uitest::pixelAt(image, 80, 250);
        // The tint covers only the plotting rows.
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 250, 4), juce::Colours::black, 0));
        // The bottom rows, like the top ones, are outside the plotting area and must stay pure
        // black.
        EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 250, kHeight - 5), juce::Colours::black, 0));
    }
}

TEST(MultibandChartOverlayPainting, MixMarkerIsADarkBoxOutlinedInTheBandAccentOnADashedLine)
{
    RecordingOverlay fixture;
    auto& overlay = fixture.overlay;
    fixture.splitIntoThreeBands();
    overlay.setActiveBandHighlightVisible(false);
    // Low and high use cyan and mid uses orange, so a red-heavy outline proves the mid marker uses
    // its own band's accent.
    overlay.setBandAccents(juce::Colour(0xff20c7d8), kOrange, juce::Colour(0xff20c7d8));
    // With a mix of 50% the mid marker sits in rows 150..167, matching the rectangle below.
    overlay.setBandMixPercent(Band::Mid, 50.0f);
    const auto image = renderOverBlack(overlay);
    // Marker box. Shrinking it by 2 in the checks keeps the outline out of the fill and text
    // counts.
    const juce::Rectangle<int> marker { 220, 150, 63, 18 };

    EXPECT_GT(uitest::countPixelsNear(image, marker.reduced(2), kDarkFill, 3), 300);
    EXPECT_GT(uitest::countPixelsNear(image, marker.reduced(2), juce::Colour(0xffe6e8ec), 40), 20); // "Mix: 50%"
    // y 150 is the marker's top edge, where the outline is drawn.
    const auto topEdge = uitest::pixelAt(image, 250, 150);
    EXPECT_GT(topEdge.getRed(), 80) << topEdge; // the orange outline over the dark box
    EXPECT_LT(topEdge.getBlue(), topEdge.getRed() / 2) << topEdge;

    // The dashed line across the mid column at y 159, left of the marker: lit and dark stretches.
    int lit = 0;
    // The scan starts just right of the low/mid crossover and ends left of the marker. A solid
    // line would light every pixel and a missing one none, so the 12..38 bounds accept only a
    // broken, dashed stretch.
    for (int x = kLowMidX + 2; x < 218; ++x)
        lit += uitest::pixelAt(image, x, 159).getBrightness() > 0.15f ? 1 : 0;
    EXPECT_GT(lit, 12);
    EXPECT_LT(lit, 38);

    // The low and high markers sit on their own (full) lines at the top.
    // (Only their left parts: the band buttons lie over the rest.)
    EXPECT_GT(uitest::countPixelsNear(image, { 58, 10, 24, 16 }, kDarkFill, 3), 100);
    // The high marker shows only a 10-pixel strip here, so its threshold is lower than the low
    // marker's 100.
    EXPECT_GT(uitest::countPixelsNear(image, { 372, 10, 10, 16 }, kDarkFill, 3), 30);
}

TEST(MultibandChartOverlayPainting, HiddenMarkersAndAbsentBandsDrawNoMarker)
{
    // The default fixture is not split, so only the mid band is present.
    RecordingOverlay fixture;
    auto& overlay = fixture.overlay;
    overlay.setBandMixPercent(Band::Mid, 50.0f);
    // One band: only the mid marker is drawn; the top corners where the others would sit stay empty.
    auto image = renderOverBlack(overlay);
    // The mid marker's box is found; the low and high corner areas must contain none of its fill.
    EXPECT_GT(uitest::countPixelsNear(image, { 210, 152, 50, 14 }, kDarkFill, 3), 100);
    EXPECT_EQ(uitest::countPixelsNear(image, { 24, 9, 40, 6 }, kDarkFill, 3), 0);
    EXPECT_EQ(uitest::countPixelsNear(image, { 412, 9, 36, 6 }, kDarkFill, 3), 0);

    // With markers disabled, every one of the 80 × 40 = 3200 pixels around the mid marker must be
    // exactly black.
    overlay.setBandMixEnabled(false);
    image = renderOverBlack(overlay);
    EXPECT_EQ(uitest::countPixelsNear(image, { 200, 140, 80, 40 }, juce::Colours::black, 0), 80 * 40);
}

// The values show round-half-up to a whole percent: 12.5 gives 13, 99.5 gives 100, and 0.4 gives
// 0.
TEST(MultibandChartOverlayPainting, MarkerTextIsTheWholeMixPercentage)
{
    struct Case
    {
        float percent;
        const char* text;
    };
    for (const auto& c : { Case { 37.6f, "Mix: 38%" }, Case { 50.0f, "Mix: 50%" }, Case { 0.4f, "Mix: 0%" },
                           Case { 99.5f, "Mix: 100%" }, Case { 12.5f, "Mix: 13%" } })
    {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(MultibandChartOverlay::mixMarkerText(c.percent), juce::String(c.text));
    }
}

// The sizes run from empty to 1 × 1, rows of 5 to 18 pixels high (18 is the marker height) and one
// narrow tall strip. There are no expectations here, so only a fault during painting fails the
// test.
TEST(MultibandChartOverlayPainting, TinyOverlaysPaintWithoutFault)
{
    for (const auto& size : { juce::Point(0, 0), juce::Point(1, 1), juce::Point(473, 5), juce::Point(473, 10),
                              juce::Point(473, 17), juce::Point(473, 18), juce::Point(30, 318) })
    {
        SCOPED_TRACE(juce::String(size.x) + " x " + juce::String(size.y));
        RecordingOverlay fixture;
        auto& overlay = fixture.overlay;
        fixture.splitIntoThreeBands();
        // Listen buttons, single-band mute/solo and a 0% low marker are all switched on, so each
        // must be laid out in the tiny space.
        overlay.setHrListenVisible(true);
        overlay.setSingleBandMuteSoloVisible(true);
        overlay.setBandMixPercent(Band::Low, 0.0f);
        paintAtSize(overlay, size);
    }
}

// Writes three snapshots to the gallery; the expectations check only that each image file was
// written.
TEST(MultibandChartOverlayPainting, GalleryShowsFreshSplitAndDragging)
{
    {
        RecordingOverlay fixture;
        // The unsplit default overlay, as first shown.
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(fixture.overlay), "MultibandChartOverlay", "fresh"));
    }
    {
        RecordingOverlay fixture;
        auto& overlay = fixture.overlay;
        fixture.splitIntoThreeBands();
        // Distinct accents and every per-band state set at once, so a single image shows them all.
        overlay.setBandAccents(juce::Colour(0xff20c7d8), kOrange, juce::Colour(0xffd84a9a));
        overlay.setHrListenVisible(true);
        overlay.setBandMixPercent(Band::Low, 80.0f);
        overlay.setBandMixPercent(Band::Mid, 50.0f);
        overlay.setBandMixPercent(Band::High, 37.6f);
        overlay.setBandMuted(Band::Low, true);
        overlay.setBandSoloed(Band::Mid, true);
        overlay.setBandHrListen(Band::High, true);
        overlay.setBandClipMode(Band::Mid, ClipMode::Soft);
        overlay.setBandClipMode(Band::High, ClipMode::Hard);
        EXPECT_TRUE(
            uitest::writeGalleryImage(renderOnDarkBackdrop(overlay), "MultibandChartOverlay", "three-bands"));
    }
    {
        RecordingOverlay fixture;
        auto& overlay = fixture.overlay;
        fixture.splitIntoThreeBands();
        uitest::SimulatedMouse mouse(overlay);
        // Pressing 3 pixels right of the mid/high crossover grabs its handle. The image is taken
        // before release, so it shows the overlay mid-drag.
        mouse.press(at(kMidHighX + 3, 200));
        mouse.dragTo(at(380, 200));
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(overlay), "MultibandChartOverlay", "mid-drag"));
        // Released only after the snapshot, so the drag state ends cleanly.
        mouse.release();
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls
