/*
 * Checks the factory preset tables against a catalogue written out here, and checks what
 * makeFactoryPresetParameters builds from them. The tables must be numbered from 1, named and
 * ordered as kExpected, and hold one entry per schema row in schema order. The tests look each
 * value up by id through tableValue, or by row where the order is already proven. The recall tests
 * then check that global dynamics are copied into every band and that out-of-range table values
 * are sanitized. They also check that quality is held at its first choice and that unknown ids are
 * skipped.
 */
#include "parameters/VrelFactoryPresets.h"

#include "parameters/VrelParameterIds.h"
#include "parameters/VrelParameterSchema.h"
#include "support/ParameterComparison.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string_view>

namespace tarvesh::dunmeresaucebuscomp::detail
{
namespace
{
using test_support::sameParameters;
namespace ids = param_ids;

// The catalogue as published, in two column groups.
constexpr std::array<std::string_view, 7> kDynamicsColumns{ ids::thresholdDbfs, ids::ratio, ids::attack,
                                                            ids::release, ids::kneeDb, ids::makeupGainDb,
                                                            ids::dryWetPct };
// Column order here and in kDynamicsColumns fixes how each kExpected row is read. For example,
// routing[0] is detectorSource and routing[10] is quality.
constexpr std::array<std::string_view, 11> kRoutingColumns{
    ids::detectorSource, ids::sidechainHpfHz, ids::sidechainTiltDbPerOct, ids::detectorMode,
    ids::channelMode,    ids::stereoLinkPct,  ids::midThresholdOffsetDb,  ids::sideThresholdOffsetDb,
    ids::colorMode,      ids::drivePct,       ids::quality,
};

// The arrays are sized from the column lists. An entry with more values than columns fails to
// compile, while one with fewer is padded with zeros and then fails the value test.
struct ExpectedPreset
{
    std::string_view name;
    std::array<float, kDynamicsColumns.size()> dynamics;
    std::array<float, kRoutingColumns.size()> routing;
};

// Entry i is compared with kFactoryPresets[i], so the order here must match the table order. For
// example, entry 5 holds "Parallel Drum Smash" with a 35 percent dry/wet mix.
constexpr std::array<ExpectedPreset, kFactoryPresetCount> kExpected{ {
    { "No Nonsense Default",
      { 0, 3, 5, 6, 2.5f, 0, 100 },
      { 0, 0, 0, 2, 0, 100, 0, 0, 0, 0, 0 } },
    { "Mix Bus Glue",
      { -6, 3, 5, 6, 3, 1.5f, 100 },
      { 0, 3, 0, 2, 0, 100, 0, 0, 1, 10, 2 } },
    { "Gentle Master Control",
      { -3, 1, 5, 5, 6, 0.8f, 100 },
      { 0, 4, 0, 1, 0, 100, 0, 0, 0, 0, 3 } },
    { "Classic Console Clamp",
      { -10, 3, 4, 2, 2.5f, 2, 100 },
      { 0, 3, 0, 0, 0, 100, 0, 0, 1, 20, 2 } },
    { "Drum Bus Punch",
      { -8, 3, 4, 0, 2, 2, 100 },
      { 0, 2, 1, 0, 0, 100, 0, 0, 1, 15, 2 } },
    { "Parallel Drum Smash",
      { -18, 5, 1, 0, 1, 6, 35 },
      { 0, 3, 2, 0, 0, 100, 0, 0, 3, 35, 2 } },
    { "Bass-Safe Glue",
      { -7, 3, 5, 6, 3, 1.5f, 100 },
      { 0, 5, 1, 2, 0, 100, 0, 0, 0, 0, 2 } },
    { "Slow Smooth Bus",
      { -6, 2, 5, 5, 6, 1, 100 },
      { 0, 4, 0, 1, 0, 100, 0, 0, 0, 0, 2 } },
    { "Fast Pumping Bus",
      { -14, 4, 0, 0, 1, 4, 100 },
      { 0, 0, -1, 0, 0, 100, 0, 0, 1, 25, 2 } },
    { "Vocal Bus Control",
      { -8, 2, 3, 2, 4, 2, 100 },
      { 0, 4, 0, 1, 0, 100, 0, 0, 0, 0, 1 } },
    { "Synth Bus Tamer",
      { -9, 3, 4, 3, 4, 2, 100 },
      { 0, 3, 1, 2, 0, 100, 0, 0, 2, 10, 2 } },
    { "M/S Center Hold",
      { -6, 3, 4, 3, 3, 1, 100 },
      { 0, 4, 0, 2, 2, 60, -3, 2, 0, 0, 2 } },
    { "M/S Wide Control",
      { -6, 3, 4, 3, 3, 1, 100 },
      { 0, 4, 0, 2, 2, 60, 2, -3, 0, 0, 2 } },
    { "Independent L/R Drum Room",
      { -12, 4, 2, 1, 2, 3, 80 },
      { 0, 2, 0, 0, 1, 0, 0, 0, 2, 20, 2 } },
    { "Clean Mastering Touch",
      { -2, 0, 5, 5, 6, 0.5f, 100 },
      { 0, 5, 0, 1, 0, 100, 0, 0, 0, 0, 3 } },
    { "Console Drive Parallel",
      { -10, 3, 3, 2, 2.5f, 3, 50 },
      { 0, 3, 1, 2, 0, 100, 0, 0, 2, 35, 2 } },
    { "Sidechain Ducking Start",
      { -12, 3, 2, 1, 2, 0, 100 },
      { 0, 4, 0, 0, 0, 100, 0, 0, 0, 0, 1 } },
    { "External Sidechain Pump",
      { -18, 4, 1, 0, 1, 0, 100 },
      { 1, 5, 0, 0, 0, 100, 0, 0, 0, 0, 1 } },
    { "Limiter-Like Clamp",
      { -16, 6, 0, 0, 0, 4, 100 },
      { 0, 3, 0, 0, 0, 100, 0, 0, 0, 0, 2 } },
    { "Glue With Bite",
      { -8, 3, 4, 6, 2.5f, 2, 85 },
      { 0, 3, 1, 2, 0, 100, 0, 0, 3, 20, 2 } },
} };

// Linear search through the preset's entries by id, where the first match wins. On a miss it
// records a non-fatal failure and returns NaN, which also makes the caller's EXPECT_EQ fail, since
// NaN equals nothing.
float tableValue(const FactoryPreset& preset, std::string_view id)
{
    for (const auto& entry : preset.values)
        if (entry.id == id)
            return entry.value;
    ADD_FAILURE() << preset.name << " has no entry for " << id;
    return std::numeric_limits<float>::quiet_NaN();
}

// Proves that values[row] carries the id of schema[row] for every row. The later tests rely on
// this when they read preset.values[row] directly. The ASSERT on size keeps the row loop inside
// the array.
TEST(VrelFactoryPresets, TablesHoldOneEntryPerSchemaRowInOrder)
{
    const auto schema = getVrelParameterSchema();
    for (std::size_t i = 0; i < kFactoryPresets.size(); ++i)
    {
        const auto& preset = kFactoryPresets[i];
        SCOPED_TRACE(preset.name);
        EXPECT_EQ(preset.number, i + 1);
        EXPECT_EQ(preset.name, kExpected[i].name);
        EXPECT_FALSE(preset.category.empty());
        EXPECT_FALSE(preset.description.empty());
        ASSERT_EQ(preset.values.size(), schema.size());
        for (std::size_t row = 0; row < schema.size(); ++row)
            EXPECT_EQ(preset.values[row].id, schema[row].id) << "row " << row;
    }
    // Compares addresses, not contents: entries 5 and 19 must refer to the named arrays
    // themselves, not to copies.
    EXPECT_EQ(kFactoryPresets[5].values.data(), kParallelDrumSmash.data());
    EXPECT_EQ(kFactoryPresets[19].values.data(), kGlueWithBite.data());
}

TEST(VrelFactoryPresets, TablesHoldTheCatalogueValues)
{
    for (std::size_t i = 0; i < kFactoryPresets.size(); ++i)
    {
        const auto& preset = kFactoryPresets[i];
        SCOPED_TRACE(preset.name);
        for (std::size_t c = 0; c < kDynamicsColumns.size(); ++c)
            EXPECT_EQ(tableValue(preset, kDynamicsColumns[c]), kExpected[i].dynamics[c])
                << kDynamicsColumns[c];
        for (std::size_t c = 0; c < kRoutingColumns.size(); ++c)
            EXPECT_EQ(tableValue(preset, kRoutingColumns[c]), kExpected[i].routing[c])
                << kRoutingColumns[c];

        // Shared by every preset: three bands, nothing bypassed or trimmed, band defaults.
        EXPECT_EQ(tableValue(preset, ids::bandLowEnable), 1.0f);
        EXPECT_EQ(tableValue(preset, ids::bandHighEnable), 1.0f);
        // None of the presets enables bypass, either trim, auto makeup, or either listen switch.
        for (auto id : { ids::bypass, ids::inputTrimDb, ids::outputTrimDb, ids::autoMakeup,
                         ids::sidechainListen, ids::msListen })
            EXPECT_EQ(tableValue(preset, id), 0.0f) << id;
        // Both crossover sets hold 250 Hz and 2500 Hz in every preset.
        EXPECT_EQ(tableValue(preset, ids::crossoverALowMidHz), 250.0f);
        EXPECT_EQ(tableValue(preset, ids::crossoverAMidHighHz), 2500.0f);
        EXPECT_EQ(tableValue(preset, ids::crossoverBLowMidHz), 250.0f);
        EXPECT_EQ(tableValue(preset, ids::crossoverBMidHighHz), 2500.0f);
        // Indexed by a row's offset inside its band block. For example, row kVrelFirstBandRow +
        // kVrelBandRowsPerBlock + 2 has offset 2 and must hold 5.
        constexpr std::array<float, kVrelBandRowsPerBlock> kBandDefaults{ 0, 3, 5, 6, 0, 100, 3, 0, 0, 0 };
        for (std::size_t row = kVrelFirstBandRow; row < kVrelBandLowEnableRow; ++row)
        {
            const auto offset = (row - kVrelFirstBandRow) % kVrelBandRowsPerBlock;
            EXPECT_EQ(preset.values[row].value, kBandDefaults[offset]) << preset.values[row].id;
        }
    }
}

// Recall of the first preset must equal the defaults with only the low and high band enables
// raised to 1, across every field sameParameters compares.
TEST(VrelFactoryPresets, FirstPresetIsTheDefaultsWithThreeBands)
{
    auto expected = makeDefaultVrelParameters();
    expected.bandLowEnable = 1;
    expected.bandHighEnable = 1;
    EXPECT_TRUE(sameParameters(expected, makeFactoryPresetParameters(kFactoryPresets[0])));
}

TEST(VrelFactoryPresets, RecallCopiesGlobalDynamicsIntoEveryBand)
{
    // The table's dynamics for this preset are -18 threshold, choice 5 ratio, choice 1 attack,
    // choice 0 release and 6 dB makeup. Each band must carry all of them, including the makeup.
    const auto p = makeFactoryPresetParameters(kFactoryPresets[5]); // Parallel Drum Smash
    for (const auto& band : p.bands)
    {
        EXPECT_EQ(band.thresholdDb, -18.0f);
        EXPECT_EQ(band.ratio, static_cast<int>(VrelRatioCode::Ratio10To1));
        EXPECT_EQ(band.attack, static_cast<int>(VrelAttackCode::Attack0_3Ms));
        EXPECT_EQ(band.release, static_cast<int>(VrelReleaseCode::Release0_1S));
        EXPECT_EQ(band.makeupDb, 6.0f);
    }
    EXPECT_EQ(p.makeupGainDb, 6.0f); // the global makeup stays as well
    EXPECT_EQ(p.dryWetPct, 35.0f);
    EXPECT_EQ(p.colorMode, static_cast<int>(VrelColorModeCode::Drive));
    EXPECT_EQ(p.drivePct, 35.0f);
}

TEST(VrelFactoryPresets, RecalledChannelSetups)
{
    // Index 11 is M/S Center Hold and index 13 is Independent L/R Drum Room. Their routing columns
    // set the channel mode, the link and the mid and side offsets checked here.
    const auto centreHold = makeFactoryPresetParameters(kFactoryPresets[11]);
    EXPECT_EQ(centreHold.channelMode, static_cast<int>(VrelChannelModeCode::MidSide));
    EXPECT_EQ(centreHold.stereoLinkPct, 60.0f);
    EXPECT_EQ(centreHold.midThresholdOffsetDb, -3.0f);
    EXPECT_EQ(centreHold.sideThresholdOffsetDb, 2.0f);

    const auto drumRoom = makeFactoryPresetParameters(kFactoryPresets[13]);
    EXPECT_EQ(drumRoom.channelMode, static_cast<int>(VrelChannelModeCode::LeftRight));
    EXPECT_EQ(drumRoom.stereoLinkPct, 0.0f);

    // Only index 17, External Sidechain Pump, has detectorSource 1 in its table. Every other
    // recall must give 0.
    for (std::size_t i = 0; i < kFactoryPresets.size(); ++i)
        EXPECT_EQ(makeFactoryPresetParameters(kFactoryPresets[i]).detectorSource, i == 17 ? 1 : 0)
            << kFactoryPresets[i].name;
}

TEST(VrelFactoryPresets, EveryRecallHoldsItsTableAndGlobalDynamicsInTheBands)
{
    const auto schema = getVrelParameterSchema();
    for (const auto& preset : kFactoryPresets)
    {
        SCOPED_TRACE(preset.name);
        const auto p = makeFactoryPresetParameters(preset);
        EXPECT_EQ(p.quality, 0); // stored as 1..3 in most tables, held at its first choice

        // Band threshold, ratio, attack, release and makeup (block offsets 0..4) come from the
        // globals; every other field holds its table value, sanitized.
        for (std::size_t row = 0; row < schema.size(); ++row)
        {
            const bool inBandBlock = row >= kVrelFirstBandRow && row < kVrelBandLowEnableRow;
            if (inBandBlock && (row - kVrelFirstBandRow) % kVrelBandRowsPerBlock < 5)
                continue;
            // valueAtRow reads the recalled struct by schema row. The expected value is the table
            // entry passed through the same row's sanitizer, so clamped or snapped table values
            // are compared in their recalled form.
            EXPECT_EQ(detail::valueAtRow(p, row), sanitizeVrelPlainValue(schema[row], preset.values[row].value))
                << schema[row].id;
        }
        for (const auto& band : p.bands)
        {
            EXPECT_EQ(band.thresholdDb, p.thresholdDbfs);
            EXPECT_EQ(band.ratio, p.ratio);
            EXPECT_EQ(band.attack, p.attack);
            EXPECT_EQ(band.release, p.release);
            EXPECT_EQ(band.makeupDb, p.makeupGainDb);
            // Recall leaves both automatic offsets at zero in every band.
            EXPECT_EQ(band.autoMakeupOffsetDb, 0.0f);
            EXPECT_EQ(band.autoThresholdOffsetDb, 0.0f);
        }
    }
}

// A hand-built preset with entries out of schema order and an id the schema does not know. Recall
// must skip that entry, clamp or replace the bad values, and fill every absent field with its
// default.
TEST(VrelFactoryPresets, RecallSanitizesValuesAndSkipsUnknownIds)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const std::array<FactoryPresetValue, 5> values{ {
        { "vrel.unknown", 5.0f },
        { ids::ratio, 9.7f },           // above the last choice
        { ids::thresholdDbfs, -99.0f }, // below the range
        { ids::bypass, kNaN },          // not a number: the default
        { ids::makeupGainDb, 2.25f },
    } };
    const FactoryPreset preset{ 99, "Test", "Test", "hand-made", values };

    const auto p = makeFactoryPresetParameters(preset);
    // The ratio 9.7 lands on 6, so an above-range choice clamps to the last one. The threshold of
    // -99 clamps to the bottom of its range, -40.
    EXPECT_EQ(p.ratio, 6);
    EXPECT_EQ(p.thresholdDbfs, -40.0f);
    EXPECT_EQ(p.bypass, 0);
    for (const auto& band : p.bands)
    {
        // The bands receive the sanitized globals, not the raw table numbers: ratio 6 rather than
        // 9.7, and threshold -40 rather than -99.
        EXPECT_EQ(band.ratio, 6);
        EXPECT_EQ(band.thresholdDb, -40.0f);
        EXPECT_EQ(band.makeupDb, 2.25f);
        EXPECT_EQ(band.attack, 5); // untouched globals still reach the bands
    }
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::detail
