/*
 * Checks how OnOffButton paints its fill styles, glyphs and optional text override by painting the
 * button in fixed visible states through paintState and sampling pixels, colour counts, column
 * spans and repaint counts. Each test gets a fresh button built with the accent colour and sized
 * 120 x 30 by the fixture. Tests change it through its setters and compare images painted before
 * and after each change. columnsOf reduces an image to the horizontal extent of pixels near one
 * colour, so label width and centring can be compared across states and overrides. The last test
 * writes gallery sheets of each style in its main states.
 */
#include "ui_pro/controls/inputs/OnOffButton.h"

#include "ui_pro/controls/ButtonTestSupport.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <optional>

namespace tarvesh::ui_pro::controls
{
namespace
{

using buttontest::paintState;
using buttontest::VisibleState;
using uitest::pixelAt;

// The accent passed to the button; on-state labels and Plate outlines are searched for near it,
// while kPlateGrey is the off label of a Plate button and kPlateBase its resting interior, from
// which the press and hover shades are derived.
const juce::Colour kAccent { 0xfff67f2d };
const juce::Colour kPlateGrey { 0xffa5a8ad };
const juce::Colour kPlateBase { 0xff0e1217 };

// kOff gives only a name; kOn also sets the second field, which marks the on state in every state
// the tests build.
constexpr VisibleState kOff { "off" };
constexpr VisibleState kOn { "on", true };

/// Columns spanned by pixels close to the colour in the middle band of the button, if any.
std::optional<juce::Range<int>> columnsOf(const juce::Image& image, juce::Colour colour, int tolerance)
{
    // Stays empty when no pixel matches, so callers assert a value before reading the range.
    std::optional<juce::Range<int>> span;
    // Only the middle half of the rows is scanned, and 2 px are skipped at each side so edge and
    // outline pixels cannot widen the span; at 120 x 30 that is rows 7 to 21 and columns 2 to 117.
    for (int y = image.getHeight() / 4; y < image.getHeight() * 3 / 4; ++y)
        for (int x = 2; x < image.getWidth() - 2; ++x)
            if (uitest::coloursMatch(image.getPixelAt(x, y), colour, tolerance))
                span = span ? span->getUnionWith(juce::Range<int>(x, x + 1)) : juce::Range<int>(x, x + 1);
    return span;
}

// Sizing in the constructor means every test paints at 120 x 30 unless it resizes the button
// itself.
struct OnOffFixture : ::testing::Test
{
    OnOffFixture() { button.setBounds(0, 0, 120, 30); }
    OnOffButton button { kAccent };
};

using OnOffButtonTest = OnOffFixture;

TEST_F(OnOffButtonTest, DefaultsToTheStandardTextLabel)
{
    // The fields are read directly here; later tests change them only through the setters.
    EXPECT_EQ(button.fillStyle, OnOffButton::FillStyle::Standard);
    EXPECT_EQ(button.glyph, OnOffButton::Glyph::Text);
    EXPECT_TRUE(button.textOverride.isEmpty());
}

TEST_F(OnOffButtonTest, StandardLabelIsInTheAccentWhenOnAndInPrimaryTextWhenOff)
{
    // Both images come from the same button, so any difference comes from the state alone.
    const auto on = paintState(button, kOn);
    const auto off = paintState(button, kOff);
    const auto textPrimary = style::colors().textPrimary;

    // Presence is checked with tolerance 24 and absence with 60, so the off image must stay well
    // away from the accent.
    EXPECT_GT(uitest::countPixelsNear(on, on.getBounds(), kAccent, 24), 5);
    EXPECT_EQ(uitest::countPixelsNear(off, off.getBounds(), kAccent, 60), 0);
    EXPECT_GT(uitest::countPixelsNear(off, off.getBounds(), textPrimary, 24), 5);

    // The face itself is the lit premium well when on.
    EXPECT_GT(pixelAt(on, 110, 24).getPerceivedBrightness(), pixelAt(off, 110, 24).getPerceivedBrightness());
    // Its 1 px outline is 0xff1a2228 in both states.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(off, 60, 0), juce::Colour(0xff1a2228), 4)) << pixelAt(off, 60, 0);
}

TEST_F(OnOffButtonTest, TextOverrideShowsInBothStates)
{
    // The default label is measured before any override so that its span can be compared with the
    // override and restored at the end.
    const auto onLabel = columnsOf(paintState(button, kOn), kAccent, 24);
    button.setTextOverride("BYPASSED");
    const auto overrideOn = columnsOf(paintState(button, kOn), kAccent, 24);
    // The off override is searched for in textPrimary because only on labels use the accent.
    const auto overrideOff = columnsOf(paintState(button, kOff), style::colors().textPrimary, 24);

    ASSERT_TRUE(onLabel && overrideOn && overrideOff);
    // The same, wider word in both states, centred.
    EXPECT_GT(overrideOn->getLength(), 2 * onLabel->getLength());
    // Matching starts and ends within a pixel show that the off and on states draw the same word
    // at the same place.
    EXPECT_NEAR(overrideOn->getStart(), overrideOff->getStart(), 1);
    EXPECT_NEAR(overrideOn->getEnd(), overrideOff->getEnd(), 1);
    // Start plus end near 120 puts the span's middle at column 60, the button's centre; for
    // example [30, 90) sums to 120.
    EXPECT_NEAR(overrideOn->getStart() + overrideOn->getEnd(), 120, 4);

    // An empty override brings "ON" back.
    button.setTextOverride({});
    // Optional equality holds only if both have a value and the same range, so the empty override
    // must paint exactly the default label span.
    EXPECT_EQ(columnsOf(paintState(button, kOn), kAccent, 24), onLabel);
}

TEST_F(OnOffButtonTest, SettersRepaintOnlyOnChange)
{
    // Counts repaint requests made on the button from this point on.
    uitest::RepaintCounter repaints(button);
    button.setTextOverride("EXT SC");
    button.setTextOverride("EXT SC");
    button.setFillStyle(OnOffButton::FillStyle::Plate);
    button.setFillStyle(OnOffButton::FillStyle::Plate);
    button.setGlyph(OnOffButton::Glyph::Headphones);
    button.setGlyph(OnOffButton::Glyph::Headphones);
    // Each setter is called twice with the same value; three repaints means only the first call of
    // each pair repaints.
    EXPECT_EQ(repaints.count(), 3);
    EXPECT_EQ(button.textOverride, juce::String("EXT SC"));
    EXPECT_EQ(button.fillStyle, OnOffButton::FillStyle::Plate);
    EXPECT_EQ(button.glyph, OnOffButton::Glyph::Headphones);
}

TEST_F(OnOffButtonTest, PlateShowsPressAndHoverThroughItsBaseOnly)
{
    button.setFillStyle(OnOffButton::FillStyle::Plate);
    // Pixel (5, 15) sits inside the left edge at mid-height, clear of the centred label and the
    // outline.
    const auto interior = [](const juce::Image& image) { return pixelAt(image, 5, 15); };

    // All three states are off, so only the hover and press flags differ and only the base shade
    // may change, within 1 step.
    EXPECT_TRUE(uitest::coloursMatch(interior(paintState(button, kOff)), kPlateBase, 1));
    EXPECT_TRUE(
        uitest::coloursMatch(interior(paintState(button, { "down", false, true, true })), kPlateBase.darker(0.18f), 1))
        << interior(paintState(button, { "down", false, true, true }));
    EXPECT_TRUE(
        uitest::coloursMatch(interior(paintState(button, { "hover", false, true })), kPlateBase.brighter(0.08f), 1))
        << interior(paintState(button, { "hover", false, true }));
}

TEST_F(OnOffButtonTest, PlateOutlineAndLabelFollowTheState)
{
    button.setFillStyle(OnOffButton::FillStyle::Plate);
    const auto on = paintState(button, kOn);
    const auto off = paintState(button, kOff);

    // Column 0 at mid-height lies on the outline: the accent when on, a fixed colour when off.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(on, 0, 15), kAccent, 3)) << pixelAt(on, 0, 15);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(off, 0, 15), juce::Colour(0xff23262a), 3)) << pixelAt(off, 0, 15);
    // reduced(4) leaves out the outline, so these counts see the label alone.
    EXPECT_GT(uitest::countPixelsNear(on, on.getBounds().reduced(4), kAccent, 24), 5);
    EXPECT_GT(uitest::countPixelsNear(off, off.getBounds().reduced(4), kPlateGrey, 24), 5);
    EXPECT_EQ(uitest::countPixelsNear(off, off.getBounds().reduced(4), kAccent, 60), 0);
}

TEST_F(OnOffButtonTest, FilledShowsASolidAccentPillWhenOnAndNoLabel)
{
    button.setFillStyle(OnOffButton::FillStyle::Filled);
    const auto on = paintState(button, kOn);
    const auto off = paintState(button, kOff);

    // The pill is the accent at 0.85 over the lit face.
    const auto pill = juce::Colour(0xff14181c).interpolatedWith(kAccent, 0.85f);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(on, 60, 24), pill, 4)) << pixelAt(on, 60, 24);
    // Row 5 is brighter than row 24 because of the gloss on the pill's top.
    EXPECT_GT(pixelAt(on, 60, 5).getPerceivedBrightness(), pixelAt(on, 60, 24).getPerceivedBrightness()); // gloss
    EXPECT_EQ(uitest::countPixelsNear(off, off.getBounds(), kAccent, 60), 0);
    // In Filled style the top-edge outline changes with the state, while the on outline matches
    // the one the Standard test checks.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(off, 60, 0), juce::Colour(0xff4a5560), 4)) << pixelAt(off, 60, 0);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(on, 60, 0), juce::Colour(0xff1a2228), 4)) << pixelAt(on, 60, 0);

    // Neither a text override nor a glyph adds a label.
    button.setTextOverride("LABEL");
    // Identical images prove that Filled ignores the override in both states.
    EXPECT_TRUE(uitest::imagesEqual(paintState(button, kOn), on));
    EXPECT_TRUE(uitest::imagesEqual(paintState(button, kOff), off));
    button.setGlyph(OnOffButton::Glyph::Headphones);
    // Only the on state is repainted after the glyph change; it must still match the earlier
    // image.
    EXPECT_TRUE(uitest::imagesEqual(paintState(button, kOn), on));
}

TEST_F(OnOffButtonTest, HeadphonesGlyphReplacesTheText)
{
    // A 40 px width lets the glyph's centring be checked against narrow bounds.
    button.setSize(40, 30);
    const auto text = paintState(button, kOn);
    button.setGlyph(OnOffButton::Glyph::Headphones);
    const auto glyph = paintState(button, kOn);

    EXPECT_FALSE(uitest::imagesEqual(text, glyph));
    // The glyph sits in a centred square of 0.68 x 30 = 20.4 px.
    const auto span = columnsOf(glyph, kAccent, 24);
    ASSERT_TRUE(span.has_value());
    // A 20.4 px square centred in 40 px spans 9.8 to 30.2, so columns 9 to 31 leave room for
    // antialiased edges.
    EXPECT_GE(span->getStart(), 9);
    EXPECT_LE(span->getEnd(), 31);

    button.setFillStyle(OnOffButton::FillStyle::Plate);
    const auto plateOff = paintState(button, kOff);
    // In Plate off the glyph is drawn in the plate grey, found inside the outline.
    EXPECT_GT(uitest::countPixelsNear(plateOff, plateOff.getBounds().reduced(4), kPlateGrey, 24), 5);
}

TEST_F(OnOffButtonTest, UnknownFillStylesPaintAsStandard)
{
    const auto standard = paintState(button, kOn);
    // A cast value of 9 must paint exactly like Standard in the on state.
    button.setFillStyle(static_cast<OnOffButton::FillStyle>(9));
    EXPECT_TRUE(uitest::imagesEqual(paintState(button, kOn), standard));
}

TEST_F(OnOffButtonTest, GalleryShowsEveryStyleInItsMainStates)
{
    const std::vector<VisibleState> states {
        { "off" }, { "on", true }, { "hover", false, true }, { "pressed", true, true, true }
    };
    // Widths change per sheet: 60 for plain labels, 36 for the headphones glyph and 80 for the
    // longer override.
    button.setSize(60, 30);
    EXPECT_TRUE(uitest::writeGalleryImage(buttontest::stateSheet(button, states), "OnOffButton",
                                          "standard-off-on-hover-pressed"));
    button.setFillStyle(OnOffButton::FillStyle::Plate);
    EXPECT_TRUE(
        uitest::writeGalleryImage(buttontest::stateSheet(button, states), "OnOffButton", "plate-off-on-hover-pressed"));
    button.setFillStyle(OnOffButton::FillStyle::Filled);
    EXPECT_TRUE(uitest::writeGalleryImage(buttontest::stateSheet(button, states), "OnOffButton",
                                          "filled-off-on-hover-pressed"));
    button.setFillStyle(OnOffButton::FillStyle::Plate);
    button.setGlyph(OnOffButton::Glyph::Headphones);
    button.setSize(36, 30);
    EXPECT_TRUE(uitest::writeGalleryImage(buttontest::stateSheet(button, states), "OnOffButton",
                                          "plate-headphones-off-on-hover-pressed"));
    button.setFillStyle(OnOffButton::FillStyle::Standard);
    button.setGlyph(OnOffButton::Glyph::Text);
    button.setTextOverride("EXT SC");
    button.setSize(80, 30);
    EXPECT_TRUE(uitest::writeGalleryImage(buttontest::stateSheet(button, states), "OnOffButton",
                                          "standard-override-off-on-hover-pressed"));

    // Disabled: the framework shows neither hover nor press, so it looks like the idle states.
    button.setEnabled(false);
    // Only the off and on states are sheeted, since disabled hover and press would repeat them.
    EXPECT_TRUE(uitest::writeGalleryImage(buttontest::stateSheet(button, { { "off" }, { "on", true } }), "OnOffButton",
                                          "standard-disabled-off-on"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
