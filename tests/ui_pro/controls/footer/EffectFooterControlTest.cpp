// The editor's footer: where it places its children, and that each of its operations reaches the
// right child with its arguments unchanged.
#include "ui_pro/controls/footer/EffectFooterControl.h"

#include "ui_pro/controls/footer/OversamplingTestSupport.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace tarvesh::ui_pro::controls
{
namespace
{

using PeakWarning = SmallMeter::PeakWarning;

/// The footer at the width the shell gives it in the design canvas.
struct DesignFooter
{
    // Slot positions and meter widths asserted below hold at this 1648 x 56 design size.
    DesignFooter() { footer.setSize(1648, 56); }
    EffectFooterControl footer;
};

TEST(EffectFooterControlTest, PlacesItsChildrenInTheFooterSlots)
{
    struct Case
    {
        const char* name;
        int width;
        int cpuX;
        int versionX;
    };
    // At three quarters of the design width (1236 = 0.75 × 1648), the CPU x goes from 1464 to 1098
    // and the version x from 1536 to 1152. Both are scaled by the same 0.75, while each child's y
    // and size stay fixed.
    const Case cases[] = { { "design width", 1648, 1464, 1536 }, { "three quarters", 1236, 1098, 1152 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectFooterControl footer;
        footer.setSize(c.width, 56);
        // Eight slots are registered whatever the width.
        EXPECT_EQ(footer.getComponentSlotCount(), 8);
        EXPECT_EQ(footer.getCpuUsageControl().getBounds(), juce::Rectangle<int>(c.cpuX, 6, 72, 44));
        EXPECT_EQ(footer.getVersionLabel().getBounds(), juce::Rectangle<int>(c.versionX, 26, 100, 18));
    }

    DesignFooter f;
    // The other children are checked only at design width, against the shared style::footerSlots()
    // table.
    const auto& slots = style::footerSlots();
    EXPECT_EQ(f.footer.getOversamplingControl().getBounds(), slots.oversamplingSlot);
    EXPECT_EQ(f.footer.getLatencyControl().getBounds(), slots.latencySlot);
    EXPECT_EQ(f.footer.getSampleRateControl().getBounds(), slots.sampleRateSlot);
    EXPECT_EQ(f.footer.getInputMeters().getBounds(), slots.inputMetersSlot);
    EXPECT_EQ(f.footer.getOutputMeters().getBounds(), slots.outputMetersSlot);
    EXPECT_EQ(f.footer.getOutputModeControl().getBounds(), slots.outputModeSlot);
    EXPECT_EQ(f.footer.getInputMeters().getMeter(0).getWidth(), 363);
    EXPECT_EQ(f.footer.getOutputMeters().getMeter(1).getWidth(), 336);
}

TEST(EffectFooterControlTest, StartsWithTheTilesDefaultsAndAnEmptyVersion)
{
    DesignFooter f;
    EXPECT_EQ(f.footer.getSampleRateControl().getValueText(), "48.0 kHz");
    EXPECT_EQ(f.footer.getLatencyControl().getValueText(), "0.0 ms");
    EXPECT_EQ(f.footer.getCpuUsageControl().getValueText(), "0.0%");
    EXPECT_EQ(f.footer.getOutputModeControl().getValueText(), "Stereo");
    EXPECT_EQ(f.footer.getOversamplingControl().getValueText(), "2x");
    EXPECT_FALSE(f.footer.getOutputModeControl().isOutputLevelKnobVisible());
    EXPECT_TRUE(f.footer.getInputMeters().isLinkedMode());
    EXPECT_TRUE(f.footer.getOutputMeters().isLinkedMode());
    EXPECT_EQ(f.footer.getInputMeters().getRowLabelText(0), "IN L");
    EXPECT_EQ(f.footer.getOutputMeters().getRowLabelText(1), "OUT R");

    const auto& label = f.footer.getVersionLabel();
    // The version starts empty until setVersion is called.
    EXPECT_EQ(label.getText(), "");
    EXPECT_EQ(label.getJustificationType(), juce::Justification(juce::Justification::centredRight));
    EXPECT_EQ(label.findColour(juce::Label::textColourId), style::colors().textPrimary);
    EXPECT_EQ(label.getBorderSize(), juce::BorderSize<int>(0));
    // Both flags start true, so reading false proves getInterceptsMouseClicks wrote them, meaning
    // the label lets clicks through to what lies under it.
    bool self = true, children = true;
    label.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

TEST(EffectFooterControlTest, VersionTelemetryAndModeReachTheirTiles)
{
    DesignFooter f;
    // setVersion adds a "v" prefix, but an empty version clears the label rather than leaving a
    // bare "v".
    f.footer.setVersion("1.0.0");
    EXPECT_EQ(f.footer.getVersionLabel().getText(), "v1.0.0");
    f.footer.setVersion({});
    EXPECT_EQ(f.footer.getVersionLabel().getText(), "");

    // 44100 Hz prints as 44.1 kHz, and 10.6666 ms rounds to 10.7 ms.
    f.footer.setTelemetry(44100.0, 10.6666, 0.0f);
    EXPECT_EQ(f.footer.getSampleRateControl().getValueText(), "44.1 kHz");
    EXPECT_EQ(f.footer.getLatencyControl().getValueText(), "10.7 ms");
    EXPECT_EQ(f.footer.getCpuUsageControl().getValueText(), "0.0%");

    f.footer.setOutputMode(OutputMode::Mono);
    EXPECT_EQ(f.footer.getOutputModeControl().getValueText(), "Mono");
    f.footer.setOutputLevelKnobVisible(true);
    EXPECT_TRUE(f.footer.getOutputModeControl().isOutputLevelKnobVisible());
}

TEST(EffectFooterControlTest, MeterOperationsReachTheRightPair)
{
    DesignFooter f;
    const auto& in = f.footer.getInputMeters();
    const auto& out = f.footer.getOutputMeters();

    // Peaks go in as linear gains, in the order input L, input R, output L, output R. 1.0 reads
    // 0.0 dB, 0.5 reads -6.0, 0.1 reads -20.0, and 0.0 reads "-".
    f.footer.setMeterPeaks(1.0f, 0.5f, 0.1f, 0.0f);
    EXPECT_EQ(in.getReadoutText(0), "0.0");
    EXPECT_EQ(in.getReadoutText(1), "-6.0");
    EXPECT_EQ(out.getReadoutText(0), "-20.0");
    EXPECT_EQ(out.getReadoutText(1), "-");

    // A warning replaces the readout text, Clip with "CLIP" and Clamp with "CLAMP". The overlay dB
    // is kept on the meter, and the input pair gets no warning.
    f.footer.setOutputMeterPeakWarningsDb(0.5f, -3.0f, PeakWarning::Clip, PeakWarning::Clamp);
    EXPECT_EQ(out.getReadoutText(0), "CLIP");
    EXPECT_EQ(out.getReadoutText(1), "CLAMP");
    EXPECT_FLOAT_EQ(out.getMeter(0).getOverlayDb(), 0.5f);
    EXPECT_EQ(in.getMeter(0).getWarning(), PeakWarning::None);

    // The reset drops the warnings, so the output readout falls back to its last peak. Held maxima
    // return to -48 dB.
    f.footer.resetMeterMaxPeaks();
    EXPECT_EQ(out.getReadoutText(0), "-20.0");
    EXPECT_FLOAT_EQ(in.getMeter(0).getHeldMaxDb(), -48.0f);

    f.footer.setInputLevelTargets(0.2f, 0.3f);
    // With NaN for the right channel, its target reads back as the left value, 0.7.
    f.footer.setOutputLevelTargets(0.7f, std::nanf(""));
    EXPECT_FLOAT_EQ(in.getLevelTarget(1), 0.3f);
    EXPECT_FLOAT_EQ(out.getLevelTarget(1), 0.7f);
    f.footer.setInputLevelTargetTexts("a", "b");
    f.footer.setOutputLevelTargetTexts("c", "d");
    EXPECT_EQ(in.getLevelTargetText(1), "b");
    EXPECT_EQ(out.getLevelTargetText(0), "c");

    // The shared setter changes both pairs, while each per-pair setter afterwards changes only its
    // own pair.
    f.footer.setMeterLinkedMode(false);
    EXPECT_FALSE(in.isLinkedMode());
    EXPECT_FALSE(out.isLinkedMode());
    f.footer.setInputMeterLinkedMode(true);
    EXPECT_TRUE(in.isLinkedMode());
    EXPECT_FALSE(out.isLinkedMode());
    f.footer.setOutputMeterLinkedMode(true);
    EXPECT_TRUE(out.isLinkedMode());

    f.footer.setMeterAutoButtonsVisible(true);
    EXPECT_FALSE(in.getAutoButton(0).isVisible());
    EXPECT_FALSE(out.getAutoButton(1).isVisible());
}

TEST(EffectFooterControlTest, MidSideModeSwapsTheRowLabelsAndBack)
{
    DesignFooter f;
    // The row labels are read in the order input row 0, input row 1, output row 0, output row 1.
    const auto labels = [&f]
    {
        const auto& in = f.footer.getInputMeters();
        const auto& out = f.footer.getOutputMeters();
        return juce::StringArray { in.getRowLabelText(0), in.getRowLabelText(1), out.getRowLabelText(0),
                                   out.getRowLabelText(1) };
    };
    f.footer.setMeterMidSideMode(true);
    EXPECT_EQ(labels(), juce::StringArray({ "IN M", "IN S", "OUT M", "OUT S" }));
    f.footer.setMeterMidSideMode(false);
    EXPECT_EQ(labels(), juce::StringArray({ "IN L", "IN R", "OUT L", "OUT R" }));
}

TEST(EffectFooterControlTest, OversamplingOperationsReachTheTile)
{
    juce::Component host;
    host.setSize(1672, 400);
    DesignFooter f;
    // The host is given room for the footer at (12, 332), so that a popup list has a parent to
    // cover.
    f.footer.setTopLeftPosition(12, 332);
    host.addAndMakeVisible(f.footer);
    const auto& tile = f.footer.getOversamplingControl();

    oversamplingtest::QualityOwner owner;
    f.footer.setOversamplingActions(owner.actions());
    EXPECT_TRUE(tile.isQualityMutable());
    // "4x" comes from the quality owner's actions just installed, replacing the footer's initial
    // "2x".
    EXPECT_EQ(tile.getValueText(), "4x");
    EXPECT_EQ(tile.getPopupHost(), &host); // the list covers the footer's parent

    uitest::SimulatedMouse mouse(host);
    // In footer coordinates, host point (54, 360) is (42, 28), on the oversampling tile, so the
    // click opens its list.
    mouse.click({ 54.0f, 360.0f });
    EXPECT_TRUE(tile.isPopupOpen());
    f.footer.setFixedOversamplingRate(1); // closes the list
    EXPECT_FALSE(tile.isPopupOpen());
    EXPECT_EQ(tile.getValueText(), "1x");
    EXPECT_FALSE(tile.isQualityMutable());

    // Actions are installed again and then cleared, to show that clearing alone leaves the quality
    // locked.
    f.footer.setOversamplingActions(owner.actions());
    f.footer.clearOversamplingActions();
    EXPECT_FALSE(tile.isQualityMutable());
}

TEST(EffectFooterControlTest, ANarrowFooterLeavesNoChildBehindWhenDestroyed)
{
    auto footer = std::make_unique<EffectFooterControl>();
    footer->setSize(600, 56);
    // Telemetry is set first, so the tiles hold non-default values when they are destroyed.
    footer->setTelemetry(96000.0, 1.0, 3.0f);
    footer.reset(); // members go while their slots are registered: nothing may reach them
    // Passing depends only on the destruction above finishing.
    SUCCEED();
}

TEST(EffectFooterControlTest, GalleryAtTheDesignWidthAndWider)
{
    // One picture at the design width and one wider, named by width, such as "1905-wide".
    for (const int width : { 1648, 1905 })
    {
        SCOPED_TRACE(width);
        EffectFooterControl footer;
        footer.setSize(width, 56);
        footer.setVersion("1.0.0");
        // The fixed rate makes the oversampling tile show 1x in the picture.
        footer.setFixedOversamplingRate(1);
        footer.setTelemetry(44100.0, 10.6666, 0.0f);
        footer.setMeterPeaks(0.5f, 0.35f, 0.9f, 0.8f);
        footer.setMeterPeaks(0.3f, 0.2f, 0.7f, 0.6f); // held maxima above the bars
        footer.setOutputMeterPeakWarningsDb(0.6f, -1.5f, PeakWarning::Clip, PeakWarning::None);
        EXPECT_TRUE(uitest::writeGalleryPicture(footer, "EffectFooterControl", juce::String(width) + "-wide"));
    }
}

} // namespace
} // namespace tarvesh::ui_pro::controls
