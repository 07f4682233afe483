/*
 * Holds the constant table describing every host parameter (id, name, unit, kind, range, default,
 * step, decimals, an automatable flag and a group code), plus the lookups and value conversions
 * that use it. kSchema is built at compile time from row() and bandRow(), so it is ready before
 * any dynamic initializer reads it. findVrelParameter turns an id into a spec, and
 * vrelParameterRowIndex turns a spec into a row number. Both normalized conversions end in
 * sanitizeVrelPlainValue, so clamping, rounding and the fixed quality value apply the same way in
 * both directions.
 */
#include "parameters/VrelParameterSchema.h"

#include "parameters/VrelParameterIds.h"

#include <array>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// One-letter aliases for the three kinds keep each table row on one line.
constexpr auto F = VrelParameterKind::Float;
constexpr auto B = VrelParameterKind::Bool;
constexpr auto C = VrelParameterKind::Choice;

constexpr VrelParameterSpec row(std::string_view id, std::string_view name, std::string_view unit,
                                VrelParameterKind kind, float minValue, float maxValue,
                                float defaultValue, std::uint32_t decimals,
                                std::uint32_t automatable, std::uint32_t groupCode)
{
    // Float rows get step 0, and bool and choice rows get step 1. sanitizeVrelPlainValue rounds a
    // float only when its step is above 0, so float values built here keep their decimals.
    const float step = kind == VrelParameterKind::Float ? 0.0f : 1.0f;
    return { id, name, unit, kind, minValue, maxValue, defaultValue, step, decimals, automatable,
             groupCode };
}

// Everything but the id and name is the same in the six band blocks; `offset` is the
// row's position inside its block.
constexpr VrelParameterSpec bandRow(std::string_view id, std::string_view name, int offset)
{
    // Offsets 0 to 9 select threshold, ratio, attack, release, makeup, mix, target GR, auto GR,
    // mute and solo. Any other offset falls to the default branch, which yields the same bool spec
    // as offset 9.
    switch (offset)
    {
        case 0: return row(id, name, "dBFS", F, -40.0f, 20.0f, 0.0f, 1, 1, 0);
        // Band ratio, attack and release use the same 0 to 6 range and defaults as the global
        // rows. 3 is VrelRatioCode::Ratio4To1, 5 is VrelAttackCode::Attack30Ms and 6 is
        // VrelReleaseCode::Auto.
        case 1: return row(id, name, "", C, 0.0f, 6.0f, 3.0f, 0, 1, 0);
        case 2: return row(id, name, "", C, 0.0f, 6.0f, 5.0f, 0, 1, 0);
        case 3: return row(id, name, "", C, 0.0f, 6.0f, 6.0f, 0, 1, 0);
        case 4: return row(id, name, "dB", F, -12.0f, 24.0f, 0.0f, 1, 1, 0);
        case 5: return row(id, name, "%", F, 0.0f, 100.0f, 100.0f, 1, 1, 0);
        case 6: return row(id, name, "dB", F, 0.0f, 12.0f, 3.0f, 1, 1, 2);
        case 7: return row(id, name, "", B, 0.0f, 1.0f, 0.0f, 0, 1, 2);
        case 8: return row(id, name, "", B, 0.0f, 1.0f, 0.0f, 0, 1, 0);
        default: return row(id, name, "", B, 0.0f, 1.0f, 0.0f, 0, 1, 0);
    }
}

namespace ids = param_ids;

// The position in this array is the row index that vrelParameterRowIndex returns and that preset
// tables follow. The rows listed are 24 globals, six blocks of ten band rows, and six enable and
// crossover rows.
constexpr std::array<VrelParameterSpec, kVrelParameterCount> kSchema{ {
    row(ids::bypass, "Bypass", "", B, 0, 1, 0, 0, 1, 1),
    row(ids::inputTrimDb, "Input Trim", "dB", F, -24, 24, 0, 1, 1, 1),
    row(ids::outputTrimDb, "Output Trim", "dB", F, -24, 24, 0, 1, 1, 1),
    row(ids::thresholdDbfs, "Threshold", "dBFS", F, -40, 20, 0, 1, 0, 2),
    row(ids::ratio, "Ratio", "", C, 0, 6, 3, 0, 0, 2),
    row(ids::attack, "Attack", "", C, 0, 6, 5, 0, 0, 2),
    row(ids::release, "Release", "", C, 0, 6, 6, 0, 0, 2),
    row(ids::kneeDb, "Knee", "dB", F, 0, 12, 2.5f, 1, 1, 0),
    row(ids::makeupGainDb, "Makeup", "dB", F, -12, 24, 0, 1, 0, 0),
    row(ids::autoMakeup, "Auto Makeup", "", B, 0, 1, 0, 0, 1, 0),
    row(ids::dryWetPct, "Dry/Wet", "%", F, 0, 100, 100, 1, 1, 1),
    row(ids::detectorSource, "Detector Source", "", C, 0, 1, 0, 0, 1, 0),
    row(ids::sidechainHpfHz, "Sidechain HPF", "", C, 0, 8, 0, 0, 1, 0),
    row(ids::sidechainTiltDbPerOct, "Sidechain Tilt", "dB/oct", F, -6, 6, 0, 1, 1, 0),
    row(ids::sidechainListen, "Sidechain Listen", "", B, 0, 1, 0, 0, 1, 0),
    row(ids::detectorMode, "Detector Mode", "", C, 0, 2, 2, 0, 1, 0),
    row(ids::channelMode, "Channel Mode", "", C, 0, 2, 0, 0, 1, 0),
    row(ids::stereoLinkPct, "Stereo Link", "%", F, 0, 100, 100, 1, 0, 2),
    row(ids::midThresholdOffsetDb, "Mid Threshold Offset", "dB", F, -12, 12, 0, 1, 0, 2),
    row(ids::sideThresholdOffsetDb, "Side Threshold Offset", "dB", F, -12, 12, 0, 1, 0, 2),
    row(ids::msListen, "Channel Listen", "", C, 0, 2, 0, 0, 1, 0),
    row(ids::colorMode, "Color Mode", "", C, 0, 3, 0, 0, 1, 0),
    row(ids::drivePct, "Drive", "%", F, 0, 100, 0, 1, 1, 0),
    row(ids::quality, "Quality (Fixed 1x)", "", C, 0, 3, 0, 0, 0, 2),

    bandRow(ids::bandLowAThresholdDb, "Low A Threshold", 0),
    bandRow(ids::bandLowARatio, "Low A Ratio", 1),
    bandRow(ids::bandLowAAttack, "Low A Attack", 2),
    bandRow(ids::bandLowARelease, "Low A Release", 3),
    bandRow(ids::bandLowAMakeupDb, "Low A Makeup", 4),
    bandRow(ids::bandLowAMixPct, "Low A Mix", 5),
    bandRow(ids::bandLowATargetGrDb, "Low A Target GR", 6),
    bandRow(ids::bandLowAAutoGr, "Low A Auto GR", 7),
    bandRow(ids::bandLowAMute, "Low A Mute", 8),
    bandRow(ids::bandLowASolo, "Low A Solo", 9),

    bandRow(ids::bandLowBThresholdDb, "Low B Threshold", 0),
    bandRow(ids::bandLowBRatio, "Low B Ratio", 1),
    bandRow(ids::bandLowBAttack, "Low B Attack", 2),
    bandRow(ids::bandLowBRelease, "Low B Release", 3),
    bandRow(ids::bandLowBMakeupDb, "Low B Makeup", 4),
    bandRow(ids::bandLowBMixPct, "Low B Mix", 5),
    bandRow(ids::bandLowBTargetGrDb, "Low B Target GR", 6),
    bandRow(ids::bandLowBAutoGr, "Low B Auto GR", 7),
    bandRow(ids::bandLowBMute, "Low B Mute", 8),
    bandRow(ids::bandLowBSolo, "Low B Solo", 9),

    bandRow(ids::bandMidAThresholdDb, "Mid A Threshold", 0),
    bandRow(ids::bandMidARatio, "Mid A Ratio", 1),
    bandRow(ids::bandMidAAttack, "Mid A Attack", 2),
    bandRow(ids::bandMidARelease, "Mid A Release", 3),
    bandRow(ids::bandMidAMakeupDb, "Mid A Makeup", 4),
    bandRow(ids::bandMidAMixPct, "Mid A Mix", 5),
    bandRow(ids::bandMidATargetGrDb, "Mid A Target GR", 6),
    bandRow(ids::bandMidAAutoGr, "Mid A Auto GR", 7),
    bandRow(ids::bandMidAMute, "Mid A Mute", 8),
    bandRow(ids::bandMidASolo, "Mid A Solo", 9),

    bandRow(ids::bandMidBThresholdDb, "Mid B Threshold", 0),
    bandRow(ids::bandMidBRatio, "Mid B Ratio", 1),
    bandRow(ids::bandMidBAttack, "Mid B Attack", 2),
    bandRow(ids::bandMidBRelease, "Mid B Release", 3),
    bandRow(ids::bandMidBMakeupDb, "Mid B Makeup", 4),
    bandRow(ids::bandMidBMixPct, "Mid B Mix", 5),
    bandRow(ids::bandMidBTargetGrDb, "Mid B Target GR", 6),
    bandRow(ids::bandMidBAutoGr, "Mid B Auto GR", 7),
    bandRow(ids::bandMidBMute, "Mid B Mute", 8),
    bandRow(ids::bandMidBSolo, "Mid B Solo", 9),

    bandRow(ids::bandHighAThresholdDb, "High A Threshold", 0),
    bandRow(ids::bandHighARatio, "High A Ratio", 1),
    bandRow(ids::bandHighAAttack, "High A Attack", 2),
    bandRow(ids::bandHighARelease, "High A Release", 3),
    bandRow(ids::bandHighAMakeupDb, "High A Makeup", 4),
    bandRow(ids::bandHighAMixPct, "High A Mix", 5),
    bandRow(ids::bandHighATargetGrDb, "High A Target GR", 6),
    bandRow(ids::bandHighAAutoGr, "High A Auto GR", 7),
    bandRow(ids::bandHighAMute, "High A Mute", 8),
    bandRow(ids::bandHighASolo, "High A Solo", 9),

    bandRow(ids::bandHighBThresholdDb, "High B Threshold", 0),
    bandRow(ids::bandHighBRatio, "High B Ratio", 1),
    bandRow(ids::bandHighBAttack, "High B Attack", 2),
    bandRow(ids::bandHighBRelease, "High B Release", 3),
    bandRow(ids::bandHighBMakeupDb, "High B Makeup", 4),
    bandRow(ids::bandHighBMixPct, "High B Mix", 5),
    bandRow(ids::bandHighBTargetGrDb, "High B Target GR", 6),
    bandRow(ids::bandHighBAutoGr, "High B Auto GR", 7),
    bandRow(ids::bandHighBMute, "High B Mute", 8),
    bandRow(ids::bandHighBSolo, "High B Solo", 9),

    row(ids::bandLowEnable, "Low Band", "", B, 0, 1, 0, 0, 1, 0),
    row(ids::bandHighEnable, "High Band", "", B, 0, 1, 0, 0, 1, 0),
    row(ids::crossoverALowMidHz, "Lane A Low/Mid", "Hz", F, 40, 600, 250, 0, 1, 0),
    row(ids::crossoverAMidHighHz, "Lane A Mid/High", "Hz", F, 800, 8000, 2500, 0, 1, 0),
    row(ids::crossoverBLowMidHz, "Lane B Low/Mid", "Hz", F, 40, 600, 250, 0, 1, 0),
    row(ids::crossoverBMidHighHz, "Lane B Mid/High", "Hz", F, 800, 8000, 2500, 0, 1, 0),
} };

// Needs a finite input. A NaN fails both comparisons and would come back unchanged, so
// sanitizeVrelPlainValue replaces non-finite values before calling this.
float clampToRow(const VrelParameterSpec& spec, float finiteValue) noexcept
{
    float v = finiteValue < spec.minValue ? spec.minValue : finiteValue;
    return v > spec.maxValue ? spec.maxValue : v;
}
} // namespace

// Read-only view of kSchema in row order. It points into static storage, so it stays valid for the
// whole program.
std::span<const VrelParameterSpec> getVrelParameterSchema() noexcept
{
    return { kSchema.data(), kSchema.size() };
}

// Linear scan of every row with exact, case-sensitive matching. It returns a pointer into kSchema,
// or nullptr for an empty or unlisted id.
const VrelParameterSpec* findVrelParameter(std::string_view id) noexcept
{
    if (id.empty())
        return nullptr;
    for (const auto& spec : kSchema)
        if (spec.id.size() == id.size() && spec.id == id)
            return &spec;
    return nullptr;
}

// Turns a spec pointer back into its row number by pointer subtraction. A null pointer, or one
// outside kSchema, yields kVrelParameterCount, one past the last row, which callers treat as not
// found.
std::size_t vrelParameterRowIndex(const VrelParameterSpec* spec) noexcept
{
    if (spec == nullptr || spec < kSchema.data() || spec >= kSchema.data() + kSchema.size())
        return kVrelParameterCount;
    return static_cast<std::size_t>(spec - kSchema.data());
}

float sanitizeVrelPlainValue(const VrelParameterSpec& spec, float value) noexcept
{
    // This check comes first, so even NaN or infinity for quality returns 0.
    if (spec.id == param_ids::quality)
        return 0.0f; // held at its first choice: the engine runs one fixed quality

    // NaN and both infinities fall back to the row default before clamping, so a NaN input trim
    // becomes 0 dB.
    if (!std::isfinite(value))
        value = spec.defaultValue;
    value = clampToRow(spec, value);

    switch (spec.kind)
    {
        case VrelParameterKind::Bool: return value < 0.5f ? 0.0f : 1.0f;
        case VrelParameterKind::Float: return spec.step > 0.0f ? std::round(value) : value;
        case VrelParameterKind::Choice:
        default: return std::round(value); // halves away from zero
    }
}

float plainToVrelNormalizedValue(const VrelParameterSpec& spec, float plainValue) noexcept
{
    const float s = sanitizeVrelPlainValue(spec, plainValue);
    const float range = spec.maxValue - spec.minValue;
    // The negation makes a zero, negative or NaN range return 0 instead of dividing. None of the
    // listed rows has min equal to max.
    if (!(range > 0.0f))
        return 0.0f;
    const float n = (s - spec.minValue) / range;
    if (n < 0.0f)
        return 0.0f;
    return n > 1.0f ? 1.0f : n;
}

// Any non-finite input counts as 0, positive infinity included. Finite values are clamped to 0..1.
float normalizedToVrelPlainValue(const VrelParameterSpec& spec, float normalizedValue) noexcept
{
    float n = normalizedValue;
    if (!std::isfinite(n) || n < 0.0f)
        n = 0.0f;
    else if (n > 1.0f)
        n = 1.0f;
    // Scales onto the row's range, then sanitizes so choices and bools snap. Ratio at 0.58 gives
    // 3.48, which rounds to 3; bypass at 0.5 gives 0.5, which becomes 1.
    return sanitizeVrelPlainValue(spec, spec.minValue + (spec.maxValue - spec.minValue) * n);
}

// Returns one of five codes: 2 for the global dynamics list, 3 for quality, 1 for the tone list, 0
// for any other schema id, and 4 for an id the schema does not know, the empty id included. The
// checks run in that order, and no id is in more than one list.
int classifyVrelParameter(std::string_view id) noexcept
{
    namespace ids = param_ids;
    for (auto globalDynamics : { ids::ratio, ids::attack, ids::release, ids::thresholdDbfs,
                                 ids::stereoLinkPct, ids::midThresholdOffsetDb,
                                 ids::sideThresholdOffsetDb })
        if (id == globalDynamics)
            return 2;
    if (id == ids::quality)
        return 3;
    for (auto tone : { ids::kneeDb, ids::makeupGainDb, ids::autoMakeup, ids::sidechainTiltDbPerOct,
                       ids::drivePct })
        if (id == tone)
            return 1;
    return findVrelParameter(id) != nullptr ? 0 : 4;
}
} // namespace tarvesh::dunmeresaucebuscomp
