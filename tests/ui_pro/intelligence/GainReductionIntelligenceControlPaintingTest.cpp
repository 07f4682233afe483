/*
 * Renders GainReductionIntelligenceControl into images and checks single pixels, or counts of
 * pixels near an expected colour, to pin down how the panel paints its meter well, target zone,
 * gain-reduction bar, peak line, target marker, statistics, AUTO button and guidance text.
 * CompactPanel builds a panel with a 0 to 12 dB configuration and maps decibels to pixel columns
 * through the panel's own targetDbToX, so the sampled points follow the panel's layout instead of
 * fixed coordinates. Each test changes state through public setters, renders again and compares. A
 * stress test paints degenerate sizes and huge ranges only to show that painting completes, and
 * the Gallery test writes reference pictures.
 */
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/controls/DarkBackdrop.h"
#include "ui_pro/support/ComponentRendering.h"
#include "ui_pro/support/Gallery.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

using uitest::pixelAt;

// Colours the panel is expected to paint with; the tests compare rendered pixels against these and
// against blends made from them.
const juce::Colour kAccent { 0xfff67f2d };
const juce::Colour kMeterWell { 0xff050708 };
const juce::Colour kValueText { 0xfff2f4f6 };
const juce::Colour kInactiveText { 0xff6e747b };
const juce::Colour kGuidanceText { 0xffa5a8ad };
// Largest finite float, used to push measurements, targets and ranges to their extremes.
constexpr float kFloatMax = std::numeric_limits<float>::max();

/// A compact panel at its natural size, 0..12 dB, AUTO shown.
struct CompactPanel
{
    // As the tests below use it, the config holds the layout, the minimum dB, the maximum dB,
    // selector shown, AUTO button shown, guidance shown, and a last flag whose false value paints
    // exactly like read-only.
    CompactPanel() { panel.setConfig({ 1, 0.0f, 12.0f, true, true, true, true }); }

    /// The meter's middle row and the row just inside its top edge, where only the well lies.
    int meterMiddleRow() const { return panel.getMeterBounds().getCentreY(); }
    int meterTopRow() const { return panel.getMeterBounds().getY() + 1; }
    // Rounds the panel's own decibel-to-pixel mapping, so the checks stay correct if the meter
    // moves or changes width.
    int xOf(float db) const { return juce::roundToInt(panel.targetDbToX(db)); }

    juce::Image render() { return uitest::renderComponent(panel); }

    GainReductionIntelligenceControl panel;
};

/// The profile list of one profile whose zone spans the given decibels.
std::vector<GainReductionProfileSpec> zoneProfile(float minDb, float maxDb)
{
    // Only the zone edges matter for the painting checks, so the other fields keep their defaults.
    GainReductionProfileSpec spec;
    spec.id = "zone";
    spec.name = "Zone";
    spec.rmsMinDb = minDb;
    spec.rmsMaxDb = maxDb;
    return { spec };
}

TEST(GainReductionIntelligencePainting, TargetZoneTintsTheMeterWellBetweenItsEdges)
{
    CompactPanel f;
    f.panel.setProfiles(zoneProfile(6.0f, 9.0f));
    // A 0 dB target keeps the marker at the left end, away from the zone columns that are sampled.
    f.panel.setTargetGainReduction(0.0f);
    const auto image = f.render();

    const int row = f.meterTopRow();
    // The zone is the accent at alpha 0.1 over the well. The midpoint of 6 and 9 dB (7.5 dB) must
    // show this blend, while 4 dB and 10.5 dB, outside the zone, must show the bare well.
    const auto tinted = kMeterWell.overlaidWith(kAccent.withAlpha(0.1f));
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, (f.xOf(6.0f) + f.xOf(9.0f)) / 2, row), tinted, 2))
        << pixelAt(image, (f.xOf(6.0f) + f.xOf(9.0f)) / 2, row);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, f.xOf(4.0f), row), kMeterWell, 2));
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, f.xOf(10.5f), row), kMeterWell, 2));

    // A zone wholly above the range collapses onto the right end and is not drawn.
    f.panel.setProfiles(zoneProfile(20.0f, 30.0f));
    const auto collapsed = f.render();
    // Counting tinted pixels over the whole meter shows that the collapsed zone leaves no sliver
    // at the right end either.
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(collapsed, (f.xOf(6.0f) + f.xOf(9.0f)) / 2, row), kMeterWell, 2));
    EXPECT_EQ(uitest::countPixelsNear(collapsed, f.panel.getMeterBounds(), tinted, 1), 0);
}

TEST(GainReductionIntelligencePainting, GainReductionBarRunsFromTheLeftToTheAverageInAGradient)
{
    CompactPanel f;
    f.panel.setTargetGainReduction(12.0f); // the marker out of the way
    // Average 6 dB and held peak 8 dB, so the bar covers 0 to 6 dB and the peak line sits at 8 dB.
    f.panel.setMeasuredGainReduction(6.0f, 8.0f);
    const auto image = f.render();
    const int row = f.meterMiddleRow();

    // Halfway along the bar the gradient is halfway from the accent to its brighter self.
    const int middle = (f.xOf(0.0f) + f.xOf(6.0f)) / 2;
    // With a 0 to 6 dB bar, the column midway between xOf(0) and xOf(6) sits at gradient position
    // 0.5, so it is expected halfway between the accent and its brighter self.
    const auto expected = kAccent.interpolatedWith(kAccent.brighter(0.22f), 0.5f);
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(image, middle, row), expected, 3)) << pixelAt(image, middle, row);
    // Three pixels in from the left end, the gradient has barely moved off the plain accent.
    const auto start = pixelAt(image, f.xOf(0.0f) + 3, row);
    EXPECT_TRUE(uitest::coloursMatch(start, kAccent, 3)) << start;

    // The bar stops 2 px short of the average; beyond it the meter is dark.
    EXPECT_LT(pixelAt(image, f.xOf(6.0f) + 2, row).getRed(), 60);

    // The peak line crosses the meter at the held peak.
    EXPECT_GT(pixelAt(image, f.xOf(8.0f), f.meterTopRow()).getRed(), 150);
    // Three pixels right of the peak the meter is dark again, which keeps the peak line narrow.
    EXPECT_LT(pixelAt(image, f.xOf(8.0f) + 3, f.meterTopRow()).getRed(), 60);
}

TEST(GainReductionIntelligencePainting, BarIsClampedToTheMeterAndAbsentWithoutAMeasurement)
{
    // Each case applies a measurement and states whether the bar reaches points 5 px inside the
    // left and right ends of the 0 to 12 dB range.
    struct Case
    {
        const char* name;
        std::function<void(GainReductionIntelligenceControl&)> measure;
        bool barAtLeft;
        bool barAtRight;
    };
    const std::vector<Case> cases {
        { "above the range ends at the right edge", [](auto& p) { p.setMeasuredGainReduction(20.0f, 20.0f); }, true,
          true },
        { "nothing at the minimum", [](auto& p) { p.setMeasuredGainReduction(0.0f, 0.0f); }, false, false },
        { "not valid", [](auto& p)
          {
              // Telemetry marked invalid must hide the bar even though a 6 dB measurement was set.
              p.setMeasuredGainReduction(6.0f, 6.0f);
              p.setTelemetryValid(false);
          }, false,
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompactPanel f;
        // A 6 dB target keeps the marker away from both sampled columns.
        f.panel.setTargetGainReduction(6.0f);
        c.measure(f.panel);
        const auto image = f.render();
        const int row = f.meterMiddleRow();
        // A red channel above 200 counts as the bar being present.
        EXPECT_EQ(pixelAt(image, f.xOf(0.0f) + 5, row).getRed() > 200, c.barAtLeft);
        EXPECT_EQ(pixelAt(image, f.xOf(12.0f) - 5, row).getRed() > 200, c.barAtRight);
    }
}

TEST(GainReductionIntelligencePainting, MarkerIsOpaqueWhileEditableAndFadedWhenLocked)
{
    CompactPanel f;
    f.panel.setTargetGainReduction(3.0f);
    const auto marker = f.panel.getTargetMarkerBounds();
    const juce::Point<int> spot { marker.getX() + 3, marker.getCentreY() }; // in the handle, off its centre line

    const auto editable = f.render();
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(editable, spot.x, spot.y), kAccent, 2))
        << pixelAt(editable, spot.x, spot.y);

    // Moving the marker to 10 dB shows what lies under the sampled spot without the handle; the
    // marker then goes back to 3 dB.
    f.panel.setTargetGainReduction(10.0f);
    const auto underneath = pixelAt(f.render(), spot.x, spot.y);
    f.panel.setTargetGainReduction(3.0f);

    f.panel.setReadOnly(true);
    const auto readOnly = f.render();
    // Read-only, the handle is expected as the accent at alpha 0.42 over what lies beneath it.
    const auto faded = underneath.overlaidWith(kAccent.withAlpha(0.42f));
    EXPECT_TRUE(uitest::coloursMatch(pixelAt(readOnly, spot.x, spot.y), faded, 3))
        << pixelAt(readOnly, spot.x, spot.y) << " over " << underneath;

    f.panel.setReadOnly(false);
    // Clearing the config's last flag must give a picture identical to read-only.
    f.panel.setConfig({ 1, 0.0f, 12.0f, true, true, true, false });
    EXPECT_TRUE(uitest::imagesEqual(f.render(), readOnly));
}

TEST(GainReductionIntelligencePainting, StatisticsShowDashesUntilMeasured)
{
    CompactPanel f;
    const auto stats = f.panel.statsBounds();
    const auto unmeasured = f.render();
    // Before any measurement the dashes show in the inactive text colour (more than 10 matching
    // pixels) and nothing shows in the value colour.
    EXPECT_GT(uitest::countPixelsNear(unmeasured, stats, kInactiveText, 8), 10);
    EXPECT_EQ(uitest::countPixelsNear(unmeasured, stats, kValueText, 8), 0);

    f.panel.setMeasuredGainReduction(3.2f, 7.5f);
    const auto measured = f.render();
    EXPECT_GT(uitest::countPixelsNear(measured, stats, kValueText, 8), 10);
    // Once measured, the inactive colour disappears from the statistics area entirely.
    EXPECT_EQ(uitest::countPixelsNear(measured, stats, kInactiveText, 8), 0);
}

TEST(GainReductionIntelligencePainting, AutoButtonTakesTheAccentWhenOn)
{
    CompactPanel f;
    const auto button = f.panel.getAutoThresholdBounds();
    // AUTO starts off, so no pixel in the button area is near the accent; turning it on must paint
    // more than 20 such pixels.
    EXPECT_EQ(uitest::countPixelsNear(f.render(), button, kAccent, 6), 0);
    f.panel.setAutoThresholdEnabled(true);
    EXPECT_GT(uitest::countPixelsNear(f.render(), button, kAccent, 6), 20);
}

TEST(GainReductionIntelligencePainting, GuidanceShowsOnlyWhereThePanelHasRoomForIt)
{
    CompactPanel f;
    f.panel.setMeasuredGainReduction(3.0f, 6.0f);
    // At the natural size nothing is drawn below the readout.
    const auto compact = f.render();
    // Rows 201 to 205 lie just below the readout at the natural height; a blank strip there means
    // no guidance is drawn.
    EXPECT_TRUE(uitest::isBlank(compact.getClippedImage({ 18, 201, 484, 5 })));

    // At 520 x 260 there is room, so the guidance text appears in its own colour.
    f.panel.setSize(520, 260);
    const auto text = f.panel.guidanceBounds();
    EXPECT_GT(uitest::countPixelsNear(f.render(), text, kGuidanceText, 8), 10);

    // Invalid telemetry replaces the guidance colour with the inactive colour in the same area.
    f.panel.setTelemetryValid(false);
    const auto waiting = f.render();
    EXPECT_GT(uitest::countPixelsNear(waiting, text, kInactiveText, 8), 10);
    EXPECT_EQ(uitest::countPixelsNear(waiting, text, kGuidanceText, 8), 0);

    // With the guidance flag cleared, its area stays blank even at the tall size.
    f.panel.setConfig({ 1, 0.0f, 12.0f, true, true, false, true });
    EXPECT_TRUE(uitest::isBlank(f.render().getClippedImage(text)));
}

TEST(GainReductionIntelligencePainting, MeterOnlyLayoutDrawsNoHeaderStatisticsScaleOrGuidance)
{
    // Builds a layout-2 panel at its canonical bounds with the given flags and a 4 dB average and
    // 6 dB peak, then renders it.
    auto renderMeterOnly = [](bool selector, bool autoButton, bool guidance, bool autoOn)
    {
        GainReductionIntelligenceControl panel;
        panel.setConfig({ 2, 0.0f, 12.0f, selector, autoButton, guidance, true });
        panel.setBounds(panel.getCanonicalBounds());
        panel.setAutoThresholdEnabled(autoOn);
        panel.setMeasuredGainReduction(4.0f, 6.0f);
        return uitest::renderComponent(panel);
    };
    const auto bare = renderMeterOnly(false, false, false, false);
    // Layout 2 ignores the selector, AUTO, guidance and AUTO-on settings: every flag set renders
    // pixel for pixel like none set.
    EXPECT_TRUE(uitest::imagesEqual(renderMeterOnly(true, true, true, true), bare));

    // No scale, statistics labels, header texts or guidance: nothing in the secondary text colour.
    EXPECT_EQ(uitest::countPixelsNear(bare, bare.getBounds(), kGuidanceText, 8), 0);
}

// Paints 4 ranges times 3 layouts times 7 sizes, 84 panels, each twice; the test passes as long as
// painting completes.
TEST(GainReductionIntelligencePainting, PaintsWithoutFailingAtDegenerateSizesAndHugeRanges)
{
    struct Range
    {
        float min;
        float max;
    };
    const juce::Point<int> sizes[] { { 0, 0 },   { 1, 1 },   { 2, 300 },  { 30, 20 },
                                     { 520, 0 }, { 520, 40 }, { 800, 600 } };
    // One canvas is painted over again and again, and its content is never checked.
    juce::Image canvas(juce::Image::ARGB, 800, 600, true, juce::SoftwareImageType());
    for (const auto range : { Range { 0.0f, 12.0f }, Range { 0.0f, 1.0e9f }, Range { -1.0e38f, 1.0e38f },
                              Range { 0.0f, kFloatMax } })
        for (const int layout : { 0, 1, 2 })
            for (const auto size : sizes)
            {
                // Names the range maximum, the layout and the size, so a failure points at the
                // combination that caused it.
                SCOPED_TRACE(juce::String(range.max) + " / " + juce::String(layout) + " / " + size.toString());
                GainReductionIntelligenceControl panel;
                panel.setConfig({ layout, range.min, range.max, true, true, true, true });
                panel.setSize(size.x, size.y);
                // Measurements at plus float max first, then minus float max with a 1 dB peak, to
                // reach both clamping directions.
                panel.setMeasuredGainReduction(kFloatMax, kFloatMax);
                // A target at the range maximum puts the marker at the far end, even for the 0 to
                // float-max range.
                panel.setTargetGainReduction(range.max);
                juce::Graphics g(canvas);
                panel.paintEntireComponent(g, true);
                panel.setMeasuredGainReduction(-kFloatMax, 1.0f);
                panel.paintEntireComponent(g, true);
            }
}

/// The panel enlarged over the editor's dark background, as it sits in the product.
void writePicture(GainReductionIntelligenceControl& panel, const juce::String& state)
{
    // Fails the test if the gallery image cannot be written.
    EXPECT_TRUE(
        uitest::writeGalleryImage(controls::renderOnDarkBackdrop(panel), "GainReductionIntelligenceControl", state));
}

TEST(GainReductionIntelligencePainting, Gallery)
{
    struct Picture
    {
        const char* state;
        float average; // negative: no measurement
        float peak;
        bool autoOn;
    };
    // Four states run from no measurement to averages below, within and above the 3 dB target;
    // each is pictured at the natural size and again at 520 x 260.
    const Picture zones[] { { "zone0-no-reduction", -1.0f, 0.0f, false },
                            { "zone1-below", 1.2f, 2.0f, false },
                            { "zone2-within", 3.6f, 10.2f, true },
                            { "zone3-above", 7.4f, 9.0f, true } };
    for (const auto& z : zones)
    {
        CompactPanel f;
        f.panel.setTargetGainReduction(3.0f);
        f.panel.setAutoThresholdEnabled(z.autoOn);
        // A negative average leaves the panel unmeasured.
        if (z.average >= 0.0f)
            f.panel.setMeasuredGainReduction(z.average, z.peak);
        writePicture(f.panel, z.state);
        f.panel.setSize(520, 260); // room for the guidance line
        writePicture(f.panel, juce::String(z.state) + "-tall");
    }

    // Read-only with the vocal profile, tall enough for the guidance line.
    CompactPanel locked;
    locked.panel.setProfile("vocal");
    locked.panel.setMeasuredGainReduction(5.0f, 6.1f);
    locked.panel.setTargetGainReduction(4.5f);
    locked.panel.setReadOnly(true);
    locked.panel.setSize(520, 260);
    writePicture(locked.panel, "read-only-tall");

    // Layout 0 at its canonical bounds, then again at 520 x 290.
    GainReductionIntelligenceControl full;
    full.setConfig({ 0, 0.0f, 12.0f, true, true, true, true });
    full.setBounds(full.getCanonicalBounds());
    full.setProfile("mix_bus");
    full.setMeasuredGainReduction(2.4f, 4.1f);
    full.setTargetGainReduction(2.0f);
    writePicture(full, "layout0-full");
    full.setSize(520, 290);
    writePicture(full, "layout0-full-tall");

    // Layout 2 with every option flag on, which the meter-only test shows makes no difference to
    // the picture.
    GainReductionIntelligenceControl meterOnly;
    meterOnly.setConfig({ 2, 0.0f, 12.0f, true, true, true, true });
    meterOnly.setBounds(meterOnly.getCanonicalBounds());
    meterOnly.setMeasuredGainReduction(4.2f, 6.3f);
    meterOnly.setTargetGainReduction(3.5f);
    writePicture(meterOnly, "layout2-meter-only");
}

} // namespace
} // namespace tarvesh::ui_pro
