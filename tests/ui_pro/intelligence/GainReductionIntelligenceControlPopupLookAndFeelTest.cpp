/*
 * Tests the look and feel that the control uses for its profile pop-up menu, by reading its
 * colours and font and by rendering its background and single menu rows into images. renderRow
 * draws one item through JUCE's drawPopupMenuItem over opaque black, so any pixel that is not
 * black came from the look and feel. Changing the accent is expected to recolour the highlighted
 * background and text, the left bar and the tick, and to leave no trace of the old accent.
 */
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro
{
namespace
{

using LookAndFeel = GainReductionIntelligenceControl::PopupLookAndFeel;
using uitest::pixelAt;

const juce::Colour kAccent { 0xfff67f2d };
const juce::Colour kCyan { 0xff20c7d8 };
const juce::Colour kHighlightFill { 0xff171d22 };
const juce::Colour kDisabledText { 0xff6e747b };
// Size of the single drawn menu row; kTextArea and kTickArea are measured inside it.
constexpr int kRowWidth = 220;
constexpr int kRowHeight = 25;

// Flags in the order drawPopupMenuItem takes them; the defaults give a plain, active row.
struct Row
{
    bool separator = false;
    bool active = true;
    bool highlighted = false;
    bool ticked = false;
};

/// One row drawn over an opaque black ground, text "WWWWWW" (thick strokes to find).
juce::Image renderRow(LookAndFeel& lookAndFeel, const Row& row)
{
    return uitest::renderDrawing(
        kRowWidth, kRowHeight,
        [&](juce::Graphics& g)
        {
            // The remaining arguments are no sub-menu, the text, no shortcut text, no icon and no
            // text colour override.
            lookAndFeel.drawPopupMenuItem(g, { 0, 0, kRowWidth, kRowHeight }, row.separator, row.active,
                                          row.highlighted, row.ticked, false, "WWWWWW", {}, nullptr, nullptr);
        },
        juce::Colours::black);
}

// The text starts 30 px in, and the tick column spans x 12 to 27, to the left of the text.
const juce::Rectangle<int> kTextArea { 30, 0, 120, kRowHeight };
const juce::Rectangle<int> kTickArea { 12, 0, 16, kRowHeight };

TEST(GainReductionProfileMenuLook, ColoursFontAndBorder)
{
    LookAndFeel lookAndFeel;
    // Default accent and palette, an 18 px menu font and no border.
    EXPECT_EQ(lookAndFeel.getAccentColour(), kAccent);
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xff0f161a));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::textColourId), juce::Colour(0xfff2f4f6));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId), kAccent.withAlpha(0.2f));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedTextColourId), kAccent);
    EXPECT_FLOAT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 18.0f);
    EXPECT_EQ(lookAndFeel.getPopupMenuBorderSize(), 0);

    // Only the two highlight colours follow the accent, and the highlighted background keeps its
    // alpha of 0.2.
    lookAndFeel.setAccentColour(kCyan);
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId), kCyan.withAlpha(0.2f));
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::highlightedTextColourId), kCyan);
}

TEST(GainReductionProfileMenuLook, BackgroundRunsFromLightToDarkInsideTwoOutlines)
{
    LookAndFeel lookAndFeel;
    const auto image = uitest::renderDrawing(200, 200, [&](juce::Graphics& g)
                                             { lookAndFeel.drawPopupMenuBackground(g, 200, 200); });
    // Expected fill: a vertical gradient from the centre of row 0 to the centre of row 199, with a
    // stop at 0.45.
    juce::ColourGradient gradient(juce::Colour(0xff10171b), 0.0f, 0.5f, juce::Colour(0xff080c0f), 0.0f, 199.5f,
                                  false);
    gradient.addColour(0.45, juce::Colour(0xff0d1316));
    for (const int y : { 20, 90, 180 })
    {
        SCOPED_TRACE(y);
        // Pixel centre y + 0.5 along a gradient that starts at 0.5 and spans 199 px. For example,
        // y = 90 gives 90 / 199, about 0.452, just past the 0.45 stop.
        const auto expected = gradient.getColourAtPosition((y + 0.5 - 0.5) / 199.0);
        EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, 100, y), expected, 2)) << pixelAt(image, 100, y);
    }
    // The outer outline is lighter than the body next to it, the inner one darker.
    EXPECT_GT(pixelAt(image, 100, 0).getBrightness(), pixelAt(image, 100, 5).getBrightness());
    // Row 1 holds the inner outline, row 0 (checked just above) the outer one, and row 5 stands
    // for the body.
    EXPECT_LT(pixelAt(image, 100, 1).getBrightness(), pixelAt(image, 100, 5).getBrightness());
    // A zero-size call must draw nothing.
    EXPECT_TRUE(uitest::isBlank(uitest::renderDrawing(10, 10, [&](juce::Graphics& g)
                                                      { lookAndFeel.drawPopupMenuBackground(g, 0, 0); })));
}

TEST(GainReductionProfileMenuLook, RowsShowTheirState)
{
    LookAndFeel lookAndFeel;
    const juce::Colour black { 0xff000000 };
    struct Case
    {
        const char* name;
        Row row;
        // barAndFill says whether the row shows both the accent bar at its left edge and the
        // highlight fill; textInk is the colour the text is expected in.
        bool barAndFill;
        juce::Colour textInk;
        bool tick;
    };
    // A disabled row stays unhighlighted and keeps the disabled ink even when its highlighted flag
    // is set.
    const Case cases[] {
        { "plain", {}, false, juce::Colour(0xfff2f4f6), false },
        { "highlighted", { false, true, true, false }, true, kAccent, false },
        { "disabled", { false, false, false, false }, false, kDisabledText, false },
        { "disabled and highlighted", { false, false, true, false }, false, kDisabledText, false },
        { "ticked", { false, true, false, true }, false, juce::Colour(0xfff2f4f6), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto image = renderRow(lookAndFeel, c.row);
        // Right of the text, the highlight's fill or the bare ground; at the left edge, the bar.
        EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, kRowWidth - 20, kRowHeight / 2),
                                         c.barAndFill ? kHighlightFill : black, 2));
        // x = 4 lies in the left-edge bar whenever that bar is drawn.
        EXPECT_EQ(uitest::coloursMatch(pixelAt(image, 4, kRowHeight / 2), kAccent, 2), c.barAndFill);
        EXPECT_GT(uitest::countPixelsNear(image, kTextArea, c.textInk, 30), 10);
        // More than 3 accent-like pixels in the tick column count as a tick.
        EXPECT_EQ(uitest::countPixelsNear(image, kTickArea, kAccent, 40) > 3, c.tick);
    }

    lookAndFeel.setAccentColour(kCyan);
    // Highlighted and ticked under a cyan accent: the bar and text turn cyan, and no pixel
    // anywhere stays near the old accent.
    const auto cyanRow = renderRow(lookAndFeel, { false, true, true, true });
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(cyanRow, 4, kRowHeight / 2), kCyan, 2));
    EXPECT_GT(uitest::countPixelsNear(cyanRow, kTextArea, kCyan, 30), 10);
    EXPECT_EQ(uitest::countPixelsNear(cyanRow, cyanRow.getBounds(), kAccent, 40), 0);
}

TEST(GainReductionProfileMenuLook, SeparatorIsAFaintLineAndNothingElse)
{
    LookAndFeel lookAndFeel;
    // Every other flag is set, yet a separator must ignore all of them.
    const auto image = renderRow(lookAndFeel, { true, true, true, true });
    const auto line = juce::Colours::black.overlaidWith(juce::Colours::white.withAlpha(0.06f));
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, kRowWidth / 2, kRowHeight / 2), line, 2))
        << pixelAt(image, kRowWidth / 2, kRowHeight / 2);
    // No highlight, tick or text: every row but the line's stays bare.
    const int lineRow = kRowHeight / 2;
    // With lineRow = 12, rows 0 to 11 (220 x 12 = 2640 pixels) must be exactly black, and so must
    // rows 13 to 24.
    EXPECT_EQ(uitest::countPixelsNear(image, { 0, 0, kRowWidth, lineRow }, juce::Colours::black, 0),
              kRowWidth * lineRow);
    EXPECT_EQ(uitest::countPixelsNear(image, { 0, lineRow + 1, kRowWidth, kRowHeight }, juce::Colours::black, 0),
              kRowWidth * (kRowHeight - lineRow - 1));
}

} // namespace
} // namespace tarvesh::ui_pro
