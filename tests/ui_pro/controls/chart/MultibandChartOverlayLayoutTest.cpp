/*
 * Tests where the multiband chart overlay places its parts: band pixel ranges between the
 * crossover lines, the handles over the plotting rows, the frequency tags, the per-band mute,
 * solo, listen and clip buttons, and the mix markers. Each test sets bounds and crossover
 * frequencies on a recording fixture, then compares bounds and visibility with worked pixel
 * values. Many cases place crossovers on chosen columns of a 1001 px overlay through
 * hzAtColumnOf1001, so the expected pixels can be written directly. The hit-test case checks which
 * points the overlay claims.
 */
#include "ui_pro/controls/chart/MultibandChartOverlay.h"

#include "ui_pro/controls/chart/MultibandOverlayTestSupport.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace overlaytest;

/// The crossover frequency whose line falls on column x of a 1001 px wide overlay.
float hzAtColumnOf1001(int x)
{
    // On a 1001 px overlay the handle columns run 0..1000, so column x is normalised position x /
    // 1000 on the 20..20000 Hz axis.
    return DraggableCrossoverHandle::normalisedXToHz(static_cast<float>(x) / 1000.0f, 20.0f, 20000.0f);
}

TEST(MultibandChartOverlayLayout, BandRangesRunBetweenTheHandleLines)
{
    RecordingOverlay fixture;
    auto& overlay = fixture.overlay;
    struct Case
    {
        Band band;
        juce::Range<int> fresh;
        juce::Range<int> split;
    };
    // With crossovers at the axis ends, the low band is empty and the high band keeps only the
    // last column. After the split, the bands run between the two handle columns.
    for (const auto& c : { Case { Band::Low, { 0, 0 }, { 0, kLowMidX } },
                           Case { Band::Mid, { 0, 472 }, { kLowMidX, kMidHighX } },
                           Case { Band::High, { 472, 473 }, { kMidHighX, kWidth } } })
    {
        SCOPED_TRACE(bandName(c.band));
        overlay.setCrossoverHz(20.0f, 20000.0f);
        EXPECT_EQ(overlay.getBandPixelRange(c.band), c.fresh);
        fixture.splitIntoThreeBands();
        EXPECT_EQ(overlay.getBandPixelRange(c.band), c.split);
        EXPECT_TRUE(overlay.isBandPresent(c.band));
    }
    EXPECT_EQ(overlay.getPresentBandCount(), 3);
    EXPECT_EQ(overlay.getCrossoverHandle(0).getHandleX(), kLowMidX);
    EXPECT_EQ(overlay.getCrossoverHandle(1).getHandleX(), kMidHighX);

    // A band needs more than 3 px to be present.
    overlay.setBounds(0, 0, 1001, kHeight);
    // A band 3 px wide is not present, but one 4 px wide is. With the top crossover at 20000 Hz
    // the high band is 1 px, so only low and mid count.
    overlay.setCrossoverHz(hzAtColumnOf1001(3), 20000.0f);
    EXPECT_EQ(overlay.getBandPixelRange(Band::Low), juce::Range<int>(0, 3));
    EXPECT_FALSE(overlay.isBandPresent(Band::Low));
    overlay.setCrossoverHz(hzAtColumnOf1001(4), 20000.0f);
    EXPECT_TRUE(overlay.isBandPresent(Band::Low));
    EXPECT_EQ(overlay.getPresentBandCount(), 2);
}

TEST(MultibandChartOverlayLayout, ResizeLaysTheHandlesOverThePlottingRowsAndKeepsTheCrossovers)
{
    RecordingOverlay fixture;
    auto& overlay = fixture.overlay;
    fixture.splitIntoThreeBands();
    overlay.setBounds(0, 0, 601, 200);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const auto& handle = overlay.getCrossoverHandle(i);
        // The handles span the full width and leave 9 free rows above and below: 200 - 18 = 182.
        EXPECT_EQ(handle.getBounds(), juce::Rectangle<int>(0, 9, 601, 182));
        EXPECT_FLOAT_EQ(handle.getConfig().minHz, 20.0f);
        EXPECT_FLOAT_EQ(handle.getConfig().maxHz, 20000.0f);
    }
    EXPECT_FLOAT_EQ(overlay.getLowMidHz(), 250.0f);
    EXPECT_FLOAT_EQ(overlay.getMidHighHz(), 2500.0f);
    // The partner limits are in force again after the resize.
    EXPECT_NEAR(overlay.getCrossoverHandle(0).getConfig().clampMaxHz, 2500.0f / 1.4142135f, 0.01f);
    EXPECT_NEAR(overlay.getCrossoverHandle(1).getConfig().clampMinHz, 250.0f * 1.4142135f, 0.01f);
    // Tags are 22 px wide, so line - 11 centres the tag on its line.
    EXPECT_EQ(overlay.getFrequencyTag(0).getX(), overlay.getCrossoverHandle(0).getHandleX() - 11);

    overlay.setBounds(0, 0, 100, 10); // shorter than the free rows: an empty handle
    // At 10 px tall no rows remain between the free rows, so the handles get zero height but keep
    // their top at 9.
    EXPECT_EQ(overlay.getCrossoverHandle(0).getBounds(), juce::Rectangle<int>(0, 9, 100, 0));
    // Layout and resizing fire no callbacks.
    EXPECT_TRUE(fixture.events.empty());
}

TEST(MultibandChartOverlayLayout, ButtonsAppearAsTheirBandGrowsWide)
{
    struct Case
    {
        int width; // of the low band, next to a wide mid band
        std::optional<int> muteX;
        std::optional<int> listenX;
        std::optional<int> clipX;
    };
    // Clip shows alone from 50 px. From 55 px mute and solo take its place, with mute at band end
    // - 53. Clip returns from 92 px, 3 px left of mute. Listen appears from 97 px at band end -
    // 95, and clip then sits 3 px left of listen (200 - 95 - 3 - 34 = 68).
    const Case cases[] = {
        { 49, {}, {}, {} },          { 50, {}, {}, 2 },          { 54, {}, {}, 6 },
        { 55, 2, {}, {} },           { 60, 7, {}, {} },          { 91, 38, {}, {} },
        { 92, 39, {}, 2 },           { 96, 43, {}, 6 },          { 97, 44, 2, -35 },
        { 200, 147, 105, 68 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        RecordingOverlay fixture;
        auto& overlay = fixture.overlay;
        overlay.setBounds(0, 0, 1001, kHeight);
        overlay.setHrListenVisible(true);
        overlay.setCrossoverHz(hzAtColumnOf1001(c.width), 20000.0f);
        ASSERT_EQ(overlay.getBandPixelRange(Band::Low), juce::Range<int>(0, c.width));

        EXPECT_EQ(overlay.isBandToggleVisible(Band::Low, false), c.muteX.has_value());
        EXPECT_EQ(overlay.getMuteButton(Band::Low).isVisible(), c.muteX.has_value());
        EXPECT_EQ(overlay.getSoloButton(Band::Low).isVisible(), c.muteX.has_value());
        if (c.muteX)
        {
            // Solo sits 21 px right of mute: an 18 px button plus a 3 px gap.
            EXPECT_EQ(overlay.getBandToggleBounds(Band::Low, false), juce::Rectangle<int>(*c.muteX, 15, 18, 15));
            EXPECT_EQ(overlay.getBandToggleBounds(Band::Low, true), juce::Rectangle<int>(*c.muteX + 21, 15, 18, 15));
            EXPECT_EQ(overlay.getSoloButton(Band::Low).getBounds(), overlay.getBandToggleBounds(Band::Low, true));
        }
        EXPECT_EQ(overlay.isBandHrListenVisible(Band::Low), c.listenX.has_value());
        EXPECT_EQ(overlay.getHrListenButton(Band::Low).isVisible(), c.listenX.has_value());
        if (c.listenX)
        {
            EXPECT_EQ(overlay.getBandHrListenBounds(Band::Low), juce::Rectangle<int>(*c.listenX, 15, 39, 15));
        }
        EXPECT_EQ(overlay.isBandClipVisible(Band::Low), c.clipX.has_value());
        EXPECT_EQ(overlay.getClipButton(Band::Low).isVisible(), c.clipX.has_value());
        if (c.clipX)
        {
            EXPECT_EQ(overlay.getBandClipBounds(Band::Low), juce::Rectangle<int>(*c.clipX, 15, 34, 15));
            EXPECT_EQ(overlay.getClipButton(Band::Low).getBounds(), overlay.getBandClipBounds(Band::Low));
        }
    }
}

TEST(MultibandChartOverlayLayout, OneBandShowsMuteAndSoloOnlyWhenAllowed)
{
    RecordingOverlay fixture;
    auto& overlay = fixture.overlay;
    overlay.setHrListenVisible(true);
    ASSERT_EQ(overlay.getPresentBandCount(), 1);
    EXPECT_FALSE(overlay.isBandToggleVisible(Band::Mid, false));
    // With one band, mute and solo are hidden by default. Listen and clip sit on row 15, with clip
    // ending 3 px left of listen (382 + 34 = 416).
    EXPECT_EQ(overlay.getBandHrListenBounds(Band::Mid), juce::Rectangle<int>(419, 15, 39, 15));
    EXPECT_EQ(overlay.getBandClipBounds(Band::Mid), juce::Rectangle<int>(382, 15, 34, 15));

    overlay.setSingleBandMuteSoloVisible(true);
    EXPECT_TRUE(overlay.isSingleBandMuteSoloVisible());
    EXPECT_TRUE(overlay.getMuteButton(Band::Mid).isVisible());
    // Showing mute and solo pushes listen left so it ends 3 px before mute (377 + 39 = 416), and
    // clip moves left to end 3 px before listen (340 + 34 = 374).
    EXPECT_EQ(overlay.getMuteButton(Band::Mid).getBounds(), juce::Rectangle<int>(419, 15, 18, 15));
    EXPECT_EQ(overlay.getSoloButton(Band::Mid).getBounds(), juce::Rectangle<int>(440, 15, 18, 15));
    EXPECT_EQ(overlay.getHrListenButton(Band::Mid).getBounds(), juce::Rectangle<int>(377, 15, 39, 15));
    EXPECT_EQ(overlay.getClipButton(Band::Mid).getBounds(), juce::Rectangle<int>(340, 15, 34, 15));
    for (auto band : { Band::Low, Band::High })
        EXPECT_FALSE(overlay.getMuteButton(band).isVisible() || overlay.getClipButton(band).isVisible());

    overlay.setClipEnabled(false);
    overlay.setHrListenVisible(false);
    EXPECT_FALSE(overlay.getClipButton(Band::Mid).isVisible());
    EXPECT_FALSE(overlay.getHrListenButton(Band::Mid).isVisible());
}

TEST(MultibandChartOverlayLayout, ClipButtonsMoveBesideTheListenButtonsWhenTheseAppear)
{
    RecordingOverlay fixture;
    auto& overlay = fixture.overlay;
    fixture.splitIntoThreeBands();
    for (bool listenVisible : { true, false, true })
    {
        SCOPED_TRACE(listenVisible);
        overlay.setHrListenVisible(listenVisible);
        for (auto band : { Band::Low, Band::Mid, Band::High })
        {
            SCOPED_TRACE(bandName(band));
            const auto& clip = overlay.getClipButton(band);
            ASSERT_TRUE(clip.isVisible());
            EXPECT_EQ(clip.getBounds(), overlay.getBandClipBounds(band));
            EXPECT_EQ(overlay.getHrListenButton(band).isVisible(), listenVisible);
            // Clip ends 3 px left of whichever button is its right-hand neighbour: listen when
            // shown, otherwise mute, whose left edge is at band end - 53.
            EXPECT_EQ(clip.getRight(), (listenVisible ? overlay.getBandHrListenBounds(band).getX() - 3
                                                      : overlay.getBandPixelRange(band).getEnd() - 56));
        }
    }
}

TEST(MultibandChartOverlayLayout, ButtonsNeedMoreThan38PixelsOfHeight)
{
    for (int height : { 38, 39 })
    {
        SCOPED_TRACE(height);
        RecordingOverlay fixture;
        auto& overlay = fixture.overlay;
        overlay.setHrListenVisible(true);
        overlay.setBounds(0, 0, kWidth, height);
        fixture.splitIntoThreeBands();
        // No button shows at 38 px or less, whatever the band width.
        const bool shown = height > 38;
        for (auto band : { Band::Low, Band::Mid, Band::High })
        {
            EXPECT_EQ(overlay.getMuteButton(band).isVisible(), shown);
            EXPECT_EQ(overlay.getHrListenButton(band).isVisible(), shown);
            EXPECT_EQ(overlay.getClipButton(band).isVisible(), shown);
        }
    }
}

TEST(MultibandChartOverlayLayout, TagsCentreOnTheirLinesButStayInside)
{
    struct Case
    {
        const char* name;
        int overlayWidth;
        int lowMidX;
        int midHighX;
        int lowTagX;
        int highTagX;
    };
    const Case cases[] = {
        { "ends of the axis", 1001, 0, 1000, 0, 978 },
        { "near the left", 1001, 5, 990, 5, 979 },
        { "centred", 1001, 11, 991, 0, 969 },
        { "middle", 1001, 500, 800, 489, 789 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingOverlay fixture;
        auto& overlay = fixture.overlay;
        overlay.setBounds(0, 0, c.overlayWidth, kHeight);
        overlay.setCrossoverHz(hzAtColumnOf1001(c.lowMidX), hzAtColumnOf1001(c.midHighX));
        ASSERT_EQ(overlay.getCrossoverHandle(0).getHandleX(), c.lowMidX);
        ASSERT_EQ(overlay.getCrossoverHandle(1).getHandleX(), c.midHighX);
        EXPECT_EQ(overlay.getFrequencyTag(0).getBounds(), juce::Rectangle<int>(c.lowTagX, 15, 22, 74));
        EXPECT_EQ(overlay.getFrequencyTag(1).getBounds(), juce::Rectangle<int>(c.highTagX, 15, 22, 74));
    }

    // When the overlay is narrower than a tag, neither side has room, so both tags sit at 0.
    RecordingOverlay narrow; // narrower than a tag: both sit at the left edge
    narrow.overlay.setBounds(0, 0, 15, kHeight);
    EXPECT_EQ(narrow.overlay.getFrequencyTag(0).getX(), 0);
    EXPECT_EQ(narrow.overlay.getFrequencyTag(1).getX(), 0);
}

TEST(MultibandChartOverlayLayout, MarkersSitOnTheirMixLinesInsideThePlot)
{
    struct Case
    {
        const char* name;
        int height;
        Band band;
        float mix;
        juce::Rectangle<float> marker;
    };
    // Markers are 64×18, centred on their band (mid centre 251.5 - 32 = 219.5) and centred on the
    // mix line. They are pushed down or up to stay within the plotting rows: at 100% the top stays
    // at 9, and on a 30 px overlay at 0% it stops at 30 - 9 - 18 = 3.
    const Case cases[] = {
        { "half", kHeight, Band::Mid, 50.0f, { 219.5f, 150.0f, 64.0f, 18.0f } },
        { "full: below the line", kHeight, Band::Mid, 100.0f, { 219.5f, 9.0f, 64.0f, 18.0f } },
        { "none: above the line", kHeight, Band::Mid, 0.0f, { 219.5f, 291.0f, 64.0f, 18.0f } },
        { "low band", kHeight, Band::Low, 50.0f, { 54.5f, 150.0f, 64.0f, 18.0f } },
        { "high band", kHeight, Band::High, 75.0f, { 369.5f, 75.0f, 64.0f, 18.0f } },
        { "short plot, full", 30, Band::Mid, 100.0f, { 219.5f, 9.0f, 64.0f, 18.0f } },
        { "short plot, none", 30, Band::Mid, 0.0f, { 219.5f, 3.0f, 64.0f, 18.0f } },
        { "no plot rows", 10, Band::Mid, 0.0f, { 219.5f, 0.0f, 64.0f, 18.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingOverlay fixture;
        fixture.overlay.setBounds(0, 0, kWidth, c.height);
        fixture.splitIntoThreeBands();
        fixture.overlay.setBandMixPercent(c.band, c.mix);
        EXPECT_EQ(fixture.overlay.bandMarkerBounds(static_cast<int>(c.band)), c.marker);
    }

    // Columns narrower than a marker keep it inside the overlay instead.
    RecordingOverlay fixture;
    fixture.overlay.setBounds(0, 0, 1001, kHeight);
    fixture.overlay.setCrossoverHz(hzAtColumnOf1001(30), hzAtColumnOf1001(980));
    // The 30 px low band centres at 15, and 15 - 32 = -17 is moved to 0. The high band centres at
    // 990.5, and its marker is held at 1001 - 64 = 937. The mid band centres at 505 and gives 473.
    EXPECT_FLOAT_EQ(fixture.overlay.bandMarkerBounds(0).getX(), 0.0f);   // centre 15
    EXPECT_FLOAT_EQ(fixture.overlay.bandMarkerBounds(2).getX(), 937.0f); // centre 990.5
    EXPECT_FLOAT_EQ(fixture.overlay.bandMarkerBounds(1).getX(), 473.0f);
}

TEST(MultibandChartOverlayLayout, HitTestTakesThePlotRowsAndShownMarkersOnly)
{
    RecordingOverlay fixture;
    auto& overlay = fixture.overlay;
    // With a 30 px overlay the plotting rows are 9..20, and the 100% marker spans rows 9..26,
    // reaching into the bottom free rows.
    overlay.setBounds(0, 0, kWidth, 30); // so short that the marker reaches the bottom free rows
    fixture.splitIntoThreeBands();
    overlay.setBandMixPercent(Band::Mid, 100.0f);
    ASSERT_EQ(overlay.bandMarkerBounds(1), juce::Rectangle<float>(219.5f, 9.0f, 64.0f, 18.0f));
    struct Case
    {
        int x;
        int y;
        bool hit;
    };
    // Integer points are tested against the float marker: 219 is left of 219.5 and misses, 283
    // hits, and row 27 is the marker's exclusive bottom edge.
    for (const auto& c : { Case { 150, 8, false }, Case { 150, 9, true }, Case { 150, 20, true },
                           Case { 150, 21, false }, Case { 250, 25, true }, Case { 250, 27, false },
                           Case { 219, 25, false }, Case { 220, 25, true }, Case { 283, 25, true },
                           Case { 284, 25, false } })
    {
        SCOPED_TRACE(juce::String(c.x) + ", " + juce::String(c.y));
        EXPECT_EQ(overlay.hitTest(c.x, c.y), c.hit);
    }
    // With mix disabled the marker stops claiming points, so a point in the free rows falls
    // through again.
    overlay.setBandMixEnabled(false);
    EXPECT_FALSE(overlay.hitTest(250, 25));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
