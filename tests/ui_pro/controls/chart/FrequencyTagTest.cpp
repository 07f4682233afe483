/*
 * Tests the frequency tag: a small box that shows a crossover frequency as text, repaints only
 * when a finite value changes, and reports drags as the x of its centre line in the parent. The
 * text rules are traced case by case. Drag tests go through a parent component so the reported x
 * can be checked while the tag itself moves. The painting tests check the box fill, the outline
 * and the upright text, then write gallery images.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/controls/chart/FrequencyTag.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/controls/PaintAtSize.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

TEST(FrequencyTag, TextShowsHertzKilohertzOrCreateBand)
{
    struct Case
    {
        float hz;
        const char* text;
    };
    // Frequencies at or below 20.5 Hz, at or above 19999.5 Hz, or not finite read "Create band".
    // Below 1000 Hz the value is rounded to whole Hz, so 999.6 shows as "1000 Hz". From 1000 Hz
    // the text uses kHz with two decimals, so 9999 shows as "10.00 kHz". From 10000 Hz it uses one
    // decimal. The unit is chosen from the raw value, before rounding.
    const Case cases[] = {
        { 999.6f, "1000 Hz" },       { 1000.0f, "1.00 kHz" },      { 9999.0f, "10.00 kHz" },
        { 10000.0f, "10.0 kHz" },    { 20.6f, "21 Hz" },           { 19999.5f, "Create band" },
        { 1250.0f, "1.25 kHz" },     { 12500.0f, "12.5 kHz" },     { 1005.0f, "1.01 kHz" },
        { 250.5f, "251 Hz" },        { 20.5f, "Create band" },     { 20.0f, "Create band" },
        { 19999.4f, "20.0 kHz" },    { 0.0f, "Create band" },      { -300.0f, "Create band" },
        { kNaN, "Create band" },     { kInf, "Create band" },      { -kInf, "Create band" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(FrequencyTag::textForFrequency(c.hz), juce::String(c.text));
    }
}

TEST(FrequencyTag, StoresFiniteFrequenciesAndRepaintsOnlyOnChange)
{
    FrequencyTag tag;
    tag.setSize(FrequencyTag::kWidth, FrequencyTag::kHeight);
    EXPECT_EQ(tag.getFrequencyHz(), 0.0f);
    EXPECT_EQ(tag.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    uitest::RepaintCounter repaints(tag);
    // The tag starts at 0 Hz, so setting 0 changes nothing and does not repaint.
    tag.setFrequencyHz(0.0f);
    EXPECT_EQ(repaints.count(), 0);
    tag.setFrequencyHz(440.0f);
    tag.setFrequencyHz(440.0f);
    EXPECT_EQ(repaints.count(), 1);
    // Non-finite values are dropped: the stored 440 Hz, its text and the repaint count stay as
    // they were.
    for (float bad : { kNaN, kInf, -kInf })
        tag.setFrequencyHz(bad);
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(tag.getFrequencyHz(), 440.0f);
    EXPECT_EQ(tag.getText(), juce::String("440 Hz"));
}

TEST(FrequencyTag, DragReportsWhereTheCentreLineGoesInTheParent)
{
    juce::Component parent;
    parent.setBounds(0, 0, 300, 120);
    FrequencyTag tag;
    tag.setBounds(100, 15, FrequencyTag::kWidth, FrequencyTag::kHeight);
    parent.addAndMakeVisible(tag);
    std::vector<juce::String> events;
    std::vector<int> xs;
    tag.onDragStart = [&events] { events.push_back("start"); };
    tag.onDragToX = [&](int x)
    {
        events.push_back("drag");
        xs.push_back(x);
    };
    tag.onDragEnd = [&events] { events.push_back("end"); };

    uitest::SimulatedMouse mouse(parent);
    // The grab offset is 5 px and the tag's centre is 11 px in, so each report is the pointer x in
    // the parent + 6.
    mouse.press({ 105.0f, 40.0f }); // 5 px into the tag: its centre line is 6 px to the right
    mouse.dragTo({ 135.0f, 40.0f });
    tag.setTopLeftPosition(130, 15); // the owner moves the tag along; the report stays absolute
    mouse.dragTo({ 160.0f, 90.0f });
    mouse.dragTo({ -50.0f, 40.0f });
    mouse.release();
    EXPECT_EQ(events, std::vector<juce::String>({ "start", "drag", "drag", "drag", "end" }));
    // 135 + 6 = 141 and 160 + 6 = 166, even after the tag moves to 130. The -50 pointer gives -44,
    // so reports are not clamped to the parent, and the row is ignored.
    EXPECT_EQ(xs, std::vector<int>({ 141, 166, -44 }));

    // A full press, drag and release with no callbacks set must run without failing.
    tag.onDragToX = nullptr; // unset callbacks are skipped
    tag.onDragStart = nullptr;
    tag.onDragEnd = nullptr;
    mouse.press({ 140.0f, 40.0f });
    mouse.dragTo({ 150.0f, 40.0f });
    mouse.release();
}

TEST(FrequencyTag, BoxIsDarkWithAGreyOutlineAndUpwardText)
{
    FrequencyTag tag;
    tag.setBounds(0, 0, FrequencyTag::kWidth, FrequencyTag::kHeight);
    tag.setFrequencyHz(1250.0f);
    const auto image = uitest::renderComponent(tag);

    const juce::Colour dark { 0xff0a0d11 };
    // The colour is sampled just inside the corner, past the outline.
    EXPECT_TRUE(uitest::coloursMatch(uitest::pixelAt(image, 3, 3), dark, 2)) << uitest::pixelAt(image, 3, 3);
    const auto outline = uitest::pixelAt(image, 0, 37);
    EXPECT_GT(outline.getBrightness(), 0.4f) << outline;
    EXPECT_GT(uitest::pixelAt(image, 21, 37).getAlpha(), 200); // the outline reaches the last column

    // Text turned upright: its ink spreads further down the tag than across it.
    const juce::Colour bright { 0xffe6e8ec };
    // This finds the bounding box of the bright text pixels, with a loose tolerance of 40 so
    // antialiased edges count.
    int top = FrequencyTag::kHeight, bottom = -1, left = FrequencyTag::kWidth, right = -1;
    for (int y = 0; y < FrequencyTag::kHeight; ++y)
        for (int x = 0; x < FrequencyTag::kWidth; ++x)
            if (uitest::coloursMatch(image.getPixelAt(x, y), bright, 40))
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    // Text that runs down the tag gives a box more than three times taller than it is wide.
    EXPECT_GT(bottom - top, 3 * (right - left));
}

TEST(FrequencyTag, EmptyTagsPaintWithoutFault)
{
    // Zero-size and zero-height tags must paint without failing even when they have text.
    for (const auto& size : { juce::Point(0, 0), juce::Point(1, 1), juce::Point(22, 0) })
    {
        FrequencyTag tag;
        tag.setFrequencyHz(440.0f);
        paintAtSize(tag, size);
    }
}

TEST(FrequencyTag, GalleryShowsTheTexts)
{
    for (float hz : { 20.0f, 250.0f, 1250.0f, 12500.0f })
    {
        FrequencyTag tag;
        tag.setBounds(0, 0, FrequencyTag::kWidth, FrequencyTag::kHeight);
        tag.setFrequencyHz(hz);
        // Rendered at 3× scale. Each file is named after the rounded frequency.
        EXPECT_TRUE(uitest::writeGalleryImage(renderOnDarkBackdrop(tag, 3.0f), "FrequencyTag",
                                              juce::String(juce::roundToInt(hz)) + "Hz"));
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls
