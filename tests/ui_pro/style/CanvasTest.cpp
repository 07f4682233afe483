#include "ui_pro/style/Canvas.h"

#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvesh::ui_pro::style
{
namespace
{

using Rect = juce::Rectangle<int>;

/// Puts the design canvas back after each test, since the record is one global.
class CanvasTest : public ::testing::Test
{
protected:
    void TearDown() override { mutableCanvas() = saved; }

    const Canvas saved = canvas();
};

TEST_F(CanvasTest, StartsAtTheDesignSize)
{
    EXPECT_EQ(canvas().width, 1672);
    EXPECT_EQ(canvas().height, 951);
    EXPECT_EQ(canvas().minWidth, 1338);
    EXPECT_EQ(canvas().minHeight, 761);
    EXPECT_EQ(&canvas(), &mutableCanvas());
}

TEST_F(CanvasTest, SetCanvasSizeRaisesEachValueToAtLeastOne)
{
    setCanvasSize(0, -5, 100, 100);
    EXPECT_EQ(canvas().width, 1);
    EXPECT_EQ(canvas().height, 1);
    EXPECT_EQ(canvas().minWidth, 100);
    EXPECT_EQ(canvas().minHeight, 100);

    // Minimums above the size are stored as given.
    setCanvasSize(800, 600, 900, 700);
    EXPECT_EQ(canvas().minWidth, 900);
    EXPECT_EQ(canvas().minHeight, 700);
}

TEST_F(CanvasTest, ScaleForTakesTheTighterSideWithAFloor)
{
    struct Case
    {
        Rect area;
        float scale;
    };
    const Case cases[] {
        { Rect(0, 0, 1672, 951), 1.0f },   { Rect(0, 0, 836, 951), 0.5f },
        { Rect(0, 0, 3344, 1902), 2.0f },  { Rect(40, 30, 3344, 951), 1.0f },
        { Rect(0, 0, 0, 500), 1.0f },      { Rect(0, 0, 500, 0), 1.0f },
        { Rect(0, 0, -10, 500), 1.0f },    { Rect(0, 0, 10, 10), 0.01f },
        { Rect(0, 0, 16, 10000), 0.01f },  { Rect(0, 0, 1000, 1000), 1000.0f / 1672.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.area.toString());
        EXPECT_FLOAT_EQ(scaleFor(c.area), c.scale);
    }
}

TEST_F(CanvasTest, FitCanvasIntoCentresTheScaledCanvas)
{
    struct Case
    {
        Rect area;
        Rect fitted;
    };
    const Case cases[] {
        { Rect(0, 0, 1000, 1000), Rect(0, 215, 1000, 569) },
        { Rect(0, 0, 2000, 951), Rect(164, 0, 1672, 951) },
        { Rect(0, 0, 10, 10), Rect(-3, 0, 17, 10) }, // the 0.01 floor overflows the area
        { Rect(100, 50, 836, 951), Rect(100, 287, 836, 476) },
        { Rect(0, 0, 0, 0), Rect(-836, -475, 1672, 951) }, // no area: scale 1, centred on its origin
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.area.toString());
        EXPECT_EQ(fitCanvasInto(c.area), c.fitted);
    }
}

TEST_F(CanvasTest, ScalingFollowsAChangedCanvas)
{
    setCanvasSize(836, 951, 1, 1);
    EXPECT_FLOAT_EQ(scaleFor(Rect(0, 0, 836, 951)), 1.0f);
    EXPECT_EQ(fitCanvasInto(Rect(0, 0, 1672, 951)), Rect(418, 0, 836, 951));
}

TEST_F(CanvasTest, ACanvasZeroedByHandStillGivesAFiniteScale)
{
    mutableCanvas() = { 0, 0, 0, 0 };
    const float scale = scaleFor(Rect(0, 0, 800, 600));
    EXPECT_TRUE(std::isfinite(scale));
    EXPECT_FLOAT_EQ(scale, 600.0f);
}

} // namespace
} // namespace tarvesh::ui_pro::style
