// The plug-in core's sanitizing of a parameter snapshot: every field made valid on its own.
#include "engine/core/VrelPluginCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// Turns an arbitrary parameter snapshot into one whose fields each lie in their own valid range.
// It starts from the default snapshot and overwrites the fields it names, so any field it does not
// name keeps its default. Float fields pass through clampFloat: a NaN or infinity first becomes
// the field's default, and the result is then clamped. Code fields keep only their low byte and
// fall back to a default when that byte is too large. Bool fields are read byte by byte, each band
// is bounded against its own default record, and quality is always forced to 0.
constexpr std::uint8_t kOff = 0;
constexpr std::uint8_t kOn = 1;

/// The low byte of a 32-bit code field, bounded: above maxCode gives the default.
std::int32_t code(std::int32_t field, std::uint8_t maxCode, std::uint8_t defaultCode) noexcept
{
    // Only the low byte counts, so 0x105 becomes 5 and stays 5 under a maxCode of 6. A field of 7
    // gives the default, and so does -1, whose low byte is 0xFF.
    return VrelPluginCore::boundedCode(static_cast<std::uint8_t>(field & 0xFF), maxCode, defaultCode);
}

/// 1 when the bounded low byte is 1, else 0; defaultCode says what a byte above 1 means.
std::int32_t switchCode(std::int32_t field, std::uint8_t defaultCode) noexcept
{
    // The default decides only what a byte above 1 means. For example, switchCode(2, kOn) gets 1
    // back from code and so returns 1, while switchCode(2, kOff) returns 0.
    return code(field, kOn, defaultCode) == kOn ? 1 : 0;
}

/// A stored bool read as its byte, so any non-zero byte counts as on.
bool byteIsSet(const bool& flag) noexcept
{
    unsigned char byte = 0;
    // Copying the object's byte, instead of reading the bool value, gives a defined result for any
    // byte the field holds, including one other than 0 or 1.
    std::memcpy(&byte, &flag, 1);
    return byte != 0;
}

float lowMidCrossoverHz(float hz) noexcept
{
    // NaN gives 250. Anything at or below 40, such as 30 or a negative value, parks at 20. Values
    // from just above 40 up to 600 pass unchanged, and 700 becomes 600.
    const float value = VrelPluginCore::finiteOrDefault(hz, 250.0f);
    if (value <= 40.0f)
        return 20.0f; // parked at its limit: the band edge opens fully
    return std::min(value, 600.0f);
}

float midHighCrossoverHz(float hz) noexcept
{
    // NaN gives 2500 and anything at or above 8000 parks at 20000. Values below 800, such as 500,
    // rise to 800, and values from 800 to just below 8000 pass unchanged.
    const float value = VrelPluginCore::finiteOrDefault(hz, 2500.0f);
    if (value >= 8000.0f)
        return 20000.0f; // parked at its limit: the band edge opens fully
    return std::max(value, 800.0f);
}

VrelBandParameters sanitizeBand(const VrelBandParameters& in, const VrelBandParameters& defaults) noexcept
{
    // Starting from the defaults keeps every band field that is not written below at its default
    // value.
    VrelBandParameters out = defaults;
    out.thresholdDb = VrelPluginCore::clampFloat(in.thresholdDb, 0.0f, -40.0f, 20.0f);
    // Ratio, attack and release all accept codes 0..6, with defaults of 3, 5 and 6 respectively.
    out.ratio = code(in.ratio, 6, 3);
    out.attack = code(in.attack, 6, 5);
    out.release = code(in.release, 6, 6);
    out.makeupDb = VrelPluginCore::clampFloat(in.makeupDb, 0.0f, -12.0f, 24.0f);
    out.mixPct = VrelPluginCore::clampFloat(in.mixPct, 100.0f, 0.0f, 100.0f);
    out.targetGrDb = VrelPluginCore::clampFloat(in.targetGrDb, 3.0f, 0.0f, 12.0f);
    out.autoGr = switchCode(in.autoGr, kOff);
    out.autoMakeupOffsetDb = VrelPluginCore::clampFloat(in.autoMakeupOffsetDb, 0.0f, -24.0f, 24.0f);
    out.mute = byteIsSet(in.mute);
    out.solo = byteIsSet(in.solo);
    out.autoThresholdOffsetDb = VrelPluginCore::clampFloat(in.autoThresholdOffsetDb, 0.0f, -60.0f, 60.0f);
    return out;
}
} // namespace

VrelParameters VrelPluginCore::sanitize(const VrelParameters& in) noexcept
{
    VrelParameters out = makeDefaultVrelParameters();
    out.bypass = switchCode(in.bypass, kOff);
    out.inputTrimDb = clampFloat(in.inputTrimDb, 0.0f, -24.0f, 24.0f);
    out.outputTrimDb = clampFloat(in.outputTrimDb, 0.0f, -24.0f, 24.0f);
    out.thresholdDbfs = clampFloat(in.thresholdDbfs, 0.0f, -40.0f, 20.0f);
    out.ratio = code(in.ratio, 6, 3);
    out.attack = code(in.attack, 6, 5);
    out.release = code(in.release, 6, 6);
    out.kneeDb = clampFloat(in.kneeDb, 2.5f, 0.0f, 12.0f);
    out.makeupGainDb = clampFloat(in.makeupGainDb, 0.0f, -12.0f, 24.0f);
    out.autoMakeup = switchCode(in.autoMakeup, kOff);
    out.dryWetPct = clampFloat(in.dryWetPct, 100.0f, 0.0f, 100.0f);
    out.detectorSource = code(in.detectorSource, 1, 0);
    out.sidechainHpf = code(in.sidechainHpf, 8, 0);
    out.sidechainTiltDbPerOct = clampFloat(in.sidechainTiltDbPerOct, 0.0f, -6.0f, 6.0f);
    out.sidechainListen = switchCode(in.sidechainListen, kOff);
    out.detectorMode = code(in.detectorMode, 2, 2);
    out.channelMode = code(in.channelMode, 2, 0);
    out.stereoLinkPct = clampFloat(in.stereoLinkPct, 100.0f, 0.0f, 100.0f);
    out.midThresholdOffsetDb = clampFloat(in.midThresholdOffsetDb, 0.0f, -12.0f, 12.0f);
    out.sideThresholdOffsetDb = clampFloat(in.sideThresholdOffsetDb, 0.0f, -12.0f, 12.0f);
    out.msListen = code(in.msListen, 2, 0);
    out.colorMode = code(in.colorMode, 3, 0);
    out.drivePct = clampFloat(in.drivePct, 0.0f, 0.0f, 100.0f);
    out.quality = 0;
    for (std::size_t i = 0; i < out.bands.size(); ++i)
        out.bands[i] = sanitizeBand(in.bands[i], out.bands[i]);
    // The default here is kOn, so a byte above 1 leaves the outer band enabled.
    out.bandLowEnable = switchCode(in.bandLowEnable, kOn);
    out.bandHighEnable = switchCode(in.bandHighEnable, kOn);
    // A low-mid edge is always 20 Hz or within (40, 600] Hz. A mid-high edge is always in [800,
    // 8000) Hz or exactly 20000 Hz. Within each lane, the low-mid edge therefore always stays at
    // least 200 Hz below the mid-high edge.
    out.crossoverALowMidHz = lowMidCrossoverHz(in.crossoverALowMidHz);
    out.crossoverAMidHighHz = midHighCrossoverHz(in.crossoverAMidHighHz);
    out.crossoverBLowMidHz = lowMidCrossoverHz(in.crossoverBLowMidHz);
    out.crossoverBMidHighHz = midHighCrossoverHz(in.crossoverBMidHighHz);
    return out;
}

float VrelPluginCore::finiteOrDefault(float value, float defaultValue) noexcept
{
    return std::isfinite(value) ? value : defaultValue;
}

float VrelPluginCore::clampFloat(float value, float defaultValue, float minValue, float maxValue) noexcept
{
    // The default is substituted before clamping, so +infinity for a threshold gives 0, not 20. A
    // finite -50 dB threshold clamps to -40.
    return std::clamp(finiteOrDefault(value, defaultValue), minValue, maxValue);
}

std::uint8_t VrelPluginCore::boundedCode(std::uint8_t code, std::uint8_t maxCode, std::uint8_t defaultCode) noexcept
{
    // A code equal to maxCode is kept, so a maxCode of 6 accepts 0..6.
    return code > maxCode ? defaultCode : code;
}
} // namespace tarvesh::dunmeresaucebuscomp
