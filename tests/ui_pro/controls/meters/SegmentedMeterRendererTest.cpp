/*
 * Tests SegmentedMeterRenderer's static helpers: the dB to normalised mapping, the two palette
 * colour laws, horizontal marker placement, and the horizontal and vertical bar painters. Painter
 * tests draw one bar into a clear image through horizontalBar or verticalBar using plainStyle, an
 * opaque style with no gloss, so pixels can be matched exactly against unlitColour or a palette
 * colour. Sample positions follow from the segment pitch, bar length over count, and gaps, gloss,
 * background, outline and the peak marker are each checked at chosen rows and columns. Degenerate
 * bounds, counts and non-finite values must paint nothing or something without failing, and a
 * gallery image records three styles side by side.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/controls/meters/SegmentedMeterRenderer.h"

#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace tarvesh::ui_pro::controls
{
namespace
{

using uitest::pixelAt;
using Palette = SegmentedMeterStyle::Palette;

/// An opaque, easily told apart style: lit segments fully opaque, no gloss, no frame.
SegmentedMeterStyle plainStyle(Palette palette = Palette::Level)
{
    // litAlpha 1 lets lit pixels read back as exact palette colours, and a fixed unlit colour lets
    // any other pixel count as lit.
    SegmentedMeterStyle style;
    style.palette = palette;
    style.unlitColour = juce::Colour(0xff202020);
    style.litAlpha = 1.0f;
    style.glossAlpha = 0.0f;
    style.peakColour = juce::Colours::white;
    return style;
}

/// A horizontal bar painted alone into a clear image of the given size.
juce::Image horizontalBar(int width, int height, juce::Rectangle<int> bounds, float level, int count, float peak,
                          const SegmentedMeterStyle& style)
{
    // The lambda captures the arguments by reference; it runs inside renderDrawing before this
    // function returns.
    return uitest::renderDrawing(width, height,
                                 [&](juce::Graphics& g)
                                 { SegmentedMeterRenderer::paintHorizontal(g, bounds, level, count, peak, style); });
}

/// A vertical bar painted alone into a clear image of the given size.
juce::Image verticalBar(int width, int height, juce::Rectangle<int> bounds, float level, int count, float peak,
                        bool topDown, const SegmentedMeterStyle& style)
{
    return uitest::renderDrawing(
        width, height,
        [&](juce::Graphics& g)
        { SegmentedMeterRenderer::paintVertical(g, bounds, level, count, peak, topDown, style); });
}

TEST(SegmentedMeterRenderer, DbToNormalisedMapsTheRangeLinearlyAndClamps)
{
    struct Case
    {
        const char* name;
        float db;
        float minDb;
        float maxDb;
        float expected;
    };
    // The cases fit (db - min) / (max - min) clamped to 0..1: 0 dB in -48..12 gives 48 / 60 = 0.8,
    // -18 gives 30 / 60 = 0.5 and 6 in 0..24 gives 0.25. Non-finite inputs, empty or reversed
    // ranges give 0, and the widest finite range, where max - min overflows a float, must still
    // give 1 at its top.
    const Case cases[] {
        { "floor", -48.0f, -48.0f, 12.0f, 0.0f },
        { "top", 12.0f, -48.0f, 12.0f, 1.0f },
        { "above the top", 18.0f, -48.0f, 12.0f, 1.0f },
        { "below the floor", -90.0f, -48.0f, 12.0f, 0.0f },
        { "0 dBFS", 0.0f, -48.0f, 12.0f, 0.8f },
        { "-18 dBFS", -18.0f, -48.0f, 12.0f, 0.5f },
        { "gain reduction 6 of 24", 6.0f, 0.0f, 24.0f, 0.25f },
        { "NaN", kNaN, -48.0f, 12.0f, 0.0f },
        { "infinity", kInf, -48.0f, 12.0f, 0.0f },
        { "minus infinity", -kInf, -48.0f, 12.0f, 0.0f },
        { "empty range", 5.0f, 0.0f, 0.0f, 0.0f },
        { "empty range at its value", 0.0f, 0.0f, 0.0f, 0.0f },
        { "reversed range", 5.0f, 12.0f, -48.0f, 0.0f },
        { "NaN minimum", 5.0f, kNaN, 12.0f, 0.0f },
        { "infinite minimum", 5.0f, -kInf, 12.0f, 0.0f },
        { "infinite maximum", 5.0f, -48.0f, kInf, 0.0f },
        { "widest finite range", std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
          std::numeric_limits<float>::max(), 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(SegmentedMeterRenderer::dbToNormalised(c.db, c.minDb, c.maxDb), c.expected);
    }
}

TEST(SegmentedMeterRenderer, LevelPaletteRunsGreenYellowRed)
{
    const auto colour = [](float t) { return SegmentedMeterRenderer::colourForNormalisedLevel(t, Palette::Level); };
    // The level law has two linear legs: from the first colour at 0 to the second at 0.72, then on
    // to the third at 1. Below 0 and NaN give the first colour, and values above 1, including
    // infinity, give the value at 1.
    EXPECT_EQ(colour(0.0f), juce::Colour(0xff52dc73));
    EXPECT_EQ(colour(0.72f), juce::Colour(0xffffd13f));
    EXPECT_EQ(colour(-1.0f), juce::Colour(0xff52dc73));
    EXPECT_EQ(colour(kNaN), juce::Colour(0xff52dc73));
    EXPECT_EQ(colour(2.0f), colour(1.0f));
    EXPECT_EQ(colour(kInf), colour(1.0f));
    // At 1 the single-precision mix stops just short of pure red.
    EXPECT_EQ(colour(1.0f), juce::Colour(0xffffd13f).interpolatedWith(juce::Colour(0xffff4d4f), 0.99999988f));
    EXPECT_TRUE(uitest::coloursMatch(colour(1.0f), juce::Colour(0xffff4d4f), 1));
    // 0.36 is halfway along the first leg, so it must be the even mix of its two colours.
    EXPECT_TRUE(uitest::coloursMatch(colour(0.36f),
                                     juce::Colour(0xff52dc73).interpolatedWith(juce::Colour(0xffffd13f), 0.5f), 1));

    // Any palette value other than GainReduction follows the level law.
    EXPECT_EQ(SegmentedMeterRenderer::colourForNormalisedLevel(0.5f, static_cast<Palette>(7)), colour(0.5f));
}

TEST(SegmentedMeterRenderer, GainReductionPaletteIsARedRamp)
{
    const auto colour = [](float t)
    { return SegmentedMeterRenderer::colourForNormalisedLevel(t, Palette::GainReduction); };
    // A single linear ramp between two colours, clamped above 1.
    EXPECT_EQ(colour(0.0f), juce::Colour(0xffc24b48));
    EXPECT_EQ(colour(1.0f), juce::Colour(0xffff5451));
    EXPECT_EQ(colour(3.0f), juce::Colour(0xffff5451));
    EXPECT_TRUE(uitest::coloursMatch(colour(0.5f),
                                     juce::Colour(0xffc24b48).interpolatedWith(juce::Colour(0xffff5451), 0.5f), 1));
}

/// Number of lit segments of a horizontal bar, read from the middle of each segment.
int litSegmentsOf(const juce::Image& image, juce::Rectangle<int> bounds, int count, juce::Colour unlit)
{
    int lit = 0;
    // Each segment is sampled at its centre column on the bar's middle row; a 480 px bar in 5
    // segments has pitch 96, so segment 0 is read at x = 10 + 48 = 58.
    const float pitch = static_cast<float>(bounds.getWidth()) / static_cast<float>(count);
    for (int k = 0; k < count; ++k)
    {
        const int x = bounds.getX() + static_cast<int>((static_cast<float>(k) + 0.5f) * pitch);
        // Tolerance 2 means any pixel not close to the unlit colour counts as lit.
        if (! uitest::coloursMatch(image.getPixelAt(x, bounds.getCentreY()), unlit, 2))
            ++lit;
    }
    return lit;
}

TEST(SegmentedMeterRenderer, LitSegmentsAreTheRoundedShareOfTheCount)
{
    struct Case
    {
        const char* name;
        float level;
        int count;
        int expectedLit;
    };
    // The lit count is level times count rounded half to even and held to 0..count: 2.5 gives 2,
    // 1.5 gives 2, 0.8 x 32 = 25.6 gives 26, and NaN gives 0.
    const Case cases[] {
        { "silence", 0.0f, 5, 0 },
        { "0.5 of 5 rounds 2.5 to the even 2", 0.5f, 5, 2 },
        { "0.7 of 5 is 3.5 in single precision and lights 4", 0.7f, 5, 4 },
        { "0.3 of 5 rounds 1.5 to 2", 0.3f, 5, 2 },
        { "full", 1.0f, 5, 5 },
        { "above full", 3.0f, 5, 5 },
        { "negative", -0.5f, 5, 0 },
        { "NaN", kNaN, 5, 0 },
        { "infinity", kInf, 5, 5 },
        { "0.5 of 24", 0.5f, 24, 12 },
        { "0.8 of 32", 0.8f, 32, 26 },
    };
    const auto style = plainStyle();
    // A 480 x 12 bar at (10, 10) inside a 500 x 30 image; a peak of 0 keeps the marker out of the
    // samples.
    const juce::Rectangle<int> bounds { 10, 10, 480, 12 };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto image = horizontalBar(500, 30, bounds, c.level, c.count, 0.0f, style);
        EXPECT_EQ(litSegmentsOf(image, bounds, c.count, style.unlitColour), c.expectedLit);
    }
}

TEST(SegmentedMeterRenderer, LitSegmentsTakeThePaletteColourOfTheirTopEdgeAtTheLitAlpha)
{
    auto style = plainStyle();
    style.litAlpha = 0.9f;
    const juce::Rectangle<int> bounds { 0, 0, 100, 10 };
    // Four segments over 100 px have pitch 25, sampled at x 12, 37, 62 and 87; segment k takes the
    // palette colour at (k + 1) / 4.
    const auto image = horizontalBar(100, 10, bounds, 1.0f, 4, 0.0f, style);
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        const auto pixel = pixelAt(image, k * 25 + 12, 5);
        const auto expected =
            SegmentedMeterRenderer::colourForNormalisedLevel(static_cast<float>(k + 1) / 4.0f, Palette::Level);
        // 0.9 x 255 = 229.5, so the alpha reads 230 within one step.
        EXPECT_NEAR(pixel.getAlpha(), 230, 1);
        // Comparing at full alpha checks the colour alone, since alpha was checked just above.
        EXPECT_TRUE(uitest::coloursMatch(pixel.withAlpha(juce::uint8 { 255 }), expected, 2)) << pixel;
    }
}

TEST(SegmentedMeterRenderer, HorizontalSegmentsAboveThreePixelsHaveOnePixelGaps)
{
    const auto style = plainStyle();
    // 100 px in 32 segments: pitch 3.125, drawn 2.125 wide, so a gap column follows each one.
    const auto image = horizontalBar(100, 10, { 0, 0, 100, 10 }, 0.0f, 32, 0.0f, style);
    // Column 1 lies inside the first segment, which is drawn 2.125 px wide; column 2 is only
    // partly covered, so its alpha stays low.
    EXPECT_EQ(pixelAt(image, 1, 5), style.unlitColour);
    EXPECT_LT(pixelAt(image, 2, 5).getAlpha(), 64);
    int clearColumns = 0;
    for (int x = 0; x < 100; ++x)
        clearColumns += image.getPixelAt(x, 5).getAlpha() < 128 ? 1 : 0;
    // At least 25 of 100 columns are mostly clear, close to one gap per segment for 32 segments.
    EXPECT_GE(clearColumns, 25);

    // 100 px high in 32 segments: pitch 3.125 is not above 4, so the vertical bar has no gaps.
    const auto vertical = verticalBar(10, 100, { 0, 0, 10, 100 }, 0.0f, 32, 0.0f, false, style);
    for (int y = 0; y < 100; ++y)
        EXPECT_GE(vertical.getPixelAt(5, y).getAlpha(), 128) << y;
}

TEST(SegmentedMeterRenderer, VerticalBarsFillFromTheBottomOrFromTheTop)
{
    const auto style = plainStyle(Palette::GainReduction);
    const juce::Rectangle<int> bounds { 0, 0, 10, 100 };
    // Level 0.25 of 4 segments lights exactly one, coloured by the palette at its top edge, 0.25.
    const auto paint = [&](bool topDown) { return verticalBar(10, 100, bounds, 0.25f, 4, 0.0f, topDown, style); };
    const auto red = SegmentedMeterRenderer::colourForNormalisedLevel(0.25f, Palette::GainReduction);

    const auto bottomUp = paint(false);
    // Bottom-up lights the lowest segment (rows 75 to 99) and leaves the top one unlit; top-down
    // is the mirror image.
    EXPECT_EQ(pixelAt(bottomUp, 5, 90), red);
    EXPECT_EQ(pixelAt(bottomUp, 5, 10), style.unlitColour);

    const auto topDown = paint(true);
    EXPECT_EQ(pixelAt(topDown, 5, 10), red);
    EXPECT_EQ(pixelAt(topDown, 5, 90), style.unlitColour);
    // Pitch 25 is above 4: one clear row ends each segment.
    EXPECT_LT(pixelAt(topDown, 5, 24).getAlpha(), 64);
}

TEST(SegmentedMeterRenderer, GlossBrightensTheStartOfLitSegmentsOnly)
{
    auto style = plainStyle();
    style.glossAlpha = 0.5f;
    // Level 0.4 of 5 lights the two segments in columns 0 to 38; x 2 falls in the gloss strip and
    // x 12 past it.
    const auto glossy = horizontalBar(100, 10, { 0, 0, 100, 10 }, 0.4f, 5, 0.0f, style);
    // Segments are 19 px wide; the gloss strip covers their first 5.7 px.
    EXPECT_GT(pixelAt(glossy, 2, 5).getPerceivedBrightness(), pixelAt(glossy, 12, 5).getPerceivedBrightness() + 0.1f);
    // Column 62 lies in the unlit third segment, which must keep the plain unlit colour.
    EXPECT_EQ(pixelAt(glossy, 62, 5), style.unlitColour); // unlit: no gloss

    const auto vertical = verticalBar(10, 100, { 0, 0, 10, 100 }, 1.0f, 5, 0.0f, false, style);
    // In the lowest vertical segment, starting at row 80, the gloss sits at its top rows, so row
    // 81 outshines row 92.
    EXPECT_GT(pixelAt(vertical, 5, 81).getPerceivedBrightness(),
              pixelAt(vertical, 5, 92).getPerceivedBrightness() + 0.1f);

    // Zero, negative and NaN gloss alphas all leave lit segments a single flat colour.
    for (const float alpha : { 0.0f, -1.0f, kNaN })
    {
        style.glossAlpha = alpha;
        const auto matt = horizontalBar(100, 10, { 0, 0, 100, 10 }, 0.4f, 5, 0.0f, style);
        EXPECT_EQ(pixelAt(matt, 2, 5), pixelAt(matt, 12, 5)) << alpha;
    }
}

TEST(SegmentedMeterRenderer, BackgroundAndOutlineShowInTheGaps)
{
    auto style = plainStyle();
    style.drawBackground = true;
    style.drawOutline = true;
    style.backgroundColour = juce::Colour(0xff070b0f);
    style.outlineColour = juce::Colour(0xff1e252c);
    // The bar covers x 10 to 109 and y 10 to 19; segment 0 fills columns 10 to 28, so column 29
    // shows the background between outline rows 10 and 19, and row 9, outside the bar, stays
    // clear.
    const auto image = horizontalBar(120, 30, { 10, 10, 100, 10 }, 0.0f, 5, 0.0f, style);
    // Segments are 19 px wide at a 20 px pitch: column 29 is a gap.
    EXPECT_EQ(pixelAt(image, 29, 15), style.backgroundColour);
    EXPECT_EQ(pixelAt(image, 29, 10), style.outlineColour);
    EXPECT_EQ(pixelAt(image, 29, 19), style.outlineColour);
    EXPECT_EQ(pixelAt(image, 20, 15), style.unlitColour);
    EXPECT_EQ(pixelAt(image, 20, 9).getAlpha(), 0);
}

TEST(SegmentedMeterRenderer, PeakMarkerIsTwoPixelsWideAndReachesBeyondTheBar)
{
    const auto style = plainStyle();
    const auto horizontal = [&](float peak) {
        // Level 0 keeps every segment unlit, so only the marker can match white.
        return horizontalBar(130, 30, { 10, 10, 100, 10 }, 0.0f, 24, peak, style);
    };

    // A peak of 1 on a 100 px bar puts the marker at x + 98.
    const auto full = horizontal(1.0f);
    const auto marker = juce::Colours::white.withAlpha(0.95f); // read back with rounding of a few steps
    // On the 100 px bar at x 10 the marker fills columns 108 and 109 and rows 8 to 21, reaching 2
    // px past the bar's top and bottom; the neighbouring columns and row 7 stay clear.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(full, 108, 8), marker, 3)) << pixelAt(full, 108, 8);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(full, 109, 21), marker, 3)) << pixelAt(full, 109, 21);
    EXPECT_EQ(pixelAt(full, 107, 8).getAlpha(), 0);
    EXPECT_EQ(pixelAt(full, 110, 8).getAlpha(), 0);
    EXPECT_EQ(pixelAt(full, 108, 7).getAlpha(), 0);

    // The smallest visible peak sits at the start of the bar.
    const auto low = horizontal(0.002f);
    // 0.002 x 99 rounds to 0, and the marker is kept inside the bar at its first two columns.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(low, 10, 8), marker, 3));
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(low, 11, 8), marker, 3));

    // Peaks at or below 0.001, zero, negative and NaN draw no marker at all, while infinity draws
    // it at the full position.
    for (const float none : { 0.0005f, 0.001f, 0.0f, -1.0f, kNaN })
    {
        SCOPED_TRACE(none);
        const auto image = horizontal(none);
        EXPECT_EQ(uitest::countPixelsNear(image, { 0, 0, 130, 10 }, marker, 60), 0);
    }
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(horizontal(kInf), 108, 8), marker, 3));

    // Vertical: a quarter peak on a 100 px track lands 25 px from its start.
    const auto vertical = [&](bool topDown) {
        // The vertical track covers x 10 to 19 and y 10 to 109, and the marker reaches columns 8
        // to 21.
        return verticalBar(30, 130, { 10, 10, 10, 100 }, 0.0f, 32, 0.25f, topDown, style);
    };
    const auto bottomUp = vertical(false);
    // A quarter peak bottom-up covers rows 84 and 85, with rows 83 and 86 clear.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(bottomUp, 8, 84), marker, 3)) << pixelAt(bottomUp, 8, 84);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(bottomUp, 21, 85), marker, 3)) << pixelAt(bottomUp, 21, 85);
    EXPECT_EQ(pixelAt(bottomUp, 8, 83).getAlpha(), 0);
    EXPECT_EQ(pixelAt(bottomUp, 8, 86).getAlpha(), 0);
    const auto topDown = vertical(true);
    // Top-down the same quarter peak covers rows 34 and 35, and row 36 is clear.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(topDown, 8, 34), marker, 3)) << pixelAt(topDown, 8, 34);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(topDown, 8, 35), marker, 3)) << pixelAt(topDown, 8, 35);
    EXPECT_EQ(pixelAt(topDown, 8, 36).getAlpha(), 0);
}

TEST(SegmentedMeterRenderer, HorizontalMarkersStartOnePixelLeftOfTheirPositionInsideTheBar)
{
    struct Case
    {
        juce::Rectangle<int> bounds;
        float position;
        int x;
    };
    // The cases fit x + round(position x (width - 1)) - 1, held at or right of x: 0.8 on the 101
    // px bar gives 10 + 80 - 1 = 89, and 1 gives 10 + 100 - 1 = 109. NaN and 0 stay at x, 2 acts
    // like 1, and a zero width returns x itself.
    const Case cases[] = { { { 10, 0, 101, 8 }, 0.8f, 89 },  { { 10, 0, 101, 8 }, 0.0f, 10 },
                           { { 10, 0, 101, 8 }, 1.0f, 109 }, { { 10, 0, 101, 8 }, kNaN, 10 },
                           { { 10, 0, 101, 8 }, 2.0f, 109 }, { { 0, 0, 6, 8 }, 0.5f, 1 }, // 2.5 rounds to even 2
                           { { 4, 0, 0, 8 }, 0.5f, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bounds.getWidth() << " wide at " << c.position);
        EXPECT_EQ(SegmentedMeterRenderer::horizontalMarkerX(c.bounds, c.position), c.x);
    }
}

TEST(SegmentedMeterRenderer, DegenerateBarsAndArgumentsAreSafe)
{
    const auto style = plainStyle();
    // Zero-width, zero-height and negative bounds must leave the image blank even at full level
    // and peak.
    const juce::Rectangle<int> empty[] { { 5, 5, 0, 0 }, { 5, 5, 0, 10 }, { 5, 5, 10, 0 }, { 20, 20, -10, -5 } };
    for (const auto& bounds : empty)
    {
        SCOPED_TRACE(bounds.toString());
        EXPECT_TRUE(uitest::isBlank(horizontalBar(40, 40, bounds, 1.0f, 8, 1.0f, style)));
        EXPECT_TRUE(uitest::isBlank(verticalBar(40, 40, bounds, 1.0f, 8, 1.0f, true, style)));
    }

    auto oddStyle = style;
    oddStyle.litAlpha = kNaN;
    oddStyle.glossAlpha = kInf;
    oddStyle.palette = static_cast<Palette>(-3);
    // Counts cover zero, negative, one, odd and the largest int, each with non-finite and ordinary
    // values.
    const int counts[] { 0, -5, 1, 7, std::numeric_limits<int>::max() };
    const float values[] { kNaN, kInf, -kInf, 0.5f };
    for (const int count : counts)
        for (const float value : values)
        {
            SCOPED_TRACE(count);
            SCOPED_TRACE(value);
            // Even a 1 x 1 bar with a NaN lit alpha, infinite gloss and an out-of-range palette
            // must paint something, for every count and value.
            EXPECT_FALSE(uitest::isBlank(horizontalBar(40, 40, { 5, 5, 1, 1 }, value, count, value, oddStyle)));
            EXPECT_FALSE(uitest::isBlank(verticalBar(40, 40, { 10, 5, 1, 20 }, value, count, value, false, oddStyle)));
            // The third bar uses the plain style, so these edge values are also tried without the
            // odd style fields.
            EXPECT_FALSE(uitest::isBlank(verticalBar(40, 40, { 20, 5, 3, 30 }, value, count, value, true, style)));
        }

    // A zero or negative count draws one segment.
    const auto one = horizontalBar(50, 10, { 0, 0, 50, 10 }, 1.0f, 0, 0.0f, style);
    EXPECT_EQ(pixelAt(one, 48, 5).getAlpha(), 255);
    EXPECT_LT(pixelAt(one, 49, 5).getAlpha(), 64);
}

TEST(SegmentedMeterRenderer, GalleryShowsTheMetersOfTheEditor)
{
    // The three styles the editor uses: footer level meters, chart level tracks, chart GR track.
    SegmentedMeterStyle footer;
    footer.glossAlpha = 0.1f;
    footer.peakColour = juce::Colours::white.withAlpha(0.88f);

    SegmentedMeterStyle track;
    track.glossAlpha = 0.1f;
    track.peakColour = juce::Colours::white.withAlpha(0.9f);
    track.drawBackground = true;
    track.drawOutline = true;

    SegmentedMeterStyle reduction = track;
    reduction.palette = Palette::GainReduction;
    reduction.glossAlpha = 0.0f;
    reduction.peakColour = juce::Colour(0xff8c0b18);

    const auto image = uitest::renderDrawing(
        360, 260,
        [&](juce::Graphics& g)
        {
            const float levels[] { 0.2f, 0.55f, 0.8f, 1.0f };
            for (int i = 0; i < 4; ++i)
                SegmentedMeterRenderer::paintHorizontal(g, { 12, 14 + i * 26, 200, 12 }, levels[i], 24,
                                                        std::min(levels[i] + 0.08f, 1.0f), footer);
            for (int i = 0; i < 4; ++i)
                SegmentedMeterRenderer::paintVertical(g, { 236 + i * 22, 14, 14, 230 }, levels[i], 32,
                                                      std::min(levels[i] + 0.08f, 1.0f), false, track);
            // Two top-down gain reduction bars at different levels and peaks.
            SegmentedMeterRenderer::paintVertical(g, { 12, 130, 14, 114 }, 0.35f, 32, 0.5f, true, reduction);
            SegmentedMeterRenderer::paintVertical(g, { 40, 130, 14, 114 }, 0.8f, 32, 0.9f, true, reduction);
        },
        juce::Colour(0xff0b0e11));
    EXPECT_TRUE(uitest::writeGalleryImage(image, "SegmentedMeterRenderer", "footer-tracks-and-gain-reduction"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
