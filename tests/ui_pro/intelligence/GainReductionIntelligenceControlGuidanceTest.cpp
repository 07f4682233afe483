/*
 * Checks the profile records and the guidance text of GainReductionIntelligenceControl. A record
 * gives an RMS zone for the average gain reduction, a soft peak ceiling and a crest range. The
 * panel finds the active record by id, falling back to the first profile and then to a default
 * record. classifyBase places the measured average below (1), within (2) or above (3) that zone,
 * or returns 0 for an invalid measurement. The guidance sentence joins the zone phrase, a peak or
 * crest remark when one applies, and an ending chosen by the AUTO state.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

// A default-constructed record carries the neutral values the panel uses when its profile list is
// empty: empty id and name, and the "shared" scope.
TEST(GainReductionProfileSpec, DefaultRecordHoldsTheNeutralZone)
{
    const GainReductionProfileSpec spec;
    EXPECT_TRUE(spec.id.isEmpty());
    EXPECT_TRUE(spec.name.isEmpty());
    EXPECT_FLOAT_EQ(spec.rmsMinDb, 1.0f);
    EXPECT_FLOAT_EQ(spec.rmsMaxDb, 3.0f);
    EXPECT_FLOAT_EQ(spec.softPeakCeilingDb, 6.0f);
    EXPECT_FLOAT_EQ(spec.crestMinDb, 2.0f);
    EXPECT_FLOAT_EQ(spec.crestMaxDb, 6.0f);
    EXPECT_FLOAT_EQ(spec.defaultTargetDb, 3.0f);
    EXPECT_TRUE(spec.targetLabel.isEmpty());
    EXPECT_FALSE(spec.userEditable);
    EXPECT_EQ(spec.scope, juce::String("shared"));
}

// The factory list is compared field by field in menu order. Only Custom is user-editable, and
// every entry has the "shared" scope.
TEST(GainReductionIntelligenceGuidance, FactoryProfilesInMenuOrder)
{
    struct Row
    {
        const char* id;
        const char* name;
        float rmsMin, rmsMax, softPeak, crestMin, crestMax, target;
        const char* label;
        bool editable;
    };
    const Row expected[] {
        { "kick", "Kick", 2, 5, 9, 3, 7, 3, "Kick punch", false },
        { "snare", "Snare", 2, 6, 10, 3, 8, 3.5f, "Snare snap", false },
        { "drum_bus", "Drum Bus", 2, 5, 9, 3, 7, 3, "Drum Bus punch", false },
        { "bass", "Bass", 3, 7, 9, 1.5f, 5, 4, "Bass leveling", false },
        { "vocal", "Vocal", 3, 8, 10, 1.5f, 5, 4, "Vocal leveling", false },
        { "mix_bus", "Mix Bus", 1, 3, 5, 2, 6, 2, "Mix Bus glue", false },
        { "master", "Master", 0.5f, 2, 4, 2, 7, 1, "Master safe", false },
        { "custom", "Custom", 1, 3, 6, 2, 6, 3, "Custom", true },
    };
    // makeDefaultProfiles is static, so the list can be checked without a panel.
    const auto profiles = GainReductionIntelligenceControl::makeDefaultProfiles();
    ASSERT_EQ(profiles.size(), std::size(expected));
    for (size_t i = 0; i < profiles.size(); ++i)
    {
        const auto& p = profiles[i];
        const auto& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(p.id, juce::String(e.id));
        EXPECT_EQ(p.name, juce::String(e.name));
        EXPECT_EQ(p.rmsMinDb, e.rmsMin);
        EXPECT_EQ(p.rmsMaxDb, e.rmsMax);
        EXPECT_EQ(p.softPeakCeilingDb, e.softPeak);
        EXPECT_EQ(p.crestMinDb, e.crestMin);
        EXPECT_EQ(p.crestMaxDb, e.crestMax);
        EXPECT_EQ(p.defaultTargetDb, e.target);
        EXPECT_EQ(p.targetLabel, juce::String(e.label));
        EXPECT_EQ(p.userEditable, e.editable);
        EXPECT_EQ(p.scope, juce::String("shared"));
    }

    // A new panel starts with exactly this list and the drum bus active.
    const GainReductionIntelligenceControl panel;
    ASSERT_EQ(panel.profiles.size(), profiles.size());
    EXPECT_EQ(panel.activeProfileId, juce::String("drum_bus"));
    EXPECT_EQ(panel.getActiveProfileSpec().name, juce::String("Drum Bus"));
}

// The largest float and the smallest denormal count as finite; only the two infinities and NaN do
// not.
TEST(GainReductionIntelligenceGuidance, IsFiniteRejectsOnlyInfinitiesAndNaN)
{
    const float max = std::numeric_limits<float>::max();
    EXPECT_TRUE(GainReductionIntelligenceControl::isFinite(0.0f));
    EXPECT_TRUE(GainReductionIntelligenceControl::isFinite(max));
    EXPECT_TRUE(GainReductionIntelligenceControl::isFinite(-max));
    EXPECT_TRUE(GainReductionIntelligenceControl::isFinite(std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(GainReductionIntelligenceControl::isFinite(kInf));
    EXPECT_FALSE(GainReductionIntelligenceControl::isFinite(-kInf));
    EXPECT_FALSE(GainReductionIntelligenceControl::isFinite(kNaN));
}

// An id that matches no profile, including one that differs only in case, resolves to the first
// profile, kick. Once the list is emptied, a default record comes back.
TEST(GainReductionIntelligenceGuidance, ActiveProfileFallsBackToTheFirstThenToTheDefaultRecord)
{
    GainReductionIntelligenceControl panel;
    panel.activeProfileId = "vocal";
    EXPECT_EQ(panel.getActiveProfileSpec().id, juce::String("vocal"));

    panel.activeProfileId = "VOCAL"; // ids compare case-sensitively
    EXPECT_EQ(panel.getActiveProfileSpec().id, juce::String("kick"));

    panel.activeProfileId = "nothing";
    EXPECT_EQ(panel.getActiveProfileSpec().id, juce::String("kick"));

    panel.profiles.clear();
    const auto fallback = panel.getActiveProfileSpec();
    EXPECT_TRUE(fallback.id.isEmpty());
    EXPECT_TRUE(fallback.name.isEmpty());
    EXPECT_FLOAT_EQ(fallback.rmsMinDb, 1.0f);
    EXPECT_FLOAT_EQ(fallback.crestMaxDb, 6.0f);
    EXPECT_EQ(fallback.scope, juce::String("shared"));
}

// Crest is peak minus average: 6.5 - 2 = 4.5. The fields are then written directly to put the peak
// below the average, and the result is held at 0.
TEST(GainReductionIntelligenceGuidance, CrestIsPeakMinusAverageNeverBelowZero)
{
    GainReductionIntelligenceControl panel;
    panel.setMeasuredGainReduction(2.0f, 6.5f);
    EXPECT_FLOAT_EQ(panel.getCrestGainReductionDb(), 4.5f);
    panel.measuredGainReductionDb = 5.0f; // a peak below the average cannot come through the setter
    panel.peakGainReductionDb = 3.0f;
    EXPECT_FLOAT_EQ(panel.getCrestGainReductionDb(), 0.0f);
}

// For drum bus, whose zone is 2..5, averages of 2 and 5 count as within, 1.99 as below and 5.01 as
// above. A peak strictly over the soft ceiling adds "Peak GR high but acceptable." and then no
// crest remark: vocal at 1 and 12 has crest 11, over its maximum of 5, yet gets only the peak
// remark. Otherwise a crest under the minimum (drum bus at 3 and 5.9 gives 2.9) or over the
// maximum (snare at 1 and 9.5 gives 8.5) adds its remark, and a crest at either bound adds none.
TEST(GainReductionIntelligenceGuidance, ZoneClassAndSentence)
{
    struct Case
    {
        const char* name;
        std::optional<const char*> profileId; // none: an empty profile list
        float average;
        float peak;
        bool autoOn;
        int zone;
        const char* sentence;
    };
    const Case cases[] {
        { "drum bus example", "drum_bus", 4, 10, true, 2,
          "Within Drum Bus target zone. Peak GR high but acceptable. Threshold is following target GR." },
        { "master example", "master", 0.4f, 0.4f, false, 1,
          "Below Master target zone. Low crest: compression becoming flat. Target is visual guidance only." },
        { "zone low edge inside", "drum_bus", 2, 6, false, 2,
          "Within Drum Bus target zone. Target is visual guidance only." },
        { "zone high edge inside", "drum_bus", 5, 8, true, 2,
          "Within Drum Bus target zone. Threshold is following target GR." },
        { "just below the zone", "drum_bus", 1.99f, 5.99f, false, 1,
          "Below Drum Bus target zone. Target is visual guidance only." },
        { "just above the zone", "drum_bus", 5.01f, 9.0f, false, 3,
          "Above Drum Bus target zone. Target is visual guidance only." },
        { "peak at the ceiling, crest at its maximum", "drum_bus", 2, 9, false, 2,
          "Within Drum Bus target zone. Target is visual guidance only." },
        { "peak over the ceiling", "kick", 3, 9.5f, false, 2,
          "Within Kick target zone. Peak GR high but acceptable. Target is visual guidance only." },
        { "crest at its minimum", "drum_bus", 3, 6, false, 2,
          "Within Drum Bus target zone. Target is visual guidance only." },
        { "crest just under the minimum", "drum_bus", 3, 5.9f, false, 2,
          "Within Drum Bus target zone. Low crest: compression becoming flat. Target is visual guidance only." },
        { "crest over the maximum", "snare", 1, 9.5f, true, 1,
          "Below Snare target zone. Transient-heavy compression. Threshold is following target GR." },
        { "only the peak remark", "mix_bus", 8, 8.5f, false, 3,
          "Above Mix Bus target zone. Peak GR high but acceptable. Target is visual guidance only." },
        { "peak beats a wide crest", "vocal", 1, 12, true, 1,
          "Below Vocal target zone. Peak GR high but acceptable. Threshold is following target GR." },
        { "empty list, default record", std::nullopt, 2, 4, false, 2,
          "Within  target zone. Target is visual guidance only." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GainReductionIntelligenceControl panel;
        // An id selects its profile through setProfile. nullopt empties the list, so the default
        // record and its empty name are used, which leaves two spaces in "Within  target zone."
        if (c.profileId)
            panel.setProfile(*c.profileId);
        else
            panel.profiles.clear();
        panel.setAutoThresholdEnabled(c.autoOn);
        panel.setMeasuredGainReduction(c.average, c.peak);
        EXPECT_EQ(panel.classifyBase(), c.zone);
        EXPECT_EQ(panel.getGuidanceText(), juce::String::fromUTF8(c.sentence));
    }
}

// A NaN average after a valid reading gives zone 0, drops the qualifier and the AUTO ending, and
// leaves one fixed sentence for every profile and AUTO state tried.
TEST(GainReductionIntelligenceGuidance, InvalidMeasurementSaysOnlyThatNothingWasDetected)
{
    for (const bool autoOn : { false, true })
        for (const auto* id : { "drum_bus", "master", "custom" })
        {
            SCOPED_TRACE(id);
            GainReductionIntelligenceControl panel;
            panel.setProfile(id);
            panel.setAutoThresholdEnabled(autoOn);
            panel.setMeasuredGainReduction(4.0f, 12.0f);
            panel.setMeasuredGainReduction(kNaN, 12.0f);
            EXPECT_EQ(panel.classifyBase(), 0);
            EXPECT_TRUE(panel.qualifierGuidanceText().isEmpty());
            EXPECT_EQ(panel.primaryGuidanceText(), juce::String("No gain reduction detected yet."));
            EXPECT_EQ(panel.getGuidanceText(), juce::String("No gain reduction detected yet."));
        }

    // The measurement marked invalid keeps its numbers but is not judged.
    GainReductionIntelligenceControl panel;
    panel.setMeasuredGainReduction(4.0f, 12.0f);
    panel.setTelemetryValid(false);
    EXPECT_EQ(panel.getGuidanceText(), juce::String("No gain reduction detected yet."));
}

// The full text is the zone phrase, the qualifier and the ending, joined by single spaces. Here
// the crest, 4 - 3 = 1, is under the drum bus minimum of 3.
TEST(GainReductionIntelligenceGuidance, PartsOfTheSentenceJoinWithSingleSpaces)
{
    GainReductionIntelligenceControl panel;
    panel.setMeasuredGainReduction(3.0f, 4.0f); // crest 1 is under the drum bus minimum 3
    EXPECT_EQ(panel.primaryGuidanceText(), juce::String("Within Drum Bus target zone."));
    EXPECT_EQ(panel.qualifierGuidanceText(), juce::String("Low crest: compression becoming flat."));
    EXPECT_EQ(panel.getGuidanceText(), panel.primaryGuidanceText() + " " + panel.qualifierGuidanceText() +
                                           " Target is visual guidance only.");
}

} // namespace
} // namespace tarvesh::ui_pro
