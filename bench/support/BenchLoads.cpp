#include "support/BenchLoads.h"

#include "parameters/VrelFactoryPresets.h"

#include <stdexcept>
#include <string_view>

namespace tarvesh::dunmeresaucebuscomp::bench
{
namespace
{
constexpr float kAboveEveryPeakDb = 10.0f;
constexpr float kWellIntoTheProgrammeDb = -30.0f;

const detail::FactoryPreset& presetNamed(std::string_view name)
{
    for (const detail::FactoryPreset& preset : detail::kFactoryPresets)
        if (preset.name == name)
            return preset;
    throw std::runtime_error("no factory preset of that name");
}

void setEveryBandThreshold(VrelParameters& p, float thresholdDb) noexcept
{
    for (VrelBandParameters& band : p.bands)
        band.thresholdDb = thresholdDb;
}
} // namespace

const char* loadName(Load load) noexcept
{
    switch (load)
    {
        case Load::MixBusGlue: return "MixBusGlue";
        case Load::ParallelDrumSmash: return "ParallelDrumSmash";
        case Load::BelowThreshold: return "BelowThreshold";
        case Load::Silence: return "Silence";
        case Load::GlueAtMinus30Db: return "GlueAtMinus30dB";
    }
    return "?";
}

const char* channelModeName(std::int32_t channelMode) noexcept
{
    switch (channelMode)
    {
        case 0: return "Linked";
        case 1: return "LeftRight";
        case 2: return "MidSide";
        default: return "?";
    }
}

VrelParameters snapshotOf(const Scenario& s)
{
    VrelParameters p = makeDefaultVrelParameters();
    if (s.load == Load::MixBusGlue || s.load == Load::GlueAtMinus30Db)
        p = detail::makeFactoryPresetParameters(presetNamed("Mix Bus Glue"));
    if (s.load == Load::ParallelDrumSmash)
        p = detail::makeFactoryPresetParameters(presetNamed("Parallel Drum Smash"));
    if (s.load == Load::BelowThreshold)
        setEveryBandThreshold(p, kAboveEveryPeakDb);
    if (s.load == Load::GlueAtMinus30Db)
        setEveryBandThreshold(p, kWellIntoTheProgrammeDb);
    p.channelMode = s.channelMode;
    p.bandLowEnable = s.threeBands ? 1 : 0;
    p.bandHighEnable = s.threeBands ? 1 : 0;
    return p;
}
} // namespace tarvesh::dunmeresaucebuscomp::bench
