/*
 * Tests the sample-rate tile. Rates that are zero, negative or not finite are replaced by 48 kHz;
 * all others are clamped to the range 1 kHz to 384 kHz and shown in kHz with one decimal. The
 * static helpers and a live tile must agree, and a repaint happens only when the sanitized rate
 * changes.
 */
#include "ui_pro/controls/footer/SampleRateControl.h"

#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SampleRateControlTest, UnusableRatesShowTheDefaultAndOthersAreLimited)
{
    struct Case
    {
        double rateHz;
        double stored;
        const char* text;
    };
    // 500 Hz rises to the 1000 Hz minimum and 1 MHz falls to 384000, while usual rates such as
    // 44100 are kept exactly.
    const Case cases[] = { { 0.0, 48000.0, "48.0 kHz" },     { -44100.0, 48000.0, "48.0 kHz" },
                           { kNaN, 48000.0, "48.0 kHz" },    { kInf, 48000.0, "48.0 kHz" },
                           { 500.0, 1000.0, "1.0 kHz" },     { 1000000.0, 384000.0, "384.0 kHz" },
                           { 44100.0, 44100.0, "44.1 kHz" }, { 88200.0, 88200.0, "88.2 kHz" },
                           { 96000.0, 96000.0, "96.0 kHz" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rateHz);
        EXPECT_EQ(SampleRateControl::sanitizeSampleRateHz(c.rateHz), c.stored);
        EXPECT_EQ(SampleRateControl::valueTextFor(c.rateHz), c.text);
        SampleRateControl tile;
        tile.setSampleRateHz(c.rateHz);
        EXPECT_EQ(tile.getSampleRateHz(), c.stored);
        EXPECT_EQ(tile.getValueText(), c.text);
    }
}

TEST(SampleRateControlTest, RepaintsOnlyWhenTheSanitizedRateChanges)
{
    SampleRateControl tile;
    uitest::RepaintCounter repaints(tile);
    // 48000 is already the tile's starting rate, so this call changes nothing.
    tile.setSampleRateHz(48000.0);
    tile.setSampleRateHz(0.0); // sanitized to the rate it shows already
    EXPECT_EQ(repaints.count(), 0);
    tile.setSampleRateHz(44100.0);
    tile.setSampleRateHz(44100.0);
    // The second identical 44100 adds no repaint.
    EXPECT_EQ(repaints.count(), 1);
}

} // namespace
} // namespace tarvesh::ui_pro::controls
