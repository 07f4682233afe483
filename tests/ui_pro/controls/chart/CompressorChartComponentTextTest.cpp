/*
 * Checks the chart's static text helpers, which turn dB values and normalised meter values into
 * the strings the chart displays. Output-axis labels, meter readouts and the gain-reduction target
 * each have their own rounding, clamping and fallback rules. The tests exercise these with edge
 * values such as NaN, infinity, halves and near-zero negatives.
 */
#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include "ui_pro/controls/chart/CompressorChartTestSupport.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace tarvesh::ui_pro::controls
{
namespace
{

using namespace charttest;

TEST(CompressorChartComponentText, OutputAxisLabelsOfBothScalesTopFirst)
{
    CompressorChartComponent chart;
    // Six labels run from the output maximum down to the minimum in equal steps: 6 dB for the
    // default -30..0 scale, 12 dB for -40..20 and 0.2 dB for -1..0.
    EXPECT_EQ(chart.getOutputAxisLabels(), juce::StringArray({ "0", "-6", "-12", "-18", "-24", "-30" }));
    chart.setTransferScale(kEditorScale);
    EXPECT_EQ(chart.getOutputAxisLabels(), juce::StringArray({ "20", "8", "-4", "-16", "-28", "-40" }));
    chart.setTransferScale({ -60.0f, 0.0f, -1.0f, 0.0f });
    EXPECT_EQ(chart.getOutputAxisLabels(), juce::StringArray({ "0", "-0.2", "-0.4", "-0.6", "-0.8", "-1" }));
}

TEST(CompressorChartComponentText, AxisLabelsAreWholeNearWholeNumbersAndNeverNegativeZero)
{
    struct Case
    {
        float db;
        const char* text;
    };
    // Values within 0.005 dB of a whole number print without decimals, so -0.004 prints 0 and
    // never -0. Other values print one decimal, with halves rounded away from zero and -0.04
    // printed without a sign. NaN prints empty.
    for (const auto& c : { Case { -18.0f, "-18" }, Case { -17.995f, "-18" }, Case { 3.004f, "3" },
                           Case { -0.004f, "0" }, Case { -0.04f, "0.0" }, Case { 0.04f, "0.0" },
                           Case { -2.5f, "-2.5" }, Case { 7.25f, "7.3" }, Case { -7.25f, "-7.3" },
                           Case { 12.02f, "12.0" }, Case { std::numeric_limits<float>::quiet_NaN(), "" } })
    {
        SCOPED_TRACE(c.db);
        EXPECT_EQ(CompressorChartComponent::outputAxisLabelText(c.db), juce::String(c.text));
    }
}

TEST(CompressorChartComponentText, ReadoutsShowTheInverseOfEachMetersMapping)
{
    struct Case
    {
        const char* name;
        std::array<float, 4> values; // level L/R, gain reduction L/R
        const char* in;
        const char* gr;
    };
    // Readouts invert the meter mappings as level = -48 + 60 × value and gain reduction = 24 ×
    // value, so 0.5 reads -18 and 0.25 reads 6.0. A pair with both values at or below the floor
    // prints "-". Out-of-range or NaN values clamp to the ends, and 47.7/60 gives -0.3, which
    // prints 0.
    const Case cases[] = {
        { "half level, quarter gain reduction", { 0.5f, 0.5f, 0.25f, 0.0f }, "-18/-18", "6.0/0.0" },
        { "all zero", { 0.0f, 0.0f, 0.0f, 0.0f }, "-", "-" },
        { "at the floor", { 0.001f, 0.001f, 0.001f, 0.001f }, "-", "-" },
        { "full scale", { 1.0f, 0.0f, 1.0f, 0.5f }, "12/-48", "24.0/12.0" },
        { "halves round away from zero", { 0.625f, 0.875f, 0.0f, 0.0f }, "-11/5", "-" }, // -10.5 and 4.5 dB
        { "never negative zero", { 47.7f / 60.0f, 48.0f / 60.0f, 0.0f, 0.0f }, "0/0", "-" },
        { "out of range and NaN", { 3.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f, 2.0f }, "12/-48",
          "0.0/24.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeterValues values;
        values.levelLeft = c.values[0];
        values.levelRight = c.values[1];
        values.gainReductionLeft = c.values[2];
        values.gainReductionRight = c.values[3];
        EXPECT_EQ(CompressorChartComponent::levelReadoutText(values), juce::String(c.in));
        EXPECT_EQ(CompressorChartComponent::gainReductionReadoutText(values), juce::String(c.gr));
    }
}

TEST(CompressorChartComponentText, TargetTextIsClampedTo0To30WithOneDecimal)
{
    struct Case
    {
        float db;
        const char* text;
    };
    // The target is clamped to 0..30 dB and printed with one decimal, rounding 6.25 up; an
    // infinite value reads as 0.0.
    for (const auto& c : { Case { 3.0f, "GR target: 3.0 dB" }, Case { 45.0f, "GR target: 30.0 dB" },
                           Case { -4.0f, "GR target: 0.0 dB" }, Case { 6.25f, "GR target: 6.3 dB" },
                           Case { std::numeric_limits<float>::infinity(), "GR target: 0.0 dB" } })
    {
        SCOPED_TRACE(c.db);
        EXPECT_EQ(CompressorChartComponent::gainReductionTargetText(c.db), juce::String(c.text));
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls
