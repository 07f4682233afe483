/*
 * Unit tests for the state of GainReductionIntelligenceControl outside its menu: construction
 * defaults, and how setConfig, setProfile, setProfiles, setMeasuredGainReduction,
 * setTargetGainReduction and the flag setters sanitize their input. They also check when each of
 * these repaints or fires a callback. CountingPanel checks that these owner-facing setters fire no
 * callbacks, while the trigger methods report only real changes. RepaintCounter shows that calls
 * which change nothing request no repaint. Non-finite inputs come from kNaN and kInf, and
 * kFloatMax probes overflow.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

// Used to build a display range whose span overflows, and measurements at the float limit.
constexpr float kFloatMax = std::numeric_limits<float>::max();

/// A panel whose seven callbacks count how often they fired.
struct CountingPanel
{
    // Every callback increments the same counter, so any firing at all shows up as a non-zero
    // count.
    CountingPanel()
    {
        panel.onProfileChanged = [this](juce::String) { ++callbacks; };
        panel.onUserProfileSaved = [this](const GainReductionProfileSpec&) { ++callbacks; };
        panel.onUserProfileDeleted = [this](juce::String) { ++callbacks; };
        panel.onTargetGestureBegin = [this] { ++callbacks; };
        panel.onTargetGainReductionChanged = [this](float) { ++callbacks; };
        panel.onTargetGestureEnd = [this] { ++callbacks; };
        panel.onAutoThresholdEnabledChanged = [this](bool) { ++callbacks; };
    }

    GainReductionIntelligenceControl panel;
    int callbacks = 0;
};

// Only id and name are set; the other fields keep their defaults, which pass the usability filter
// in setProfiles (profile "a" survives below).
GainReductionProfileSpec profile(const char* id, const char* name)
{
    GainReductionProfileSpec spec;
    spec.id = id;
    spec.name = name;
    return spec;
}

TEST(GainReductionIntelligenceControl, NewPanelState)
{
    GainReductionIntelligenceControl panel;
    // 520 x 210 equals the canonical bounds of the default layout 1.
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 520, 210));
    EXPECT_EQ(panel.title, juce::String("GR INTELLIGENCE"));
    EXPECT_EQ(panel.accentColour, juce::Colour(0xfff67f2d));
    EXPECT_EQ(panel.titleInset, 23);
    EXPECT_EQ(panel.titleTopOffset, 5);
    EXPECT_EQ(panel.titleHeight, 30);
    EXPECT_FLOAT_EQ(panel.titleFontHeight, 13.0f);
    EXPECT_EQ(panel.contentPadding, 18);

    // The field order is layout, display minimum, display maximum, then four flags.
    const GainReductionIntelligenceConfig expectedConfig { 1, 0.0f, 12.0f, true, false, true, true };
    EXPECT_TRUE(panel.config == expectedConfig);
    EXPECT_EQ(panel.profiles.size(), 8u);
    EXPECT_EQ(panel.activeProfileId, juce::String("drum_bus"));
    EXPECT_FLOAT_EQ(panel.measuredGainReductionDb, 0.0f);
    EXPECT_FLOAT_EQ(panel.peakGainReductionDb, 0.0f);
    EXPECT_FALSE(panel.telemetryValid);
    // The default target is 3 dB, inside the default 0..12 range.
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 3.0f);
    EXPECT_FALSE(panel.autoThresholdEnabled);
    EXPECT_FALSE(panel.readOnly);
    EXPECT_FALSE(panel.targetDragActive);
    EXPECT_FALSE(panel.profileEditorVisible);
    EXPECT_FALSE(panel.profileDeleteConfirmationVisible);

    // Unlike its base frame, the panel takes clicks for itself and its children.
    bool self = false;
    bool children = false;
    // getInterceptsMouseClicks writes its results through these two out-parameters.
    panel.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
    EXPECT_TRUE(panel.getWantsKeyboardFocus());
    EXPECT_EQ(panel.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));

    EXPECT_EQ(panel.targetValueEditor.getParentComponent(), &panel);
    EXPECT_FALSE(panel.targetValueEditor.isVisible());
    EXPECT_EQ(panel.getNumChildComponents(), 8); // the value editor and the seven profile fields
    EXPECT_FALSE(panel.profileEditorCreatesNew);
    EXPECT_TRUE(panel.profileBeingEdited.id.isEmpty());
    EXPECT_TRUE(panel.profilePendingDeletion.id.isEmpty());
}

TEST(GainReductionIntelligenceControl, TargetValueEditorSetUp)
{
    GainReductionIntelligenceControl panel;
    auto& editor = panel.targetValueEditor;
    EXPECT_FALSE(editor.isMultiLine());
    EXPECT_FALSE(editor.getReturnKeyStartsNewLine());
    EXPECT_EQ(editor.getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_EQ(editor.findColour(juce::TextEditor::backgroundColourId), juce::Colour(0xff0e1217).withAlpha(0.98f));
    EXPECT_EQ(editor.findColour(juce::TextEditor::textColourId), juce::Colour(0xfff2f4f6));
    EXPECT_EQ(editor.findColour(juce::TextEditor::outlineColourId), juce::Colour(0xfff67f2d));
    EXPECT_EQ(editor.findColour(juce::TextEditor::focusedOutlineColourId), juce::Colour(0xfff67f2d));
    EXPECT_EQ(editor.findColour(juce::TextEditor::highlightColourId), juce::Colour(0xfff67f2d).withAlpha(0.32f));
}

TEST(GainReductionIntelligenceControl, AccentColourReachesTheFrameAndTheEditorAndAlwaysRepaints)
{
    GainReductionIntelligenceControl panel;
    uitest::RepaintCounter repaints(panel);
    const juce::Colour cyan { 0xff20c7d8 };
    // The same colour is set twice, and at least two repaints show there is no "unchanged"
    // shortcut here, unlike in the other setters.
    panel.setAccentColour(cyan);
    panel.setAccentColour(cyan);
    EXPECT_GE(repaints.count(), 2);
    EXPECT_EQ(panel.accentColour, cyan);
    EXPECT_EQ(panel.targetValueEditor.findColour(juce::TextEditor::outlineColourId), cyan);
    EXPECT_EQ(panel.targetValueEditor.findColour(juce::TextEditor::focusedOutlineColourId), cyan);
    EXPECT_EQ(panel.targetValueEditor.findColour(juce::TextEditor::highlightColourId), cyan.withAlpha(0.32f));
}

TEST(GainReductionIntelligenceControl, CanonicalBoundsFollowTheLayout)
{
    struct Case
    {
        int layout;
        juce::Rectangle<int> expected;
    };
    // Layouts 0, 1 and 2 have heights 252, 210 and 92. Unknown layouts such as 3 and -1 fall back
    // to 210, like layout 1.
    const Case cases[] { { 0, { 0, 0, 520, 252 } }, { 1, { 0, 0, 520, 210 } },  { 2, { 0, 0, 520, 92 } },
                         { 3, { 0, 0, 520, 210 } }, { -1, { 0, 0, 520, 210 } } };
    GainReductionIntelligenceControl panel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layout);
        auto config = panel.config;
        config.layout = c.layout;
        panel.setConfig(config);
        EXPECT_EQ(panel.getCanonicalBounds(), c.expected);
        EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 520, 210)); // the owner sizes the panel
    }
}

TEST(GainReductionIntelligenceControl, SetConfigFallsBackToTwelveDecibelsForUnusableRanges)
{
    struct Case
    {
        const char* name;
        float min;
        float max;
        float expectedMin;
        float expectedMax;
    };
    // 0..12 replaces any range where min >= max, either edge is not finite, or max - min
    // overflows. For example, -kFloatMax..kFloatMax has a span of 2 x kFloatMax, which is infinite
    // and is rejected, while 0..kFloatMax has a finite span and is kept.
    const Case cases[] {
        { "usable", -6.0f, 24.0f, -6.0f, 24.0f },
        { "inverted", 12.0f, 0.0f, 0.0f, 12.0f },
        { "empty", 5.0f, 5.0f, 0.0f, 12.0f },
        { "NaN minimum", kNaN, 12.0f, 0.0f, 12.0f },
        { "NaN maximum", 0.0f, kNaN, 0.0f, 12.0f },
        { "infinite maximum", 0.0f, kInf, 0.0f, 12.0f },
        { "span beyond a float", -kFloatMax, kFloatMax, 0.0f, 12.0f },
        { "huge but finite span", 0.0f, kFloatMax, 0.0f, kFloatMax },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GainReductionIntelligenceControl panel;
        GainReductionIntelligenceConfig config;
        config.layout = 0;
        config.displayMinDb = c.min;
        config.displayMaxDb = c.max;
        panel.setConfig(config);
        EXPECT_EQ(panel.config.displayMinDb, c.expectedMin);
        EXPECT_EQ(panel.config.displayMaxDb, c.expectedMax);
        // Replacing the range leaves the other fields as given.
        EXPECT_EQ(panel.config.layout, 0);
    }
}

TEST(GainReductionIntelligenceControl, SetConfigRetitlesAndClampsTheTargetWithoutCallbacks)
{
    CountingPanel f;
    auto& panel = f.panel;
    // 10 dB fits the default 0..12 range.
    panel.setTargetGainReduction(10.0f);

    GainReductionIntelligenceConfig full { 0, 0.0f, 6.0f, true, true, true, true };
    // Layout 0 gives the long title at 17 px, and the 0..6 range pulls the 10 dB target down to 6.
    panel.setConfig(full);
    EXPECT_EQ(panel.title, juce::String("GAIN REDUCTION INTELLIGENCE"));
    EXPECT_FLOAT_EQ(panel.titleFontHeight, 17.0f);
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 6.0f);

    GainReductionIntelligenceConfig meterOnly { 2, 8.0f, 20.0f, false, false, false, false };
    // Layout 2 with an 8..20 range lifts the 6 dB target up to the new lower edge, 8, and restores
    // the short title.
    panel.setConfig(meterOnly);
    EXPECT_EQ(panel.title, juce::String("GR INTELLIGENCE"));
    EXPECT_FLOAT_EQ(panel.titleFontHeight, 13.0f);
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 8.0f);
    EXPECT_TRUE(panel.config == meterOnly);
    // No clamp made by setConfig raised onTargetGainReductionChanged.
    EXPECT_EQ(f.callbacks, 0);
}

TEST(GainReductionIntelligenceControl, SetConfigWithTheCurrentValuesDoesNothing)
{
    GainReductionIntelligenceControl panel;
    GainReductionIntelligenceConfig config { 1, 0.0f, 12.0f, true, true, true, true };
    panel.setConfig(config);
    uitest::RepaintCounter repaints(panel);

    // Comparison happens after sanitizing, so both an identical config and an inverted one that
    // falls back to the current 0..12 range cause no repaint.
    panel.setConfig(config);
    GainReductionIntelligenceConfig inverted = config;
    inverted.displayMinDb = 12.0f;
    inverted.displayMaxDb = 0.0f; // falls back to 0..12, the current range
    panel.setConfig(inverted);
    EXPECT_EQ(repaints.count(), 0);

    config.showGuidance = false;
    panel.setConfig(config);
    EXPECT_GE(repaints.count(), 1);
}

TEST(GainReductionIntelligenceControl, SetProfileKeepsTheActiveOneForUnknownIdsAndNeverCallsBack)
{
    CountingPanel f;
    auto& panel = f.panel;
    uitest::RepaintCounter repaints(panel);

    // The unknown and empty ids are ignored, and drum_bus is already active, so none of these
    // calls repaints.
    panel.setProfile("unknown");
    panel.setProfile("");
    panel.setProfile("drum_bus");
    EXPECT_EQ(panel.activeProfileId, juce::String("drum_bus"));
    EXPECT_EQ(repaints.count(), 0);

    panel.setTargetGainReduction(4.5f);
    repaints.reset();
    // Only a real switch repaints, and only once.
    panel.setProfile("vocal");
    EXPECT_EQ(panel.activeProfileId, juce::String("vocal"));
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 4.5f); // the profile's own target is not applied
    EXPECT_EQ(f.callbacks, 0);
}

TEST(GainReductionIntelligenceControl, TriggerProfileSelectionReportsOnlyAChange)
{
    GainReductionIntelligenceControl panel;
    std::vector<juce::String> reported;
    panel.onProfileChanged = [&reported](juce::String id) { reported.push_back(id); };

    // drum_bus is already active, unknown is ignored and the second master changes nothing, so
    // exactly one report is made.
    panel.triggerProfileSelection("drum_bus");
    panel.triggerProfileSelection("unknown");
    panel.triggerProfileSelection("master");
    panel.triggerProfileSelection("master");
    EXPECT_EQ(reported, std::vector<juce::String>({ "master" }));
    EXPECT_EQ(panel.activeProfileId, juce::String("master"));
}

TEST(GainReductionIntelligenceControl, SetProfilesDropsUnusableEntriesAndKeepsTheOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(GainReductionProfileSpec&)> spoil;
    };
    // Each spoiler makes one entry unusable: an empty id or name, a non-finite zone, ceiling or
    // crest edge, or a minimum above its maximum.
    const std::vector<Case> spoilers {
        { "empty id", [](auto& p) { p.id = ""; } },
        { "empty name", [](auto& p) { p.name = ""; } },
        { "NaN zone minimum", [](auto& p) { p.rmsMinDb = kNaN; } },
        { "infinite zone maximum", [](auto& p) { p.rmsMaxDb = kInf; } },
        { "infinite ceiling", [](auto& p) { p.softPeakCeilingDb = -kInf; } },
        { "NaN crest minimum", [](auto& p) { p.crestMinDb = kNaN; } },
        { "NaN crest maximum", [](auto& p) { p.crestMaxDb = kNaN; } },
        { "inverted zone", [](auto& p) { p.rmsMinDb = 4.0f; p.rmsMaxDb = 3.0f; } },
        { "inverted crest", [](auto& p) { p.crestMinDb = 7.0f; p.crestMaxDb = 6.0f; } },
    };
    for (const auto& s : spoilers)
    {
        SCOPED_TRACE(s.name);
        auto bad = profile("bad", "Bad");
        s.spoil(bad);
        auto odd = profile("odd", "Odd"); // any default target is fine
        // A NaN default target does not disqualify a profile, and zone edges of 4..4 are accepted.
        odd.defaultTargetDb = kNaN;
        odd.rmsMinDb = odd.rmsMaxDb = 4.0f; // equal edges are usable

        CountingPanel f;
        // master is active before the swap. The new list holds another "master", so the id is kept
        // and the spec is read from the new entry, "Mine".
        f.panel.setProfile("master");
        // The bad entry is dropped from the middle, and the rest keep their relative order.
        f.panel.setProfiles({ profile("a", "A"), bad, odd, profile("master", "Mine") });
        ASSERT_EQ(f.panel.profiles.size(), 3u);
        EXPECT_EQ(f.panel.profiles[0].id, juce::String("a"));
        EXPECT_EQ(f.panel.profiles[1].id, juce::String("odd"));
        EXPECT_EQ(f.panel.profiles[2].id, juce::String("master"));
        EXPECT_EQ(f.panel.activeProfileId, juce::String("master"));
        EXPECT_EQ(f.panel.getActiveProfileSpec().name, juce::String("Mine"));
        EXPECT_EQ(f.callbacks, 0);
    }
}

TEST(GainReductionIntelligenceControl, SetProfilesIgnoresEmptyAndWhollyUnusableListsAndMovesALostActiveId)
{
    CountingPanel f;
    auto& panel = f.panel;
    uitest::RepaintCounter repaints(panel);

    // An empty list, and a list where every entry is unusable, both leave the eight factory
    // profiles, the active id and the display untouched.
    panel.setProfiles({});
    auto bad = profile("bad", "Bad");
    bad.crestMaxDb = kNaN;
    // Each entry here is unusable: one has a NaN crest maximum and the other an empty id.
    panel.setProfiles({ bad, profile("", "No id") });
    EXPECT_EQ(panel.profiles.size(), 8u);
    EXPECT_EQ(panel.activeProfileId, juce::String("drum_bus"));
    EXPECT_EQ(repaints.count(), 0);

    // drum_bus is missing from the new list, so the active id moves to the first entry with one
    // repaint and no onProfileChanged.
    panel.setProfiles({ profile("first", "First"), profile("second", "Second") });
    EXPECT_EQ(panel.profiles.size(), 2u);
    EXPECT_EQ(panel.activeProfileId, juce::String("first"));
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(f.callbacks, 0);
}

TEST(GainReductionIntelligenceControl, SetMeasuredGainReductionSanitizes)
{
    struct Case
    {
        const char* name;
        float value;
        float peak;
        bool valid;
        float average;
        float heldPeak;
    };
    // A non-finite value or peak marks the telemetry invalid and zeroes both numbers. Negatives
    // clamp to 0, and the peak is raised to at least the average: (2, 1) gives 2 / 2, and (-1, 4)
    // gives 0 / 4.
    const Case cases[] {
        { "plain", 3.0f, 5.0f, true, 3.0f, 5.0f },
        { "negatives", -2.0f, -5.0f, true, 0.0f, 0.0f },
        { "peak below the average", 2.0f, 1.0f, true, 2.0f, 2.0f },
        { "negative value, positive peak", -1.0f, 4.0f, true, 0.0f, 4.0f },
        { "NaN value", kNaN, 4.0f, false, 0.0f, 0.0f },
        { "infinite peak", 3.0f, kInf, false, 0.0f, 0.0f },
        { "huge", kFloatMax, kFloatMax, true, kFloatMax, kFloatMax },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GainReductionIntelligenceControl panel;
        // A prior valid 6 / 7 reading shows that each case overwrites old values, and that invalid
        // input also zeroes them.
        panel.setMeasuredGainReduction(6.0f, 7.0f);
        panel.setMeasuredGainReduction(c.value, c.peak);
        EXPECT_EQ(panel.telemetryValid, c.valid);
        EXPECT_FLOAT_EQ(panel.measuredGainReductionDb, c.average);
        EXPECT_FLOAT_EQ(panel.peakGainReductionDb, c.heldPeak);
    }
}

TEST(GainReductionIntelligenceControl, MeasurementRepaintsOnlyWhenATenthOfADecibelChanges)
{
    struct Step
    {
        const char* name;
        float value;
        float peak;
        int repaints;
    };
    // A repaint happens only when either value changes at one decimal place, or validity changes.
    // 2.01 and 2.04 both show 2.0, while 2.06 shows 2.1. In the last step, -1 clamps to 0, which
    // matches the 0.0 already shown.
    const Step steps[] {
        { "first measurement", 2.01f, 6.0f, 1 },
        { "2.01 to 2.04 shows the same 2.0", 2.04f, 6.0f, 0 },
        { "2.04 to 2.06 shows 2.1", 2.06f, 6.0f, 1 },
        { "peak within its tenth", 2.06f, 6.04f, 0 },
        { "peak to the next tenth", 2.06f, 6.06f, 1 },
        { "invalid", kNaN, 6.0f, 1 },
        { "invalid again", kNaN, kNaN, 0 },
        { "valid zero after invalid", 0.0f, 0.0f, 1 },
        { "same zero", -1.0f, -1.0f, 0 },
    };
    GainReductionIntelligenceControl panel;
    uitest::RepaintCounter repaints(panel);
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        repaints.reset();
        panel.setMeasuredGainReduction(s.value, s.peak);
        EXPECT_EQ(repaints.count(), s.repaints);
    }

    // Values below the shown resolution are still stored.
    panel.setMeasuredGainReduction(2.01f, 6.0f);
    panel.setMeasuredGainReduction(2.04f, 6.0f);
    EXPECT_FLOAT_EQ(panel.measuredGainReductionDb, 2.04f);
}

TEST(GainReductionIntelligenceControl, InvalidMeasurementOnAFreshPanelDoesNothing)
{
    GainReductionIntelligenceControl panel;
    uitest::RepaintCounter repaints(panel);
    // A fresh panel is already invalid with zeros, so an invalid reading changes nothing.
    panel.setMeasuredGainReduction(kNaN, kNaN);
    EXPECT_EQ(repaints.count(), 0);
    EXPECT_FALSE(panel.telemetryValid);
}

TEST(GainReductionIntelligenceControl, FlagSettersRepaintOnlyOnChange)
{
    CountingPanel f;
    auto& panel = f.panel;
    uitest::RepaintCounter repaints(panel);

    // Each flag already holds false.
    panel.setTelemetryValid(false);
    panel.setAutoThresholdEnabled(false);
    panel.setReadOnly(false);
    EXPECT_EQ(repaints.count(), 0);

    panel.setTelemetryValid(true);
    panel.setTelemetryValid(true);
    panel.setAutoThresholdEnabled(true);
    panel.setAutoThresholdEnabled(true);
    panel.setReadOnly(true);
    panel.setReadOnly(true);
    // One repaint for each of the three real changes; the repeated calls add none.
    EXPECT_EQ(repaints.count(), 3);
    EXPECT_TRUE(panel.telemetryValid);
    EXPECT_TRUE(panel.autoThresholdEnabled);
    EXPECT_TRUE(panel.readOnly);
    EXPECT_EQ(f.callbacks, 0);
}

TEST(GainReductionIntelligenceControl, SetTargetGainReductionClampsWithoutSteppingOrCallbacks)
{
    struct Case
    {
        const char* name;
        float requested;
        float stored;
    };
    // Values are clamped to the default 0..12 range with no stepping. NaN and positive infinity
    // are both stored as 0, not at an edge, and -0.0 is stored as +0.
    const Case cases[] { { "inside", 4.56f, 4.56f },
                         { "above", 20.0f, 12.0f },
                         { "below", -3.0f, 0.0f },
                         { "NaN", kNaN, 0.0f },
                         { "infinite", kInf, 0.0f },
                         { "inside again", 5.0f, 5.0f },
                         { "negative zero", -0.0f, 0.0f } };
    CountingPanel f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.panel.setTargetGainReduction(c.requested);
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is checked separately.
        EXPECT_EQ(f.panel.targetGainReductionDb, c.stored);
        EXPECT_FALSE(std::signbit(f.panel.targetGainReductionDb)); // "-0.0" must never show
    }

    // 20 is clamped to 12, and both 12 and 30 then give the stored 12, so no repaint follows.
    f.panel.setTargetGainReduction(20.0f);
    uitest::RepaintCounter repaints(f.panel);
    f.panel.setTargetGainReduction(12.0f);
    f.panel.setTargetGainReduction(30.0f);
    EXPECT_EQ(repaints.count(), 0);
    EXPECT_EQ(f.callbacks, 0);
}

TEST(GainReductionIntelligenceControl, TriggerSetAutoThresholdFiresOnlyForARealChangeWhileEditable)
{
    GainReductionIntelligenceControl panel;
    std::vector<bool> reported;
    panel.onAutoThresholdEnabledChanged = [&reported](bool on) { reported.push_back(on); };

    // Returns true and reports only when the value changes while the panel is editable. Turning it
    // off while already off, or any call while read-only, returns false and leaves the value as it
    // was.
    EXPECT_FALSE(panel.triggerSetAutoThresholdEnabled(false));
    EXPECT_TRUE(panel.triggerSetAutoThresholdEnabled(true));
    EXPECT_FALSE(panel.triggerSetAutoThresholdEnabled(true));
    panel.setReadOnly(true);
    EXPECT_FALSE(panel.triggerSetAutoThresholdEnabled(false));
    EXPECT_TRUE(panel.autoThresholdEnabled);
    panel.setReadOnly(false);
    EXPECT_TRUE(panel.triggerSetAutoThresholdEnabled(false));
    EXPECT_EQ(reported, std::vector<bool>({ true, false }));
}

} // namespace
} // namespace tarvesh::ui_pro
