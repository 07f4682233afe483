/*
 * Checks how the knob paints by rendering it offscreen and reading pixels. Helpers draw only the
 * knob face, four times enlarged, and walk a circle through the middle of its tick ring, counting
 * separate runs of green-lit pixels. Tick counts and the number lit can then be compared with the
 * radius, step count and value. Other tests look for colours and alphas in the title and value
 * areas the knob reports, for the rows the title inks, and for image changes from value text,
 * hover and degenerate bounds. A gallery writes the knob in many states over a dark backdrop.
 */
#include "ui_pro/controls/inputs/KnobControl.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

// A pure green accent lets lit ticks be told apart by colour alone.
const juce::Colour kGreenAccent { 0xff00ff00 };
// The colour the disabled knob's texts are expected to use.
const juce::Colour kDisabledText { 0xff4a535b };
constexpr float kScale = 4.0f;

/// True for a strong, clearly green pixel: a lit tick drawn in the green accent.
bool isLitTickPixel(juce::Colour c)
{
    // Green must beat both red and blue by more than 80, and alpha must exceed 160, so faint edge
    // pixels do not count as lit.
    return c.getAlpha() > 160 && c.getGreen() > c.getRed() + 80 && c.getGreen() > c.getBlue() + 80;
}

/// Draws only the knob into a square of the given size, four times enlarged.
juce::Image drawKnobSquare(const KnobControl& knob, int size)
{
    // The image is size × 4 on each side and the transform scales drawing to match, so drawKnob
    // still works in unscaled coordinates.
    return uitest::renderDrawing(juce::roundToInt(static_cast<float>(size) * kScale),
                                 juce::roundToInt(static_cast<float>(size) * kScale),
                                 [&](juce::Graphics& g)
                                 {
                                     g.addTransform(juce::AffineTransform::scale(kScale));
                                     knob.drawKnob(g, { 0, 0, size, size });
                                 });
}

/// Number of separate lit ticks met on a walk round the tick ring of a knob drawn by drawKnobSquare.
int countLitTicks(const juce::Image& image, int size, bool stepped)
{
    // The ring lies between the body and the ring's outer radius; walk along its middle.
    const float r = (static_cast<float>(size) - 2.0f) / 2.0f;
    // Rebuilds the ring's radii from r. For size 84: r = 41, body 29.93, inner 31.43, outer
    // 35.735, so the walk runs at 4 × 33.58 ≈ 134.3 image pixels around centre 4 × 42 = 168.
    const float bodyRadius = r < 42.0f ? r * 0.73f : r * 0.755f;
    const float inner = bodyRadius + std::max(1.5f, r * 0.018f);
    const float outer = inner + (stepped ? std::max(4.5f, r * 0.135f) : std::max(3.5f, r * 0.105f));
    const float walkRadius = kScale * (inner + outer) / 2.0f;
    const float centre = kScale * (1.0f + r);

    int runs = 0;
    bool inRun = false;
    constexpr int kSteps = 20000;
    const float pi = juce::MathConstants<float>::pi;
    for (int i = 0; i <= kSteps; ++i)
    {
        // From just before the start of the sweep to just after its end.
        const float angle = 1.2f * pi + (1.6f * pi) * static_cast<float>(i) / kSteps;
        const int x = juce::roundToInt(centre + walkRadius * std::sin(angle));
        const int y = juce::roundToInt(centre - walkRadius * std::cos(angle));
        const bool lit = isLitTickPixel(image.getPixelAt(x, y));
        // A run starts at each unlit-to-lit step, so a lit tick counts once however many of the
        // 20001 samples fall on it.
        if (lit && ! inRun)
            ++runs;
        inRun = lit;
    }
    return runs;
}

/// Strongest alpha among pixels of the area whose colour (alpha ignored) is near the target.
int strongestAlphaOf(const juce::Image& image, juce::Rectangle<int> area, juce::Colour target)
{
    int strongest = 0;
    const auto clipped = area.getIntersection(image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            // Alpha is forced to 255 before the comparison, so the colour match ignores
            // transparency and the alpha is measured separately.
            if (uitest::coloursMatch(c.withAlpha(juce::uint8 { 255 }), target, 6))
                strongest = std::max(strongest, static_cast<int>(c.getAlpha()));
        }
    return strongest;
}

/// Rows of the area that hold at least one clearly visible pixel.
std::vector<int> inkedRows(const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<int> rows;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 120)
            {
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST(KnobControlPainting, TickCountFollowsTheKnobRadius)
{
    KnobControl knob;
    knob.setAccentColour(kGreenAccent);
    knob.setNormalisedValue(1.0f);
    struct Case
    {
        int size; // the radius is (size - 2) / 2
        int ticks;
    };
    // Sizes 84 and 86 (r 41 and 42) straddle the step from 31 to 47 ticks, and 116 and 118 (r 57
    // and 58) straddle the step from 47 to 61.
    for (const auto c : { Case { 84, 31 }, Case { 86, 47 }, Case { 116, 47 }, Case { 118, 61 } })
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(countLitTicks(drawKnobSquare(knob, c.size), c.size, false), c.ticks);
    }

    // With a step count set, the radius no longer matters: 7 ticks at both sizes.
    knob.setStepCount(7);
    EXPECT_EQ(countLitTicks(drawKnobSquare(knob, 84), 84, true), 7);
    EXPECT_EQ(countLitTicks(drawKnobSquare(knob, 118), 118, true), 7);
}

TEST(KnobControlPainting, TicksUpToTheValueAreLit)
{
    KnobControl knob;
    knob.setAccentColour(kGreenAccent);
    struct Case
    {
        float value;
        int lit;
    };
    // 31 ticks at i / 30: a tick is lit up to the value plus a hair.
    for (const auto c : { Case { 0.0f, 1 }, Case { 0.5f, 16 }, Case { 0.49f, 15 }, Case { 1.0f, 31 } })
    {
        SCOPED_TRACE(c.value);
        knob.setNormalisedValue(c.value);
        // At 0.5, ticks 0 to 15 light, 16 in all. At 0.49 the last lit tick is 14/30 ≈ 0.467,
        // giving 15. At 0 only tick 0 lights.
        EXPECT_EQ(countLitTicks(drawKnobSquare(knob, 84), 84, false), c.lit);
    }
}

TEST(KnobControlPainting, DisabledKnobShowsNoAccentAndGreyTexts)
{
    KnobControl knob;
    knob.setSize(120, 130);
    knob.setNormalisedValue(0.8f);
    knob.setEnabled(false);
    const auto image = uitest::renderComponent(knob);

    // The disabled knob must show none of this colour anywhere, while the enabled render below
    // shows more than 20 pixels of it.
    EXPECT_EQ(uitest::countPixelsNear(image, image.getBounds(), juce::Colour(0xfff67f2d), 60), 0);
    // Texts must appear in the disabled grey at near-full alpha, not merely faded.
    EXPECT_GT(strongestAlphaOf(image, knob.getTitleBounds(), kDisabledText), 200);
    EXPECT_GT(strongestAlphaOf(image, knob.getValueBounds(), kDisabledText), 200);

    knob.setEnabled(true);
    const auto enabled = uitest::renderComponent(knob);
    EXPECT_GT(uitest::countPixelsNear(enabled, enabled.getBounds(), juce::Colour(0xfff67f2d), 30), 20);
    // Enabled, the title shows no pixel in the disabled grey.
    EXPECT_EQ(strongestAlphaOf(enabled, knob.getTitleBounds(), kDisabledText), 0);
}

TEST(KnobControlPainting, ReadOnlyValueIsDimmed)
{
    KnobControl knob;
    knob.setValueReadOnly(true);
    const auto valueColour = knob.valueAppearance.colour;
    // Read-only dims the value to about alpha 140, and disabling as well roughly halves that to
    // 71.
    EXPECT_NEAR(strongestAlphaOf(uitest::renderComponent(knob), knob.getValueBounds(), valueColour), 140, 3);
    knob.setEnabled(false);
    EXPECT_NEAR(strongestAlphaOf(uitest::renderComponent(knob), knob.getValueBounds(), valueColour), 71, 3);
    knob.setValueReadOnly(false);
    knob.setEnabled(true);
    // Back to editable and enabled, the value is nearly opaque.
    EXPECT_GT(strongestAlphaOf(uitest::renderComponent(knob), knob.getValueBounds(), valueColour), 240);
}

TEST(KnobControlPainting, TitleWithALineBreakTakesTwoLines)
{
    KnobControl knob;
    knob.setSize(100, 140);
    // A 44-pixel title area leaves room for two lines.
    knob.setTitleHeightOverride(44);
    knob.setTitle("INPUT\nGAIN");
    const auto rows = inkedRows(uitest::renderComponent(knob), knob.getTitleBounds());
    ASSERT_FALSE(rows.empty());
    // Two bands of text with a gap between them.
    int gaps = 0;
    // Each break in the run of consecutive inked rows marks a gap between text bands.
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i] != rows[i - 1] + 1)
            ++gaps;
    EXPECT_EQ(gaps, 1);

    knob.setTitle("INPUT GAIN");
    const auto single = inkedRows(uitest::renderComponent(knob), knob.getTitleBounds());
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(single.back() - single.front() + 1, static_cast<int>(single.size())); // one band
}

TEST(KnobControlPainting, ValueOverrideReplacesThePercentage)
{
    KnobControl knob;
    const auto percentage = uitest::renderComponent(knob);
    knob.setValueText("-12.0 dB");
    // The override is what getValueText returns. Clearing it must bring back the exact percentage
    // picture.
    EXPECT_EQ(knob.getValueText(), juce::String("-12.0 dB"));
    const auto overridden = uitest::renderComponent(knob);
    EXPECT_FALSE(uitest::imagesEqual(percentage, overridden));
    knob.clearValueTextOverride();
    EXPECT_TRUE(uitest::imagesEqual(percentage, uitest::renderComponent(knob)));
}

TEST(KnobControlPainting, HoverBrightensTheKnob)
{
    struct Holder : juce::Component
    {
    } holder;
    KnobControl knob;
    holder.setBounds(0, 0, 200, 120);
    knob.setTopLeftPosition(0, 0);
    holder.addAndMakeVisible(knob);

    uitest::SimulatedMouse mouse(holder);
    // The first move puts the pointer away from the knob's centre for the idle picture.
    mouse.moveTo({ 150.0f, 60.0f });
    const auto idle = uitest::renderComponent(knob);
    const auto centre = knob.getKnobBounds().toFloat().getCentre();
    mouse.moveTo(centre);
    // The framework asks the display where the pointer really is, so put it there too.
    juce::Desktop::setMousePosition(knob.localPointToGlobal(centre).roundToInt());
    // Confirms the hover state took hold before the pictures are compared.
    ASSERT_TRUE(knob.isMouseOver(false));
    const auto hovered = uitest::renderComponent(knob);
    EXPECT_FALSE(uitest::imagesEqual(idle, hovered));
}

TEST(KnobControlPainting, DegenerateRectanglesDrawNothingOrATinyKnob)
{
    KnobControl knob;
    // A zero-width rectangle draws nothing, while a 2 by 2 one still draws something.
    EXPECT_TRUE(uitest::isBlank(uitest::renderDrawing(20, 20,
                                                      [&](juce::Graphics& g) {
                                                          knob.drawKnob(g, { 5, 5, 0, 8 });
                                                      })));
    EXPECT_FALSE(uitest::isBlank(uitest::renderDrawing(20, 20,
                                                       [&](juce::Graphics& g) {
                                                           knob.drawKnob(g, { 9, 9, 2, 2 });
                                                       })));
}

TEST(KnobControlPainting, GalleryShowsTheKnobInItsStates)
{
    struct State
    {
        const char* name;
        // Each state configures a fresh knob, so no setting carries over to the next.
        std::function<void(KnobControl&)> setUp;
    };
    const std::vector<State> states {
        { "default", [](KnobControl&) {} },
        { "value-0", [](KnobControl& k) { k.setNormalisedValue(0.0f); } },
        { "value-1", [](KnobControl& k) { k.setNormalisedValue(1.0f); } },
        { "stepped-7",
          [](KnobControl& k)
          {
              k.setStepCount(7);
              k.setNormalisedValue(0.5f);
          } },
        { "disabled", [](KnobControl& k) { k.setEnabled(false); } },
        { "read-only", [](KnobControl& k) { k.setValueReadOnly(true); } },
        { "value-text-and-cyan",
          [](KnobControl& k)
          {
              k.setTitle("THRESHOLD");
              k.setValueText("-18.0 dB");
              k.setAccentRole(style::AccentColorRole::Cyan);
          } },
        { "two-line-title",
          [](KnobControl& k)
          {
              k.setTitle("INPUT\nGAIN");
              k.setTitleHeightOverride(34);
              k.setSize(86, 116);
          } },
        { "value-right",
          [](KnobControl& k)
          {
              k.setValuePlacement(KnobValuePlacement::Right);
              k.setTitle("MIX");
              k.setSize(110, 60);
          } },
        { "large-300-diameter-120",
          [](KnobControl& k)
          {
              k.setSize(300, 300);
              // A 300 square with the knob's diameter capped at 120.
              k.setMaxDiameterOverride(120);
              k.setNormalisedValue(0.7f);
          } },
        { "editor-open",
          [](KnobControl& k)
          {
              // Sets a commit handler that ignores the text, then opens the value editor for the
              // picture.
              k.onValueTextCommitted = [](const juce::String&) {};
              k.setValueText("-6.0 dB");
              k.beginValueTextEdit();
          } },
    };
    for (const auto& state : states)
    {
        SCOPED_TRACE(state.name);
        KnobControl knob;
        state.setUp(knob);
        // Each state's picture is rendered over the dark backdrop.
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(knob), "KnobControl", state.name));
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls
