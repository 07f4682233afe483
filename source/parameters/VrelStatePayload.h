#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
/// The state between parameters and state text: metadata, {id, value} entries and the
/// preset name. Owns all its memory; copied, moved or passed by constant reference.
struct VrelStatePayload
{
    /// One plain parameter value under its parameter id.
    struct Entry
    {
        std::string id;
        float value = 0.0f;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    std::uint32_t schemaVersion = 0;
    std::string manualId;
    std::string manualVersion;
    std::string productId;
    std::string productVersion;
    std::vector<Entry> entries;
    std::string presetId; ///< preset display name that travels with the state; may be empty

    friend bool operator==(const VrelStatePayload&, const VrelStatePayload&) = default;
};
} // namespace tarvesh::dunmeresaucebuscomp
