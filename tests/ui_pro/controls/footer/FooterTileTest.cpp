// What the four footer tiles share: label, canonical size, display text, the painting of the
// enabled and disabled tile, and clicks that do nothing.
#include "ui_pro/controls/footer/FooterTile.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/controls/footer/CpuUsageControl.h"
#include "ui_pro/controls/footer/LatencyControl.h"
#include "ui_pro/controls/footer/OutputModeControl.h"
#include "ui_pro/controls/footer/SampleRateControl.h"
#include "ui_pro/controls/HeaderControlTestSupport.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarvesh::ui_pro::controls
{
namespace
{

// Reference colours for the pixel checks. Every comparison allows a per-check channel tolerance.
const juce::Colour kPanel { 0xff0b1013 };
const juce::Colour kDisabledPanel { 0xff090c0e };
const juce::Colour kLabelText { 0xffaab2ba };
const juce::Colour kValueText { 0xfff2f4f6 };
const juce::Colour kDisabledText { 0xff4a535b };

struct TileCase
{
    const char* name;
    std::function<std::unique_ptr<FooterTile>()> make;
    int width;
    const char* displayText;
};

// Each entry gives a factory, the canonical width (the height is always 44), and the display text,
// which is the label, a newline and the value, as in "CPU:" + "\n" + "0.0%".
const TileCase kTiles[] = {
    { "CPU", [] { return std::make_unique<CpuUsageControl>(); }, 72, "CPU:\n0.0%" },
    { "latency", [] { return std::make_unique<LatencyControl>(); }, 86, "LATENCY\n0.0 ms" },
    { "sample rate", [] { return std::make_unique<SampleRateControl>(); }, 82, "SR\n48.0 kHz" },
    { "output mode", [] { return std::make_unique<OutputModeControl>(); }, 174, "OUT:\nStereo" },
};

TEST(FooterTileTest, EachTileStartsAtItsCanonicalSizeShowingItsInitialValue)
{
    for (const auto& c : kTiles)
    {
        SCOPED_TRACE(c.name);
        // A fresh tile per case, so the tiles start from their constructors' state.
        const auto tile = c.make();
        // Tiles size themselves in their constructor, so no setSize is needed for these bounds.
        EXPECT_EQ(tile->getBounds(), juce::Rectangle<int>(0, 0, c.width, 44));
        EXPECT_EQ(tile->getCanonicalBounds(), juce::Rectangle<int>(0, 0, c.width, 44));
        EXPECT_EQ(tile->getDisplayText(), c.displayText);
        EXPECT_EQ(tile->getDisplayText(), tile->getLabelText() + "\n" + tile->getValueText());
    }
}

TEST(FooterTileTest, DisabledTilesPaintTheirPanelAndBothTextsGreyed)
{
    for (const auto& c : kTiles)
    {
        SCOPED_TRACE(c.name);
        const auto tile = c.make();
        // The label row spans y 6 to 19 and the value row y 20 to 37, both x 8 to 63. These fit
        // inside the narrowest tile, which is 72 wide.
        const auto labelRow = juce::Rectangle<int>(8, 6, 56, 14);
        const auto valueRow = juce::Rectangle<int>(8, 20, 56, 18);

        const auto enabled = uitest::renderComponent(*tile);
        // Pixel (4, 40) lies in the panel's bottom-left, away from both texts, so it shows the
        // bare panel colour.
        EXPECT_LE(uitest::channelDistance(uitest::pixelAt(enabled, 4, 40), kPanel), 12);
        // More than five matching pixels is taken as proof that the text was drawn in that colour.
        EXPECT_GT(uitest::countPixelsNear(enabled, labelRow, kLabelText, 30), 5);
        EXPECT_GT(uitest::countPixelsNear(enabled, valueRow, kValueText, 30), 5);

        tile->setEnabled(false);
        const auto disabled = uitest::renderComponent(*tile);
        EXPECT_LE(uitest::channelDistance(uitest::pixelAt(disabled, 4, 40), kDisabledPanel), 12);
        // The disabled checks use a tighter tolerance of 12 than the enabled ones, which use 30.
        EXPECT_GT(uitest::countPixelsNear(disabled, labelRow, kDisabledText, 12), 5);
        EXPECT_GT(uitest::countPixelsNear(disabled, valueRow, kDisabledText, 12), 5);
        // No pixel anywhere on the disabled tile may come near the enabled value colour.
        EXPECT_EQ(uitest::countPixelsNear(disabled, tile->getLocalBounds(), kValueText, 40), 0);
    }
}

TEST(FooterTileTest, TextsStayInsideTheTextColumn)
{
    // A readout tile's column spans its width less the insets; the output-mode tile keeps its
    // 124 px column however wide it is.
    CpuUsageControl cpu;
    cpu.setCpuPercent(888.8f);
    cpu.setSize(40, 44); // narrower than the text: cut at x 32
    auto image = uitest::renderComponent(cpu);
    // With 8 px insets, a 72-wide tile's column is x 8 to 64 and a 40-wide one's is x 8 to 32. The
    // strip from x 33 to the right edge must therefore hold no value text.
    EXPECT_EQ(uitest::countPixelsNear(image, { 33, 18, 7, 22 }, kValueText, 60), 0);

    OutputModeControl mode;
    // The knob is hidden first, so only text could land in the strip checked below.
    mode.setOutputLevelKnobVisible(false);
    mode.setSize(400, 44);
    image = uitest::renderComponent(mode);
    // From x 133 to the right edge of the 400 px tile, neither text colour may appear.
    EXPECT_EQ(uitest::countPixelsNear(image, { 133, 0, 267, 44 }, kValueText, 60), 0);
    EXPECT_EQ(uitest::countPixelsNear(image, { 133, 0, 267, 44 }, kLabelText, 40), 0);
}

TEST(FooterTileTest, ClicksChangeNothing)
{
    for (const auto& c : kTiles)
    {
        SCOPED_TRACE(c.name);
        const auto tile = c.make();
        // The tile is placed in a 260 x 90 host so the simulated mouse can reach it as it would on
        // screen.
        headertest::HostedControl hosted(*tile, 260, 90);
        uitest::SimulatedMouse mouse(hosted.host);
        const auto before = uitest::renderComponent(*tile);
        mouse.click(headertest::HostedControl::at(20.0f, 22.0f));
        // The before and after renders must match pixel for pixel, and the text must stay at its
        // initial value.
        EXPECT_TRUE(uitest::imagesEqual(before, uitest::renderComponent(*tile)));
        EXPECT_EQ(tile->getDisplayText(), c.displayText);
    }
}

TEST(FooterTileTest, GalleryOfTheFourTiles)
{
    CpuUsageControl cpu;
    cpu.setCpuPercent(12.5f);
    LatencyControl latency;
    latency.setLatencyMilliseconds(10.6666f);
    SampleRateControl rate;
    rate.setSampleRateHz(44100.0);
    OutputModeControl mode;
    OutputModeControl modeWithKnob;
    modeWithKnob.setOutputMode(OutputMode::Mono);
    LatencyControl disabled;
    disabled.setEnabled(false);
    for (juce::Component* tile : std::initializer_list<juce::Component*> { &latency, &rate, &disabled })
        tile->setSize(100, 44); // their footer slots

    // The CPU tile keeps its 72 px width, while the others were widened above.
    std::vector<juce::Image> images;
    for (juce::Component* tile : std::initializer_list<juce::Component*> { &cpu, &latency, &rate, &disabled })
        images.push_back(renderOnDarkBackdrop(*tile));
    // One output-mode tile is shown with its knob hidden and the other keeps its default, set to
    // Mono.
    mode.setOutputLevelKnobVisible(false);
    images.push_back(renderOnDarkBackdrop(mode));
    images.push_back(renderOnDarkBackdrop(modeWithKnob));
    // The pictures are joined left to right in the same order as the name lists them.
    EXPECT_TRUE(uitest::writeGalleryImage(headertest::sideBySide(images), "FooterTiles",
                                          "cpu-latency-rate-disabled-mode-mode-with-knob"));
}

} // namespace
} // namespace tarvesh::ui_pro::controls
