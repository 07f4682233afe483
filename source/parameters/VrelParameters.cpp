/*
 * Maps schema rows onto the fields of the VrelParameters snapshot and converts between the
 * schema's float plain values and each field's type. visitField is the single row-to-field switch.
 * assignParameterAtRow and valueAtRow pass it a generic lambda that converts per field type, and
 * the id-based functions first resolve the id to a row. The default snapshot is built once during
 * static initialisation by assigning every schema default through the same path, and
 * makeDefaultVrelParameters returns a copy of it.
 */
#include "parameters/VrelParameters.h"

#include "parameters/VrelParameterSchema.h"

#include <cmath>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// The one mapping from schema row to snapshot field. `fn` receives a reference to a float,
// a 32-bit integer or a bool; rows outside the schema reach no field.
template <typename Record, typename Fn>
void visitField(Record& p, std::size_t row, Fn&& fn)
{
    switch (row)
    {
        case 0: fn(p.bypass); return;
        case 1: fn(p.inputTrimDb); return;
        case 2: fn(p.outputTrimDb); return;
        case 3: fn(p.thresholdDbfs); return;
        case 4: fn(p.ratio); return;
        case 5: fn(p.attack); return;
        case 6: fn(p.release); return;
        case 7: fn(p.kneeDb); return;
        case 8: fn(p.makeupGainDb); return;
        case 9: fn(p.autoMakeup); return;
        case 10: fn(p.dryWetPct); return;
        case 11: fn(p.detectorSource); return;
        case 12: fn(p.sidechainHpf); return;
        case 13: fn(p.sidechainTiltDbPerOct); return;
        case 14: fn(p.sidechainListen); return;
        case 15: fn(p.detectorMode); return;
        case 16: fn(p.channelMode); return;
        case 17: fn(p.stereoLinkPct); return;
        case 18: fn(p.midThresholdOffsetDb); return;
        case 19: fn(p.sideThresholdOffsetDb); return;
        case 20: fn(p.msListen); return;
        case 21: fn(p.colorMode); return;
        case 22: fn(p.drivePct); return;
        case 23: fn(p.quality); return;
        case kVrelBandLowEnableRow: fn(p.bandLowEnable); return;
        case kVrelBandHighEnableRow: fn(p.bandHighEnable); return;
        case kVrelFirstCrossoverRow + 0: fn(p.crossoverALowMidHz); return;
        case kVrelFirstCrossoverRow + 1: fn(p.crossoverAMidHighHz); return;
        case kVrelFirstCrossoverRow + 2: fn(p.crossoverBLowMidHz); return;
        case kVrelFirstCrossoverRow + 3: fn(p.crossoverBMidHighHz); return;
        default: break;
    }

    // Rows 24 to 83 form six blocks of ten, one per bands element. For example, row 57 gives 57 -
    // 24 = 33: block 3 (mid B), field 3 (release).
    if (row < kVrelFirstBandRow || row >= kVrelBandLowEnableRow)
        return;
    auto& band = p.bands[(row - kVrelFirstBandRow) / kVrelBandRowsPerBlock];
    switch ((row - kVrelFirstBandRow) % kVrelBandRowsPerBlock)
    {
        case 0: fn(band.thresholdDb); return;
        case 1: fn(band.ratio); return;
        case 2: fn(band.attack); return;
        case 3: fn(band.release); return;
        case 4: fn(band.makeupDb); return;
        case 5: fn(band.mixPct); return;
        case 6: fn(band.targetGrDb); return;
        case 7: fn(band.autoGr); return;
        case 8: fn(band.mute); return;
        // Only remainder 9 reaches here, because the remainder of a division by 10 is at most 9.
        default: fn(band.solo); return;
    }
}

// The schema kind decides how an integer field is written: Bool rows store 0 or 1, and Choice rows
// are truncated codes.
bool isSwitchRow(std::size_t row) noexcept
{
    const auto schema = getVrelParameterSchema();
    return row < schema.size() && schema[row].kind == VrelParameterKind::Bool;
}

// Truncation toward zero that never converts a NaN or an out-of-range float to an integer.
std::int32_t truncateToCode(float value) noexcept
{
    if (!std::isfinite(value))
        return 0;
    constexpr float lowest = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    // Casting 2^31 itself would overflow int32, so values are capped at 2^31 - 128. The lowest
    // bound, -2^31, is exactly representable, so it is returned as is.
    constexpr float highest = 2147483520.0f; // largest float below 2^31
    if (value <= lowest)
        return std::numeric_limits<std::int32_t>::min();
    if (value >= highest)
        return static_cast<std::int32_t>(highest);
    return static_cast<std::int32_t>(value);
}

VrelParameters buildDefaults() noexcept
{
    // Value-initialisation zeroes autoMakeupOffsetDb and autoThresholdOffsetDb, which no schema
    // row reaches.
    VrelParameters p{};
    const auto schema = getVrelParameterSchema();
    for (std::size_t row = 0; row < schema.size(); ++row)
        detail::assignParameterAtRow(p, row, schema[row].defaultValue);
    return p;
}

const VrelParameters kDefaults = buildDefaults();
} // namespace

VrelParameters makeDefaultVrelParameters() noexcept
{
    return kDefaults;
}

namespace detail
{
void assignParameterAtRow(VrelParameters& parameters, std::size_t row, float value) noexcept
{
    const bool isSwitch = isSwitchRow(row);
    visitField(parameters, row, [&](auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        // Floats are stored unchanged and bools use the 0.5 threshold. Integer fields of Bool rows
        // become 0 or 1, and other integer fields truncate toward zero: 2.7 gives 2 and -1.5 gives
        // -1.
        if constexpr (std::is_same_v<Field, float>)
            field = value;
        else if constexpr (std::is_same_v<Field, bool>)
            field = value >= 0.5f;
        else if (isSwitch)
            field = value >= 0.5f ? 1 : 0;
        else
            field = truncateToCode(value);
    });
}

float valueAtRow(const VrelParameters& parameters, std::size_t row) noexcept
{
    // Stays 0 when visitField reaches no field, that is, for a row outside the schema.
    float result = 0.0f;
    visitField(parameters, row, [&](const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>)
            result = field ? 1.0f : 0.0f;
        else
            result = static_cast<float>(field);
    });
    return result;
}

void assignParameter(VrelParameters& parameters, std::string_view id, float value) noexcept
{
    // An unknown id makes findVrelParameter return null, so the row index is kVrelParameterCount
    // (90). Row 90 matches no case and is at least kVrelBandLowEnableRow, so no field changes.
    assignParameterAtRow(parameters, vrelParameterRowIndex(findVrelParameter(id)), value);
}

float valueForId(const VrelParameters& parameters, std::string_view id) noexcept
{
    return valueAtRow(parameters, vrelParameterRowIndex(findVrelParameter(id)));
}
} // namespace detail
} // namespace tarvesh::dunmeresaucebuscomp
