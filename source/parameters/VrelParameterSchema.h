#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarvesh::dunmeresaucebuscomp
{
/// Kind of a schema row: a continuous value, a 0/1 switch, or the index of a choice.
enum class VrelParameterKind : std::uint32_t
{
    Float = 0,
    Bool = 1,
    Choice = 2,
};

/// One row of the parameter schema. Values are in the parameter's plain unit.
struct VrelParameterSpec
{
    std::string_view id;
    std::string_view name;
    std::string_view unit;
    VrelParameterKind kind;
    float minValue;
    float maxValue;
    float defaultValue;
    float step;
    std::uint32_t valueDecimals; ///< decimals of the host's value text
    std::uint32_t automatable;   ///< 1 when the host may automate the parameter
    std::uint32_t groupCode;     ///< informational grouping, read by nothing
};

/// Layout of the schema: the row order is the contract shared by the host parameters,
/// the per-block snapshot and the state text.
inline constexpr std::size_t kVrelParameterCount = 90;
inline constexpr std::size_t kVrelGlobalRowCount = 24;
inline constexpr std::size_t kVrelFirstBandRow = 24;
inline constexpr std::size_t kVrelBandRowsPerBlock = 10;
inline constexpr std::size_t kVrelBandBlockCount = 6;
inline constexpr std::size_t kVrelBandLowEnableRow = 84;
inline constexpr std::size_t kVrelBandHighEnableRow = 85;
inline constexpr std::size_t kVrelFirstCrossoverRow = 86;

/// The 90 schema rows in schema order. Any thread; the rows live for the whole program.
std::span<const VrelParameterSpec> getVrelParameterSchema() noexcept;

/// The row whose id equals `id` exactly (case-sensitive, no trimming), or null. Any thread.
const VrelParameterSpec* findVrelParameter(std::string_view id) noexcept;

/// Index of `spec` in the schema, or kVrelParameterCount when it is not a schema row.
std::size_t vrelParameterRowIndex(const VrelParameterSpec* spec) noexcept;

/// The valid plain value of `value` for the row: non-finite values take the default, then
/// the range is clamped and switches and choices are rounded. Audio thread safe.
float sanitizeVrelPlainValue(const VrelParameterSpec& spec, float value) noexcept;

/// The host's normalised 0..1 value of a plain value (linear over the row's range).
float plainToVrelNormalizedValue(const VrelParameterSpec& spec, float plainValue) noexcept;

/// The sanitized plain value of a normalised 0..1 value.
float normalizedToVrelPlainValue(const VrelParameterSpec& spec, float normalizedValue) noexcept;

/// Coarse class of an id: 2 global dynamics, 3 quality, 1 shared tone controls,
/// 0 any other schema id, 4 an unknown id.
int classifyVrelParameter(std::string_view id) noexcept;
} // namespace tarvesh::dunmeresaucebuscomp
