/*
 * Tests the effect painters by drawing each into a clear software image and checking chosen
 * pixels. The checks cover the order of the frame colours, rounded or square corners, the
 * two-strip separator and the inputs it rejects, the colour, alpha and position of the title text
 * and its divider, and the popup panel's colours at degenerate sizes. expectFrameEdges and frame
 * share one 120 x 80 layout, so every frame test reads the same four edge midpoints. The last test
 * draws all the painters together and writes the result to the gallery.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/style/v2/EffectPainters.h"

#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <limits>

namespace tarvesh::ui_pro::style::v2
{
namespace
{

using uitest::pixelAt;

// The two frame colours, compared exactly or within a small tolerance: the section frame puts
// kDark on the outside and kLight inside, and the inset panel swaps them.
const juce::Colour kDark { 0xff0c0d0e };
const juce::Colour kLight { 0xff333639 };

/// Checks the four pixels going inwards from the middle of each edge of a 120 x 80 frame.
void expectFrameEdges(const juce::Image& image, juce::Colour outer, juce::Colour inner)
{
    // One probe line: a start pixel on the image border and the unit step that leads towards the
    // centre.
    struct Edge
    {
        const char* name;
        juce::Point<int> start;
        juce::Point<int> inward;
    };
    // Starts are the edge midpoints of 120 x 80; the right edge, for example, begins at x 119 and
    // steps by -1, so step 3 is x 116.
    const Edge edges[] { { "left", { 0, 40 }, { 1, 0 } },
                         { "right", { 119, 40 }, { -1, 0 } },
                         { "top", { 60, 0 }, { 0, 1 } },
                         { "bottom", { 60, 79 }, { 0, -1 } } };
    for (const auto& edge : edges)
    {
        SCOPED_TRACE(edge.name);
        // Maps a step count to the pixel that many steps inward; pixelAt records a failure if that
        // leaves the image.
        const auto at = [&](int step)
        { return pixelAt(image, edge.start.x + step * edge.inward.x, edge.start.y + step * edge.inward.y); };
        // Stroked outlines may miss full coverage by a step or two of antialiasing.
        EXPECT_TRUE(uitest::coloursMatch(at(0), outer, 3)) << at(0);
        EXPECT_TRUE(uitest::coloursMatch(at(1), outer, 3)) << at(1);
        // Steps 2 and 3 must be the inner colour, so each band is two pixels wide.
        EXPECT_TRUE(uitest::coloursMatch(at(2), inner, 3)) << at(2);
        EXPECT_TRUE(uitest::coloursMatch(at(3), inner, 3)) << at(3);
        // Step 4 must be untouched, because the frame paints only its two bands and leaves the
        // interior empty.
        EXPECT_EQ(at(4).getAlpha(), 0);
    }
}

// A plain function pointer lets either frame painter be passed; the rectangle covers the image
// exactly, so its border pixels are the frame's outer edge.
juce::Image frame(void (*paint)(juce::Graphics&, juce::Rectangle<float>, float), float radius)
{
    return uitest::renderDrawing(120, 80, [&](juce::Graphics& g) { paint(g, { 0.0f, 0.0f, 120.0f, 80.0f }, radius); });
}

TEST(EffectPainters, SectionFrameIsDarkOutsideAndLightInside)
{
    const auto image = frame(drawEffectSectionFrame, 14.0f);
    expectFrameEdges(image, kDark, kLight);
    // At radius 14 the corner pixel lies outside the rounded outline.
    EXPECT_EQ(pixelAt(image, 0, 0).getAlpha(), 0); // rounded corner
    // The centre stays transparent because the frame fills nothing inside its bands.
    EXPECT_EQ(pixelAt(image, 60, 40).getAlpha(), 0);
}

TEST(EffectPainters, InsetModulePanelSwapsTheFrameColours)
{
    const auto image = frame(drawEffectInsetModulePanel, 8.0f);
    expectFrameEdges(image, kLight, kDark);
    EXPECT_EQ(pixelAt(image, 0, 0).getAlpha(), 0);
}

TEST(EffectPainters, FramesWithoutAPositiveRadiusHaveSquareCorners)
{
    // Zero, negative and NaN radii must all be treated as no rounding.
    for (const float radius : { 0.0f, -6.0f, kNaN })
    {
        SCOPED_TRACE(radius);
        // A square corner puts pixel (0, 0) fully in the outer colour.
        EXPECT_EQ(pixelAt(frame(drawEffectSectionFrame, radius), 0, 0), kDark);
        EXPECT_EQ(pixelAt(frame(drawEffectInsetModulePanel, radius), 0, 0), kLight);
        // (2, 2) falls diagonally inside the inner band, which it can only do when the corner is
        // square.
        EXPECT_EQ(pixelAt(frame(drawEffectSectionFrame, radius), 2, 2), kLight);
    }
}

TEST(EffectPainters, InnerVerticalSeparatorIsTwoStripsOfTwoPixels)
{
    const auto image = uitest::renderDrawing(
        30, 40, [](juce::Graphics& g) { drawEffectInnerVerticalSeparator(g, 10.0f, 5.0f, 25.0f); });
    // The strip starts at x 10: x 10 and 11 are light, x 12 and 13 dark, and x 14 and x 9 are
    // untouched.
    EXPECT_EQ(pixelAt(image, 10, 10), kLight);
    EXPECT_EQ(pixelAt(image, 11, 10), kLight);
    EXPECT_EQ(pixelAt(image, 12, 10), kDark);
    EXPECT_EQ(pixelAt(image, 13, 10), kDark);
    EXPECT_EQ(pixelAt(image, 14, 10).getAlpha(), 0);
    EXPECT_EQ(pixelAt(image, 9, 10).getAlpha(), 0);
    // It spans from y 5 up to, but not including, y 25.
    EXPECT_EQ(pixelAt(image, 10, 5), kLight);
    EXPECT_EQ(pixelAt(image, 10, 4).getAlpha(), 0);
    EXPECT_EQ(pixelAt(image, 10, 25).getAlpha(), 0);

    // Each row is x, top and bottom: zero length, reversed, NaN x, NaN top and infinite bottom;
    // none of them may draw anything.
    const float unusable[][3] { { 10.0f, 20.0f, 20.0f },
                                { 10.0f, 25.0f, 5.0f },
                                { kNaN, 5.0f, 25.0f },
                                { 10.0f, kNaN, 25.0f },
                                { 10.0f, 5.0f, std::numeric_limits<float>::infinity() } };
    for (const auto& args : unusable)
        EXPECT_TRUE(uitest::isBlank(uitest::renderDrawing(
            30, 40, [&](juce::Graphics& g) { drawEffectInnerVerticalSeparator(g, args[0], args[1], args[2]); })));
}

TEST(EffectPainters, ModuleTitleIsLeftAlignedInTheAccentWithADividerBelow)
{
    const juce::Colour accent { 0xff20c7d8 };
    const juce::Rectangle<int> area { 10, 5, 160, 30 };
    const auto image = uitest::renderDrawing(
        200, 60, [&](juce::Graphics& g) { drawEffectInsetModuleTitle(g, area, "DYNAMICS", accent, 18.0f, true); });

    // Text pixels carry the accent (at up to 0.82 alpha) and start at the left of the area.
    int leftmost = image.getWidth();
    // Highest alpha seen among the text pixels, expected to be the painter's text alpha.
    int strongest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            // Alpha below 120 is skipped, so faint antialiased edges, whose colour is blended, are
            // not held to the accent.
            if (c.getAlpha() < 120)
                continue;
            leftmost = std::min(leftmost, x);
            strongest = std::max(strongest, static_cast<int>(c.getAlpha()));
            // Alpha is forced back to 255 so that only the hue is compared with the accent, within
            // 8 per channel.
            EXPECT_TRUE(uitest::coloursMatch(c.withAlpha(juce::uint8 { 255 }), accent, 8)) << x << ", " << y;
        }
    EXPECT_GE(leftmost, area.getX());
    // The text must start within 4 px of the area's left edge, at x 10 to 14.
    EXPECT_LE(leftmost, area.getX() + 4);
    // 0.82 x 255 = 209.1, so the brightest text pixel should be about 209.
    EXPECT_NEAR(strongest, 209, 2); // 0.82

    // The divider is a faint white line 4 px below the area, across its width.
    const int dividerY = area.getBottom() + 4;
    // dividerY is 35 + 4 = 39; rows 38 and 39 are summed so the line counts whichever row
    // antialiasing puts it on.
    EXPECT_GT(pixelAt(image, 100, dividerY - 1).getAlpha() + pixelAt(image, 100, dividerY).getAlpha(), 0);
    // Row 41 must be clear, so the line is thin.
    EXPECT_EQ(pixelAt(image, 100, dividerY + 2).getAlpha(), 0);
    // x 175 is past the area's right edge at 170, so the divider stops at the area's width.
    EXPECT_EQ(pixelAt(image, 175, dividerY).getAlpha(), 0);

    const auto withoutDivider = uitest::renderDrawing(
        200, 60, [&](juce::Graphics& g) { drawEffectInsetModuleTitle(g, area, "DYNAMICS", accent, 18.0f, false); });
    // With the divider flag false, those same rows stay empty.
    EXPECT_EQ(pixelAt(withoutDivider, 100, dividerY - 1).getAlpha() + pixelAt(withoutDivider, 100, dividerY).getAlpha(),
              0);
}

TEST(EffectPainters, ModuleTitleInAnAreaBelowOnePixelDrawsNothing)
{
    // Zero width, zero height, negative width and a default empty rectangle.
    const juce::Rectangle<int> areas[] { { 10, 5, 0, 30 }, { 10, 5, 160, 0 }, { 10, 5, -4, 30 }, {} };
    for (const auto& area : areas)
        EXPECT_TRUE(uitest::isBlank(uitest::renderDrawing(200, 60,
                                                          [&](juce::Graphics& g) {
                                                              drawEffectInsetModuleTitle(
                                                                  g, area, "TITLE", juce::Colours::white, 18.0f, true);
                                                          })))
            << area.toString();

    // An unusable font height still draws (at the fallback height) without failing.
    for (const float height : { kNaN, -3.0f, 0.0f, std::numeric_limits<float>::infinity() })
        EXPECT_FALSE(uitest::isBlank(uitest::renderDrawing(
            200, 60,
            [&](juce::Graphics& g) {
                // NaN, negative, zero and infinite heights must each still produce visible text.
                drawEffectInsetModuleTitle(g, { 10, 5, 160, 30 }, "TITLE", juce::Colours::white, height, false);
            })));
}

TEST(EffectPainters, PopupPanelHasADarkBodyAndATwoPixelOutline)
{
    const auto image = uitest::renderDrawing(200, 100,
                                             [](juce::Graphics& g) {
                                                 drawPanel(g, { 0.0f, 0.0f, 200.0f, 100.0f }, 8.0f);
                                             });
    // x 0 and x 1 both match the outline colour exactly: a two-pixel outline.
    EXPECT_EQ(pixelAt(image, 0, 50), juce::Colour(0xff23262a));
    EXPECT_EQ(pixelAt(image, 1, 50), juce::Colour(0xff23262a));
    // The body colour is checked at the centre within 3, and near the bottom, at y 92, against a
    // different colour within 2.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 100, 50), juce::Colour(0xff101418), 3)) << pixelAt(image, 100, 50);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 100, 92), juce::Colour(0xff0e1115), 2)) << pixelAt(image, 100, 92);
    // The corner pixel is left out by the 8 px radius.
    EXPECT_EQ(pixelAt(image, 0, 0).getAlpha(), 0);
}

TEST(EffectPainters, PopupPanelOfDegenerateSizeIsSafe)
{
    // The popup painter has no early exit: even a 4 x 4 panel draws its outline.
    EXPECT_FALSE(uitest::isBlank(uitest::renderDrawing(10, 10,
                                                       [](juce::Graphics& g) {
                                                           // A 4 x 4 panel inside a 10 x 10 image still leaves
                                                           // visible pixels.
                                                           drawPanel(g, { 3.0f, 3.0f, 4.0f, 4.0f }, 8.0f);
                                                       })));
    // Zero, one-pixel and negative sizes; with each of the radii 8, -2 and NaN, the test only
    // requires that drawing finishes and returns a valid image.
    const juce::Rectangle<float> degenerate[] { { 4.0f, 4.0f, 0.0f, 0.0f },
                                                { 4.0f, 4.0f, 1.0f, 1.0f },
                                                { 8.0f, 8.0f, -6.0f, -3.0f } };
    for (const auto& r : degenerate)
        for (const float radius : { 8.0f, -2.0f, kNaN })
            EXPECT_TRUE(uitest::renderDrawing(10, 10, [&](juce::Graphics& g) { drawPanel(g, r, radius); }).isValid());
    EXPECT_TRUE(uitest::isBlank(uitest::renderDrawing(10, 10,
                                                      [](juce::Graphics& g) {
                                                          // A NaN position must leave the image blank.
                                                          drawPanel(g, { kNaN, 0.0f, 5.0f, 5.0f }, 2.0f);
                                                      })));
}

TEST(EffectPainters, GalleryShowsAFramedSectionWithAnInsetModule)
{
    const auto image = uitest::renderDrawing(
        420, 220,
        [](juce::Graphics& g)
        {
            // All the painters are drawn on one opaque background, laid out as a section with an
            // inset module, a separator and a popup panel.
            drawEffectSectionFrame(g, { 0.0f, 0.0f, 420.0f, 220.0f }, 14.0f);
            drawEffectInsetModulePanel(g, { 16.0f, 16.0f, 180.0f, 188.0f }, 8.0f);
            drawEffectInsetModuleTitle(g, { 39, 21, 134, 30 }, "DETECTOR", juce::Colour(0xfff67f2d), 18.0f, true);
            drawEffectInnerVerticalSeparator(g, 208.0f, 24.0f, 196.0f);
            drawPanel(g, { 226.0f, 16.0f, 178.0f, 188.0f }, 8.0f);
        },
        juce::Colour(0xff14181c));
    // Writes the file EffectPainters-section-inset-separator-popup.png and fails the test if it
    // cannot be written.
    EXPECT_TRUE(uitest::writeGalleryImage(image, "EffectPainters", "section-inset-separator-popup"));
}

} // namespace
} // namespace tarvesh::ui_pro::style::v2
