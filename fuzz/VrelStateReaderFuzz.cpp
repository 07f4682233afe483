// Feeds arbitrary bytes to the state reader. A refusal must carry one of the four refusal
// messages and leave the caller's payload untouched; an acceptance must give 90 valid values
// in schema order, parameters holding exactly those values, and a payload that survives
// another write and read unchanged. Anything else aborts, and libFuzzer reports the input.

#include "parameters/VrelParameterSchema.h"
#include "parameters/VrelParameters.h"
#include "parameters/VrelStateMetadata.h"
#include "parameters/VrelStateSerializer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using namespace tarvesh::dunmeresaucebuscomp;

// It aborts rather than returning, so libFuzzer keeps the input that broke the rule, and the
// message names which rule it was.
void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "state reader check failed: %s\n", what);
    std::abort();
}

// No read would produce this payload, so a refusal that wrote anything into the caller's payload
// shows up as a difference.
VrelStatePayload sentinelPayload()
{
    VrelStatePayload payload;
    payload.presetId = "sentinel";
    payload.entries.push_back({ "sentinel", 1.5f });
    return payload;
}

// Any other message on a failed read counts as a broken rule.
bool isRefusal(std::string_view message)
{
    return message == kVrelStateInvalidRoot || message == kVrelStateUnsupportedSchemaVersion
           || message == kVrelStateMetadataMismatch || message == kVrelStateMalformedParameter;
}

// The checks move outward: the payload itself, then the parameters built from it, then a second
// write-and-read round.
void checkAccepted(const VrelStatePayload& payload)
{
    const auto schema = getVrelParameterSchema();
    require(payload.schemaVersion == kVrelStateSchemaVersion, "schema version is current");
    require(payload.manualId == kVrelManualId && payload.manualVersion == kVrelManualVersion
                && payload.productId == kVrelProductId && payload.productVersion == kVrelProductVersion,
            "metadata is current");
    require(payload.entries.size() == schema.size(), "one entry per schema row");
    for (std::size_t row = 0; row < schema.size(); ++row)
    {
        const auto& entry = payload.entries[row];
        require(entry.id == schema[row].id, "entries in schema order");
        // A valid value is one that sanitising leaves unchanged, so any value the schema would
        // clamp or adjust fails here.
        require(sanitizeVrelPlainValue(schema[row], entry.value) == entry.value,
                "entry value valid for its row");
    }

    const auto parameters = VrelStateSerializer::makeParameters(payload);
    for (std::size_t row = 0; row < schema.size(); ++row)
        require(detail::valueAtRow(parameters, row) == payload.entries[row].value,
                "parameters hold the values");
    for (const auto& band : parameters.bands)
        require(band.autoMakeupOffsetDb == 0.0f && band.autoThresholdOffsetDb == 0.0f,
                "runtime offsets stay 0");

    VrelStatePayload again;
    // The read goes into a fresh payload, so a reader that merely kept earlier contents cannot
    // pass the equality check below.
    const auto reread = VrelStateSerializer::deserialize(VrelStateSerializer::serialize(payload), again);
    require(reread.ok && !reread.missingParameters && !reread.unmatchedParameters && !reread.adjustedValues,
            "the written text reads back cleanly");
    require(again == payload, "the written text reads back to the same payload");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The text is built with the explicit size, so embedded zero bytes reach the reader instead of
    // cutting the text short.
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto payload = sentinelPayload();
    const auto result = VrelStateSerializer::deserialize(text, payload);
    if (result.ok)
    {
        require(result.message == kVrelStateReadOk, "success says ok");
        checkAccepted(payload);
    }
    else
    {
        require(isRefusal(result.message), "a refusal names its reason");
        require(!result.missingParameters, "a refusal reports no missing parameters");
        // This compares against a newly made sentinel, since both calls build identical payloads.
        require(payload == sentinelPayload(), "a refusal leaves the payload untouched");
    }
    return 0;
}
