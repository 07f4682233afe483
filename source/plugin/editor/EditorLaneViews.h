#pragma once

#include "plugin/ChannelModeCode.h"
#include "ui_pro/controls/chart/MultibandChartOverlay.h"
#include "ui_pro/controls/inputs/LaneBandSelectorControl.h"
#include "ui_pro/style/SignalLaneRole.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <string_view>

// How the editor reads the channel mode and the lanes from the parameters, and which view, lane
// and colours each display shows for them. Pure reads of the parameter tree; message thread.
namespace tarvesh::dunmeresaucebuscomp
{
/// The channel modes as the editor reads them.
inline constexpr int kStereoLinkedMode = 0;
inline constexpr int kLeftRightMode = 1;
inline constexpr int kMidSideMode = 2;

/// The rounded "vrel.channel_mode"; Stereo Linked when the tree has none.
int channelModeOf(juce::AudioProcessorValueTreeState& tree);

/// "vrel.band_<low|mid|high>_<a|b>.<name>": band 0 or less low, 2 or more high, else mid; lane 1
/// B, anything else A.
std::string bandParameterId(int band, int lane, std::string_view name);

/// Whether the low band is on for a lane (1 B, anything else A): the shared switch is on and
/// the lane's low/mid crossover lies above its parameter minimum + 0.5 Hz.
bool lowBandEnabledForLane(juce::AudioProcessorValueTreeState& tree, int lane);
/// The mirror for the high band: its switch, and the mid/high crossover below its maximum - 0.5.
bool highBandEnabledForLane(juce::AudioProcessorValueTreeState& tree, int lane);

/// The parameter minimum of the low/mid crossovers and maximum of the mid/high crossovers (40
/// and 8000 Hz without a schema row).
float lowMidCrossoverMinimumHz();
float midHighCrossoverMaximumHz();

/// The chart watermark's value for a view: "LEFT", "RIGHT", "L/R", "MID", "SIDE", "M/S", else
/// "STEREO".
juce::String channelWatermarkValue(ui_pro::controls::LaneBandSelectorControl::ViewMode view);

/// What one chart shows: its view, the lane whose parameters and levels it reads, and the
/// colours of that lane.
struct ChartLaneView
{
    ui_pro::controls::LaneBandSelectorControl::ViewMode view;
    int lane;
    ui_pro::style::SignalLaneRole role;
};
/// Chart 0 or 1 in a channel mode: both Stereo lane A while linked, else Left/Right or Mid/Side
/// with lanes A and B.
ChartLaneView chartLaneView(int channelMode, int chartIndex);

/// The view of the active lane: Stereo while linked; Mid/Side in M/S, Left/Right otherwise, the
/// second of each for lane 1.
ui_pro::controls::LaneBandSelectorControl::ViewMode activeLaneView(int channelMode, int lane);
/// The lane colours of a view: Stereo outside 1..6; Left/Right for views 1..3 and Mid/Side for
/// 4..6, the second of each for lane 1.
ui_pro::style::SignalLaneRole laneRoleOfView(ui_pro::controls::LaneBandSelectorControl::ViewMode view, int lane);

/// The selector's band and the overlay's band of a band index: 0 or less low, 2 or more high.
ui_pro::controls::LaneBandSelectorControl::BandMode selectorBandOf(int band);
ui_pro::controls::MultibandChartOverlay::Band overlayBandOf(int band);
/// The band index of an overlay band: Low 0, High 2, anything else 1.
int bandIndexOf(ui_pro::controls::MultibandChartOverlay::Band band);
} // namespace tarvesh::dunmeresaucebuscomp
