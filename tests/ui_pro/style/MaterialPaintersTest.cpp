#include "support/NonFiniteFloats.h"
#include "ui_pro/style/MaterialPainters.h"

#include "ui_pro/style/TexturePainters.h"
#include "ui_pro/style/v2/EffectPainters.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tarvesh::ui_pro::style
{
namespace
{

using uitest::pixelAt;

float brightness(juce::Colour c)
{
    return c.getPerceivedBrightness();
}

TEST(MaterialPainters, RecessedPanelShadesTheTopAndLeftEdgesOverTheBase)
{
    const juce::Colour base { 0xff607080 };
    const auto image = uitest::renderDrawing(200, 40,
                                             [&](juce::Graphics& g) {
                                                 drawRecessedPanel(g, { 0.0f, 0.0f, 200.0f, 40.0f }, base, 0.0f);
                                             });

    // The bottom row ends the gradient at the base colour itself.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 100, 39), base, 3)) << pixelAt(image, 100, 39);
    // The top is darkened by the gradient and the top shade, the left edge by the left shade.
    EXPECT_LT(brightness(pixelAt(image, 100, 0)), brightness(pixelAt(image, 100, 12)) - 0.1f);
    EXPECT_LT(brightness(pixelAt(image, 0, 20)), brightness(pixelAt(image, 20, 20)) - 0.05f);
    // Below the 8 px top shade and right of the 6 px left shade only the gradient remains.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 20, 20), pixelAt(image, 150, 20), 1));
    EXPECT_EQ(pixelAt(image, 50, 20).getAlpha(), 255);
}

TEST(MaterialPainters, RecessedPanelOfAFlatStripKeepsItsShadeWithinTheStrip)
{
    // In a 4 px high strip the top shade fills all 4 rows but fades out after 1.2 px.
    const juce::Colour base { 0xff607080 };
    const auto image = uitest::renderDrawing(200, 4,
                                             [&](juce::Graphics& g) {
                                                 drawRecessedPanel(g, { 0.0f, 0.0f, 200.0f, 4.0f }, base, 0.0f);
                                             });
    EXPECT_LT(brightness(pixelAt(image, 100, 0)), 0.9f * brightness(pixelAt(image, 100, 1)));
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 100, 3), base.darker(0.03f), 4)) << pixelAt(image, 100, 3);
}

TEST(MaterialPainters, AccentGlowAlphaFollowsTheStrengthUpToOne)
{
    struct Case
    {
        const char* name;
        float strength;
        int expectedAlpha;
    };
    const Case cases[] {
        { "strength 3 is limited to 1", 3.0f, 18 }, // 0.07
        { "strength 1", 1.0f, 18 },
        { "strength 0.5", 0.5f, 9 }, // 0.035
        { "strength 0 draws nothing", 0.0f, 0 },
        { "negative strength draws nothing", -1.0f, 0 },
        { "NaN strength draws nothing", kNaN, 0 },
        { "infinite strength is limited to 1", kInf, 18 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // At half-pixel coordinates the 1 px outline one pixel outside covers whole pixel column 9.
        const auto image = uitest::renderDrawing(
            80, 60,
            [&](juce::Graphics& g) {
                drawAccentGlow(g, { 10.5f, 10.5f, 40.0f, 30.0f }, juce::Colours::white, 0.0f, c.strength);
            });
        EXPECT_NEAR(pixelAt(image, 9, 25).getAlpha(), c.expectedAlpha, 1);
        EXPECT_EQ(pixelAt(image, 30, 25).getAlpha(), 0); // the inside stays untouched
    }
}

TEST(MaterialPainters, AccentGlowCircleFadesOutFromItsCentre)
{
    const juce::Colour accent { 0xfff67f2d };
    const auto image = uitest::renderDrawing(100, 100,
                                             [&](juce::Graphics& g) {
                                                 drawAccentGlowCircle(g, { 50.0f, 50.0f }, 40.0f, accent, 1.0f);
                                             });
    EXPECT_NEAR(pixelAt(image, 50, 50).getAlpha(), 25, 2); // 0.1 at the centre
    EXPECT_LT(pixelAt(image, 50, 80).getAlpha(), pixelAt(image, 50, 60).getAlpha());
    EXPECT_EQ(pixelAt(image, 50, 95).getAlpha(), 0); // outside the circle
    // At alpha 25 the stored colour keeps only a coarse version of the accent.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 50, 50).withAlpha(1.0f), accent, 12)) << pixelAt(image, 50, 50);

    for (const float radius : { 0.0f, -5.0f, kNaN, kInf })
        EXPECT_TRUE(
            uitest::isBlank(uitest::renderDrawing(100, 100,
                                                  [&](juce::Graphics& g) {
                                                      drawAccentGlowCircle(g, { 50.0f, 50.0f }, radius, accent, 1.0f);
                                                  })))
            << radius;
    EXPECT_TRUE(uitest::isBlank(uitest::renderDrawing(100, 100,
                                                      [&](juce::Graphics& g) {
                                                          drawAccentGlowCircle(g, { kNaN, 50.0f }, 30.0f, accent, 1.0f);
                                                      })));
}

TEST(MaterialPainters, PremiumButtonIsDarkWhenUnlitAndAccentTintedWhenLit)
{
    const juce::Colour accent { 0xfff67f2d };
    const auto draw = [&](bool lit)
    {
        return uitest::renderDrawing(80, 40,
                                     [&](juce::Graphics& g) {
                                         drawPremiumButton(g, { 0.0f, 0.0f, 80.0f, 40.0f }, lit, accent, 4.0f);
                                     });
    };
    const auto unlit = draw(false);
    const auto lit = draw(true);

    EXPECT_TRUE(uitest::coloursMatch(pixelAt(unlit, 60, 38), juce::Colour(0xff0a0d10), 2)) << pixelAt(unlit, 60, 38);
    const auto litFace = juce::Colour(0xff14181c).interpolatedWith(accent, 0.025f);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(lit, 60, 38), litFace, 2)) << pixelAt(lit, 60, 38);
    EXPECT_GT(pixelAt(lit, 60, 38).getRed(), 0x14 + 3); // the accent's warm tint over the lit base
}

TEST(MaterialPainters, MeterWellIsARecessedPanelInItsOwnColour)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 60.0f, 30.0f };
    const auto well = uitest::renderDrawing(60, 30, [&](juce::Graphics& g) { drawMeterWell(g, area, 3.0f); });
    const auto recessed = uitest::renderDrawing(
        60, 30, [&](juce::Graphics& g) { drawRecessedPanel(g, area, juce::Colour(0xff070a0c), 3.0f); });
    EXPECT_TRUE(uitest::imagesEqual(well, recessed));
}

TEST(MaterialPainters, MetalPanelIsBrightestAtTheCentreAndClippedToItsCorners)
{
    const juce::Colour base { 0xff405060 };
    const auto image = uitest::renderDrawing(120, 200,
                                             [&](juce::Graphics& g) {
                                                 drawMetalPanel(g, { 0.0f, 0.0f, 120.0f, 200.0f }, base, 10.0f);
                                             });
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 60, 84), base, 4)) << pixelAt(image, 60, 84);
    EXPECT_LT(brightness(pixelAt(image, 112, 190)), brightness(pixelAt(image, 60, 100))); // vignette
    EXPECT_EQ(pixelAt(image, 0, 0).getAlpha(), 0);                                        // rounded corner
}

TEST(MaterialPainters, KnobCapFillsOnlyItsEllipse)
{
    const auto image = uitest::renderDrawing(
        60, 60,
        [](juce::Graphics& g) {
            drawPremiumKnobCap(g, { 0.0f, 0.0f, 60.0f, 60.0f }, juce::Colour(0xff505860), juce::Colour(0xff101418));
        });
    EXPECT_EQ(pixelAt(image, 2, 2).getAlpha(), 0);
    EXPECT_EQ(pixelAt(image, 30, 30).getAlpha(), 255);
    EXPECT_GT(brightness(pixelAt(image, 30, 8)), brightness(pixelAt(image, 30, 52))); // lit from the top
}

/// Every painter with one rectangle and otherwise usable arguments.
struct NamedPainter
{
    const char* name;
    std::function<void(juce::Graphics&, juce::Rectangle<float>)> paint;
};

std::vector<NamedPainter> rectanglePainters(float radius, float amount)
{
    const juce::Colour colour { 0xff8090a0 };
    return {
        { "drawRecessedPanel", [=](auto& g, auto r) { drawRecessedPanel(g, r, colour, radius); } },
        { "drawInnerShadow", [=](auto& g, auto r) { drawInnerShadow(g, r, radius, amount); } },
        { "drawInnerHighlight", [=](auto& g, auto r) { drawInnerHighlight(g, r, radius, amount); } },
        { "drawPanelVignette", [=](auto& g, auto r) { drawPanelVignette(g, r, radius); } },
        { "drawMetalPanel", [=](auto& g, auto r) { drawMetalPanel(g, r, colour, radius); } },
        { "drawAccentGlow", [=](auto& g, auto r) { drawAccentGlow(g, r, colour, radius, amount); } },
        { "drawPremiumButton lit", [=](auto& g, auto r) { drawPremiumButton(g, r, true, colour, radius); } },
        { "drawPremiumButton unlit", [=](auto& g, auto r) { drawPremiumButton(g, r, false, colour, radius); } },
        { "drawMeterWell", [=](auto& g, auto r) { drawMeterWell(g, r, radius); } },
        { "drawPremiumKnobCap", [=](auto& g, auto r) { drawPremiumKnobCap(g, r, colour, colour.darker()); } },
        { "drawSubtleNoiseOverlay", [=](auto& g, auto r) { drawSubtleNoiseOverlay(g, r, radius, amount); } },
        { "drawBrushedSheen", [=](auto& g, auto r) { drawBrushedSheen(g, r, radius, amount); } },
        { "v2::drawEffectSectionFrame", [=](auto& g, auto r) { v2::drawEffectSectionFrame(g, r, radius); } },
        { "v2::drawEffectInsetModulePanel", [=](auto& g, auto r) { v2::drawEffectInsetModulePanel(g, r, radius); } },
    };
}

TEST(MaterialPainters, EmptyOrNonFiniteRectanglesDrawNothing)
{
    const juce::Rectangle<float> unusable[] {
        { 10.0f, 10.0f, 0.0f, 0.0f },    { 10.0f, 10.0f, 50.0f, 0.0f }, { 10.0f, 10.0f, 0.0f, 30.0f },
        { 40.0f, 40.0f, -20.0f, -5.0f }, { kNaN, 10.0f, 50.0f, 30.0f }, { 10.0f, 10.0f, kNaN, 30.0f },
        { 10.0f, 10.0f, 50.0f, kInf },   { -kInf, 0.0f, kInf, 30.0f },
    };
    for (const auto& painter : rectanglePainters(4.0f, 1.0f))
        for (const auto& r : unusable)
        {
            SCOPED_TRACE(painter.name);
            SCOPED_TRACE(r.toString());
            EXPECT_TRUE(
                uitest::isBlank(uitest::renderDrawing(80, 60, [&](juce::Graphics& g) { painter.paint(g, r); })));
        }
}

TEST(MaterialPainters, TinyRectanglesAndUnusableRadiiOrStrengthsAreSafe)
{
    const juce::Rectangle<float> tiny[] { { 5.0f, 5.0f, 1.0f, 1.0f },
                                          { 5.5f, 5.5f, 0.25f, 2.0f },
                                          { 0.0f, 0.0f, 80.0f, 60.0f },
                                          { -1.0e6f, -1.0e6f, 2.0e6f, 2.0e6f } };
    const float radii[] { 0.0f, -3.0f, kNaN, kInf, 1.0e9f };
    const float amounts[] { 0.5f, 5.0f, -1.0f, kNaN, kInf };
    for (const float radius : radii)
        for (const float amount : amounts)
            for (const auto& painter : rectanglePainters(radius, amount))
                for (const auto& r : tiny)
                {
                    SCOPED_TRACE(painter.name);
                    const auto image = uitest::renderDrawing(80, 60, [&](juce::Graphics& g) { painter.paint(g, r); });
                    EXPECT_TRUE(image.isValid());
                }
}

TEST(MaterialPainters, GalleryShowsEveryPainter)
{
    constexpr int kCell = 130;
    const juce::Colour accent { 0xfff67f2d };
    const std::vector<NamedPainter> swatches {
        { "recessed", [&](auto& g, auto r) { drawRecessedPanel(g, r, juce::Colour(0xff1b2228), 6.0f); } },
        { "metal", [&](auto& g, auto r) { drawMetalPanel(g, r, juce::Colour(0xff181c21), 5.0f); } },
        { "premium lit", [&](auto& g, auto r) { drawPremiumButton(g, r, true, accent, 4.0f); } },
        { "premium unlit", [&](auto& g, auto r) { drawPremiumButton(g, r, false, accent, 4.0f); } },
        { "meter well", [&](auto& g, auto r) { drawMeterWell(g, r, 3.0f); } },
        { "knob cap",
          [&](auto& g, auto r) {
              drawPremiumKnobCap(g, r.withSizeKeepingCentre(80.0f, 80.0f), juce::Colour(0xff3a4450),
                                 juce::Colour(0xff0b0e11));
          } },
        { "glow circle", [&](auto& g, auto r) { drawAccentGlowCircle(g, r.getCentre(), 45.0f, accent, 1.0f); } },
        { "noise", [&](auto& g, auto r) { drawSubtleNoiseOverlay(g, r, 6.0f, 0.35f); } },
        { "sheen", [&](auto& g, auto r) { drawBrushedSheen(g, r, 6.0f, 0.35f); } },
        { "v2 panel", [&](auto& g, auto r) { v2::drawPanel(g, r, 8.0f); } },
        { "v2 section", [&](auto& g, auto r) { v2::drawEffectSectionFrame(g, r, 14.0f); } },
        { "v2 inset", [&](auto& g, auto r) { v2::drawEffectInsetModulePanel(g, r, 8.0f); } },
    };
    const auto image = uitest::renderDrawing(
        kCell * 4, kCell * 3,
        [&](juce::Graphics& g)
        {
            for (size_t i = 0; i < swatches.size(); ++i)
            {
                const auto cell = juce::Rectangle<float>(static_cast<float>(static_cast<int>(i % 4) * kCell),
                                                         static_cast<float>(static_cast<int>(i / 4) * kCell),
                                                         static_cast<float>(kCell), static_cast<float>(kCell))
                                      .reduced(12.0f);
                swatches[i].paint(g, cell);
            }
        },
        juce::Colour(0xff0c0f12));
    EXPECT_TRUE(uitest::writeGalleryImage(image, "MaterialPainters", "all-painters"));
}

} // namespace
} // namespace tarvesh::ui_pro::style
