/*
 * Turns the parameter tree's channel mode and band settings into what the editor shows: which
 * view, lane and lane colours each chart uses, which parameter id a band and lane read, and
 * whether the outer bands count as on. Band and lane indices are normalised the same way
 * everywhere here: band 0 or less is low, 2 or more high, anything else mid; lane 1 is B and any
 * other lane A. Crossover limits come from the parameter schema, with fixed fallbacks for ids that
 * have no schema row.
 */
#include "plugin/editor/EditorLaneViews.h"

#include "parameters/VrelParameterIds.h"
#include "parameters/VrelParameterSchema.h"
#include "plugin/editor/bindings/ParameterAccess.h"

#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using ViewMode = ui_pro::controls::LaneBandSelectorControl::ViewMode;
using ui_pro::style::SignalLaneRole;

/// The schema limit of a parameter, or `fallback` without its row.
float schemaLimit(std::string_view id, bool maximum, float fallback)
{
    const auto* spec = findVrelParameter(id);
    if (spec == nullptr)
        return fallback;
    return maximum ? spec->maxValue : spec->minValue;
}
} // namespace

int channelModeOf(juce::AudioProcessorValueTreeState& tree)
{
    // Read from the parameter itself: it holds a new value before any of its listeners run,
    // while the tree's raw value follows in one of those listeners, possibly after ours.
    const auto* parameter = rangedParameter(tree, param_ids::channelMode);
    if (parameter == nullptr)
        return kStereoLinkedMode;
    // convertFrom0to1 turns the normalised value back into the parameter's own range before
    // channelModeCode maps it to a mode.
    return channelModeCode(parameter->convertFrom0to1(parameter->getValue()));
}

std::string bandParameterId(int band, int lane, std::string_view name)
{
    // For example, bandParameterId(1, 0, "ratio") gives "vrel.band_mid_a.ratio", and band 7 with
    // lane 3 gives the "high" band on lane A.
    const char* bandName = band <= 0 ? "low" : (band >= 2 ? "high" : "mid");
    std::string id = "vrel.band_";
    id += bandName;
    id += lane == 1 ? "_b." : "_a.";
    id += name;
    return id;
}

float lowMidCrossoverMinimumHz()
{
    // Reads only the lane A crossover's schema row; 40 Hz applies when it has none.
    return schemaLimit(param_ids::crossoverALowMidHz, false, 40.0f);
}

float midHighCrossoverMaximumHz()
{
    return schemaLimit(param_ids::crossoverAMidHighHz, true, 8000.0f);
}

bool lowBandEnabledForLane(juce::AudioProcessorValueTreeState& tree, int lane)
{
    // The negated >= form also treats a NaN switch value as off.
    if (! (rawParameterValue(tree, param_ids::bandLowEnable, 0.0f) >= 0.5f))
        return false;
    const auto id = lane == 1 ? param_ids::crossoverBLowMidHz : param_ids::crossoverALowMidHz;
    const float minimum = schemaLimit(id, false, 40.0f);
    // A crossover parked within 0.5 Hz of its minimum turns the low band off: with a 40 Hz
    // minimum, 40.3 reads as off and 41 as on. The fallback passed is the minimum itself, so a
    // value the tree cannot give reads as off.
    return rawParameterValue(tree, id, minimum) > minimum + 0.5f;
}

bool highBandEnabledForLane(juce::AudioProcessorValueTreeState& tree, int lane)
{
    if (! (rawParameterValue(tree, param_ids::bandHighEnable, 0.0f) >= 0.5f))
        return false;
    const auto id = lane == 1 ? param_ids::crossoverBMidHighHz : param_ids::crossoverAMidHighHz;
    const float maximum = schemaLimit(id, true, 8000.0f);
    // Mirror of the low band: with an 8000 Hz maximum, 7999.6 reads as off and 7999 as on.
    return rawParameterValue(tree, id, maximum) < maximum - 0.5f;
}

juce::String channelWatermarkValue(ViewMode view)
{
    // The default branch catches any other enumerator value, which also shows "STEREO".
    switch (view)
    {
        case ViewMode::Left: return "LEFT";
        case ViewMode::Right: return "RIGHT";
        case ViewMode::LeftRight: return "L/R";
        case ViewMode::Mid: return "MID";
        case ViewMode::Side: return "SIDE";
        case ViewMode::MidSide: return "M/S";
        case ViewMode::Stereo:
        default: return "STEREO";
    }
}

ChartLaneView chartLaneView(int channelMode, int chartIndex)
{
    const bool second = chartIndex > 0;
    // While linked, both charts show Stereo on lane A whatever chartIndex is; any mode other than
    // linked and M/S, unknown codes included, gets Left/Right.
    if (channelMode == kStereoLinkedMode)
        return { ViewMode::Stereo, 0, SignalLaneRole::Stereo };
    if (channelMode == kMidSideMode)
        return second ? ChartLaneView{ ViewMode::Side, 1, SignalLaneRole::Side }
                      : ChartLaneView{ ViewMode::Mid, 0, SignalLaneRole::Mid };
    return second ? ChartLaneView{ ViewMode::Right, 1, SignalLaneRole::Right }
                  : ChartLaneView{ ViewMode::Left, 0, SignalLaneRole::Left };
}

ViewMode activeLaneView(int channelMode, int lane)
{
    if (channelMode == kStereoLinkedMode)
        return ViewMode::Stereo;
    if (channelMode == kMidSideMode)
        return lane == 1 ? ViewMode::Side : ViewMode::Mid;
    return lane == 1 ? ViewMode::Right : ViewMode::Left;
}

SignalLaneRole laneRoleOfView(ViewMode view, int lane)
{
    // Groups views by their integer values, so the result depends on the enumerator order of
    // ViewMode: values 1 to 3 take Left/Right colours, 4 to 6 Mid/Side, and every other value
    // Stereo.
    const auto value = static_cast<int>(view);
    if (value >= 1 && value <= 3)
        return lane == 1 ? SignalLaneRole::Right : SignalLaneRole::Left;
    if (value >= 4 && value <= 6)
        return lane == 1 ? SignalLaneRole::Side : SignalLaneRole::Mid;
    return SignalLaneRole::Stereo;
}

ui_pro::controls::LaneBandSelectorControl::BandMode selectorBandOf(int band)
{
    using BandMode = ui_pro::controls::LaneBandSelectorControl::BandMode;
    return band <= 0 ? BandMode::Low : (band >= 2 ? BandMode::High : BandMode::Mid);
}

ui_pro::controls::MultibandChartOverlay::Band overlayBandOf(int band)
{
    using Band = ui_pro::controls::MultibandChartOverlay::Band;
    return band <= 0 ? Band::Low : (band >= 2 ? Band::High : Band::Mid);
}

int bandIndexOf(ui_pro::controls::MultibandChartOverlay::Band band)
{
    using Band = ui_pro::controls::MultibandChartOverlay::Band;
    // The inverse of overlayBandOf for the three bands.
    return band == Band::Low ? 0 : (band == Band::High ? 2 : 1);
}
} // namespace tarvesh::dunmeresaucebuscomp
