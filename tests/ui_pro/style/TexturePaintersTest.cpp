/*
 * Tests the procedural texture tiles and the two overlays that paint them. makeNoiseTile and
 * makeBrushedTile build fresh grey images the same way each time, and noiseTile and brushedTile
 * return one cached image of each. drawSubtleNoiseOverlay and drawBrushedSheen repeat those cached
 * images over a rectangle, clipped by a corner radius and weighted by an opacity. The checks
 * render into images, compare single pixels against the tile, and finally write a gallery image of
 * both textures.
 */
#include "ui_pro/style/TexturePainters.h"

#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace tarvesh::ui_pro::style
{
namespace
{

using uitest::pixelAt;

// A grey has full alpha and equal red, green and blue, which lets the tests read its level from
// the red channel alone.
bool isOpaqueGrey(juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue();
}

TEST(TexturePainters, NoiseTileIsAFixedFieldOfOpaqueGreys)
{
    const auto tile = makeNoiseTile();
    ASSERT_EQ(tile.getBounds(), juce::Rectangle<int>(0, 0, 64, 64));

    // The first pixel comes from one xorshift step of the seed.
    std::uint32_t state = 0x9e3779b9u;
    // The expected first level repeats one xorshift step of the seed, using shifts of 13, 17 and
    // 5.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // (state >> 8) & 63 lies between 0 and 63, so adding 96 puts the level between 96 and 159.
    const auto firstLevel = static_cast<juce::uint8>(((state >> 8) & 63u) + 96u);
    EXPECT_EQ(pixelAt(tile, 0, 0), juce::Colour(firstLevel, firstLevel, firstLevel));

    // Scanning every pixel confirms that all are opaque greys and that both ends of the 96 to 159
    // range actually occur.
    int lowest = 255;
    int highest = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const auto c = tile.getPixelAt(x, y);
            ASSERT_TRUE(isOpaqueGrey(c)) << x << ", " << y;
            lowest = std::min(lowest, static_cast<int>(c.getRed()));
            highest = std::max(highest, static_cast<int>(c.getRed()));
        }
    EXPECT_EQ(lowest, 96);
    EXPECT_EQ(highest, 159);
    // Two separate builds must match pixel for pixel, so the tile depends on nothing that changes
    // between calls.
    EXPECT_TRUE(uitest::imagesEqual(tile, makeNoiseTile()));
}

TEST(TexturePainters, StreakTileRowsAreRandomWalksWithinTheirLevels)
{
    const auto tile = makeBrushedTile();
    ASSERT_EQ(tile.getBounds(), juce::Rectangle<int>(0, 0, 256, 64));
    // Each row is checked on its own, starting from level 128. Every step to the next pixel may
    // change the level by at most 4, and every level must stay between 96 and 160.
    for (int y = 0; y < 64; ++y)
    {
        int previous = 128; // every row starts at level 128
        for (int x = 0; x < 256; ++x)
        {
            const auto c = tile.getPixelAt(x, y);
            ASSERT_TRUE(isOpaqueGrey(c)) << x << ", " << y;
            const int level = c.getRed();
            ASSERT_GE(level, 96) << x << ", " << y;
            ASSERT_LE(level, 160) << x << ", " << y;
            ASSERT_LE(std::abs(level - previous), 4) << x << ", " << y;
            previous = level;
        }
    }
    EXPECT_TRUE(uitest::imagesEqual(tile, makeBrushedTile()));
    // The brushed tile's left 64 by 64 block must differ from the noise tile, so the two
    // generators cannot produce the same field.
    EXPECT_FALSE(uitest::imagesEqual(tile.getClippedImage({ 0, 0, 64, 64 }), makeNoiseTile()));
}

TEST(TexturePainters, EachTileIsBuiltOnceAndShared)
{
    // Equal pixel-data pointers show that repeated calls return the same cached image, and that
    // image must also match a fresh build.
    EXPECT_EQ(noiseTile().getPixelData(), noiseTile().getPixelData());
    EXPECT_EQ(brushedTile().getPixelData(), brushedTile().getPixelData());
    EXPECT_TRUE(uitest::imagesEqual(noiseTile(), makeNoiseTile()));
    EXPECT_TRUE(uitest::imagesEqual(brushedTile(), makeBrushedTile()));
}

// Both overlays take the graphics context, target rectangle, corner radius and opacity, so one
// table runs the same checks over each.
TEST(TexturePainters, OverlaysTileFromTheTruncatedTopLeftCorner)
{
    struct Case
    {
        const char* name;
        void (*paint)(juce::Graphics&, juce::Rectangle<float>, float, float);
        const juce::Image& tile;
    };
    const Case cases[] { { "noise", drawSubtleNoiseOverlay, noiseTile() },
                         { "sheen", drawBrushedSheen, brushedTile() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int tileWidth = c.tile.getWidth();
        const auto image = uitest::renderDrawing(
            600, 160,
            [&](juce::Graphics& g) {
                // A left edge of 10.6 places the tile origin at x 10 rather than 11, and the pixel
                // checks below depend on that.
                c.paint(g, { 10.6f, 5.0f, 580.0f, 150.0f }, 0.0f, 1.0f);
            },
            juce::Colours::black);

        // Tile pixel (i, j) lands on (10 + i, 5 + j), and the tile repeats in both directions.
        EXPECT_EQ(pixelAt(image, 20, 10), c.tile.getPixelAt(10, 5));
        // Past one full tile width, x 10 + width + 3 maps to tile column 3, and row 7 less the top
        // edge of 5 gives tile row 2.
        EXPECT_EQ(pixelAt(image, 10 + tileWidth + 3, 7), c.tile.getPixelAt(3, 2));
        // Both tiles are 64 high, so y 5 + 64 + 1 wraps to tile row 1 and x 12 maps to column 2.
        EXPECT_EQ(pixelAt(image, 12, 5 + 64 + 1), c.tile.getPixelAt(2, 1));
        EXPECT_EQ(pixelAt(image, 5, 50), juce::Colours::black); // outside the rectangle

        // At half opacity over black each grey is halved.
        const auto half = uitest::renderDrawing(
            100, 60,
            [&](juce::Graphics& g) {
                c.paint(g, { 0.0f, 0.0f, 100.0f, 60.0f }, 0.0f, 0.5f);
            },
            juce::Colours::black);
        // The tolerance of 1 allows for rounding when a grey is blended at half opacity over
        // black.
        EXPECT_NEAR(pixelAt(half, 30, 20).getRed(), c.tile.getPixelAt(30, 20).getRed() / 2, 1);

        // Opacity 0 or below, or not a number, draws nothing; above 1 counts as 1.
        for (const float opacity : { 0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN() })
            EXPECT_TRUE(
                uitest::isBlank(uitest::renderDrawing(100, 60,
                                                      [&](juce::Graphics& g) {
                                                          c.paint(g, { 0.0f, 0.0f, 100.0f, 60.0f }, 0.0f, opacity);
                                                      })));
        const auto over = uitest::renderDrawing(100, 60,
                                                [&](juce::Graphics& g) {
                                                    // An opacity of 4 must give exactly the tile pixel,
                                                    // the same as an opacity of 1.
                                                    c.paint(g, { 0.0f, 0.0f, 100.0f, 60.0f }, 0.0f, 4.0f);
                                                });
        EXPECT_EQ(pixelAt(over, 30, 20), c.tile.getPixelAt(30, 20));
    }
}

TEST(TexturePainters, OverlaysAreClippedToTheRoundedRectangle)
{
    const auto image = uitest::renderDrawing(100, 60,
                                             [](juce::Graphics& g) {
                                                 drawBrushedSheen(g, { 0.0f, 0.0f, 100.0f, 60.0f }, 20.0f, 1.0f);
                                             });
    // With a corner radius of 20, the corner pixel stays transparent while the centre is fully
    // covered.
    EXPECT_EQ(pixelAt(image, 0, 0).getAlpha(), 0);
    EXPECT_EQ(pixelAt(image, 50, 30).getAlpha(), 255);
}

TEST(TexturePainters, AHugeRectangleStillTilesWhereItIsVisible)
{
    const auto image =
        uitest::renderDrawing(64, 64,
                              [](juce::Graphics& g) {
                                  // The rectangle's edges at ±3e9 lie far outside the int range,
                                  // yet the visible 64 by 64 area must still be filled with opaque
                                  // grey.
                                  drawSubtleNoiseOverlay(g, { -3.0e9f, -3.0e9f, 6.0e9f, 6.0e9f }, 0.0f, 1.0f);
                              });
    EXPECT_EQ(pixelAt(image, 10, 10).getAlpha(), 255);
    EXPECT_TRUE(isOpaqueGrey(pixelAt(image, 10, 10)));
}

TEST(TexturePainters, GalleryShowsBothTextures)
{
    const auto image =
        uitest::renderDrawing(540, 150,
                              [](juce::Graphics& g)
                              {
                                  g.setColour(juce::Colour(0xff181c21));
                                  g.fillRect(0, 0, 540, 150);
                                  drawSubtleNoiseOverlay(g, { 10.0f, 10.0f, 250.0f, 130.0f }, 6.0f, 0.25f);
                                  drawBrushedSheen(g, { 280.0f, 10.0f, 250.0f, 130.0f }, 6.0f, 0.25f);
                              });
    // The render at 0.25 opacity is written out as a named gallery image, and the test only checks
    // that the write succeeds.
    EXPECT_TRUE(uitest::writeGalleryImage(image, "TexturePainters", "noise-and-sheen-at-0.25"));
}

} // namespace
} // namespace tarvesh::ui_pro::style
