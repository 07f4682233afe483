#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tarvesh::ui_pro
{

/// What healthy compression looks like for one kind of source: a target zone for the average gain
/// reduction, a soft ceiling for its peak and a range for the crest (peak minus average). All
/// amounts are positive dB of reduction. A plain value record, copied freely.
struct GainReductionProfileSpec
{
    juce::String id;                ///< stable key; user profiles begin with "user_"
    juce::String name;              ///< shown in the selector and inserted into the guidance
    float rmsMinDb = 1.0f;          ///< lower edge of the target zone (inside)
    float rmsMaxDb = 3.0f;          ///< upper edge of the target zone (inside)
    float softPeakCeilingDb = 6.0f; ///< a peak above it earns the peak remark
    float crestMinDb = 2.0f;        ///< a crest below it earns the low-crest remark
    float crestMaxDb = 6.0f;        ///< a crest above it earns the transient remark
    float defaultTargetDb = 3.0f;   ///< target stored with the profile; selecting one does not apply it
    juce::String targetLabel;       ///< descriptive label of the target, stored only
    bool userEditable = false;      ///< the "custom" factory profile and every user profile
    juce::String scope { "shared" };
};

/// True when the guidance rules can work with the profile: it has an id and a name, finite zone,
/// ceiling and crest edges, and neither range is inverted. The default target may hold any value.
inline bool isUsableProfile(const GainReductionProfileSpec& profile)
{
    if (profile.id.isEmpty() || profile.name.isEmpty())
        return false;
    for (const float edge : { profile.rmsMinDb, profile.rmsMaxDb, profile.softPeakCeilingDb, profile.crestMinDb,
                              profile.crestMaxDb })
        if (! std::isfinite(edge))
            return false;
    return profile.rmsMinDb <= profile.rmsMaxDb && profile.crestMinDb <= profile.crestMaxDb;
}

} // namespace tarvesh::ui_pro
