#pragma once

#include "ui_pro/controls/meters/SegmentedMeterStyle.h"

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::controls
{

/// The one painter of segmented level and gain-reduction bars (chart tracks and footer meters).
/// Stateless; paints allocate nothing. Message thread (dbToNormalised: any thread).
class SegmentedMeterRenderer
{
public:
    /// Most segments a bar draws; more could not be told apart and would only cost time.
    static constexpr int kMaxSegments = 4096;

    /// Bar position 0..1 of a level in dB over minDb..maxDb, clamped; 0 when any value is not
    /// finite or minDb is not below maxDb. The one dB-to-bar mapping of every meter.
    static float dbToNormalised(float db, float minDb, float maxDb) noexcept;

    /// Palette colour of a bar position (clamped to 0..1, NaN counts as 0): GainReduction ramps
    /// 0xffc24b48 to 0xffff5451; Level (and any other value) goes green 0xff52dc73, yellow
    /// 0xffffd13f at 0.72, red 0xffff4d4f.
    static juce::Colour colourForNormalisedLevel(float level, SegmentedMeterStyle::Palette palette) noexcept;

    /// Left edge of a 2 px marker at a position 0..1 (clamped, NaN counts as 0) along a
    /// horizontal bar: one pixel left of the position, kept inside the bar where it fits.
    static int horizontalMarkerX(juce::Rectangle<int> bounds, float position) noexcept;

    /// A bar filling from left to right: segmentCount segments (at least 1, at most kMaxSegments),
    /// round(level x count) of them lit; level and peak are 0..1; a peak above 0.001 draws a 2 px
    /// marker. Nothing for empty bounds.
    static void paintHorizontal(juce::Graphics& g, juce::Rectangle<int> bounds, float level, int segmentCount,
                                float peak, const SegmentedMeterStyle& style);

    /// The same as a vertical bar filling from the bottom up, or from the top down when topDown is
    /// set.
    static void paintVertical(juce::Graphics& g, juce::Rectangle<int> bounds, float level, int segmentCount, float peak,
                              bool topDown, const SegmentedMeterStyle& style);
};

} // namespace tarvesh::ui_pro::controls
