#include "parameters/VrelStateSerializer.h"

#include "parameters/VrelParameterSchema.h"
#include "parameters/VrelStateMetadata.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <system_error>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr std::string_view kRootStartTag = "<VrelState";
constexpr std::string_view kRootEndTag = "</VrelState>";
constexpr std::string_view kParamStart = "<Param";
constexpr std::string_view kElementEnd = "/>";
constexpr auto npos = std::string_view::npos;

// Texts shorter than these cannot hold the root start or end tag.
constexpr std::size_t kMinimumTextBytes = 10;
constexpr std::size_t kMinimumTextBytesWithEndTag = 12;

void escapeAttribute(std::string& out, std::string_view value)
{
    for (const char c : value)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
}

// Undoes exactly the four escapes the writer makes; every other entity stays as written.
std::string unescapeAttribute(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    std::size_t i = 0;
    while (i < value.size())
    {
        const auto rest = value.substr(i);
        if (rest.starts_with("&amp;"))
        {
            out += '&';
            i += 5;
        }
        else if (rest.starts_with("&quot;"))
        {
            out += '"';
            i += 6;
        }
        else if (rest.starts_with("&lt;") || rest.starts_with("&gt;"))
        {
            out += rest[1] == 'l' ? '<' : '>';
            i += 4;
        }
        else
        {
            out += value[i];
            ++i;
        }
    }
    return out;
}

// The text between the double quotes after the first `name="` in the tag text; empty when
// absent or unterminated. A plain substring search: no white space around '=', no single quotes.
std::string_view attributeValue(std::string_view tagText, std::string_view name)
{
    for (auto at = tagText.find(name); at != npos; at = tagText.find(name, at + 1))
    {
        const auto afterName = tagText.substr(at + name.size());
        if (!afterName.starts_with("=\""))
            continue;
        const auto valueStart = at + name.size() + 2;
        if (valueStart >= tagText.size())
            return {};
        const auto valueEnd = tagText.find('"', valueStart);
        if (valueEnd == npos)
            return {};
        return tagText.substr(valueStart, valueEnd - valueStart);
    }
    return {};
}

void appendAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    escapeAttribute(out, value);
    out += '"';
}

// Nine significant digits in general notation of the value widened to double: the same text
// as printf's "%.9g", but never a locale's decimal comma.
void appendNumber(std::string& out, float value)
{
    std::array<char, 32> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(),
                                            static_cast<double>(value), std::chars_format::general, 9);
    if (error == std::errc{})
        out.append(digits.data(), end);
    else
        out += '0'; // unreachable for a float in 32 characters; keeps the line well formed
}

// One "C" locale for every parse, so a host running with a decimal comma reads "2.5" as 2.5.
locale_t cLocale() noexcept
{
    static const locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return handle;
}

// strtof rules (leading white space, sign, decimal or hexadecimal digits, exponent, infinity
// and NaN spellings, '.' as decimal point). True only when the whole text is consumed; an
// empty text reads as 0. Works on a NUL-terminated copy, so an embedded NUL ends the number.
bool parseWholeFloat(std::string_view text, float& value)
{
    if (text.empty())
    {
        value = 0.0f;
        return true;
    }
    const locale_t locale = cLocale();
    if (locale == static_cast<locale_t>(0))
        return false;

    const std::string terminated(text);
    char* end = nullptr;
    const float parsed = strtof_l(terminated.c_str(), &end, locale);
    if (end != terminated.c_str() + terminated.size())
        return false;
    value = parsed;
    return true;
}

// Decimal digits only (leading zeros allowed), within 32 bits, equal to the schema version.
bool isSupportedSchemaVersion(std::string_view text) noexcept
{
    if (text.empty())
        return false;
    std::uint64_t version = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        version = version * 10 + static_cast<std::uint64_t>(c - '0');
        if (version > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    return version == kVrelStateSchemaVersion;
}

// Byte-for-byte comparison of the raw (still escaped) attribute values.
bool hasKnownMetadata(std::string_view rootTag)
{
    const auto manualId = attributeValue(rootTag, "manual_id");
    const auto manualVersion = attributeValue(rootTag, "manual_version");
    const auto productVersion = attributeValue(rootTag, "product_version");

    bool versionsMatch = false;
    if (manualId == kVrelManualId)
        versionsMatch = manualVersion == kVrelManualVersion && productVersion == kVrelProductVersion;
    else if (manualId == kVrelLegacyManualId)
        versionsMatch = manualVersion == kVrelLegacyManualVersion
                        && productVersion == kVrelLegacyProductVersion;
    return versionsMatch && attributeValue(rootTag, "product_id") == kVrelProductId;
}

VrelStatePayload payloadWithCurrentMetadata()
{
    VrelStatePayload payload;
    payload.schemaVersion = kVrelStateSchemaVersion;
    payload.manualId = kVrelManualId;
    payload.manualVersion = kVrelManualVersion;
    payload.productId = kVrelProductId;
    payload.productVersion = kVrelProductVersion;
    payload.entries.reserve(kVrelParameterCount);
    return payload;
}

VrelStateReadResult refuse(VrelStateReadResult result, std::string_view message)
{
    result.ok = false;
    result.message = message;
    return result;
}
} // namespace

VrelStatePayload VrelStateSerializer::makeDefaultPayload()
{
    auto payload = payloadWithCurrentMetadata();
    for (const auto& spec : getVrelParameterSchema())
        payload.entries.push_back({ std::string(spec.id), spec.defaultValue });
    return payload;
}

VrelStatePayload VrelStateSerializer::makePayload(const VrelParameters& parameters,
                                                  std::string_view presetName)
{
    auto payload = payloadWithCurrentMetadata();
    for (const auto& spec : getVrelParameterSchema())
        payload.entries.push_back(
            { std::string(spec.id), sanitizeVrelPlainValue(spec, valueForId(parameters, spec.id)) });
    payload.presetId = presetName;
    return payload;
}

VrelParameters VrelStateSerializer::makeParameters(const VrelStatePayload& payload)
{
    VrelParameters parameters = makeDefaultVrelParameters();
    for (const auto& entry : payload.entries)
        if (const auto* spec = findVrelParameter(entry.id))
            assignParameter(parameters, spec->id, sanitizeVrelPlainValue(*spec, entry.value));
    return parameters;
}

std::string VrelStateSerializer::serialize(const VrelStatePayload& payload)
{
    const auto schema = getVrelParameterSchema();

    // The last entry for a row wins; rows without an entry write their default.
    std::array<float, kVrelParameterCount> values{};
    for (std::size_t row = 0; row < values.size(); ++row)
        values[row] = schema[row].defaultValue;
    for (const auto& entry : payload.entries)
    {
        const auto row = vrelParameterRowIndex(findVrelParameter(entry.id));
        if (row < values.size())
            values[row] = entry.value;
    }

    std::array<char, 16> schemaVersion{};
    const auto versionEnd =
        std::to_chars(schemaVersion.data(), schemaVersion.data() + schemaVersion.size(),
                      kVrelStateSchemaVersion)
            .ptr;

    std::string text;
    text.reserve(6000 + payload.presetId.size());
    text += kRootStartTag;
    appendAttribute(text, "schema_version", { schemaVersion.data(), versionEnd });
    appendAttribute(text, "manual_id", kVrelManualId);
    appendAttribute(text, "manual_version", kVrelManualVersion);
    appendAttribute(text, "product_id", kVrelProductId);
    appendAttribute(text, "product_version", kVrelProductVersion);
    appendAttribute(text, "preset_id", payload.presetId);
    text += ">\n  <Parameters>\n";

    for (std::size_t row = 0; row < values.size(); ++row)
    {
        text += "    <Param";
        appendAttribute(text, "id", schema[row].id);
        text += " value=\"";
        appendNumber(text, sanitizeVrelPlainValue(schema[row], values[row]));
        text += "\"/>\n";
    }

    text += "  </Parameters>\n  <UiState/>\n";
    text += kRootEndTag;
    text += '\n';
    return text;
}

VrelStateReadResult VrelStateSerializer::deserialize(const std::string& text, VrelStatePayload& payload)
{
    VrelStateReadResult result;
    const std::string_view all = text;

    if (all.size() < kMinimumTextBytes || all.find(kRootStartTag) == npos)
        return refuse(result, kVrelStateInvalidRoot);
    if (all.size() < kMinimumTextBytesWithEndTag || all.find(kRootEndTag) == npos)
        return refuse(result, kVrelStateInvalidRoot);

    // Everything up to the first '>' counts as the root tag, even text before "<VrelState".
    const auto rootTag = all.substr(0, all.find('>') + 1);
    if (!isSupportedSchemaVersion(attributeValue(rootTag, "schema_version")))
        return refuse(result, kVrelStateUnsupportedSchemaVersion);
    if (!hasKnownMetadata(rootTag))
        return refuse(result, kVrelStateMetadataMismatch);

    // "<Param" also matches "<Parameters>": that element then runs to the end of the first
    // Param line and reads the first Param's attributes, so each written element counts once.
    const auto schema = getVrelParameterSchema();
    std::array<float, kVrelParameterCount> readValues{};
    std::array<bool, kVrelParameterCount> wasRead{};
    std::size_t position = 0;
    while (position < all.size())
    {
        const auto start = all.find(kParamStart, position);
        if (start == npos)
            break;
        const auto end = all.find(kElementEnd, start);
        if (end == npos)
            return refuse(result, kVrelStateMalformedParameter);
        const auto element = all.substr(start, end + kElementEnd.size() - start);
        position = end + kElementEnd.size();

        const auto row = vrelParameterRowIndex(findVrelParameter(attributeValue(element, "id")));
        if (row >= schema.size())
        {
            result.unmatchedParameters = true;
            continue;
        }

        float value = 0.0f;
        if (!parseWholeFloat(attributeValue(element, "value"), value))
        {
            value = schema[row].defaultValue;
            result.adjustedValues = true;
        }
        const float sanitized = sanitizeVrelPlainValue(schema[row], value);
        if (!(sanitized == value)) // a NaN counts as changed
            result.adjustedValues = true;
        readValues[row] = sanitized;
        wasRead[row] = true;
    }

    auto read = makeDefaultPayload();
    read.presetId = unescapeAttribute(attributeValue(rootTag, "preset_id"));
    for (std::size_t row = 0; row < read.entries.size(); ++row)
    {
        if (wasRead[row])
            read.entries[row].value = readValues[row];
        else
            result.missingParameters = true;
    }

    payload = std::move(read);
    result.ok = true;
    result.message = kVrelStateReadOk;
    return result;
}
} // namespace tarvesh::dunmeresaucebuscomp
