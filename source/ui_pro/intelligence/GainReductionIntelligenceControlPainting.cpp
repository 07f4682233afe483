// Painting of GainReductionIntelligenceControl: header buttons, statistics, the meter with its
// scale, zone, bar, peak line, marker and readout, and the guidance sentence.
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/controls/ReadoutFormatting.h"
#include "ui_pro/intelligence/GainReductionIntelligencePalette.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/PlatformScale.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::ui_pro
{
namespace
{

using Palette = GainReductionIntelligencePalette;

// Draws the whole panel in layers, each later layer covering the earlier ones: the base panel,
// then the header buttons and statistics, then the meter's scale, well, target zone,
// gain-reduction bar with peak line, target marker and readout, then the guidance sentence, and
// last the profile editor or delete confirmation overlay. The meter-only layout drops the header,
// statistics, scale and guidance but keeps every meter layer. All positions come from the bounds
// getters and from targetDbToX, so the scale labels, zone, bar, peak line and marker share one
// dB-to-pixel mapping. The statistics, bar and guidance change their look when telemetryValid is
// false.
const juce::Colour kButtonFill { 0xff0e1217 };
const juce::Colour kMeterWell { 0xff050708 };
const juce::Colour kMeterWellOutline { 0xff222a31 };
const juce::Colour kMeterCell { 0xff141a20 };
// The well is split into this many cells with a 1-pixel gap between neighbours, so a 319-pixel
// meter gives (319 - 31) / 32 = 9-pixel cells.
constexpr int kMeterCells = 32;

/// A statistic as shown: one decimal and the unit, or dashes without a measurement.
juce::String statisticText(float db, bool valid)
{
    return valid ? juce::String(db, 1) + " dB" : juce::String("-- dB");
}

} // namespace

juce::Font GainReductionIntelligenceControl::boldFont(float points)
{
    // Both font helpers multiply the point size by platformFontScale before building the font, and
    // every text in this file goes through one of them.
    return style::makeFont(points * style::platformFontScale(), juce::Font::bold);
}

juce::Font GainReductionIntelligenceControl::regularFont(float points)
{
    return style::makeFont(points * style::platformFontScale());
}

// One line of text in its box. The system's sans is wider than the panel's boxes allow for some
// texts ("TARGET 12.0 dB" in the readout); such a text is squeezed to fit rather than cut.
void GainReductionIntelligenceControl::drawTextLine(juce::Graphics& g, const juce::String& text,
                                                    juce::Rectangle<int> area, juce::Justification justification)
{
    g.drawFittedText(text, area, justification, 1);
}

void GainReductionIntelligenceControl::drawButtonStyle(juce::Graphics& g, juce::Rectangle<int> area,
                                                       juce::Colour outline)
{
    const auto x = static_cast<float>(area.getX());
    const auto y = static_cast<float>(area.getY());
    const auto w = static_cast<float>(area.getWidth());
    const auto h = static_cast<float>(area.getHeight());

    // The 0.5 inset keeps the 1-pixel outline stroke inside area; body and ring are drawn only
    // when hasPaintableArea accepts the clamped rectangle, so a tiny area draws neither.
    const auto body = style::withSizesClampedAtZero(x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f);
    if (style::hasPaintableArea(body))
    {
        g.setColour(kButtonFill);
        g.fillRoundedRectangle(body, 5.0f);
        g.setColour(outline);
        g.drawRoundedRectangle(body, 5.0f, 1.0f);
    }
    // A dark ring one pixel further in, with radius 4 to follow the outer radius of 5.
    const auto inner = style::withSizesClampedAtZero(x + 1.5f, y + 1.5f, w - 3.0f, h - 3.0f);
    if (style::hasPaintableArea(inner))
    {
        g.setColour(juce::Colours::black.withAlpha(0.16f));
        g.drawRoundedRectangle(inner, 4.0f, 1.0f);
    }
}

void GainReductionIntelligenceControl::paint(juce::Graphics& g)
{
    // The base panel goes first so everything below paints over it.
    EffectInsetModulePanel::paint(g);

    // The meter-only layout skips the header buttons and statistics here, and the scale and
    // guidance further down.
    if (! isMeterOnlyLayout())
    {
        if (config.showAutoThreshold)
            paintAutoButton(g);
        if (config.showProfileSelector)
            paintProfileSelector(g);
        paintStatistics(g);
    }

    // One float rectangle is handed to every meter layer so they all line up.
    const auto meter = getMeterBounds().toFloat();
    if (! isMeterOnlyLayout())
        paintScale(g, meter);
    // Order matters: the zone tints the well, the bar covers the zone, and the marker comes after
    // the bar so it stays visible over it.
    paintMeterWell(g, meter);
    paintTargetZone(g, meter);
    paintGainReduction(g, meter);
    paintTargetMarker(g, meter);
    // The readout is painted in every layout, including meter-only.
    paintTargetReadout(g);

    if (! isMeterOnlyLayout() && config.showGuidance)
        paintGuidance(g);

    // The editor is tested first, so if both flags were set only the editor would show; either
    // overlay is drawn last and covers the panel.
    if (profileEditorVisible)
        drawProfileEditor(g);
    else if (profileDeleteConfirmationVisible)
        drawProfileDeleteConfirmation(g);
}

void GainReductionIntelligenceControl::paintAutoButton(juce::Graphics& g) const
{
    const auto area = getAutoThresholdBounds();
    // When auto threshold is on, both outline and text take the accent colour; otherwise the
    // palette's outline and secondary text.
    drawButtonStyle(g, area, autoThresholdEnabled ? accentColour : Palette::buttonOutline);
    g.setFont(boldFont(10.5f));
    g.setColour(autoThresholdEnabled ? accentColour : Palette::secondaryText);
    drawTextLine(g, "AUTO", area, juce::Justification::centred);
}

void GainReductionIntelligenceControl::paintProfileSelector(juce::Graphics& g) const
{
    const auto area = getProfileSelectorBounds();
    if (area.isEmpty())
        return;
    drawButtonStyle(g, area, Palette::buttonOutline);

    // The row is the area minus 8 pixels on each side; the label takes up to 48 pixels from its
    // left and the arrow up to 18 from its right, and the name gets the rest. Width 200: row 184,
    // label 48, arrow 18, name 118.
    auto row = area.withTrimmedLeft(8).withWidth(std::max(area.getWidth() - 16, 0));
    const auto label = row.removeFromLeft(std::min(row.getWidth(), 48));
    const auto arrow = row.removeFromRight(std::min(row.getWidth(), 18));

    g.setFont(boldFont(10.0f));
    g.setColour(Palette::secondaryText);
    drawTextLine(g, "Profile:", label, juce::Justification::centredLeft);

    g.setFont(regularFont(11.5f));
    g.setColour(Palette::primaryText);
    drawTextLine(g, getActiveProfileSpec().name, row, juce::Justification::centredLeft);

    if (arrow.isEmpty())
        return;
    const float cx = arrow.toFloat().getCentreX();
    // The chevron is centred on the arrow column horizontally and on the whole selector
    // vertically, 1 pixel lower; it is a V 8 pixels wide and 4 tall.
    const float cy = area.toFloat().getCentreY() + 1.0f;
    juce::Path chevron;
    chevron.startNewSubPath(cx - 4.0f, cy - 2.0f);
    chevron.lineTo(cx, cy + 2.0f);
    chevron.lineTo(cx + 4.0f, cy - 2.0f);
    g.setColour(Palette::secondaryText.withAlpha(0.95f));
    g.strokePath(chevron,
                 juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void GainReductionIntelligenceControl::paintStatistics(juce::Graphics& g) const
{
    struct Column
    {
        const char* label;
        float valueDb;
        const char* caption;
    };
    // The first two columns read stored values; the crest value is worked out by
    // getCrestGainReductionDb.
    const Column columns[] { { "AVG GR", measuredGainReductionDb, "SMOOTHED" },
                             { "PEAK GR", peakGainReductionDb, "MAX GR" },
                             { "CREST", getCrestGainReductionDb(), "PEAK - RMS" } };

    const bool full = isFullLayout();
    auto area = statsBounds();
    // Integer division leaves any remainder to the last column, which takes whatever is left:
    // width 301 gives 100, 100 and 101.
    const int columnWidth = area.getWidth() / 3;
    for (size_t i = 0; i < std::size(columns); ++i)
    {
        const auto& column = columns[i];
        auto cell = i + 1 < std::size(columns) ? area.removeFromLeft(std::min(columnWidth, area.getWidth())) : area;

        g.setFont(boldFont(full ? 13.0f : 10.5f));
        g.setColour(Palette::secondaryText);
        // Each cell is split from the top: a label row of 18 pixels in the full layout or 14
        // otherwise, then a value row of 34 or 22. Both are capped at the cell's remaining height,
        // and the caption gets what is left, in the full layout only.
        drawTextLine(g, column.label, cell.removeFromTop(std::min(cell.getHeight(), full ? 18 : 14)),
                   juce::Justification::centred);

        g.setFont(regularFont(full ? 27.0f : 17.0f));
        // Without valid telemetry the values turn to dashes in the inactive colour.
        g.setColour(telemetryValid ? Palette::primaryText : Palette::inactiveText);
        drawTextLine(g, statisticText(column.valueDb, telemetryValid),
                   cell.removeFromTop(std::min(cell.getHeight(), full ? 34 : 22)), juce::Justification::centred);

        if (full)
        {
            g.setFont(regularFont(10.0f));
            g.setColour(Palette::secondaryText);
            drawTextLine(g, column.caption, cell, juce::Justification::centred);
        }
    }
}

void GainReductionIntelligenceControl::paintScale(juce::Graphics& g, juce::Rectangle<float> meter) const
{
    g.setFont(regularFont(9.5f));
    g.setColour(Palette::secondaryText);
    // Labels sit in a 12-pixel strip starting 18 pixels above the meter; each is 24 pixels wide
    // and centred on its value's x.
    const int top = static_cast<int>(meter.getY()) - 18;
    for (const double value : meterScaleValues(config.displayMinDb, config.displayMaxDb))
    {
        // The last value may pass the maximum by a hair; the mapping pins it to the right end.
        const auto onRange = static_cast<float>(std::min(value, static_cast<double>(config.displayMaxDb)));
        const int x = static_cast<int>(std::lround(targetDbToX(onRange)));
        drawTextLine(g, controls::wholeNumberText(value), { x - 12, top, 24, 12 }, juce::Justification::centred);
    }
}

void GainReductionIntelligenceControl::paintMeterWell(juce::Graphics& g, juce::Rectangle<float> meter) const
{
    if (! style::hasPaintableArea(meter))
        return;
    g.setColour(kMeterWell);
    g.fillRoundedRectangle(meter, 5.0f);
    g.setColour(kMeterWellOutline);
    g.drawRoundedRectangle(meter, 5.0f, 1.0f);

    // Each cell is inset 3 pixels at top and bottom; a meter too narrow or too short for positive
    // cell sizes keeps only the well and its outline.
    const float cellWidth = (meter.getWidth() - (kMeterCells - 1)) / kMeterCells;
    const float cellHeight = meter.getHeight() - 6.0f;
    if (cellWidth <= 0.0f || cellHeight <= 0.0f)
        return;
    g.setColour(kMeterCell);
    for (int i = 0; i < kMeterCells; ++i)
        g.fillRect(meter.getX() + static_cast<float>(i) * (cellWidth + 1.0f), meter.getY() + 3.0f, cellWidth,
                   cellHeight);
}

void GainReductionIntelligenceControl::paintTargetZone(juce::Graphics& g, juce::Rectangle<float> meter) const
{
    const auto profile = getActiveProfileSpec();
    // The zone spans the active profile's RMS range mapped to pixels. The negated test also skips
    // a NaN end, because any comparison with NaN is false.
    const float left = targetDbToX(profile.rmsMinDb);
    const float right = targetDbToX(profile.rmsMaxDb);
    if (! (right > left) || meter.getHeight() <= 0.0f)
        return;
    const juce::Rectangle<float> zone { left, meter.getY(), right - left, meter.getHeight() };
    g.setColour(accentColour.withAlpha(0.1f));
    g.fillRect(zone);
    g.setColour(accentColour.withAlpha(0.34f));
    g.drawRect(zone, 1.0f);
}

void GainReductionIntelligenceControl::paintGainReduction(juce::Graphics& g, juce::Rectangle<float> meter) const
{
    const float mx = meter.getX();
    const float my = meter.getY();
    // Without telemetry a faint placeholder covers the inset well, and neither the bar nor the
    // peak line is drawn.
    if (! telemetryValid)
    {
        const auto placeholder =
            style::withSizesClampedAtZero(mx + 2.0f, my + 4.0f, meter.getWidth() - 4.0f, meter.getHeight() - 8.0f);
        if (style::hasPaintableArea(placeholder))
        {
            g.setColour(Palette::inactiveText.withAlpha(0.15f));
            g.fillRoundedRectangle(placeholder, 3.0f);
        }
        return;
    }

    // The bar runs from the meter's left edge to the measured value, floored at zero. It is inset
    // 2 pixels at each end, so a value mapped within 4 pixels of the left edge paints no bar.
    const float barLength = std::max(targetDbToX(measuredGainReductionDb) - mx, 0.0f);
    const auto bar = style::withSizesClampedAtZero(mx + 2.0f, my + 4.0f, barLength - 4.0f, meter.getHeight() - 8.0f);
    if (style::hasPaintableArea(bar))
    {
        const float middle = meter.getCentreY();
        // The gradient runs from the accent at the meter's left edge to a brighter accent at the
        // bar's end.
        g.setGradientFill(juce::ColourGradient(accentColour, mx, middle, accentColour.brighter(0.22f), mx + barLength,
                                               middle, false));
        g.fillRoundedRectangle(bar, 3.0f);
    }

    // The peak line reaches 5 pixels above and below the meter and is drawn even when the bar is
    // empty.
    const float peakX = targetDbToX(peakGainReductionDb);
    g.setColour(Palette::primaryText.withAlpha(0.78f));
    g.drawLine(peakX, my - 5.0f, peakX, meter.getBottom() + 5.0f, 1.25f);
}

void GainReductionIntelligenceControl::paintTargetMarker(juce::Graphics& g, juce::Rectangle<float> meter) const
{
    const auto marker = getTargetMarkerBounds().toFloat();
    // A target that cannot be edited is shown with its line and handle at 0.42 alpha.
    const auto colour = accentColour.withAlpha(canEditTarget() ? 1.0f : 0.42f);
    g.setColour(colour);
    // The line runs from 10 pixels above the meter to 18 below it, through the handle's centre.
    g.drawLine(marker.getCentreX(), meter.getY() - 10.0f, marker.getCentreX(), meter.getBottom() + 18.0f, 1.5f);

    const auto handle = marker.reduced(1.0f);
    g.fillRoundedRectangle(handle, 5.0f);
    g.setColour(juce::Colours::black.withAlpha(0.78f));
    g.drawRoundedRectangle(handle, 5.0f, 1.0f);
}

void GainReductionIntelligenceControl::paintTargetReadout(juce::Graphics& g) const
{
    const auto area = getTargetReadoutBounds();
    if (area.isEmpty())
        return;
    drawButtonStyle(g, area, accentColour);
    g.setFont(boldFont(11.5f));
    g.setColour(accentColour);
    // The target is shown with one decimal.
    drawTextLine(g, "TARGET " + juce::String(targetGainReductionDb, 1) + " dB", area, juce::Justification::centred);
}

void GainReductionIntelligenceControl::paintGuidance(juce::Graphics& g) const
{
    // An empty area (the compact layout at its natural size) shows nothing, not even the rule.
    const auto area = guidanceBounds();
    if (area.isEmpty())
        return;

    g.setColour(juce::Colours::white.withAlpha(0.045f));
    // A faint rule 2 pixels below the top of the area separates the guidance from the meter.
    g.drawHorizontalLine(area.getY() + 2, static_cast<float>(area.getX()), static_cast<float>(area.getRight()));

    // Text starts up to 5 pixels below the rule, less on short areas. Height 30 gives textSpace
    // 26, textTop 5, and a 21-pixel box starting 7 pixels below the top; height 6 gives textSpace
    // 2, textTop 2, and an empty box.
    const int textSpace = std::max(area.getHeight() - 4, 0);
    const int textTop = std::min(textSpace, 5);
    const juce::Rectangle<int> text { area.getX(), area.getY() + 2 + textTop, area.getWidth(), textSpace - textTop };
    g.setFont(regularFont(isFullLayout() ? 13.0f : 11.0f));
    g.setColour(telemetryValid ? Palette::secondaryText : Palette::inactiveText);
    g.drawFittedText(getGuidanceText(), text, juce::Justification::centredLeft, 1);
}

} // namespace tarvesh::ui_pro
