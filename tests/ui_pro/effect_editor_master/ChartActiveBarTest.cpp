// The chart active bar: which children its flags show, the routing row's layout (the banded
// shell's example and its fallbacks), the selector alone, and the rule it paints without the row.
#include "ui_pro/effect_editor_master/ChartActiveBar.h"

#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>

namespace tarvesh::ui_pro::effect_editor_master
{
namespace
{

using R = juce::Rectangle<int>;

/// The bar with its routing row and listen control, as the banded shell shows it.
void showRoutingRow(ChartActiveBar& bar)
{
    bar.setChannelListenVisible(true);
    bar.setRoutingRowVisible(true);
}

// A fresh bar shows only the lane band selector, with its band section. Link and M/S are toggle
// buttons with the same accent colour, and the listen control starts hidden.
TEST(ChartActiveBarTest, BuildsTheSelectorShownAndTheRoutingRowHidden)
{
    ChartActiveBar bar;
    EXPECT_FALSE(bar.isRoutingRowVisible());
    EXPECT_FALSE(bar.isChannelListenVisible());
    EXPECT_TRUE(bar.laneBandSelector.isVisible());
    EXPECT_TRUE(bar.laneBandSelector.bandSectionVisible);
    EXPECT_FALSE(bar.linkButton.isVisible());
    EXPECT_FALSE(bar.midSideButton.isVisible());
    EXPECT_FALSE(bar.channelListen.isVisible());
    EXPECT_TRUE(bar.linkButton.getClickingTogglesState());
    EXPECT_TRUE(bar.midSideButton.getClickingTogglesState());
    EXPECT_EQ(bar.midSideButton.textOverride, "M/S");
    EXPECT_EQ(bar.linkButton.accentColour, juce::Colour(0xfff67f2d));
    EXPECT_EQ(bar.midSideButton.accentColour, juce::Colour(0xfff67f2d));
    // Every child, shown or hidden, must have the bar itself as its parent component.
    for (int i = 0; i < bar.getNumChildComponents(); ++i)
        EXPECT_EQ(bar.getChildComponent(i)->getParentComponent(), &bar);
}

TEST(ChartActiveBarTest, FlagsDecideWhichRoutingControlsShow)
{
    using Step = std::function<void(ChartActiveBar&)>;
    struct Case
    {
        const char* name;
        Step steps;
        bool link;
        bool midSide;
        bool listen;
    };
    // Together these cases give the rules. Link and M/S need the row, and M/S also needs the lanes
    // unlinked. Showing the row again shows M/S whatever the lanes were. Listen needs its own flag
    // and the row, and its flag is kept while the row is hidden.
    const Case cases[] = {
        { "row shown, listen off", [](ChartActiveBar& b) { b.setRoutingRowVisible(true); }, true, true,
          false },
        { "row shown, listen on", showRoutingRow, true, true, true },
        { "listen on while the row is hidden", [](ChartActiveBar& b) { b.setChannelListenVisible(true); },
          false, false, false },
        { "row hidden again",
          [](ChartActiveBar& b)
          {
              showRoutingRow(b);
              b.setRoutingRowVisible(false);
          },
          false, false, false },
        { "lanes linked hide M/S",
          [](ChartActiveBar& b)
          {
              showRoutingRow(b);
              b.setLaneLinked(true);
          },
          true, false, true },
        { "lanes unlinked show M/S",
          [](ChartActiveBar& b)
          {
              showRoutingRow(b);
              b.setLaneLinked(true);
              b.setLaneLinked(false);
          },
          true, true, true },
        { "linking while hidden changes nothing", [](ChartActiveBar& b) { b.setLaneLinked(false); }, false,
          false, false },
        { "showing the row again shows M/S whatever the lanes were",
          [](ChartActiveBar& b)
          {
              showRoutingRow(b);
              b.setLaneLinked(true);
              b.setRoutingRowVisible(false);
              b.setRoutingRowVisible(true);
          },
          true, true, true },
        { "listen turned off while shown",
          [](ChartActiveBar& b)
          {
              showRoutingRow(b);
              b.setChannelListenVisible(false);
          },
          true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChartActiveBar bar;
        // The bar is sized to the banded shell's 1232 x 30 before the steps, so each flag change
        // happens on a bar that is already laid out.
        bar.setSize(1232, 30);
        c.steps(bar);
        EXPECT_EQ(bar.linkButton.isVisible(), c.link);
        EXPECT_EQ(bar.midSideButton.isVisible(), c.midSide);
        EXPECT_EQ(bar.channelListen.isVisible(), c.listen);
        EXPECT_TRUE(bar.laneBandSelector.isVisible());
    }
}

TEST(ChartActiveBarTest, LaysTheRoutingRowOutCentred)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        bool lanesLinked;
        bool listen;
        R link;
        R midSide;
        R selector;
        R listenBounds;
    };
    // The bar is inset 4 on each side, so at 1232 the row is centred on x 616. Without M/S the
    // fixed parts are 62 + 150 and the selector takes 340. With no listen, 62 + 340 = 402 wide
    // starts at 616 - 201 = 415, and the selector follows at 415 + 62 = 477.
    const Case cases[] = {
        // The banded shell's bar: row centre 12, fixed 62 + 150, total 552, from x 340.
        { "banded shell, linked",
          1232,
          30,
          true,
          true,
          { 340, 0, 54, 24 },
          {},
          { 402, 0, 340, 24 },
          { 750, 0, 142, 24 } },
        // With M/S: fixed 274, total 614, from x 4 + 612 - 307 = 309.
        { "banded shell, unlinked",
          1232,
          30,
          false,
          true,
          { 309, 0, 54, 24 },
          { 371, 0, 54, 24 },
          { 433, 0, 340, 24 },
          { 781, 0, 142, 24 } },
        { "no listen", 1232, 30, true, false, { 415, 0, 54, 24 }, {}, { 477, 0, 340, 24 }, {} },
        // Narrow: the selector gets what the buttons leave (292 - 212 = 80).
        { "300 wide", 300, 30, true, true, { 4, 0, 54, 24 }, {}, { 66, 0, 80, 24 }, { 154, 0, 142, 24 } },
        // Taller: row 54 high, centre clamp(25, 27, 33) = 27, selector at its canonical 32.
        { "60 high",
          1232,
          60,
          true,
          true,
          { 340, 15, 54, 24 },
          {},
          { 402, 11, 340, 32 },
          { 750, 15, 142, 24 } },
        // 10 high: the row does not fit, so it is centred on y 5 and hangs out of the bar.
        { "10 high",
          1232,
          10,
          true,
          true,
          { 340, -7, 54, 24 },
          {},
          { 402, -7, 340, 24 },
          { 750, -7, 142, 24 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChartActiveBar bar;
        // Listen and the row are set before the lane link and the size, so the final setSize lays
        // out with every flag already in place.
        bar.setChannelListenVisible(c.listen);
        bar.setRoutingRowVisible(true);
        bar.setLaneLinked(c.lanesLinked);
        bar.setSize(c.width, c.height);
        // A hidden control is expected to have empty bounds, so the linked and no-listen cases
        // also check that M/S or listen is given no space.
        EXPECT_EQ(bar.linkButton.getBounds(), c.link);
        EXPECT_EQ(bar.midSideButton.getBounds(), c.midSide);
        EXPECT_EQ(bar.laneBandSelector.getBounds(), c.selector);
        EXPECT_EQ(bar.channelListen.getBounds(), c.listenBounds);
    }
}

// Without the row, the selector's x is half the bar minus half its 340 width (616 - 170). It stays
// at y 8 and 32 high, ignoring the bar's height.
TEST(ChartActiveBarTest, WithoutTheRowTheSelectorSitsCentredAt24)
{
    ChartActiveBar bar;
    bar.setSize(1232, 30);
    EXPECT_EQ(bar.laneBandSelector.getBounds(), R(616 - 170, 8, 340, 32));
    bar.setSize(1232, 100);
    EXPECT_EQ(bar.laneBandSelector.getBounds(), R(616 - 170, 8, 340, 32)); // whatever the height

    // Relaid out whenever the lane link is told, even with the row hidden.
    bar.laneBandSelector.setBounds(0, 0, 1, 1);
    bar.setLaneLinked(true);
    EXPECT_EQ(bar.laneBandSelector.getBounds(), R(616 - 170, 8, 340, 32));
}

TEST(ChartActiveBarTest, PaintsATwoToneRuleOnlyWithoutTheRow)
{
    // Only paint() is called, so children are left out of the image. The image is at least 10 wide
    // so that a zero-width bar still gives something to inspect.
    const auto paintBarOnly = [](ChartActiveBar& bar)
    {
        return uitest::renderDrawing(std::max(bar.getWidth(), 10), bar.getHeight(),
                                     [&bar](juce::Graphics& g) { bar.paint(g); });
    };

    ChartActiveBar bar;
    bar.setSize(400, 30);
    const auto rule = paintBarOnly(bar);
    // At 400 wide the rule spans x 54 to 345, which is 54 in from each side and 292 wide. Rows 4
    // and 5 take the first tone, rows 6 and 7 the second, and row 8 is clear; the probes at 53 and
    // 346 pin both ends.
    for (const int x : { 54, 200, 345 })
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(uitest::pixelAt(rule, x, 4), juce::Colour(0xff0c0d0e));
        EXPECT_EQ(uitest::pixelAt(rule, x, 5), juce::Colour(0xff0c0d0e));
        EXPECT_EQ(uitest::pixelAt(rule, x, 6), juce::Colour(0xff333639));
        EXPECT_EQ(uitest::pixelAt(rule, x, 7), juce::Colour(0xff333639));
        EXPECT_EQ(uitest::pixelAt(rule, x, 8).getAlpha(), 0);
    }
    EXPECT_EQ(uitest::pixelAt(rule, 53, 5).getAlpha(), 0);
    EXPECT_EQ(uitest::pixelAt(rule, 346, 5).getAlpha(), 0);

    struct Case
    {
        const char* name;
        int width;
        bool routingRow;
    };
    // At 108 wide, 108 - 2 x 54 leaves nothing for the rule. A shown routing row suppresses the
    // rule even at 400 wide, and a zero-width bar must not paint either.
    for (const auto& c :
         { Case { "108 wide", 108, false }, Case { "routing row", 400, true }, Case { "empty", 0, false } })
    {
        SCOPED_TRACE(c.name);
        ChartActiveBar other;
        other.setRoutingRowVisible(c.routingRow);
        other.setSize(c.width, 30);
        EXPECT_TRUE(uitest::isBlank(paintBarOnly(other)));
    }
}

TEST(ChartActiveBarTest, Gallery)
{
    ChartActiveBar bar;
    bar.setSize(1232, 30);
    showRoutingRow(bar);
    bar.setLaneLinked(false);
    // Renders the bar with all its children over a fixed backdrop colour, so the gallery images
    // show the whole component and not just the rule.
    const auto backdrop = [&bar]
    {
        return uitest::renderDrawing(
            bar.getWidth(), bar.getHeight(), [&bar](juce::Graphics& g) { bar.paintEntireComponent(g, true); },
            juce::Colour(0xff151b20));
    };
    EXPECT_TRUE(uitest::writeGalleryImage(backdrop(), "ChartActiveBar", "routing-row-unlinked"));
    // The row is hidden before the resize, so the second image shows the selector-only layout at
    // the taller 48 px bar.
    bar.setRoutingRowVisible(false);
    bar.setSize(1232, 48);
    EXPECT_TRUE(uitest::writeGalleryImage(backdrop(), "ChartActiveBar", "selector-only"));
}

} // namespace
} // namespace tarvesh::ui_pro::effect_editor_master
