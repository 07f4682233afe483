// The profile model of GainReductionIntelligenceControl: the factory profiles, the active-profile
// lookup and the guidance sentence built from the measurement.
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include <cmath>
#include <limits>

namespace tarvesh::ui_pro
{
namespace
{

GainReductionProfileSpec factoryProfile(const char* id, const char* name, float rmsMinDb, float rmsMaxDb,
                                        float softPeakCeilingDb, float crestMinDb, float crestMaxDb,
                                        float defaultTargetDb, const char* targetLabel, bool userEditable)
{
    GainReductionProfileSpec spec;
    spec.id = id;
    spec.name = name;
    spec.rmsMinDb = rmsMinDb;
    spec.rmsMaxDb = rmsMaxDb;
    spec.softPeakCeilingDb = softPeakCeilingDb;
    spec.crestMinDb = crestMinDb;
    spec.crestMaxDb = crestMaxDb;
    spec.defaultTargetDb = defaultTargetDb;
    spec.targetLabel = targetLabel;
    spec.userEditable = userEditable;
    return spec;
}

} // namespace

// Eight profiles, of which only "custom" is user-editable; "kick" comes first, so
// getActiveProfileSpec falls back to it when the active id matches none of them.
std::vector<GainReductionProfileSpec> GainReductionIntelligenceControl::makeDefaultProfiles()
{
    return {
        factoryProfile("kick", "Kick", 2.0f, 5.0f, 9.0f, 3.0f, 7.0f, 3.0f, "Kick punch", false),
        factoryProfile("snare", "Snare", 2.0f, 6.0f, 10.0f, 3.0f, 8.0f, 3.5f, "Snare snap", false),
        factoryProfile("drum_bus", "Drum Bus", 2.0f, 5.0f, 9.0f, 3.0f, 7.0f, 3.0f, "Drum Bus punch", false),
        factoryProfile("bass", "Bass", 3.0f, 7.0f, 9.0f, 1.5f, 5.0f, 4.0f, "Bass leveling", false),
        factoryProfile("vocal", "Vocal", 3.0f, 8.0f, 10.0f, 1.5f, 5.0f, 4.0f, "Vocal leveling", false),
        factoryProfile("mix_bus", "Mix Bus", 1.0f, 3.0f, 5.0f, 2.0f, 6.0f, 2.0f, "Mix Bus glue", false),
        factoryProfile("master", "Master", 0.5f, 2.0f, 4.0f, 2.0f, 7.0f, 1.0f, "Master safe", false),
        factoryProfile("custom", "Custom", 1.0f, 3.0f, 6.0f, 2.0f, 6.0f, 3.0f, "Custom", true),
    };
}

// NaN fails the comparison and an infinity exceeds the largest float, so both count as not finite.
bool GainReductionIntelligenceControl::isFinite(float value) noexcept
{
    return std::abs(value) <= std::numeric_limits<float>::max();
}

// The first profile with a matching id wins, so a duplicate id later in the list is never
// returned; an unknown id yields the first profile, and an empty list a default-constructed spec.
GainReductionProfileSpec GainReductionIntelligenceControl::getActiveProfileSpec() const
{
    for (const auto& profile : profiles)
        if (profile.id == activeProfileId)
            return profile;
    if (! profiles.empty())
        return profiles.front();
    return {};
}

float GainReductionIntelligenceControl::getCrestGainReductionDb() const
{
    // Peak minus measured: peak 6 dB over measured 4 dB gives 2 dB; a peak below the measured
    // value, or a NaN result, is reported as 0.
    const float crest = peakGainReductionDb - measuredGainReductionDb;
    return crest > 0.0f ? crest : 0.0f;
}

// Returns 0 without telemetry, 1 below the active profile's zone, 2 inside it and 3 above it; a
// NaN measurement fails both tests and lands on 3.
int GainReductionIntelligenceControl::classifyBase() const
{
    if (! telemetryValid)
        return 0;
    const auto profile = getActiveProfileSpec();
    if (measuredGainReductionDb < profile.rmsMinDb)
        return 1;
    // With Kick's zone of 2 to 5 dB, a measured 5.0 dB is still 2.
    if (measuredGainReductionDb <= profile.rmsMaxDb)
        return 2; // both edges of the zone count as inside
    return 3;
}

juce::String GainReductionIntelligenceControl::primaryGuidanceText() const
{
    const auto name = getActiveProfileSpec().name;
    switch (classifyBase())
    {
        case 1:
            return "Below " + name + " target zone.";
        case 2:
            return "Within " + name + " target zone.";
        case 3:
            return "Above " + name + " target zone.";
        // Also reached for 0, the no-telemetry case.
        default:
            return "No gain reduction detected yet.";
    }
}

juce::String GainReductionIntelligenceControl::qualifierGuidanceText() const
{
    if (! telemetryValid)
        return {};

    // Only the first remark that applies is given: a high peak outweighs the crest.
    const auto profile = getActiveProfileSpec();
    const float crest = getCrestGainReductionDb();
    // With Kick, a 10 dB peak is over its 9 dB ceiling and is reported even if the crest is also
    // out of range.
    if (peakGainReductionDb > profile.softPeakCeilingDb)
        return "Peak GR high but acceptable.";
    // A peak below the measured value floors the crest at 0, which falls under any positive
    // crestMinDb.
    if (crest < profile.crestMinDb)
        return "Low crest: compression becoming flat.";
    if (crest > profile.crestMaxDb)
        return "Transient-heavy compression.";
    return {};
}

// Without telemetry only the primary sentence is returned; otherwise it reads, for example,
// "Within Kick target zone. Threshold is following target GR."
juce::String GainReductionIntelligenceControl::getGuidanceText() const
{
    auto text = primaryGuidanceText();
    const auto qualifier = qualifierGuidanceText();
    if (qualifier.isNotEmpty())
        text << " " << qualifier;
    if (telemetryValid)
        text << (autoThresholdEnabled ? " Threshold is following target GR." : " Target is visual guidance only.");
    return text;
}

} // namespace tarvesh::ui_pro
