#pragma once

#include <string>
#include <string_view>

namespace tarvesh::dunmeresaucebuscomp
{
/// Messages of a state read: success, then the four refusals in the order they are checked.
inline constexpr std::string_view kVrelStateReadOk = "ok";
inline constexpr std::string_view kVrelStateInvalidRoot = "invalid root";
inline constexpr std::string_view kVrelStateUnsupportedSchemaVersion = "unsupported schema version";
inline constexpr std::string_view kVrelStateMetadataMismatch = "metadata mismatch";
inline constexpr std::string_view kVrelStateMalformedParameter = "malformed parameter";

/// What reading a state text reports instead of throwing.
struct VrelStateReadResult
{
    bool ok = false;                  ///< the text was accepted and the output payload replaced
    bool missingParameters = false;   ///< a schema id had no accepted element and took its default
    bool unmatchedParameters = false; ///< an element named an id the schema does not hold
    bool adjustedValues = false;      ///< a value was unparsable or was changed by sanitizing
    std::string message;              ///< kVrelStateReadOk, or why the text was refused
};
} // namespace tarvesh::dunmeresaucebuscomp
