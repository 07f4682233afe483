/*
 * Tests the output-mode tile. The three known modes get names; any other enum value is stored
 * exactly as given but labelled with an empty string. The display text puts "OUT:" and a line
 * break before the label. Repaints are expected only when the mode or the level knob's visibility
 * really changes, and the knob keeps the same bounds at any tile size.
 */
#include "ui_pro/controls/footer/OutputModeControl.h"

#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>

namespace tarvesh::ui_pro::controls
{
namespace
{

TEST(OutputModeControlTest, NamesTheThreeModesAndNothingElse)
{
    struct Case
    {
        int mode;
        const char* text;
    };
    // 7 and -1 lie outside the named modes; static_cast still makes them OutputMode values, which
    // the tile must accept and label with nothing.
    const Case cases[] = { { 0, "Mono" }, { 1, "Stereo" }, { 2, "Multi" }, { 7, "" }, { -1, "" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const auto mode = static_cast<OutputMode>(c.mode);
        EXPECT_EQ(OutputModeControl::valueTextFor(mode), c.text);
        OutputModeControl tile;
        tile.setOutputMode(mode);
        EXPECT_EQ(tile.getOutputMode(), mode); // stored as given
        EXPECT_EQ(tile.getDisplayText(), juce::String("OUT:\n") + c.text);
    }
}

TEST(OutputModeControlTest, RepaintsOnlyOnAChangeOfModeOrKnobVisibility)
{
    OutputModeControl tile;
    uitest::RepaintCounter repaints(tile);
    // No repaint is expected, so Stereo must be the tile's starting mode and this call changes
    // nothing.
    tile.setOutputMode(OutputMode::Stereo);
    tile.setOutputLevelKnobVisible(true); // visible from the start
    EXPECT_EQ(repaints.count(), 0);
    tile.setOutputMode(OutputMode::Mono);
    EXPECT_EQ(repaints.count(), 1);
    tile.setOutputLevelKnobVisible(false);
    tile.setOutputLevelKnobVisible(false);
    EXPECT_FALSE(tile.isOutputLevelKnobVisible());
    // Only a lower bound is checked because hiding the knob may repaint more than once; the reset
    // below then isolates the repeated false.
    EXPECT_GE(repaints.count(), 2);
    repaints.reset();
    tile.setOutputLevelKnobVisible(false);
    EXPECT_EQ(repaints.count(), 0);
}

TEST(OutputModeControlTest, TheKnobKeepsItsAreaWhateverTheTileSize)
{
    OutputModeControl tile;
    auto& knob = tile.getOutputLevelKnob();
    // The knob spans x 76 to 172 at every tile size checked below.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(76, 0, 96, 44));
    EXPECT_TRUE(knob.isVisible());
    tile.setSize(162, 44); // its footer slot: the knob reaches 10 px past the edge
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(76, 0, 96, 44));
    tile.setSize(40, 20);
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(76, 0, 96, 44));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
