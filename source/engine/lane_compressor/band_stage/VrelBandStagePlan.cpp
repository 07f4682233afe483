/*
 * Builds the per-block plan for one band and lane from the settings codes, ratio, threshold and
 * crest flags. `of` first turns the ratio and attack/release codes into class flags on the plan.
 * `toneCaseOf` and `levelOffsetTargetOf` then read those flags back off the partly built plan, so
 * the classification has to come first. Each choice is an ordered chain of rules where the first
 * match wins, and anything unmatched keeps the field's default.
 */
#include "engine/lane_compressor/band_stage/VrelBandStagePlan.h"

#include "engine/maths/VrelLaneCompressorMath.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;

double clamp01(double v) noexcept
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

/// The tone filter case of a block: cutoff F (0 = none), section count N and blend flag h.
struct ToneCase
{
    double cutoffHz = 0.0;
    int sections = 0;
    bool blend = false;
};

ToneCase toneCaseOf(const VrelBandStagePlan& p) noexcept
{
    const VrelBandStagePlan::Inputs& k = p.keys;
    const double thr = k.thresholdDb;
    const bool a5r0 = k.attack == 5 && k.release == 0;
    // The first matching branch decides the case. At thr = -18, u = 1.8 / 3.7 ≈ 0.486, giving
    // lround(13.84) = 14 sections and a cutoff of about 9835 Hz. Because u lies in 0..1, n only
    // spans 8..20.
    if (p.auto10 && p.lowRatio && thr <= -15.0)
    {
        const double u = clamp01((-16.2 - thr) / 3.7);
        const int n = std::clamp(static_cast<int>(std::lround(8.0 + 12.0 * u)), 1, 24);
        return { 9560.0 + 565.0 * u, n, k.mediumCrestProgram };
    }
    if (p.auto10 && p.about4)
        return { 9300.0 - 200.0 * clamp01((thr + 14.5) / 4.9), 12,
                 k.laneMediumCrest || (!k.laneHighCrest && !k.laneLowCrest) };
    if (a5r0 && p.lowRatio)
        return { 9510.0 + 58.0 * clamp01((thr + 22.7) / 5.0), 5, k.laneMediumCrest };
    if (a5r0 && p.about4 && thr > -8.0)
        return { 11870.0, 12, false };
    if (a5r0 && p.about4)
        return { 8918.0 + 2952.0 * clamp01((thr + 9.6) / 1.6), 12,
                 !k.laneAnalysed || k.highCrestProgram || k.laneMediumCrest };
    if (k.attack == 4 && k.release == 0 && p.about4)
        return { 12000.0, 4, k.mediumCrestProgram };
    // A zero cutoff and zero sections leave toneActive false in `of`.
    return {};
}

/// Target of the level offset in dB (first rule that applies).
float levelOffsetTargetOf(const VrelBandStagePlan& p) noexcept
{
    const VrelBandStagePlan::Inputs& k = p.keys;
    const float thr = k.thresholdDb;
    // An analysed lane without medium crest gets no offset, ahead of every other rule.
    if (k.laneAnalysed && !k.laneMediumCrest)
        return 0.0f;
    if (k.attack == 4 && k.release == 0)
    {
        if (p.lowRatio)
            return -0.86f;
        if (p.about4)
            return k.laneAnalysed ? -3.67f : -2.47f;
        return 0.0f;
    }
    if (p.auto10)
    {
        if (p.lowRatio && thr <= -15.0f)
            return -0.43f - 0.21f * M::clamp01((-16.2f - thr) / 3.7f);
        // This skips lanes that lack medium crest but have high or low crest, the same lanes the
        // second tone case leaves unblended.
        if (p.about4 && !(!k.laneMediumCrest && (k.laneHighCrest || k.laneLowCrest)))
            return -0.822f + 0.069f * M::clamp01((thr + 14.5f) / 4.9f);
        return 0.0f;
    }
    if (k.attack == 5 && k.release == 0)
    {
        if (p.about4)
            return -0.95f + 0.17f * M::clamp01((thr + 9.6f) / 1.6f);
        if (k.laneMediumCrest && p.lowRatio)
            return -1.14f + 0.54f * M::clamp01((thr + 22.7f) / 5.0f);
        return 0.0f;
    }
    if (k.attack == 1 && k.release == 5 && k.laneMediumCrest && p.about4 && thr < 0.0f)
        return 0.53f * M::clamp01(thr + 18.1f);
    return 0.0f;
}
} // namespace

float VrelBandStagePlan::conditionFactorOf(float ratio) noexcept
{
    // Exact float equality, so a ratio of 2.1 still gets 1 even though it counts as lowRatio.
    if (ratio == 2.0f)
        return 0.65f;
    if (ratio == 20.0f)
        return 0.9f;
    return 1.0f;
}

VrelBandStagePlan VrelBandStagePlan::of(const Inputs& inputs, const EdgePoles& poles) noexcept
{
    VrelBandStagePlan p;
    p.keys = inputs;
    const Inputs& k = p.keys;
    p.auto10 = k.attack == 4 && k.release == 6;
    p.fastMedium = k.release == 3 && k.attack < 3;
    p.fastLong = k.release == 5 && k.attack < 2;
    p.fastPair = p.fastMedium || p.fastLong;
    p.about4 = k.ratio > 3.5f && k.ratio < 4.5f;
    p.lowRatio = k.ratio <= 2.1f;
    p.highRatio = k.ratio >= 19.0f;
    p.conditionFactor = conditionFactorOf(k.ratio);

    // toneCaseOf reads auto10, about4 and lowRatio, so it must run after they are set.
    const ToneCase tone = toneCaseOf(p);
    p.toneCutoffHz = tone.cutoffHz;
    p.toneSections = tone.sections;
    p.toneActive = tone.cutoffHz > 0.0 && tone.sections >= 1;
    // This is the same condition that sets the blend in the auto10 and about4 tone case.
    p.toneForced = p.auto10 && p.about4 && (k.laneMediumCrest || (!k.laneHighCrest && !k.laneLowCrest));
    p.toneTarget = tone.blend ? 1.0f : 0.0f;

    // With Auto release at attack code 4, slow stays equal to mediumCrestProgram. The branches
    // below only clear it for their fast cases.
    p.slow = k.mediumCrestProgram;
    if (k.release == 0)
    {
        const bool fast = k.attack == 2 ? p.about4 : (k.attack == 4 ? p.highRatio : false);
        p.slow = !fast && k.mediumCrestProgram;
    }
    else if (!p.auto10)
    {
        const bool fast = p.fastPair || (k.release == 2 && p.highRatio && (k.attack == 3 || k.attack == 0));
        p.slow = !fast && k.mediumCrestProgram;
    }
    p.slowAttack10 = p.slow && k.attack == 4;
    p.levelDetailR0 = k.release == 0 && k.attack == 4 && p.lowRatio && p.slowAttack10;

    // The edge one-pole: a pole and a fixed blend, or a blend that grows with deep reduction.
    p.edgePole = poles.pole20kHz;
    if (k.release == 0 && k.attack == 2 && p.about4)
    {
        p.edgeBlend = 1.0f;
    }
    else if (k.release == 0 && k.attack == 4)
    {
        if (p.highRatio)
        {
            p.edgePole = poles.pole30kHz;
            p.edgeBlend = 1.0f;
        }
        else if (k.lowCrestProgram)
        {
            p.edgePole = poles.pole40kHz;
            p.edgeBlend = 0.75f;
        }
    }
    else if ((k.release == 2 && p.highRatio) || (k.release != 0 && k.release != 2))
    {
        if (k.lowCrestProgram)
        {
            p.edgePole = poles.pole40kHz;
            p.edgeBlend = 0.75f;
        }
        else
        {
            p.edgeDeepBlend = p.fastPair || (k.release == 2 && (k.attack == 0 || k.attack == 3));
        }
    }
    else if (k.lowCrestProgram)
    {
        p.edgePole = poles.pole40kHz;
        p.edgeBlend = 0.75f;
    }

    // This runs last because levelOffsetTargetOf reads auto10, about4 and lowRatio from p.
    p.offsetTargetDb = levelOffsetTargetOf(p);
    p.ceilingOn = k.lowCrestSignal && k.release == 5 && k.attack < 2;
    p.pumpOn = k.release == 6 && k.attack == 0 && p.highRatio && k.lowCrestSignal;
    p.smoothedOutput = p.fastLong && k.mediumCrestProgram;
    p.region = VrelConsoleVcaShaper::regionOf(k.attack, k.release, k.ratio);
    return p;
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
