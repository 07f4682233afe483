#pragma once

#include "parameters/VrelParameterCodes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace tarvesh::dunmeresaucebuscomp
{
/// One band of one lane. Codes and switches are 32-bit integers; mute and solo are bools.
struct VrelBandParameters
{
    float thresholdDb;
    std::int32_t ratio;   ///< VrelRatioCode
    std::int32_t attack;  ///< VrelAttackCode
    std::int32_t release; ///< VrelReleaseCode
    float makeupDb;
    float mixPct;
    float targetGrDb;
    std::int32_t autoGr;
    float autoMakeupOffsetDb; ///< set by automatic GR targeting at run time; no host parameter
    bool mute;
    bool solo;
    float autoThresholdOffsetDb; ///< set by automatic GR targeting at run time; no host parameter
};

/// Plain value snapshot of every parameter at one moment, copied whole by value.
struct VrelParameters
{
    std::int32_t bypass;
    float inputTrimDb;
    float outputTrimDb;
    float thresholdDbfs;
    std::int32_t ratio;   ///< VrelRatioCode
    std::int32_t attack;  ///< VrelAttackCode
    std::int32_t release; ///< VrelReleaseCode
    float kneeDb;
    float makeupGainDb;
    std::int32_t autoMakeup;
    float dryWetPct;
    std::int32_t detectorSource; ///< VrelDetectorSourceCode
    std::int32_t sidechainHpf;   ///< VrelSidechainHpfCode
    float sidechainTiltDbPerOct;
    std::int32_t sidechainListen;
    std::int32_t detectorMode; ///< VrelDetectorModeCode
    std::int32_t channelMode;  ///< VrelChannelModeCode
    float stereoLinkPct;
    float midThresholdOffsetDb;
    float sideThresholdOffsetDb;
    std::int32_t msListen;  ///< channel listen: 0 off, 1 lane A, 2 lane B
    std::int32_t colorMode; ///< VrelColorModeCode
    float drivePct;
    std::int32_t quality; ///< VrelQualityCode, always 0 once sanitized

    /// Low A, low B, mid A, mid B, high A, high B: band b (0 low, 1 mid, 2 high) and
    /// lane l (0 A, 1 B) is element 2 * b + l.
    std::array<VrelBandParameters, 6> bands;

    std::int32_t bandLowEnable;
    std::int32_t bandHighEnable;
    float crossoverALowMidHz;
    float crossoverAMidHighHz;
    float crossoverBLowMidHz;
    float crossoverBMidHighHz;
};

static_assert(std::is_trivially_copyable_v<VrelParameters>);

/// Index into VrelParameters::bands of band (0 low, 1 mid, 2 high) and lane (0 A, 1 B).
constexpr std::size_t vrelBandIndex(std::size_t band, std::size_t lane) noexcept
{
    return 2 * band + lane;
}

/// Every parameter at its schema default, both runtime offsets of every band at 0.
VrelParameters makeDefaultVrelParameters() noexcept;

namespace detail
{
/// Writes `value` into the field the id names (floats unchanged, codes truncated toward
/// zero, switches 1 at 0.5 or more). An unknown id changes nothing. Callers sanitize first.
void assignParameter(VrelParameters& parameters, std::string_view id, float value) noexcept;

/// The field the id names as a float (switches 0 or 1); 0 for an unknown id.
float valueForId(const VrelParameters& parameters, std::string_view id) noexcept;

/// Same as assignParameter, addressed by schema row; rows outside the schema change nothing.
void assignParameterAtRow(VrelParameters& parameters, std::size_t row, float value) noexcept;

/// Same as valueForId, addressed by schema row; 0 for rows outside the schema.
float valueAtRow(const VrelParameters& parameters, std::size_t row) noexcept;
} // namespace detail
} // namespace tarvesh::dunmeresaucebuscomp
