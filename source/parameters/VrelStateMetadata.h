#pragma once

#include "parameters/VrelProductId.h"

#include <cstdint>
#include <string_view>

// Metadata of the state text. The writer always writes the current values; the reader also
// accepts texts written by the legacy manual, which carry the legacy version pair.
namespace tarvesh::dunmeresaucebuscomp
{
inline constexpr std::uint32_t kVrelStateSchemaVersion = 2;

inline constexpr std::string_view kVrelManualId = "kestova-bus-compressor.manual1";
inline constexpr std::string_view kVrelManualVersion = "v1.0.0";
inline constexpr std::string_view kVrelProductVersion = "1.0.0";

inline constexpr std::string_view kVrelLegacyManualId = "dunmere-bus-compressor.manual1";
inline constexpr std::string_view kVrelLegacyManualVersion = "v0.1.0";
inline constexpr std::string_view kVrelLegacyProductVersion = "0.1.0";
} // namespace tarvesh::dunmeresaucebuscomp
