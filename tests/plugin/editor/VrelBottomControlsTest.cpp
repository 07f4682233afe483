// The bottom control panel: its controls as built, their places and the band accent.
#include "plugin/editor/VrelBottomControls.h"

#include "ui_pro/style/AccentColours.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ui_pro::controls::KnobControl;
using ui_pro::controls::OnOffButton;
using ui_pro::style::AccentColorRole;

// Given to the constructor. The module panels are compared against it, and setting it again must
// cause no repaint.
const juce::Colour kAccent{ 0xff3aa0ff };

class VrelBottomControlsTest : public ::testing::Test
{
protected:
    VrelBottomControls panel{ kAccent };
};

TEST_F(VrelBottomControlsTest, BuildsItsKnobsWithTitleTooltipSizeAndSteps)
{
    struct Case
    {
        // Each row points at a member of the fixture's panel, so the table is valid only while
        // that panel exists.
        KnobControl* knob;
        const char* title;
        const char* tooltip;
        int maxDiameter;
        int steps;
    };
    // Threshold alone has the larger diameter cap of 140. Threshold, gain and mix expect 0 steps.
    const Case cases[] = {
        { &panel.thresholdKnob, "THRESHOLD", "Compression threshold", 140, 0 },
        { &panel.ratioKnob, "RATIO", "Compression ratio", 90, 7 },
        { &panel.attackKnob, "ATTACK", "Compression attack time", 90, 7 },
        { &panel.releaseKnob, "RELEASE", "Compression release time", 90, 7 },
        { &panel.hpfKnob, "HPF", "Sidechain high-pass filter", 90, 9 },
        { &panel.gainKnob, "GAIN", "Compressor output gain", 90, 0 },
        { &panel.mixKnob, "MIX", "Global wet/dry mix", 90, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.knob->title, c.title);
        EXPECT_EQ(c.knob->getTooltip(), c.tooltip);
        EXPECT_EQ(c.knob->maxDiameterOverride, c.maxDiameter);
        EXPECT_EQ(c.knob->stepCount, c.steps);
        EXPECT_EQ(c.knob->accentRole, AccentColorRole::Primary);
        // The knobs are children of the panel itself, not of the module panels drawn around them.
        EXPECT_EQ(c.knob->getParentComponent(), &panel);
        EXPECT_TRUE(c.knob->isVisible());
    }
}

TEST_F(VrelBottomControlsTest, BuildsTheGlobalChoicesTogglesAndTheGainReductionPanel)
{
    const auto primary = ui_pro::style::accentColor(AccentColorRole::Primary);
    // Flattens the items into "id:label" pairs joined by commas, with " (off)" after disabled
    // items. One string comparison then checks the ids, the order, the labels and the enabled
    // state.
    const auto labels = [](const ui_pro::controls::CompactChoiceControl& choice) {
        juce::StringArray texts;
        for (const auto& item : choice.getItems())
            texts.add(juce::String(item.id) + ":" + item.label + (item.enabled ? "" : " (off)"));
        return texts.joinIntoString(",");
    };
    EXPECT_EQ(labels(panel.modeChoice), "0:Clean,1:VCA,2:Console,3:Drive");
    EXPECT_EQ(labels(panel.detectorChoice), "0:Peak,1:RMS/Smooth,2:Classic Blend");
    // Classic Blend is the selected label as built.
    EXPECT_EQ(panel.detectorChoice.getSelectedLabel(), "Classic Blend");
    EXPECT_EQ(panel.modeChoice.getTooltip(), "Global colour mode");
    EXPECT_EQ(panel.detectorChoice.getTooltip(), "Global detector mode");

    EXPECT_EQ(panel.externalSidechainButton.textOverride, "EXT SC");
    EXPECT_EQ(panel.sidechainListenButton.glyph, OnOffButton::Glyph::Headphones);
    for (auto* button : { &panel.externalSidechainButton, &panel.sidechainListenButton })
    {
        EXPECT_EQ(button->fillStyle, OnOffButton::FillStyle::Plate);
        EXPECT_EQ(button->accentColour, primary);
    }
    EXPECT_EQ(panel.externalSidechainButton.getTooltip(), "Use the host external sidechain detector input");
    EXPECT_EQ(panel.sidechainListenButton.getTooltip(), "Listen to the filtered detector signal");

    // The gain reduction panel is checked as built: a 0 to 12 dB display with every optional part
    // shown and target editing allowed.
    const auto& config = panel.grIntelligence.config;
    EXPECT_EQ(config.layout, 1);
    EXPECT_FLOAT_EQ(config.displayMinDb, 0.0f);
    EXPECT_FLOAT_EQ(config.displayMaxDb, 12.0f);
    EXPECT_TRUE(config.showProfileSelector && config.showAutoThreshold && config.showGuidance
                && config.allowTargetEdit);
    EXPECT_EQ(panel.grIntelligence.activeProfileId, "drum_bus");

    EXPECT_EQ(panel.compressionModulePanel.title, "COMPRESSION CONTROLS");
    EXPECT_EQ(panel.globalModulePanel.title, "GLOBAL");
    // Both module panels take the constructor's accent and share the same title and padding
    // metrics.
    for (const auto* module : { &panel.compressionModulePanel, &panel.globalModulePanel })
    {
        EXPECT_EQ(module->accentColour, kAccent);
        EXPECT_EQ(module->contentPadding, 18);
        EXPECT_EQ(module->titleInset, 23);
        EXPECT_EQ(module->titleTopOffset, 5);
        EXPECT_EQ(module->titleHeight, 30);
        EXPECT_FLOAT_EQ(module->titleFontHeight, 12.0f);
        EXPECT_TRUE(module->drawTitleDivider);
    }
    // Children are painted in index order, so the compression frame comes first and sits beneath
    // everything, and the gain knob comes last and sits on top.
    EXPECT_EQ(panel.getIndexOfChildComponent(&panel.compressionSectionFrame), 0);
    EXPECT_EQ(panel.getIndexOfChildComponent(&panel.gainKnob), panel.getNumChildComponents() - 1);
}

TEST_F(VrelBottomControlsTest, LaysOutTheTwoSectionsAndTheirControls)
{
    struct Case
    {
        int width;
        int height;
        int globalWidth;
    };
    // 1000 wide: (1000 - 40) / 7 = 137; 2000 wide: capped at 260; below 40: no global column.
    for (const Case c :
         { Case{ 1000, 330, 137 }, Case{ 2000, 330, 260 }, Case{ 1537, 352, 213 }, Case{ 30, 200, 0 } })
    {
        SCOPED_TRACE(c.width);
        panel.setBounds(0, 0, c.width, c.height);
        // The global column sits at the right edge, below a top strip of 30 pixels.
        EXPECT_EQ(panel.globalSectionFrame.getBounds(),
                  juce::Rectangle<int>(c.width - c.globalWidth, 30, c.globalWidth, c.height - 30));
        // The core is what remains after the global column and a 10 pixel gap, floored at 0. At
        // 1000 wide it is 1000 - 137 - 10 = 853.
        const auto core = juce::Rectangle<int>(0, 30, std::max(c.width - c.globalWidth - 10, 0), c.height - 30);
        EXPECT_EQ(panel.compressionSectionFrame.getBounds(), core);
        EXPECT_EQ(panel.compressionCorePanelBounds(), core);

        const int innerWidth = std::max(core.getWidth() - 20, 0);
        const int innerHeight = core.getHeight() - 20;
        // The gain reduction panel never gets narrower than 320. At 1000 wide, the inner width is
        // 833, (833 - 10) / 2 - 126 = 285, which rises to 320. At 2000 wide it is (1710 - 10) / 2
        // - 126 = 724.
        const int grWidth = std::max(std::max(0, (innerWidth - 10) / 2) - 126, 320);
        EXPECT_EQ(panel.grIntelligence.getBounds(), juce::Rectangle<int>(10, 40, grWidth, innerHeight));
        const auto module = panel.compressionModulePanel.getBounds();
        EXPECT_EQ(module.getX(), 10 + grWidth + 10);
        EXPECT_EQ(module.getWidth(), std::max(innerWidth - grWidth - 10, 0));

        // A 716 pixel row of knobs is centred in the module, but it starts at least 18 in. At 1000
        // wide the module is 503 wide, so the centring offset is negative and knobX = 340 + 18 =
        // 358.
        const int knobX = module.getX() + std::max((module.getWidth() - 716) / 2, 18);
        EXPECT_EQ(panel.thresholdKnob.getBounds(), juce::Rectangle<int>(knobX, 88, 176, innerHeight - 66));
        // Gain starts 620 to the right of threshold, 10 pixels lower and 10 shorter.
        EXPECT_EQ(panel.gainKnob.getBounds(), juce::Rectangle<int>(knobX + 620, 98, 96, innerHeight - 76));

        const auto global = panel.globalModulePanel.getBounds();
        EXPECT_EQ(global, panel.globalSectionFrame.getBounds().reduced(10));
        // The row width leaves 18 pixels of padding on each side of the global module.
        const int rowWidth = std::max(global.getWidth() - 36, 0);
        EXPECT_EQ(panel.detectorChoice.getBounds(),
                  juce::Rectangle<int>(global.getX() + 18, global.getY() + 36, rowWidth, 26));
        EXPECT_EQ(panel.modeChoice.getY(), global.getY() + 68);
        // The two toggles split the row in half with a 6 pixel gap. For example, a 100 pixel row
        // gives each toggle 47.
        const int toggleWidth = std::max(0, (rowWidth - 6) / 2);
        EXPECT_EQ(panel.externalSidechainButton.getWidth(), toggleWidth);
        EXPECT_EQ(panel.sidechainListenButton.getX(), panel.externalSidechainButton.getRight() + 6);
        EXPECT_EQ(panel.mixKnob.getWidth(), 118);
        EXPECT_GE(panel.mixKnob.getY(), global.getY() + 128);
        EXPECT_LE(panel.mixKnob.getHeight(), 100);
    }
}

TEST_F(VrelBottomControlsTest, TheBandAccentRecoloursOnlyTheCompressionSection)
{
    const auto primary = ui_pro::style::accentColor(AccentColorRole::Primary);
    ui_pro::uitest::RepaintCounter repaints(panel);
    // Setting the accent the panel already has must repaint nothing.
    panel.setActiveBandAccentColour(kAccent);
    EXPECT_EQ(repaints.count(), 0) << "the same colour changes nothing";

    const juce::Colour green{ 0xff40c070 };
    panel.setActiveBandAccentColour(green);
    EXPECT_GT(repaints.count(), 0);
    EXPECT_EQ(panel.activeBandAccent, green);
    EXPECT_EQ(panel.compressionModulePanel.accentColour, green);
    EXPECT_EQ(panel.grIntelligence.accentColour, green);
    // Only the six compression knobs take the band colour. Mix, in the global section, stays
    // Primary.
    for (auto* knob : { &panel.thresholdKnob, &panel.ratioKnob, &panel.attackKnob, &panel.releaseKnob,
                        &panel.hpfKnob, &panel.gainKnob })
        EXPECT_EQ(knob->getAccentColour(), green) << knob->title;
    // The global module keeps the constructor's accent, and the mode choice keeps Primary.
    EXPECT_EQ(panel.globalModulePanel.accentColour, kAccent);
    EXPECT_EQ(panel.mixKnob.getAccentColour(), primary);
    EXPECT_EQ(panel.modeChoice.accentColour, primary);
}

TEST_F(VrelBottomControlsTest, Gallery)
{
    // The picture uses the same size as one of the layout rows above.
    panel.setBounds(0, 0, 1537, 352);
    EXPECT_TRUE(ui_pro::uitest::writeGalleryPicture(panel, "VrelBottomControls", "default"));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
