/*
 * Paints segmented meter bars for the public renderer entry points, which all forward to one
 * private routine that handles the horizontal and both vertical fill directions. That routine
 * fills optional background and outline, lays out equal-pitch segments, colours the lit ones by
 * their position through the palette with an optional gloss strip, and finishes with an optional 2
 * px peak marker. The free helpers for the dB mapping, the marker position and the palette colour
 * are public, so other meters share the same geometry and colours.
 */
#include "ui_pro/controls/meters/SegmentedMeterRenderer.h"

#include "ui_pro/style/PaintGuards.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::ui_pro::controls
{
namespace
{

// Fill direction of a bar; LeftToRight is the only horizontal one and decides whether segments run
// along the width or the height.
enum class Direction
{
    LeftToRight,
    BottomUp,
    TopDown,
};

/// Segments thinner than this (in pixels, along the bar) are drawn without a gap.
float gapThreshold(Direction direction) noexcept
{
    return direction == Direction::LeftToRight ? 3.0f : 4.0f;
}

// Shared body of paintHorizontal and paintVertical; level and peak are bar positions 0..1 and are
// clamped where they are used.
void paintBar(juce::Graphics& g, juce::Rectangle<int> bounds, float level, int segmentCount, float peak,
              Direction direction, const SegmentedMeterStyle& style)
{
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;

    if (style.drawBackground)
    {
        g.setColour(style.backgroundColour);
        g.fillRect(bounds);
    }
    if (style.drawOutline)
    {
        g.setColour(style.outlineColour);
        g.drawRect(bounds, 1);
    }

    const bool horizontal = direction == Direction::LeftToRight;
    // Clamping keeps the loop bounded and the pitch division away from zero: a segmentCount of 0
    // or less still draws one segment.
    const int count = std::clamp(segmentCount, 1, SegmentedMeterRenderer::kMaxSegments);
    // Single precision on purpose: 0.7 x 5 lands on 3.5 and lights 4 segments (ties to even).
    const int lit = juce::roundToInt(style::unitRange(level) * static_cast<float>(count));

    const auto x = static_cast<float>(bounds.getX());
    const auto y = static_cast<float>(bounds.getY());
    const auto width = static_cast<float>(bounds.getWidth());
    const auto height = static_cast<float>(bounds.getHeight());
    const auto bottom = static_cast<float>(bounds.getBottom());
    const float length = horizontal ? width : height;
    const float pitch = length / static_cast<float>(count);
    // Example: a 120 px bar with 24 segments has pitch 5, above the horizontal threshold of 3, so
    // each segment is 4 px with a 1 px gap; a 60 px vertical bar with 24 segments has pitch 2.5,
    // not above 4, so segments touch. Thickness never drops below 1 px.
    const float thickness = std::max(pitch > gapThreshold(direction) ? pitch - 1.0f : pitch, 1.0f);

    const float litAlpha = style::unitRange(style.litAlpha);
    const bool glossy = style.glossAlpha > 0.0f;
    const auto glossColour = juce::Colours::white.withAlpha(style::unitRange(style.glossAlpha));
    const float glossThickness = std::max(0.3f * thickness, 1.0f);

    for (int k = 0; k < count; ++k)
    {
        const float offset = static_cast<float>(k) * pitch;
        juce::Rectangle<float> segment;
        if (horizontal)
            segment = { x + offset, y, thickness, height };
        else if (direction == Direction::TopDown)
            segment = { x, y + offset, width, thickness };
        else
            segment = { x, bottom - static_cast<float>(k + 1) * pitch, width, thickness };

        if (k >= lit)
        {
            g.setColour(style.unlitColour);
            g.fillRect(segment);
            continue;
        }

        // The colour comes from the segment's top end, so on a full 24-segment bar the first
        // segment uses 1/24 and the last uses exactly 1.
        const float position = static_cast<float>(k + 1) / static_cast<float>(count);
        g.setColour(SegmentedMeterRenderer::colourForNormalisedLevel(position, style.palette).withAlpha(litAlpha));
        g.fillRect(segment);
        if (glossy)
        {
            g.setColour(glossColour);
            // The gloss sits on the segment's leading edge (left for horizontal, top for
            // vertical), 30% of its thickness and at least 1 px.
            g.fillRect(horizontal ? segment.withWidth(glossThickness) : segment.withHeight(glossThickness));
        }
    }

    // Written as a negated comparison so a NaN peak also skips the marker.
    if (! (peak > 0.001f))
        return;

    g.setColour(style.peakColour.withAlpha(0.95f));
    if (horizontal)
    {
        const int markerX = SegmentedMeterRenderer::horizontalMarkerX(bounds, peak);
        g.fillRect(juce::Rectangle<int>(markerX, bounds.getY() - 2, 2, bounds.getHeight() + 4));
    }
    else
    {
        // Example: a 60 px bottom-up bar with peak 0.25 gives offset round(14.75) = 15 and a
        // marker top 16 px above the bottom; peak 1 gives offset 59, which lands on the top edge.
        // The clamp below keeps the 2 px marker inside the bar's height, while it reaches 2 px
        // past each side.
        const int markerOffset = juce::roundToInt((length - 1.0f) * style::unitRange(peak));
        const int m =
            direction == Direction::TopDown ? bounds.getY() + markerOffset - 1 : bounds.getBottom() - markerOffset - 1;
        const int markerY = m < bounds.getY() ? bounds.getY() : std::min(m, bounds.getBottom() - 2);
        g.fillRect(juce::Rectangle<int>(bounds.getX() - 2, markerY, bounds.getWidth() + 4, 2));
    }
}

} // namespace

// Example: -18 dB over -48..12 gives offset 30 over span 60, so 0.5.
float SegmentedMeterRenderer::dbToNormalised(float db, float minDb, float maxDb) noexcept
{
    if (! std::isfinite(db) || ! std::isfinite(minDb) || ! std::isfinite(maxDb) || ! (minDb < maxDb))
        return 0.0f;

    const float offset = db - minDb;
    const float span = maxDb - minDb;
    if (std::isfinite(offset) && std::isfinite(span))
        return std::clamp(offset / span, 0.0f, 1.0f);

    // Only a range wider than a float can hold gets here; double precision cannot overflow.
    const double position = (static_cast<double>(db) - minDb) / (static_cast<double>(maxDb) - minDb);
    return static_cast<float>(std::clamp(position, 0.0, 1.0));
}

// Example: a bar at x 0 that is 100 px wide puts position 1 at 99 x 1 - 1 = 98, so the marker
// covers pixels 98 and 99; position 0 gives -1, which is pulled back to x 0.
int SegmentedMeterRenderer::horizontalMarkerX(juce::Rectangle<int> bounds, float position) noexcept
{
    const float span = static_cast<float>(std::max(0, bounds.getWidth() - 1));
    const int m = bounds.getX() + juce::roundToInt(span * style::unitRange(position)) - 1;
    return m >= bounds.getX() ? std::min(m, bounds.getRight() - 2) : bounds.getX();
}

juce::Colour SegmentedMeterRenderer::colourForNormalisedLevel(float level,
                                                              SegmentedMeterStyle::Palette palette) noexcept
{
    // Positions below 0.72 mix the first two level colours by t / 0.72; from 0.72 up the second
    // and third mix, e.g. t = 0.86 gives a half mix.
    const float t = style::unitRange(level);
    if (palette == SegmentedMeterStyle::Palette::GainReduction)
        return juce::Colour(0xffc24b48).interpolatedWith(juce::Colour(0xffff5451), t);

    constexpr float kYellowAt = 0.72f;
    constexpr float kYellowToRedSpan = 0.28f; // not 1 - 0.72f: at t = 1 the mix stays 0.99999988
    const juce::Colour green { 0xff52dc73 };
    const juce::Colour yellow { 0xffffd13f };
    const juce::Colour red { 0xffff4d4f };
    if (t < kYellowAt)
        return green.interpolatedWith(yellow, t / kYellowAt);
    return yellow.interpolatedWith(red, (t - kYellowAt) / kYellowToRedSpan);
}

void SegmentedMeterRenderer::paintHorizontal(juce::Graphics& g, juce::Rectangle<int> bounds, float level,
                                             int segmentCount, float peak, const SegmentedMeterStyle& style)
{
    paintBar(g, bounds, level, segmentCount, peak, Direction::LeftToRight, style);
}

void SegmentedMeterRenderer::paintVertical(juce::Graphics& g, juce::Rectangle<int> bounds, float level,
                                           int segmentCount, float peak, bool topDown, const SegmentedMeterStyle& style)
{
    paintBar(g, bounds, level, segmentCount, peak, topDown ? Direction::TopDown : Direction::BottomUp, style);
}

} // namespace tarvesh::ui_pro::controls
