/*
 * Builds the per-block voicing plan from the two lanes' keys. Each lane's keys are first reduced
 * to LaneKeys: ratio classes, plus threshold ramps a, e and f clamped to 0..1. The constructor
 * then works out, lane by lane, which keyed paths are on, along with their blend targets, gains
 * and ceilings, with ceilings turned into linear gains. It finishes with the gains and limits
 * shared by both lanes. Every result depends only on the keys, so a plan serves unchanged while
 * the keys repeat.
 */
#include "engine/lane_compressor/voicing/VrelVoicingBlockPlan.h"

#include "engine/maths/VrelLaneCompressorMath.h"

#include <cstddef>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;

// Plain gains in dB for the short-attack paths, indexed by the short-attack index 0..3.
constexpr std::array<float, 4> kShortPlainDb{ 2.33615589f, 6.47726488f, -1.56859505f, -2.16573811f };
} // namespace

// Each of a, e and f is a threshold ramp clamped to 0..1. For example, a is 0 at -27.6 dB and 1 at
// -26.2 dB, so a threshold of -26.9 dB gives 0.5.
VrelVoicingBlockPlan::LaneKeys::LaneKeys(const Keys& k) noexcept
    : about4(ratioAbout4(k.ratio)), lowRatio(k.ratio <= 2.1f), highRatio(k.ratio >= 19.0f), thr(k.thresholdDb),
      a(M::clamp01((thr + 27.6f) / 1.4f)), e(M::clamp01((thr + 14.5f) / 4.9f)),
      f(M::clamp01((thr + 22.7f) / 5.0f)), an(k.analysed), mc(k.mediumCrest), hc(k.highCrest), lc(k.lowCrest),
      am(k.attack), rm(k.release)
{
}

VrelVoicingBlockPlan::VrelVoicingBlockPlan(const Keys& first, const Keys& second) noexcept
    : keys{ LaneKeys(first), LaneKeys(second) }
{
    for (std::size_t l = 0; l < keys.size(); ++l)
    {
        const LaneKeys& k = keys[l];
        // Air blend and low trim blend.
        vA[l] = k.am == 0 && k.rm == 6 && k.highRatio && k.thr < 0.0f;
        // A blend target equals a only when the air blend is keyed and the matching crest flag is
        // set; otherwise it is 0.
        blendATarget[l] = vA[l] && k.mc ? k.a : 0.0f;
        blendBTarget[l] = vA[l] && k.lc ? k.a : 0.0f;
        // Warm low-pass and air cut and low gain.
        vC[l] = k.am == 4 && k.rm == 6 && k.about4 && (!k.an || k.mc);
        airCut[l] = vC[l] ? 1.0f - k.e : 0.0f;
        vE[l] = k.am == 5 && k.rm == 0 && k.lowRatio;
        // Target in dB, rising with f: f = 0 gives -1.586 and f = 1 gives -0.722.
        lowGainTarget[l] = vE[l] && k.lc ? 0.864f * k.f - 1.586f : 0.0f;
        // Dark low-pass.
        darkLimit[l] = k.hc ? M::decibelsToGain(-7.89094114f * k.f)
                            : M::decibelsToGain(-8.4139061f - 0.538393021f * k.f);
        // Air ceilings and the ceilings of attack 10 ms with Auto release.
        airCeiling[l] = vA[l] && !k.mc && k.a > 0.0f && (k.hc || k.lc);
        // When the ceiling is off, airLimit keeps its zero initial value.
        if (airCeiling[l])
            airLimit[l] = M::decibelsToGain((k.hc ? -9.31285286f : -7.48388815f) * k.a);
        crestCeilings[l] = k.am == 4 && k.rm == 6 && k.about4;
        if (crestCeilings[l])
        {
            lowLimit[l] = M::decibelsToGain(6.1818862f * k.e - 12.5135727f);
            mediumLimit[l] = M::decibelsToGain(4.33141422f * k.e - 7.9342308f);
            highLimit[l] = M::decibelsToGain(5.46923399f * k.e - 8.99136639f);
        }
        // Bright paths.
        const float brightWeight = k.am == 5 ? 1.0f : 0.0f;
        bright[l] = { k.rm == 2 && k.highRatio && (k.am == 0 || k.am == 5), brightWeight,
                      M::powerOfTen(k.am == 5 ? -0.0209654961 : -0.0569439493),
                      M::decibelsToGain(11.0578127f * (brightWeight - 1.0f)) };
        // Band-limit paths.
        const float limitWeight = k.am == 2 ? 1.0f : 0.0f;
        limit[l] = { k.rm == 3 && k.about4 && (k.am == 1 || k.am == 2),
                     limitWeight,
                     M::powerOfTen(k.am == 2 ? 0.0330863521 : 0.0271044504),
                     M::decibelsToGain(-10.5485821f - 1.279387f * limitWeight),
                     M::powerOfTen(k.am == 2 ? 0.0989009067 : 0.128266752),
                     M::decibelsToGain(-11.3372898f - 2.16326189f * limitWeight) };
        // Short-attack paths.
        const int index = k.am == 1 ? 0 : (k.am == 2 ? 1 : (k.am == 4 ? 2 : (k.am == 5 ? 3 : -1)));
        // An index of -1 still reads entry 0, keeping the table read in range. In that case k4 is
        // false, so the path stays off.
        const auto i = static_cast<std::size_t>(index >= 0 ? index : 0);
        // For index 2, hold ramps over thresholds -13.6 to -6.3 dB; for index 3, over -8.0 to -6.9
        // dB; otherwise it is 1.
        const float hold = index == 2 ? M::clamp01((k.thr + 13.6f) / 7.3f)
                                      : (index == 3 ? M::clamp01((k.thr + 8.0f) / 1.1f) : 1.0f);
        shortAttack[l] = { k.rm == 0 && k.about4 && index >= 0, index, hold, M::decibelsToGain(kShortPlainDb[i]) };
    }
    v12Gain = M::powerOfTen(0.0508330539);
    v12Limit = M::decibelsToGain(-11.50809f);
    v13Gain = M::powerOfTen(0.0309055038);
    // Equals v12Limit's -11.50809 dB raised by 3.17128706 dB.
    v13Limit = M::decibelsToGain(3.17128706f - 11.50809f);
    v19Limit = M::powerOfTen(-0.937656105);
    firstLimit = M::powerOfTen(-0.324826956);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
