/*
 * Tests the parameter struct and the id-based and row-based accessors in `detail`. It checks that
 * defaults equal the schema defaults and that assignment converts a float to each field's type
 * without clamping floats. Unknown ids and rows outside the schema change nothing and read as 0.
 * Writing a distinct value to every row and reading it back shows that each row maps to its own
 * field.
 */
#include "parameters/VrelParameterSchema.h"
#include "parameters/VrelParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using detail::assignParameter;
using detail::valueForId;

TEST(VrelParameters, DefaultsHoldSchemaDefaults)
{
    const auto p = makeDefaultVrelParameters();
    EXPECT_EQ(p.bypass, 0);
    EXPECT_EQ(p.ratio, 3);
    EXPECT_EQ(p.attack, 5);
    EXPECT_EQ(p.release, 6);
    EXPECT_EQ(p.kneeDb, 2.5f);
    EXPECT_EQ(p.dryWetPct, 100.0f);
    EXPECT_EQ(p.detectorMode, 2);
    EXPECT_EQ(p.stereoLinkPct, 100.0f);
    EXPECT_EQ(p.quality, 0);
    EXPECT_EQ(p.bandLowEnable, 0);
    EXPECT_EQ(p.bandHighEnable, 0);
    EXPECT_EQ(p.crossoverALowMidHz, 250.0f);
    EXPECT_EQ(p.crossoverAMidHighHz, 2500.0f);
    EXPECT_EQ(p.crossoverBLowMidHz, 250.0f);
    EXPECT_EQ(p.crossoverBMidHighHz, 2500.0f);
    // All six bands start alike. The two auto offset fields start at 0, and no schema row maps to
    // them.
    for (const auto& band : p.bands)
    {
        EXPECT_EQ(band.thresholdDb, 0.0f);
        EXPECT_EQ(band.ratio, 3);
        EXPECT_EQ(band.attack, 5);
        EXPECT_EQ(band.release, 6);
        EXPECT_EQ(band.mixPct, 100.0f);
        EXPECT_EQ(band.targetGrDb, 3.0f);
        EXPECT_EQ(band.autoGr, 0);
        EXPECT_FALSE(band.mute);
        EXPECT_FALSE(band.solo);
        EXPECT_EQ(band.autoMakeupOffsetDb, 0.0f);
        EXPECT_EQ(band.autoThresholdOffsetDb, 0.0f);
    }

    // Every schema row reads back its default.
    for (const auto& spec : getVrelParameterSchema())
        EXPECT_EQ(valueForId(p, spec.id), spec.defaultValue) << spec.id;
}

TEST(VrelParameters, AssignmentConvertsToTheFieldType)
{
    auto p = makeDefaultVrelParameters();
    // Integer code fields truncate toward zero (2.9 becomes 2) and do not round. This differs from
    // `sanitizeVrelPlainValue`, which rounds.
    assignParameter(p, "vrel.band_mid_b.ratio", 2.9f);
    EXPECT_EQ(p.bands[vrelBandIndex(1, 1)].ratio, 2); // truncation toward zero

    // Bool fields switch at 0.5. Index 4 is high A and index 1 is low B, which matches the block
    // order low A, low B, mid A, mid B, high A, high B.
    assignParameter(p, "vrel.band_high_a.mute", 0.5f);
    EXPECT_TRUE(p.bands[4].mute);
    assignParameter(p, "vrel.band_high_a.mute", 0.49f);
    EXPECT_FALSE(p.bands[4].mute);

    assignParameter(p, "vrel.band_low_b.threshold_db", -12.5f);
    EXPECT_EQ(p.bands[1].thresholdDb, -12.5f);
    // Only the addressed band changes; the neighbouring band keeps its default.
    EXPECT_EQ(p.bands[2].thresholdDb, 0.0f);

    // The auto makeup field also switches at 0.5, and NaN reads as off.
    assignParameter(p, "vrel.auto_makeup", 0.5f);
    EXPECT_EQ(p.autoMakeup, 1);
    assignParameter(p, "vrel.auto_makeup", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(p.autoMakeup, 0);

    // Callers must sanitize first if they need the row's range.
    assignParameter(p, "vrel.input_trim_db", 99.0f); // floats are not clamped here
    EXPECT_EQ(p.inputTrimDb, 99.0f);

    // Codes never convert a NaN or a huge float into undefined integers.
    assignParameter(p, "vrel.color_mode", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(p.colorMode, 0);
    assignParameter(p, "vrel.color_mode", 1e30f);
    // Only the sign is checked for huge inputs: a positive one gives a positive code and a
    // negative one a negative code.
    EXPECT_GT(p.colorMode, 0);
    assignParameter(p, "vrel.color_mode", -1e30f);
    EXPECT_LT(p.colorMode, 0);
}

TEST(VrelParameters, UnknownIdsChangeNothing)
{
    auto p = makeDefaultVrelParameters();
    p.bands[3].autoThresholdOffsetDb = 1.25f;
    const auto before = p;
    // The last id names an auto makeup offset that has no schema row, so it must match nothing.
    for (std::string_view id : { "", "vrel.unknown", "VREL.BYPASS", "vrel.band_low_a.auto_makeup_offset" })
    {
        assignParameter(p, id, 1.0f);
        // A byte comparison of the whole struct catches a write to any field, including the
        // offsets set above.
        EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << id;
        EXPECT_EQ(valueForId(p, id), 0.0f) << id;
    }
}

TEST(VrelParameters, ReadBackByIdGivesFieldValues)
{
    auto p = makeDefaultVrelParameters();
    p.channelMode = 2;
    p.bands[0].solo = true;
    EXPECT_EQ(valueForId(p, "vrel.channel_mode"), 2.0f);
    EXPECT_EQ(valueForId(p, "vrel.band_low_a.solo"), 1.0f);
    p.bands[0].solo = false;
    EXPECT_EQ(valueForId(p, "vrel.band_low_a.solo"), 0.0f);
}

TEST(VrelParameters, EveryIdRoundTripsASanitizedValue)
{
    // Each row gets a distinct in-range value, so a row mapped to the wrong field shows up.
    const auto schema = getVrelParameterSchema();
    auto p = makeDefaultVrelParameters();
    std::vector<float> written(schema.size());
    for (std::size_t row = 0; row < schema.size(); ++row)
    {
        const auto& spec = schema[row];
        // The fraction cycles through seven values between 0.1 and 0.9 as the row advances. For
        // example, row 3 gives 0.1 + 0.8 * 3/6 = 0.5, so neighbouring rows of the same kind get
        // different values.
        const float fraction = 0.1f + 0.8f * static_cast<float>(row % 7) / 6.0f;
        written[row] = sanitizeVrelPlainValue(spec, spec.minValue + fraction * (spec.maxValue - spec.minValue));
        assignParameter(p, spec.id, written[row]);
    }
    for (std::size_t row = 0; row < schema.size(); ++row)
        EXPECT_EQ(valueForId(p, schema[row].id), written[row]) << schema[row].id;
    // Assigning every row leaves the auto offsets at 0, because no row reaches them.
    for (const auto& band : p.bands)
    {
        EXPECT_EQ(band.autoMakeupOffsetDb, 0.0f);
        EXPECT_EQ(band.autoThresholdOffsetDb, 0.0f);
    }
}

TEST(VrelParameters, RowsMapToTheirFields)
{
    auto p = makeDefaultVrelParameters();
    // Row 22 is the drive percentage.
    detail::assignParameterAtRow(p, 22, 42.0f);
    EXPECT_EQ(p.drivePct, 42.0f);
    detail::assignParameterAtRow(p, 24 + 5 * 10 + 6, 7.5f); // high B target GR
    EXPECT_EQ(p.bands[5].targetGrDb, 7.5f);
    detail::assignParameterAtRow(p, 87, 5000.0f);
    EXPECT_EQ(p.crossoverAMidHighHz, 5000.0f);
    // Row 90 equals the row count, so the write is ignored and the read gives 0.
    detail::assignParameterAtRow(p, 90, 5.0f); // outside the schema
    EXPECT_EQ(detail::valueAtRow(p, 90), 0.0f);
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
