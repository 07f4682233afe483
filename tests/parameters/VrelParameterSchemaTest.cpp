/*
 * Tests the parameter schema table against fixed expectations: the golden id list and its order,
 * one shared table on every call, sampled row descriptions, the naming pattern of the six band
 * blocks, the exact set of non-automatable rows, and exact id lookup. They also cover how
 * `sanitizeVrelPlainValue` clamps, rounds and replaces bad input, and how the plain/normalised
 * mapping behaves in both directions. `rowFor` is the lookup helper the later tests share; it
 * reports the id it could not find. `classifyVrelParameter` codes are checked only by example, and
 * unknown or empty ids give their own code.
 */
#include "parameters/VrelParameterIds.h"
#include "parameters/VrelParameterSchema.h"
#include "support/NonFiniteFloats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{

const VrelParameterSpec& rowFor(std::string_view id)
{
    const auto* spec = findVrelParameter(id);
    EXPECT_NE(spec, nullptr) << id;
    return *spec;
}

// The golden file holds one id per line, in row order, so row i of the schema must carry line i of
// the file.
TEST(VrelParameterSchema, MatchesTheGoldenIdList)
{
    // A renamed or reordered id breaks saved sessions, so it must break this test first.
    std::ifstream golden(KBC_TEST_DATA_DIR "/parameter_ids.txt");
    ASSERT_TRUE(golden.good());
    std::vector<std::string> expected;
    // Blank lines are skipped, so a trailing newline or an empty line in the file does not add an
    // expected empty id.
    for (std::string line; std::getline(golden, line);)
        if (!line.empty())
            expected.push_back(line);

    const auto schema = getVrelParameterSchema();
    // Asserting the size first stops the loop before it indexes past the end of either list.
    ASSERT_EQ(schema.size(), expected.size());
    for (std::size_t i = 0; i < schema.size(); ++i)
        EXPECT_EQ(schema[i].id, expected[i]) << "row " << i;
}

TEST(VrelParameterSchema, SameRowsOnEveryCall)
{
    // Equal data pointers show that each call views the same stored rows rather than building a
    // new table.
    EXPECT_EQ(getVrelParameterSchema().data(), getVrelParameterSchema().data());
    EXPECT_EQ(getVrelParameterSchema().size(), kVrelParameterCount);
}

// One expected row; `decimals`, `automatable` and `groupCode` are compared as unsigned integers
// against the row's fields of the same meaning.
struct RowCase
{
    std::size_t row;
    std::string_view id;
    std::string_view name;
    std::string_view unit;
    VrelParameterKind kind;
    float minValue, maxValue, defaultValue;
    std::uint32_t decimals, automatable, groupCode;
};

TEST(VrelParameterSchema, RowsHoldTheirDescriptions)
{
    using K = VrelParameterKind;
    // The sample covers Bool, Choice and Float rows from each region of the table. Choice rows run
    // from 0 to their last index, so ratio (0 to 6, default 3) has seven positions.
    const RowCase cases[] = {
        { 0, "vrel.bypass", "Bypass", "", K::Bool, 0, 1, 0, 0, 1, 1 },
        { 1, "vrel.input_trim_db", "Input Trim", "dB", K::Float, -24, 24, 0, 1, 1, 1 },
        { 3, "vrel.threshold_dbfs", "Threshold", "dBFS", K::Float, -40, 20, 0, 1, 0, 2 },
        { 4, "vrel.ratio", "Ratio", "", K::Choice, 0, 6, 3, 0, 0, 2 },
        { 7, "vrel.knee_db", "Knee", "dB", K::Float, 0, 12, 2.5f, 1, 1, 0 },
        { 8, "vrel.makeup_gain_db", "Makeup", "dB", K::Float, -12, 24, 0, 1, 0, 0 },
        { 10, "vrel.dry_wet_pct", "Dry/Wet", "%", K::Float, 0, 100, 100, 1, 1, 1 },
        { 12, "vrel.sidechain_hpf_hz", "Sidechain HPF", "", K::Choice, 0, 8, 0, 0, 1, 0 },
        { 13, "vrel.sidechain_tilt_db_per_oct", "Sidechain Tilt", "dB/oct", K::Float, -6, 6, 0, 1, 1, 0 },
        { 15, "vrel.detector_mode", "Detector Mode", "", K::Choice, 0, 2, 2, 0, 1, 0 },
        { 17, "vrel.stereo_link_pct", "Stereo Link", "%", K::Float, 0, 100, 100, 1, 0, 2 },
        { 20, "vrel.ms_listen", "Channel Listen", "", K::Choice, 0, 2, 0, 0, 1, 0 },
        { 21, "vrel.color_mode", "Color Mode", "", K::Choice, 0, 3, 0, 0, 1, 0 },
        { 23, "vrel.quality", "Quality (Fixed 1x)", "", K::Choice, 0, 3, 0, 0, 0, 2 },
        { 24, "vrel.band_low_a.threshold_db", "Low A Threshold", "dBFS", K::Float, -40, 20, 0, 1, 1, 0 },
        { 28, "vrel.band_low_a.makeup_db", "Low A Makeup", "dB", K::Float, -12, 24, 0, 1, 1, 0 },
        { 34, "vrel.band_low_b.threshold_db", "Low B Threshold", "dBFS", K::Float, -40, 20, 0, 1, 1, 0 },
        { 50, "vrel.band_mid_a.target_gr_db", "Mid A Target GR", "dB", K::Float, 0, 12, 3, 1, 1, 2 },
        { 61, "vrel.band_mid_b.auto_gr", "Mid B Auto GR", "", K::Bool, 0, 1, 0, 0, 1, 2 },
        { 66, "vrel.band_high_a.attack", "High A Attack", "", K::Choice, 0, 6, 5, 0, 1, 0 },
        { 83, "vrel.band_high_b.solo", "High B Solo", "", K::Bool, 0, 1, 0, 0, 1, 0 },
        { 84, "vrel.band_low.enable", "Low Band", "", K::Bool, 0, 1, 0, 0, 1, 0 },
        { 85, "vrel.band_high.enable", "High Band", "", K::Bool, 0, 1, 0, 0, 1, 0 },
        { 86, "vrel.crossover_a.low_mid_hz", "Lane A Low/Mid", "Hz", K::Float, 40, 600, 250, 0, 1, 0 },
        { 89, "vrel.crossover_b.mid_high_hz", "Lane B Mid/High", "Hz", K::Float, 800, 8000, 2500, 0, 1, 0 },
    };
    const auto schema = getVrelParameterSchema();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const auto& s = schema[c.row];
        EXPECT_EQ(s.id, c.id);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.unit, c.unit);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.minValue, c.minValue);
        EXPECT_EQ(s.maxValue, c.maxValue);
        EXPECT_EQ(s.defaultValue, c.defaultValue);
        // Float rows are continuous (step 0), while Bool and Choice rows move in whole steps (step
        // 1).
        EXPECT_EQ(s.step, c.kind == K::Float ? 0.0f : 1.0f);
        EXPECT_EQ(s.valueDecimals, c.decimals);
        EXPECT_EQ(s.automatable, c.automatable);
        EXPECT_EQ(s.groupCode, c.groupCode);
    }
}

// Rows 24 to 83 form six blocks of ten, ordered low A, low B, mid A, mid B, high A, high B. For
// example, block 3 is mid (3/2 = 1) and lane B (3%2 = 1), and field 7 is row 24 + 30 + 7 = 61,
// "vrel.band_mid_b.auto_gr", which matches the table above.
TEST(VrelParameterSchema, BandBlocksFollowOneNamingPattern)
{
    const char* bands[] = { "low", "mid", "high" };
    const char* bandWords[] = { "Low", "Mid", "High" };
    const char* endings[] = { "threshold_db", "ratio", "attack", "release", "makeup_db",
                              "mix_pct", "target_gr_db", "auto_gr", "mute", "solo" };
    const char* nameEndings[] = { "Threshold", "Ratio", "Attack", "Release", "Makeup",
                                  "Mix", "Target GR", "Auto GR", "Mute", "Solo" };
    const auto schema = getVrelParameterSchema();
    for (std::size_t block = 0; block < 6; ++block)
    {
        const std::string lane = block % 2 == 0 ? "a" : "b";
        const std::string laneWord = block % 2 == 0 ? "A" : "B";
        for (std::size_t field = 0; field < 10; ++field)
        {
            const auto& s = schema[24 + block * 10 + field];
            EXPECT_EQ(s.id, "vrel.band_" + std::string(bands[block / 2]) + "_" + lane + "." + endings[field]);
            EXPECT_EQ(s.name, std::string(bandWords[block / 2]) + " " + laneWord + " " + nameEndings[field]);
            // Every block is compared with the low A block at the same field, so all bands share
            // kind, default and unit. Their ranges are not compared here.
            const auto& first = schema[24 + field];
            EXPECT_EQ(s.kind, first.kind);
            EXPECT_EQ(s.defaultValue, first.defaultValue);
            EXPECT_EQ(s.unit, first.unit);
        }
    }
}

// Comparing whole sets makes a failure show both the extra rows and the missing ones.
TEST(VrelParameterSchema, NineRowsAreNotAutomatable)
{
    std::set<std::size_t> fixed;
    const auto schema = getVrelParameterSchema();
    for (std::size_t i = 0; i < schema.size(); ++i)
        if (schema[i].automatable == 0)
            fixed.insert(i);
    EXPECT_EQ(fixed, (std::set<std::size_t>{ 3, 4, 5, 6, 8, 17, 18, 19, 23 }));
}

TEST(VrelParameterSchema, ParamIdConstantsEqualTheirRows)
{
    // Pointer equality proves that each constant's text resolves to that exact row. High A solo is
    // 24 + 4*10 + 9 = 73.
    EXPECT_EQ(findVrelParameter(param_ids::bandMidBAutoGr), &getVrelParameterSchema()[61]);
    EXPECT_EQ(findVrelParameter(param_ids::crossoverBLowMidHz), &getVrelParameterSchema()[88]);
    EXPECT_EQ(findVrelParameter(param_ids::bandHighASolo), &getVrelParameterSchema()[73]);
}

TEST(VrelParameterSchema, LookupIsExact)
{
    const auto schema = getVrelParameterSchema();
    EXPECT_EQ(findVrelParameter("vrel.ratio"), &schema[4]);
    EXPECT_EQ(vrelParameterRowIndex(findVrelParameter("vrel.crossover_b.mid_high_hz")), 89u);
    // Lookup is case-sensitive and does not trim. It matches no prefixes or bare names, and it
    // accepts no lane outside a and b.
    for (std::string_view miss : { "VREL.RATIO", "vrel.ratio ", "vrel.rati", "", "ratio", "vrel.band_low_c.ratio" })
        EXPECT_EQ(findVrelParameter(miss), nullptr) << "'" << miss << "'";
    // A null spec maps to the count, one past the last row.
    EXPECT_EQ(vrelParameterRowIndex(nullptr), kVrelParameterCount);
}

struct SanitizeCase
{
    std::string_view id;
    float in;
    float out;
};

TEST(VrelParameterSchema, SanitizeMakesValuesValid)
{
    // Quality always sanitizes to 0, even 3, which lies inside its range. Choice rows round half
    // up (2.5 to 3, 2.49 to 2) and then clamp. Bool rows switch at 0.5. Float rows keep fractions
    // and clamp finite extremes such as -1e30 to the minimum. Non-finite input gives the row's
    // default: ratio 3, crossover 250, knee 2.5.
    const SanitizeCase cases[] = {
        { "vrel.quality", 2, 0 },   { "vrel.quality", 3, 0 },     { "vrel.quality", -1, 0 },
        { "vrel.quality", kNaN, 0 },
        { "vrel.ratio", 2.5f, 3 },  { "vrel.ratio", 2.49f, 2 },   { "vrel.ratio", -3, 0 },
        { "vrel.ratio", 9, 6 },     { "vrel.ratio", kNaN, 3 },    { "vrel.ratio", kInf, 3 },
        { "vrel.ratio", -kInf, 3 }, { "vrel.ratio", 0.5f, 1 },
        { "vrel.bypass", 0.49f, 0 }, { "vrel.bypass", 0.5f, 1 },  { "vrel.bypass", 7, 1 },
        { "vrel.bypass", -1, 0 },   { "vrel.bypass", kNaN, 0 },
        { "vrel.crossover_a.low_mid_hz", 30, 40 }, { "vrel.crossover_a.low_mid_hz", 250, 250 },
        { "vrel.crossover_a.low_mid_hz", kInf, 250 },
        { "vrel.input_trim_db", 3.3f, 3.3f }, { "vrel.input_trim_db", 99, 24 },
        { "vrel.input_trim_db", -1e30f, -24 },
        { "vrel.knee_db", kNaN, 2.5f },
        { "vrel.band_high_b.mute", 0.5f, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeVrelPlainValue(rowFor(c.id), c.in), c.out) << c.id << " <- " << c.in;
}

TEST(VrelParameterSchema, SanitizedValuesAreAlwaysInRange)
{
    // The probes mix non-finite values, huge magnitudes, negative zero and values between steps,
    // and every row must land finite and inside its own range.
    const float probes[] = { kNaN, kInf, -kInf, -1e30f, 1e30f, -0.0f, 0.5f, 1.5f, 4000.0f };
    for (const auto& spec : getVrelParameterSchema())
        for (float probe : probes)
        {
            const float v = sanitizeVrelPlainValue(spec, probe);
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, spec.minValue);
            EXPECT_LE(v, spec.maxValue);
        }
}

TEST(VrelParameterSchema, NormalisedMappingIsLinearBothWays)
{
    // The crossover row spans 40 to 600 Hz, so 250 Hz maps to (250 - 40) / 560 = 0.375.
    const auto& crossover = rowFor("vrel.crossover_a.low_mid_hz");
    EXPECT_FLOAT_EQ(plainToVrelNormalizedValue(crossover, 250), 0.375f);
    // Plain values outside the range clamp to the ends of the normalised scale.
    EXPECT_EQ(plainToVrelNormalizedValue(crossover, 10), 0.0f);
    EXPECT_EQ(plainToVrelNormalizedValue(crossover, 1e9f), 1.0f);
    EXPECT_EQ(normalizedToVrelPlainValue(crossover, 0), 40.0f);
    EXPECT_EQ(normalizedToVrelPlainValue(crossover, 1), 600.0f);
    // A NaN normalised value gives the minimum (40 Hz), not the default (250 Hz).
    EXPECT_EQ(normalizedToVrelPlainValue(crossover, kNaN), 40.0f);
    EXPECT_EQ(normalizedToVrelPlainValue(crossover, 1.5f), 600.0f);
    EXPECT_EQ(normalizedToVrelPlainValue(crossover, -2), 40.0f);

    const auto& ratio = rowFor("vrel.ratio");
    // Choice rows scale by their span and then round: 0.5 * 6 = 3.
    EXPECT_EQ(normalizedToVrelPlainValue(ratio, 0.5f), 3.0f);
    EXPECT_EQ(normalizedToVrelPlainValue(ratio, 0.41f), 2.0f); // 2.46 rounds to 2
    EXPECT_FLOAT_EQ(plainToVrelNormalizedValue(ratio, 3), 0.5f);

    // Quality maps to 0 in both directions, whatever the input.
    const auto& quality = rowFor("vrel.quality");
    for (float v : { 0.0f, 1.0f, 3.0f, kNaN })
        EXPECT_EQ(plainToVrelNormalizedValue(quality, v), 0.0f);
    EXPECT_EQ(normalizedToVrelPlainValue(quality, 1.0f), 0.0f);

    // Every row: plain -> normalised -> plain returns the sanitized value.
    for (const auto& spec : getVrelParameterSchema())
    {
        // The 30% point is sanitized first so Bool and Choice rows sit on a step. The tolerance
        // scales with each row's range.
        const float plain = sanitizeVrelPlainValue(spec, spec.minValue + 0.3f * (spec.maxValue - spec.minValue));
        EXPECT_NEAR(normalizedToVrelPlainValue(spec, plainToVrelNormalizedValue(spec, plain)), plain,
                    1e-4f * (spec.maxValue - spec.minValue))
            << spec.id;
    }
}

TEST(VrelParameterSchema, ClassifiesIds)
{
    // Ids fall into numbered groups, and unknown, empty and wrongly cased ids all give 4. Band and
    // crossover ids share code 0 with bypass.
    const std::pair<std::string_view, int> cases[] = {
        { "vrel.ratio", 2 },           { "vrel.threshold_dbfs", 2 }, { "vrel.side_threshold_offset_db", 2 },
        { "vrel.quality", 3 },         { "vrel.drive_pct", 1 },      { "vrel.knee_db", 1 },
        { "vrel.sidechain_tilt_db_per_oct", 1 },
        { "vrel.bypass", 0 },          { "vrel.band_mid_a.ratio", 0 }, { "vrel.crossover_b.low_mid_hz", 0 },
        { "vrel.nothing", 4 },         { "", 4 },                    { "VREL.RATIO", 4 },
    };
    for (const auto& [id, code] : cases)
        EXPECT_EQ(classifyVrelParameter(id), code) << id;
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
