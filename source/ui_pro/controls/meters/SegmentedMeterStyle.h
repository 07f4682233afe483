#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace tarvesh::ui_pro::controls
{

/// Colours and switches of one segmented meter, filled field by field by its user and passed to
/// SegmentedMeterRenderer by const reference. The defaults are the values every meter of the
/// library shares (unlit, background and outline colours, lit alpha 0.9).
struct SegmentedMeterStyle
{
    /// Colour law of the lit segments.
    enum class Palette : std::int32_t
    {
        Level = 0,         ///< green through yellow to red; also any value other than 1
        GainReduction = 1, ///< a red ramp
    };

    Palette palette = Palette::Level;
    juce::Colour unlitColour { 0xff151b21 };      ///< segments above the level
    juce::Colour backgroundColour { 0xff070b0f }; ///< behind the bar when drawBackground is set
    juce::Colour outlineColour { 0xff1e252c };    ///< 1 px outline when drawOutline is set
    juce::Colour peakColour { 0xffffffff };       ///< peak marker, always drawn at alpha 0.95
    float litAlpha = 0.9f;                        ///< alpha of the lit segments' palette colour
    float glossAlpha = 0.0f;                      ///< white gloss strip on lit segments; 0 or less: none
    bool drawBackground = false;
    bool drawOutline = false;
};

} // namespace tarvesh::ui_pro::controls
