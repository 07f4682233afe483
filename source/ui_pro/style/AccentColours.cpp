#include "ui_pro/style/AccentColours.h"

#include "ui_pro/style/StyleSheet.h"

#include <array>

namespace tarvesh::ui_pro::style
{
namespace
{

/// The accent roles of one lane's low, mid (= base) and high band.
struct LaneFamily
{
    AccentColorRole low;
    AccentColorRole mid;
    AccentColorRole high;
};

constexpr std::array<LaneFamily, 5> kLaneFamilies { {
    { AccentColorRole::Umber, AccentColorRole::Orange, AccentColorRole::Amber },      // Stereo
    { AccentColorRole::Lime, AccentColorRole::Green, AccentColorRole::Emerald },      // Left
    { AccentColorRole::Cyan, AccentColorRole::Blue, AccentColorRole::Indigo },        // Right
    { AccentColorRole::Violet, AccentColorRole::Orchid, AccentColorRole::Pink },      // Mid
    { AccentColorRole::Salmon, AccentColorRole::Coral, AccentColorRole::Vermilion },  // Side
} };

const LaneFamily& familyOf(SignalLaneRole lane)
{
    const auto index = static_cast<int>(lane);
    const bool known = index >= 1 && index < static_cast<int>(kLaneFamilies.size());
    return kLaneFamilies[static_cast<std::size_t>(known ? index : 0)];
}

} // namespace

juce::Colour accentColor(AccentColorRole role)
{
    const auto index = static_cast<int>(role);
    const bool inScale = index >= 0 && index < ColorScale::kSize;
    return colorScale().colours[static_cast<std::size_t>(inScale ? index : 0)];
}

juce::Colour laneBaseAccentColour(SignalLaneRole lane)
{
    return accentColor(familyOf(lane).mid);
}

juce::Colour laneBandAccentColour(SignalLaneRole lane, SignalBandRole band)
{
    const auto& family = familyOf(lane);
    switch (band)
    {
        case SignalBandRole::Low:
            return accentColor(family.low);
        case SignalBandRole::High:
            return accentColor(family.high);
        case SignalBandRole::Mid:
            break;
    }
    return accentColor(family.mid); // Mid and any value outside the enum
}

juce::Colour laneBandAccentColour(SignalLaneRole lane, int band)
{
    if (band <= 0)
        return laneBandAccentColour(lane, SignalBandRole::Low);
    if (band >= 2)
        return laneBandAccentColour(lane, SignalBandRole::High);
    return laneBandAccentColour(lane, SignalBandRole::Mid);
}

} // namespace tarvesh::ui_pro::style
