// The active target readout: its trimmed texts with their fallbacks, repaints only on change, and
// where it paints its two sections.
#include "ui_pro/controls/panels/ActiveTargetReadout.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/support/ClickThrough.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvesh::ui_pro::controls
{
namespace
{

const juce::Colour kAccent { 0xfff67f2d };

TEST(ActiveTargetReadoutTest, StartsWithStereoLowBandAndTakesNoClicks)
{
    ActiveTargetReadout readout;
    EXPECT_EQ(readout.getViewText(), "Stereo");
    EXPECT_EQ(readout.getBandText(), "Low Band");
    EXPECT_TRUE(readout.isBandVisible());
    EXPECT_TRUE(uitest::takesNoClicks(readout));
}

TEST(ActiveTargetReadoutTest, TextsAreTrimmedFallBackWhenBlankAndRepaintOnlyOnChange)
{
    using Setter = std::function<void(ActiveTargetReadout&, juce::String)>;
    using Getter = std::function<juce::String(const ActiveTargetReadout&)>;
    const Setter setView = &ActiveTargetReadout::setViewText;
    const Setter setBand = &ActiveTargetReadout::setBandText;
    const Getter getView = &ActiveTargetReadout::getViewText;
    const Getter getBand = &ActiveTargetReadout::getBandText;

    struct Case
    {
        const char* name;
        Setter set;
        Getter get;
        juce::String first;
        juce::String expected;
        juce::String second; // equal to the first once trimmed
        int expectedRepaints;
    };
    const Case cases[] = {
        { "view trimmed", setView, getView, "  L/R\t", "L/R", "L/R  ", 1 },
        { "view blank", setView, getView, "   ", "Stereo", "", 0 },
        { "view case kept", setView, getView, "side", "side", " side ", 1 },
        { "band trimmed", setBand, getBand, " High Band ", "High Band", "High Band", 1 },
        { "band blank", setBand, getBand, "\n", "Low Band", "  ", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ActiveTargetReadout readout;
        readout.setSize(81, 84);
        uitest::RepaintCounter repaints(readout);
        c.set(readout, c.first);
        c.set(readout, c.second);
        EXPECT_EQ(c.get(readout), c.expected);
        EXPECT_EQ(repaints.count(), c.expectedRepaints);
    }
}

TEST(ActiveTargetReadoutTest, BandRowRepaintsOnlyOnChange)
{
    ActiveTargetReadout readout;
    readout.setSize(81, 84);
    uitest::RepaintCounter repaints(readout);
    readout.setBandVisible(true);
    EXPECT_EQ(repaints.count(), 0);
    readout.setBandVisible(false);
    readout.setBandVisible(false);
    EXPECT_FALSE(readout.isBandVisible());
    EXPECT_EQ(repaints.count(), 1);
}

/// Whether the pixel shows the accent (anti-aliased edges aside, the marks are solid).
bool isAccent(const juce::Image& image, int x, int y)
{
    return uitest::coloursMatch(uitest::pixelAt(image, x, y), kAccent, 8);
}

TEST(ActiveTargetReadoutTest, PaintsTheViewMarksAboveTheBandMarksInTheirSections)
{
    struct Case
    {
        const char* name;
        int height;
        bool bandRow;
        int viewCentreY; // centre row of the view marks
        int bandCentreY; // centre row of the band marks; -1 when none
    };
    // 100 wide: the first mark starts at x 100 / 2 - 12 = 38, the others at 48 and 58.
    const Case cases[] = {
        { "with band row", 84, true, 9, 42 + 9 },
        { "without band row", 84, false, 9, -1 },
        { "30 high: 15 px sections, no room for text", 30, true, 7, 15 + 7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ActiveTargetReadout readout;
        readout.setBandVisible(c.bandRow);
        readout.setSize(100, c.height);
        const auto image = uitest::renderComponent(readout);

        // View: a dot, a taller pill and a dot, all filled.
        EXPECT_TRUE(isAccent(image, 40, c.viewCentreY));
        EXPECT_TRUE(isAccent(image, 50, c.viewCentreY));
        EXPECT_TRUE(isAccent(image, 50, c.viewCentreY - 3)); // the pill reaches higher than the dots
        EXPECT_FALSE(isAccent(image, 40, c.viewCentreY - 3));
        EXPECT_TRUE(isAccent(image, 60, c.viewCentreY));

        if (c.bandCentreY < 0)
        {
            EXPECT_EQ(uitest::countPixelsNear(image, { 0, 42, 100, 42 }, kAccent, 8), 0);
            continue;
        }
        // Band: the first dot filled, the other two open.
        EXPECT_TRUE(isAccent(image, 40, c.bandCentreY));
        EXPECT_FALSE(isAccent(image, 50, c.bandCentreY));
        EXPECT_FALSE(isAccent(image, 60, c.bandCentreY));
        EXPECT_GT(uitest::pixelAt(image, 48, c.bandCentreY).getAlpha(), 0); // the ring's edge
    }
}

TEST(ActiveTargetReadoutTest, TextsGoUnderTheirMarks)
{
    ActiveTargetReadout readout;
    readout.setSize(120, 84);
    readout.setViewText("M/S");
    readout.setBandText("High Band");
    const auto image = uitest::renderComponent(readout);
    // Something is written in each text row (y 18..42 and 60..84) and nothing at the sides.
    const auto written = [&](juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += uitest::pixelAt(image, x, y).getAlpha() > 128 ? 1 : 0;
        return count;
    };
    EXPECT_GT(written({ 30, 18, 60, 24 }), 10);
    EXPECT_GT(written({ 10, 60, 100, 24 }), 10);
    EXPECT_EQ(written({ 0, 18, 6, 66 }), 0);

    EXPECT_TRUE(
        uitest::writeGalleryImage(renderOnDarkBackdrop(readout), "ActiveTargetReadout", "m-s-high-band"));
    readout.setBandVisible(false);
    EXPECT_TRUE(
        uitest::writeGalleryImage(renderOnDarkBackdrop(readout), "ActiveTargetReadout", "no-band-row"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
