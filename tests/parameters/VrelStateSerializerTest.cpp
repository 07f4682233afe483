/*
 * Tests the state serializer, which writes a payload as text and reads text back into a payload.
 * The text is a `VrelState` root tag with schema and product metadata attributes and a preset id,
 * a `Parameters` element with one `Param` line per schema row, and `UiState`. A payload is built
 * from parameters or defaults and then serialized. `deserialize` fills a payload and reports ok, a
 * message and flags for missing rows, unmatched ids and adjusted values. A refused read leaves the
 * payload exactly as it was, which the sentinel payload detects. Helpers build root tags and
 * `Param` lines by hand so that the reader's rules can be probed, and a fixture checks that a
 * comma-decimal locale changes neither the text nor the values.
 */
#include "parameters/VrelStateSerializer.h"

#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelParameterIds.h"
#include "parameters/VrelParameterSchema.h"
#include "parameters/VrelProductId.h"
#include "parameters/VrelStateMetadata.h"
#include "support/NonFiniteFloats.h"
#include "support/ParameterComparison.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
// Readable failure output for payload comparisons.
void PrintTo(const VrelStatePayload& payload, std::ostream* out)
{
    *out << "{ schema " << payload.schemaVersion << ", " << payload.manualId << ", " << payload.manualVersion
         << ", " << payload.productId << ", " << payload.productVersion << ", preset \"" << payload.presetId
         << "\", " << payload.entries.size() << " entries:";
    // Entries print in payload order as id=value, so order differences show in failures.
    for (const auto& entry : payload.entries)
        *out << " " << entry.id << "=" << entry.value;
    *out << " }";
}

namespace
{
using test_support::sameParameters;
namespace ids = param_ids;
using Serializer = VrelStateSerializer;

std::string readFile(const char* path)
{
    // Binary mode keeps the bytes as stored, so the comparison with the golden file and the
    // carriage-return check see the real line endings.
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// The current root start tag with the given schema version and preset attribute text.
std::string rootTag(std::string_view schemaVersion = "2", std::string_view manualId = kVrelManualId,
                    std::string_view manualVersion = kVrelManualVersion,
                    std::string_view productVersion = kVrelProductVersion,
                    std::string_view productId = kVrelProductId)
{
    // The attributes follow a fixed order, and preset_id is always "P", so tests built on this tag
    // can check that the preset was read.
    std::string tag = "<VrelState schema_version=\"";
    tag += schemaVersion;
    tag += "\" manual_id=\"";
    tag += manualId;
    tag += "\" manual_version=\"";
    tag += manualVersion;
    tag += "\" product_id=\"";
    tag += productId;
    tag += "\" product_version=\"";
    tag += productVersion;
    tag += "\" preset_id=\"P\">";
    return tag;
}

// A complete text whose Parameters element holds only the given raw lines.
std::string textWithParams(std::string_view paramLines, const std::string& root = rootTag())
{
    // Each raw line must end with its own newline, as `param` provides.
    return root + "\n  <Parameters>\n" + std::string(paramLines)
           + "  </Parameters>\n  <UiState/>\n</VrelState>\n";
}

std::string param(std::string_view id, std::string_view value)
{
    // The value is inserted without escaping, so tests can feed the reader any text, including
    // blanks and embedded NUL bytes.
    return "    <Param id=\"" + std::string(id) + "\" value=\"" + std::string(value) + "\"/>\n";
}

float entryValue(const VrelStatePayload& payload, std::string_view id)
{
    // The first matching entry is returned. On a miss the helper records a failure and returns
    // NaN, so any equality check that follows also fails.
    for (const auto& entry : payload.entries)
        if (entry.id == id)
            return entry.value;
    ADD_FAILURE() << "no entry " << id;
    return kNaN;
}

// A payload that a failed read must leave exactly as it was.
VrelStatePayload sentinelPayload()
{
    // The preset id and an entry outside the schema would both be overwritten by any write into
    // the payload.
    VrelStatePayload payload;
    payload.presetId = "untouched";
    payload.entries.push_back({ "sentinel", 42.0f });
    return payload;
}

TEST(VrelStateSerializer, DefaultTextMatchesTheGoldenFile)
{
    const auto text = Serializer::serialize(Serializer::makeDefaultPayload());
    EXPECT_EQ(text, readFile(KBC_TEST_DATA_DIR "/default_state.xml"));

    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    // 95 newlines: the root start tag, the Parameters start tag, 90 Param lines, the Parameters
    // end tag, UiState and the root end tag.
    EXPECT_EQ(lines, 95u);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_TRUE(text.starts_with("<VrelState schema_version=\"2\""));
}

TEST(VrelStateSerializer, PayloadsCarryTheCurrentMetadataAndEveryRow)
{
    auto parameters = makeDefaultVrelParameters();
    // Ratio 9 lies above the row's maximum of 6, so the payload must carry the sanitized 6.
    parameters.ratio = 9; // not sanitized yet
    // `bands[3]` appears as the mid B mute entry.
    parameters.bands[3].mute = true;
    const auto schema = getVrelParameterSchema();

    // Both payloads must list every row in schema order with the current metadata.
    const auto payloads = { Serializer::makeDefaultPayload(), Serializer::makePayload(parameters, "Name") };
    for (const auto& payload : payloads)
    {
        EXPECT_EQ(payload.schemaVersion, 2u);
        EXPECT_EQ(payload.manualId, "kestova-bus-compressor.manual1");
        EXPECT_EQ(payload.manualVersion, "v1.0.0");
        EXPECT_EQ(payload.productId, kVrelProductId);
        EXPECT_EQ(payload.productVersion, "1.0.0");
        ASSERT_EQ(payload.entries.size(), schema.size());
        for (std::size_t row = 0; row < schema.size(); ++row)
            EXPECT_EQ(payload.entries[row].id, schema[row].id);
    }
    EXPECT_EQ(Serializer::makeDefaultPayload().presetId, "");

    const auto payload = Serializer::makePayload(parameters, "Name");
    EXPECT_EQ(payload.presetId, "Name");
    EXPECT_EQ(entryValue(payload, ids::ratio), 6.0f);
    EXPECT_EQ(entryValue(payload, ids::bandMidBMute), 1.0f);
}

TEST(VrelStateSerializer, WriterAlwaysWritesEverySanitizedRow)
{
    const auto defaultText = Serializer::serialize(Serializer::makeDefaultPayload());

    VrelStatePayload empty;
    empty.schemaVersion = 7; // the writer's constants win over the payload's metadata
    empty.manualId = "other";
    // With no entries, every row is written with its default, which gives the same text as the
    // default payload.
    EXPECT_EQ(Serializer::serialize(empty), defaultText);

    VrelStatePayload odd;
    // Each odd entry probes one writer rule. Quality is forced to 0 and the unknown id is dropped.
    // Of two entries for the same id the later one wins (20), NaN ratio becomes its default 3, and
    // knee 99 clamps to 12.
    odd.entries = { { std::string(ids::quality), 3.0f },
                    { "vrel.not_a_parameter", 1.0f },
                    { std::string(ids::drivePct), 10.0f },
                    { std::string(ids::drivePct), 20.0f },
                    { std::string(ids::ratio), kNaN },
                    { std::string(ids::kneeDb), 99.0f } };
    const auto text = Serializer::serialize(odd);
    EXPECT_NE(text.find("<Param id=\"vrel.quality\" value=\"0\"/>"), std::string::npos);
    EXPECT_NE(text.find("<Param id=\"vrel.drive_pct\" value=\"20\"/>"), std::string::npos);
    EXPECT_NE(text.find("<Param id=\"vrel.ratio\" value=\"3\"/>"), std::string::npos);
    EXPECT_NE(text.find("<Param id=\"vrel.knee_db\" value=\"12\"/>"), std::string::npos);
    EXPECT_EQ(text.find("not_a_parameter"), std::string::npos);
}

TEST(VrelStateSerializer, NumbersUseNineSignificantDigits)
{
    struct Case
    {
        float value;
        std::string_view text;
    };
    // The format gives nine significant digits with trailing zeros dropped, as %g does. 0.8f
    // therefore shows its exact float value "0.800000012", while 2.5 stays "2.5". Negative zero
    // keeps its sign, and the smallest denormal uses exponent form.
    const Case cases[] = {
        { 0.0f, "0" },           { 2.5f, "2.5" },          { -18.0f, "-18" },
        { 0.8f, "0.800000012" }, { 3.3f, "3.29999995" },   { 1e-5f, "9.99999975e-06" },
        { -0.0f, "-0" },         { 1e-45f, "1.40129846e-45" },
    };
    for (const auto& c : cases)
    {
        VrelStatePayload payload;
        payload.entries = { { std::string(ids::inputTrimDb), c.value } };
        const auto expected = "<Param id=\"vrel.input_trim_db\" value=\"" + std::string(c.text) + "\"/>";
        EXPECT_NE(Serializer::serialize(payload).find(expected), std::string::npos) << c.text;
    }

    // The same text as C's "%.9g" on the value widened to double (this process runs in "C").
    std::mt19937 random(7);
    std::uniform_real_distribution<float> trim(-24.0f, 24.0f);
    for (int i = 0; i < 500; ++i)
    {
        VrelStatePayload payload;
        // Every third value is scaled by 1e-7, which stays inside the trim range but forces
        // exponent notation.
        const float value = trim(random) * (i % 3 == 0 ? 1e-7f : 1.0f);
        payload.entries = { { std::string(ids::inputTrimDb), value } };
        char reference[64];
        std::snprintf(reference, sizeof reference, "%.9g", static_cast<double>(value));
        const auto expected = "id=\"vrel.input_trim_db\" value=\"" + std::string(reference) + "\"";
        EXPECT_NE(Serializer::serialize(payload).find(expected), std::string::npos) << reference;
    }
}

TEST(VrelStateSerializer, EveryPresetRoundTripsExactly)
{
    // Every factory preset must read back with no flags set, the message "ok", an equal payload
    // and equal parameters.
    for (const auto& preset : detail::kFactoryPresets)
    {
        SCOPED_TRACE(preset.name);
        const auto parameters = detail::makeFactoryPresetParameters(preset);
        const auto written = Serializer::makePayload(parameters, preset.name);

        // Starting from the sentinel shows that a successful read replaces both the preset id and
        // the entries.
        auto read = sentinelPayload();
        const auto result = Serializer::deserialize(Serializer::serialize(written), read);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.message, "ok");
        EXPECT_FALSE(result.missingParameters);
        EXPECT_FALSE(result.unmatchedParameters);
        EXPECT_FALSE(result.adjustedValues);
        EXPECT_EQ(read, written);
        EXPECT_TRUE(sameParameters(parameters, Serializer::makeParameters(read)));
    }
}

TEST(VrelStateSerializer, RandomParameterSetsRoundTripExactly)
{
    const auto schema = getVrelParameterSchema();
    std::mt19937 random(2024);
    // Values overshoot each range by 10% on both sides, so sanitizing clamps some of them. Every
    // fourth trial uses signed magnitudes between 2^-40 and about 1.1 instead.
    std::uniform_real_distribution<float> unit(-0.1f, 1.1f);
    std::uniform_int_distribution<int> scale(-40, 0);
    for (int trial = 0; trial < 200; ++trial)
    {
        auto parameters = makeDefaultVrelParameters();
        for (std::size_t row = 0; row < schema.size(); ++row)
        {
            const auto& spec = schema[row];
            float value = spec.minValue + unit(random) * (spec.maxValue - spec.minValue);
            if (trial % 4 == 0)
                value = std::ldexp(unit(random), scale(random)); // tiny magnitudes, exponent notation
            // The values are sanitized before assignment, so the read must not report any
            // adjustment.
            detail::assignParameterAtRow(parameters, row, sanitizeVrelPlainValue(spec, value));
        }

        const auto written = Serializer::makePayload(parameters, "");
        VrelStatePayload read;
        const auto result = Serializer::deserialize(Serializer::serialize(written), read);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_FALSE(result.adjustedValues);
        EXPECT_EQ(read, written);
        EXPECT_TRUE(sameParameters(parameters, Serializer::makeParameters(read))) << "trial " << trial;
    }
}

TEST(VrelStateSerializer, PresetNamesTravelByteForByte)
{
    struct Case
    {
        std::string name;
        std::string_view written;
    };
    // Ampersand, angle brackets and double quotes are escaped, but apostrophes are not. Existing
    // entity text is escaped again, and UTF-8 bytes pass unchanged. The NUL case expects the empty
    // string, which any text contains, so only its read-back is checked.
    const Case cases[] = {
        { "A&B <C> \"D\"", "preset_id=\"A&amp;B &lt;C&gt; &quot;D&quot;\">" },
        { "it&apos;s", "preset_id=\"it&amp;apos;s\">" },
        { "Don't &#38; \xC3\xA9t\xC3\xA9", "preset_id=\"Don't &amp;#38; \xC3\xA9t\xC3\xA9\">" },
        { std::string("nul\0byte", 8), "" },
        { "&amp;", "preset_id=\"&amp;amp;\">" },
    };
    for (const auto& c : cases)
    {
        const auto text = Serializer::serialize(Serializer::makePayload(makeDefaultVrelParameters(), c.name));
        EXPECT_NE(text.find(c.written), std::string::npos) << c.written;

        VrelStatePayload read;
        ASSERT_TRUE(Serializer::deserialize(text, read).ok);
        // The read-back name must equal the original byte for byte, including the NUL byte.
        EXPECT_EQ(read.presetId, c.name);
    }
}

TEST(VrelStateSerializer, ReaderRefusesWhatItCannotTrust)
{
    const auto valid = Serializer::serialize(Serializer::makeDefaultPayload());
    // `afterRoot` is everything after the root start tag, so the cases can swap in their own start
    // tag.
    const auto afterRoot = valid.substr(valid.find('>') + 1);
    struct Case
    {
        const char* name;
        std::string text;
        std::string_view message;
    };
    // Refusals fall into four messages. The text must hold both a root start tag and an end tag.
    // The schema version must be exactly the digits of 2, in double quotes, with no blanks around
    // it or around the equals sign; a value that would wrap to 2 in 32 bits is refused. The
    // metadata must be entirely current or entirely legacy, and a product id is required. Any
    // unterminated Param is refused, even after the root end tag.
    const Case cases[] = {
        { "empty", "", kVrelStateInvalidRoot },
        { "nine bytes", "<VrelStat", kVrelStateInvalidRoot },
        { "start tag only", "<VrelState schema_version=\"2\">", kVrelStateInvalidRoot },
        { "end tag only", "<x></VrelState>", kVrelStateInvalidRoot },
        { "xml declaration", "<?xml version=\"1.0\"?>\n" + valid, kVrelStateUnsupportedSchemaVersion },
        { "end tag first", "</VrelState>" + valid, kVrelStateUnsupportedSchemaVersion },
        { "version 3", rootTag("3") + afterRoot, kVrelStateUnsupportedSchemaVersion },
        { "empty version", rootTag("") + afterRoot, kVrelStateUnsupportedSchemaVersion },
        { "blank before 2", rootTag(" 2") + afterRoot, kVrelStateUnsupportedSchemaVersion },
        { "blank after 2", rootTag("2 ") + afterRoot, kVrelStateUnsupportedSchemaVersion },
        { "signed", rootTag("+2") + afterRoot, kVrelStateUnsupportedSchemaVersion },
        { "2 beyond 32 bits", rootTag("4294967298") + afterRoot, kVrelStateUnsupportedSchemaVersion },
        { "no version", "<VrelState manual_id=\"x\">" + afterRoot, kVrelStateUnsupportedSchemaVersion },
        { "single quotes", "<VrelState schema_version='2'>" + afterRoot, kVrelStateUnsupportedSchemaVersion },
        { "blank around equals", "<VrelState schema_version = \"2\">" + afterRoot,
          kVrelStateUnsupportedSchemaVersion },
        { "legacy manual, current versions", rootTag("2", kVrelLegacyManualId) + afterRoot,
          kVrelStateMetadataMismatch },
        { "current manual, legacy product", rootTag("2", kVrelManualId, "v1.0.0", "0.1.0") + afterRoot,
          kVrelStateMetadataMismatch },
        { "unknown manual", rootTag("2", "other.manual1") + afterRoot, kVrelStateMetadataMismatch },
        { "other product", rootTag("2", kVrelManualId, "v1.0.0", "1.0.0", "com.other") + afterRoot,
          kVrelStateMetadataMismatch },
        { "no product id", "<VrelState schema_version=\"2\" manual_id=\"kestova-bus-compressor.manual1\" "
                           "manual_version=\"v1.0.0\" product_version=\"1.0.0\">" + afterRoot,
          kVrelStateMetadataMismatch },
        { "unterminated Param", valid + "<Param id=\"vrel.bypass\" value=\"1\"",
          kVrelStateMalformedParameter },
        { "unterminated Param before the end tag",
          valid.substr(0, valid.size() - 13) + "<Param id=\"vrel.bypass\"\n</VrelState>\n",
          kVrelStateMalformedParameter },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto payload = sentinelPayload();
        const auto result = Serializer::deserialize(c.text, payload);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        // A refusal never reports missing parameters.
        EXPECT_FALSE(result.missingParameters);
        // The payload must still equal a fresh sentinel.
        EXPECT_EQ(payload, sentinelPayload());
    }
}

TEST(VrelStateSerializer, ReaderAcceptsItsQuirks)
{
    const auto valid = Serializer::serialize(Serializer::makeDefaultPayload());
    const auto afterRoot = valid.substr(valid.find('>') + 1);
    struct Case
    {
        const char* name;
        std::string text;
    };
    // The reader accepts leading blanks, leading text that holds no '>', leading zeros in the
    // version, the full legacy metadata set and CRLF line endings.
    const Case cases[] = {
        { "leading blanks", "  \n\t" + valid },
        { "leading text without '>'", "junk before the root " + valid },
        { "leading zeros", rootTag("002") + afterRoot },
        { "legacy metadata",
          rootTag("2", kVrelLegacyManualId, kVrelLegacyManualVersion, kVrelLegacyProductVersion) + afterRoot },
        { "carriage returns", [&] {
              std::string crlf;
              for (const char c : valid)
                  crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
              return crlf;
          }() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VrelStatePayload payload;
        const auto result = Serializer::deserialize(c.text, payload);
        EXPECT_TRUE(result.ok) << result.message;
        EXPECT_FALSE(result.missingParameters);
        EXPECT_FALSE(result.adjustedValues);
        auto expected = Serializer::makeDefaultPayload(); // legacy metadata reads as current
        // The preset is copied because the hand-built tags carry "P", while the default payload
        // has an empty preset.
        expected.presetId = payload.presetId;
        EXPECT_EQ(payload, expected);
    }
}

TEST(VrelStateSerializer, ValueTextsParseLikeStrtofInTheCLocale)
{
    struct Case
    {
        std::string_view id;
        std::string value;
        float expected;
        bool adjusted;
    };
    // A value text must parse completely, as strtof does in the C locale. A leading blank, a plus
    // sign, an exponent and hex floats are fine. Trailing text, non-finite results, overflow, a
    // comma or an embedded NUL give the row's default and set the adjusted flag. An empty text
    // reads as 0 without the flag, but on the crossover row that 0 then clamps to 40 and is
    // flagged. Choice values that round ("2.6" to 3) or clamp ("7" to 6) are also flagged, as is
    // quality 3, forced to 0.
    const Case cases[] = {
        { ids::ratio, "abc", 3.0f, true },
        { ids::ratio, "7", 6.0f, true },
        { ids::ratio, "2.6", 3.0f, true },
        { ids::ratio, " 2", 2.0f, false },
        { ids::ratio, "2 ", 3.0f, true },
        { ids::ratio, "", 0.0f, false },
        { ids::ratio, "+2", 2.0f, false },
        { ids::ratio, "2e0", 2.0f, false },
        { ids::ratio, "0x1p1", 2.0f, false },
        { ids::ratio, "nan", 3.0f, true },
        { ids::ratio, "-inf", 3.0f, true },
        { ids::ratio, "1e999", 3.0f, true },
        { ids::ratio, "2,5", 3.0f, true },
        { ids::ratio, std::string("2\0", 2), 3.0f, true },
        { ids::crossoverALowMidHz, "", 40.0f, true },
        { ids::kneeDb, "0.800000012", 0.8f, false },
        { ids::quality, "3", 0.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " = \"" + c.value + "\"");
        VrelStatePayload payload;
        const auto result = Serializer::deserialize(textWithParams(param(c.id, c.value)), payload);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(entryValue(payload, c.id), c.expected);
        EXPECT_EQ(result.adjustedValues, c.adjusted);
        // Each text holds a single Param, so every other row is missing.
        EXPECT_TRUE(result.missingParameters);
    }

    // An element without a value attribute reads as an empty value text.
    VrelStatePayload payload;
    ASSERT_TRUE(Serializer::deserialize(textWithParams("<Param id=\"vrel.ratio\"/>"), payload).ok);
    // A missing value attribute behaves like the empty value text above.
    EXPECT_EQ(entryValue(payload, ids::ratio), 0.0f);
}

TEST(VrelStateSerializer, MissingUnmatchedAndDuplicateElements)
{
    VrelStatePayload payload;
    // Two drive entries and a knee entry; every other row is left out.
    const auto params = param(ids::drivePct, "10") + param(ids::drivePct, "20") + param(ids::kneeDb, "4");
    auto result = Serializer::deserialize(textWithParams(params), payload);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.missingParameters);
    EXPECT_FALSE(result.unmatchedParameters);
    EXPECT_EQ(entryValue(payload, ids::drivePct), 20.0f); // the last element wins
    EXPECT_EQ(entryValue(payload, ids::kneeDb), 4.0f);
    EXPECT_EQ(entryValue(payload, ids::dryWetPct), 100.0f); // missing: the default
    EXPECT_EQ(payload.presetId, "P");

    auto full = Serializer::serialize(Serializer::makeDefaultPayload());
    // An id that matches no row sets the unmatched flag, but adds no entry: the payload still
    // holds one entry per row.
    full.insert(full.find("  <UiState/>"), param("vrel.band_extra.ratio", "2"));
    result = Serializer::deserialize(full, payload);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.unmatchedParameters);
    EXPECT_FALSE(result.missingParameters);
    EXPECT_FALSE(result.adjustedValues);
    EXPECT_EQ(payload.entries.size(), kVrelParameterCount);

    // A Param is accepted wherever it stands, even after the root end tag; the last one wins.
    result = Serializer::deserialize(full + param(ids::bypass, "1"), payload);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(entryValue(payload, ids::bypass), 1.0f);

    // Flags found before a malformed element stay set on the refusal.
    result = Serializer::deserialize(
        textWithParams(param("vrel.unknown", "1") + param(ids::ratio, "x")) + "<Param", payload);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, kVrelStateMalformedParameter);
    EXPECT_TRUE(result.unmatchedParameters);
    EXPECT_TRUE(result.adjustedValues);
}

TEST(VrelStateSerializer, MakeParametersSanitizesAndLetsTheLastEntryWin)
{
    VrelStatePayload payload;
    payload.entries = { { std::string(ids::bandMidBRatio), 1.0f },
                        { std::string(ids::bandMidBRatio), 5.0f },
                        { std::string(ids::colorMode), 7.0f },
                        { std::string(ids::quality), 2.0f } };
    auto expected = makeDefaultVrelParameters();
    expected.bands[vrelBandIndex(1, 1)].ratio = 5;
    expected.colorMode = 3;
    EXPECT_TRUE(sameParameters(expected, Serializer::makeParameters(payload)));

    payload.entries = { { "vrel.unknown", 1.0f }, { "", 2.0f } };
    payload.presetId = "ignored";
    EXPECT_TRUE(sameParameters(makeDefaultVrelParameters(), Serializer::makeParameters(payload)));
}

// A host may run with a locale whose decimal mark is a comma; the state text must not change.
class VrelStateSerializerCommaLocale : public ::testing::Test
{
protected:
    // The whole locale is saved before switching, and the test is skipped when the comma locale is
    // missing. The assertion makes sure the decimal mark really is a comma, so the test exercises
    // the case it means to.
    void SetUp() override
    {
        previous = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    // The saved locale is restored even after a skip, because it was saved before the switch was
    // attempted.
    void TearDown() override { std::setlocale(LC_ALL, previous.c_str()); }

    std::string previous;
};

TEST_F(VrelStateSerializerCommaLocale, TextAndValuesAreUnchanged)
{
    // Gentle Master Control: 0.8 dB makeup, so decimals appear in the text.
    auto parameters = detail::makeFactoryPresetParameters(detail::kFactoryPresets[2]);
    // A trim of 3.3 adds a second value that needs decimals in the text.
    parameters.inputTrimDb = 3.3f;
    const auto written = Serializer::makePayload(parameters, "Gentle");
    const auto text = Serializer::serialize(written);
    EXPECT_NE(text.find("value=\"0.800000012\""), std::string::npos);
    EXPECT_NE(text.find("value=\"3.29999995\""), std::string::npos);
    // No comma may appear anywhere in the text, so the locale's decimal mark never leaks into the
    // output.
    EXPECT_EQ(text.find(','), std::string::npos);

    VrelStatePayload read;
    const auto result = Serializer::deserialize(text, read);
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.adjustedValues);
    EXPECT_EQ(read, written);
    EXPECT_TRUE(sameParameters(parameters, Serializer::makeParameters(read)));
}
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp
