#include "engine/lane_compressor/voicing/VrelLaneOutputVoicing.h"

#include "dsp/CpuFeatures.h"
#include "engine/lane_compressor/voicing/VrelVoicingFreeRun.h"
#include "engine/lane_compressor/voicing/VrelVoicingSectionBank.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;
using Mode = M::Mode;
using Coefficients = M::Coefficients;
using SectionState = M::SectionState;

constexpr double kShelfQ = 0.7071067811865476; // shelf slope 1
constexpr std::array<double, 3> kButterworth6Q{ 0.517638, 0.707107, 1.931852 };
constexpr std::array<double, 5> kButterworth10Q{ 0.506233, 0.561163, 0.707107, 1.101345, 3.196227 };

/// 1 before start, a linear fade to 0 until end, 0 from end on.
float fade(int t, int start, int end) noexcept
{
    if (t < start)
        return 1.0f;
    if (t < end)
        return static_cast<float>(end - t) / static_cast<float>(end - start);
    return 0.0f;
}

/// (T - t) / T while t < T, else 0; 0 throughout when T is 0.
float remaining(int t, int window) noexcept
{
    if (window <= 0 || t >= window)
        return 0.0f;
    return static_cast<float>(window - t) / static_cast<float>(window);
}

/// The bright paths' activity window: a rise over R1..R2, a hold to R3 and a fall to 0 at R4.
float activity(int t, const std::array<int, 4>& r) noexcept
{
    if (t < r[0])
        return 0.0f;
    if (t < r[1])
        return static_cast<float>(t - r[0]) / static_cast<float>(r[1] - r[0]);
    if (t < r[2])
        return 1.0f;
    if (t < r[3])
        return static_cast<float>(r[3] - t) / static_cast<float>(r[3] - r[2]);
    return 0.0f;
}

using CubicRow = VrelLaneOutputVoicing::CubicRow;

CubicRow polynomial(float cubic, float gain) noexcept
{
    return { CubicRow::Kind::Polynomial, cubic, gain, false, 0.0f };
}

CubicRow clampedAt(CubicRow row, float limitDb) noexcept
{
    row.clamped = true;
    row.limit = M::decibelsToGain(limitDb);
    return row;
}

CubicRow cubicRowOf(const VrelLaneOutputVoicing::Keys& k) noexcept
{
    const bool about4 = VrelVoicingBlockPlan::ratioAbout4(k.ratio);
    const bool lowRatio = k.ratio <= 2.1f;
    const bool highRatio = k.ratio >= 19.0f;
    const float thr = k.thresholdDb;
    const float mk = k.makeupDb;
    const int a = k.attack;
    const int r = k.release;

    if (a == 0 && r == 6 && lowRatio && thr <= -25.0f)
    {
        if (k.mediumCrest)
            return clampedAt(polynomial(0.3174f, 1.29432714f), mk - 9.50789261f);
        if (k.lowCrest)
            return clampedAt({ CubicRow::Kind::FilterV5, 0.0f, 1.25315797f, false, 0.0f }, mk - 10.1053791f);
    }
    if (a == 4 && r == 2 && about4)
    {
        if (k.mediumCrest)
            return clampedAt(polynomial(0.036f, 0.915969253f), mk - 8.2207756f);
        if (k.lowCrest)
            return clampedAt(polynomial(0.0f, 1.29419196f), mk - 12.9967861f);
    }
    if (a == 0 && r == 5 && highRatio)
    {
        if (k.mediumCrest)
            return clampedAt(polynomial(-0.5767f, 0.947281837f), mk - 23.4145164f);
        if (k.highCrest)
            return clampedAt(polynomial(0.0f, 0.939332306f), mk - 24.2915516f);
        if (k.lowCrest)
            return clampedAt({ CubicRow::Kind::FilterV6, 0.0f, 1.5119741f, false, 0.0f }, mk - 24.3173065f);
    }
    if (a == 1 && r == 5 && about4)
    {
        const float h = M::clamp01(thr + 18.1f);
        if (k.highCrest)
            return polynomial(-0.508948f * h, M::decibelsToGain(0.259211987f * h));
        if (k.lowCrest)
            return polynomial(-2.688817f * h, M::decibelsToGain(2.59478807f * h));
    }
    if (a == 4 && r == 6 && lowRatio)
    {
        if (k.highCrest)
        {
            const float h = M::clamp01((-16.2f - thr) / 3.7f);
            return polynomial(0.084288f * h, M::decibelsToGain(0.022256f * h));
        }
        if (k.lowCrest)
        {
            const float q = M::clamp01((-11.1f - thr) / 5.1f);
            return polynomial(0.31f * q, M::decibelsToGain(-0.24f * q));
        }
    }
    if (a == 4 && r == 0)
    {
        const float h = M::clamp01((-6.3f - thr) / 7.3f);
        if (about4 && k.highCrest)
            return polynomial(1.195186f * h, M::decibelsToGain(-1.06254995f * h));
        if (lowRatio && k.highCrest)
            return polynomial(0.075183f, 0.91987073f);
        if (about4 && k.lowCrest)
            return polynomial(-0.826902f * h, M::decibelsToGain(0.875775993f * h));
    }
    if (a == 5 && r == 0 && about4)
    {
        if (k.highCrest)
        {
            const float q = M::clamp01((-8.0f - thr) / 1.6f);
            return polynomial(1.089542f * q, M::decibelsToGain(-0.548973024f * q));
        }
        if (k.lowCrest)
        {
            const float q = (-6.9f - thr) / 2.7f;
            if (q < 0.0f)
                return polynomial(0.0f, 1.0f);
            if (q > 1.0f)
                return polynomial(-0.918705f, M::powerOfTen(0.0117178503));
            return polynomial(1.042f * q - 1.960705f * q * q,
                              M::decibelsToGain(1.852357f * q * q - 1.618f * q));
        }
    }
    return {};
}
} // namespace

void VrelLaneOutputVoicing::prepare(double rate) noexcept
{
    const auto design = [rate](Mode mode, double hz, double q, double gainDb = 0.0)
    { return M::designSection(mode, hz, rate, q, gainDb); };

    bankWritten();
    bank[V1] = design(Mode::HighShelf, 10000.0, kShelfQ, 1.65);
    bank[V2] = design(Mode::LowShelf, 80.0, kShelfQ, -0.1);
    for (int k = 0; k < 3; ++k)
        bank[static_cast<std::size_t>(V3a + k)] = design(Mode::LowPass, 4400.0, kButterworth6Q[k]);
    bank[V4] = design(Mode::HighShelf, 10000.0, kShelfQ, -0.5);
    bank[V5] = design(Mode::LowShelf, 80.0, kShelfQ, 0.5);
    bank[V6] = design(Mode::LowShelf, 80.0, kShelfQ, 0.8);
    bank[V7] = design(Mode::LowPass, 4450.0, 0.707107);
    bank[V8] = design(Mode::HighShelf, 10000.0, kShelfQ, 6.0);
    bank[V9] = design(Mode::HighShelf, 10000.0, kShelfQ, 14.54);
    bank[V10] = design(Mode::Peak, 6500.0, 1.0, -1.625);
    bank[V11] = design(Mode::Peak, 8000.0, 1.0, -4.0);
    bank[V12] = design(Mode::HighShelf, 10000.0, kShelfQ, 0.495969);
    bank[V13] = design(Mode::LowShelf, 80.0, kShelfQ, -0.819418);
    for (int k = 0; k < 5; ++k)
    {
        bank[static_cast<std::size_t>(V14a + k)] = design(Mode::LowPass, 9000.0, kButterworth10Q[k]);
        bank[static_cast<std::size_t>(V15a + k)] = design(Mode::LowPass, 8800.0, kButterworth10Q[k]);
        bank[static_cast<std::size_t>(V16a + k)] = design(Mode::LowPass, 10800.0, kButterworth10Q[k]);
    }
    bank[V17] = design(Mode::HighShelf, 10000.0, kShelfQ, 0.15);
    bank[V18] = design(Mode::LowShelf, 80.0, kShelfQ, -0.85);
    bank[V19] = design(Mode::HighShelf, 8000.0, kShelfQ, 0.85);

    smoothingCoefficient = M::onePoleCoefficient(0.02, rate);
    const auto samples = [rate](double seconds) { return M::roundedSamples(seconds, rate); };
    onsetFadeStart = std::max(1, samples(0.13));
    onsetFadeEnd = std::max(samples(0.15), onsetFadeStart + 1);
    shortFadeStart = std::max(1, samples(0.02));
    shortFadeEnd = std::max(samples(0.03), shortFadeStart + 1);
    activityWindow = { samples(0.02), samples(0.03), samples(0.5), samples(1.0) };
    bandLimitWindow = std::max(1, samples(0.06));
    shortAttackWindow = { std::max(1, samples(0.2)), std::max(1, samples(1.0)), std::max(1, samples(0.2)),
                          0 };
    reset();
}

void VrelLaneOutputVoicing::reset() noexcept
{
    lanes.fill({});
    laneStateWritten();
}

namespace
{
using SectionBank = VrelVoicingSectionBank;
using Float4 = SectionBank::Float4;
using Mask4 = SectionBank::Mask4;

using BlockPlan = VrelVoicingBlockPlan;
using LaneKeys = BlockPlan::LaneKeys;
using Bright = BlockPlan::Bright;
using Limit = BlockPlan::Limit;
using Short = BlockPlan::Short;

constexpr std::array<float, 4> kShortCubic{ -0.0354266688f, 0.0f, -0.0176210944f, -0.00403235992f };
constexpr std::array<float, 4> kShortSlope{ 0.352663994f, -7.76710606f, -1.33142495f, 0.0f };
constexpr std::array<float, 4> kShortBase{ -0.991078973f, 0.57416898f, 3.10574293f, 0.370314002f };

/// The dB-to-gain conversions of the sample loop, one per lane and use; they only save work.
struct GainCaches
{
    std::array<VrelDecibelGainCache, VrelLaneOutputVoicing::kLanes> low{};
    std::array<VrelDecibelGainCache, VrelLaneOutputVoicing::kLanes> onset{};
    std::array<VrelDecibelGainCache, VrelLaneOutputVoicing::kLanes> bright{};
    std::array<VrelDecibelGainCache, VrelLaneOutputVoicing::kLanes> limit{};
    std::array<VrelDecibelGainCache, VrelLaneOutputVoicing::kLanes> shortAttack{};
};

bool positiveZero(float x) noexcept
{
    return std::bit_cast<std::uint32_t>(x) == 0u;
}

/// True when the blends and the warm low-pass leave a lane's plain samples unchanged throughout a block whose
/// active times are at least firstTime: the blend weights rest at +0 with targets of +0 and the
/// warm low-pass weight is +0, as (1 - e) is or as the onset fade has ended. The filters of
/// those stages still have to run.
bool leadsLaneUnchangedToWarm(const VrelLaneOutputVoicing& v, const BlockPlan& plan,
                              const VrelLaneOutputVoicing::LaneState& s, std::size_t l, int firstTime) noexcept
{
    const float warmScale = 1.0f - plan.keys[l].e;
    const bool warmAtZero =
        !plan.vC[l] || positiveZero(warmScale) || (std::isfinite(warmScale) && firstTime >= v.onsetFadeEnd);
    return positiveZero(s.blendA) && positiveZero(plan.blendATarget[l]) && positiveZero(s.blendB) &&
           positiveZero(plan.blendBTarget[l]) && warmAtZero;
}

/// True when a lane's blend weights and low gain rest at +0 (what leadsLaneUnchanged asks of
/// its state).
bool smoothersRestAtZero(const VrelLaneOutputVoicing::LaneState& s) noexcept
{
    return positiveZero(s.blendA) && positiveZero(s.blendB) && positiveZero(s.lowGainDb);
}

/// What leadsLaneUnchanged asks of the plan: blend and low gain targets of +0, a +0 air cut, no
/// dark low-pass.
bool planLeadsLaneUnchanged(const BlockPlan& plan, std::size_t l) noexcept
{
    // The air cut is 1 - e where the warm weight is (1 - e) times a fade between 0 and 1, so
    // both are +0 together.
    return positiveZero(plan.blendATarget[l]) && positiveZero(plan.blendBTarget[l]) &&
           positiveZero(plan.airCut[l]) && positiveZero(plan.lowGainTarget[l]) && !plan.vE[l];
}

/// What leavesLaneUnchanged asks of the plan: planLeadsLaneUnchanged, and no ceiling or path.
bool planLeavesLaneUnchanged(const BlockPlan& plan, std::size_t l) noexcept
{
    return planLeadsLaneUnchanged(plan, l) && !plan.vC[l] && !plan.airCeiling[l] && !plan.crestCeilings[l] &&
           !plan.bright[l].k2 && !plan.limit[l].k3 && !plan.shortAttack[l].k4;
}

/// True when the lead stages (the blends through the dark low-pass) leave a lane's plain samples
/// unchanged: the blend weights and the low gain rest at +0 with targets of +0, the warm low-pass
/// weight and the air cut are +0 and the dark low-pass does not apply (leadsByPlan:
/// planLeadsLaneUnchanged). The filters of those stages still have to run.
bool leadsLaneUnchanged(bool leadsByPlan, const VrelLaneOutputVoicing::LaneState& s) noexcept
{
    return leadsByPlan && smoothersRestAtZero(s);
}

/// True when a lane's keys and resting smoothers leave its samples unchanged: the lead stages do
/// (leadsLaneUnchanged) and no ceiling or path applies (leavesByPlan: planLeavesLaneUnchanged).
/// The filter bank still has to run to keep its state.
bool leavesLaneUnchanged(bool leavesByPlan, const VrelLaneOutputVoicing::LaneState& s) noexcept
{
    return leavesByPlan && smoothersRestAtZero(s);
}

/// Below this magnitude a filter output or sample minus another is finite, so a blend by a zero
/// weight adds a zero.
constexpr float kPlainMagnitude = VrelVoicingFreeRun::kPlainMagnitude;

/// Set in the lanes of x below kPlainMagnitude (a NaN is not).
Mask4 plainLanes(Float4 x) noexcept
{
    const Mask4 magnitudeBits = std::bit_cast<Mask4>(x) & 0x7fffffff;
    return std::bit_cast<Float4>(magnitudeBits) < kPlainMagnitude;
}

/// True when every sample of both lanes' y0[0..n) and y1[0..n) is finite, not -0 and below
/// kPlainMagnitude: a blend by a +0 weight (y + (a - y) x 0, with a below kPlainMagnitude too)
/// then gives y itself. Both lanes in one pass.
bool plainSamplesOfBoth(const float* y0, const float* y1, int n) noexcept
{
    constexpr std::int32_t kNegativeZero = std::bit_cast<std::int32_t>(-0.0f);
    const auto plainVector = [](const float* at) __attribute__((always_inline))
    {
        Float4 v;
        std::memcpy(&v, at, sizeof v);
        return plainLanes(v) & (std::bit_cast<Mask4>(v) != kNegativeZero);
    };
    const auto plainSample = [](float y) __attribute__((always_inline))
    { return std::fabs(y) < kPlainMagnitude && std::bit_cast<std::int32_t>(y) != kNegativeZero; };
    Mask4 plain = ~Mask4{};
    int j = 0;
    for (; j + 4 <= n; j += 4)
        plain &= plainVector(y0 + j) & plainVector(y1 + j);
    bool all = (plain[0] & plain[1] & plain[2] & plain[3]) != 0;
    for (; j < n; ++j)
        all = all && plainSample(y0[j]) && plainSample(y1[j]);
    return all;
}

/// Applies the silence resets of both lanes that happened at sample j.
void clearAfterSilence(SectionBank& bank, const std::array<VrelLaneOutputVoicing::LaneBlock, 2>& block,
                       int j) noexcept
{
    for (int l = 0; l < 2; ++l)
    {
        const VrelLaneOutputVoicing::LaneBlock& lane = block[static_cast<std::size_t>(l)];
        if (lane.anyReset && lane.silenceReset[j] != 0)
            bank.clearAfterSilence(l);
    }
}

/// Every stage before the cubic character for samples from..to of both lanes, sample by sample: every stage of a sample
/// before the next sample, so the recursive filters of all stages run side by side. Per lane
/// the float operations are those of running each stage over the block in turn.
/// kLead = 5 or 3 is for lanes whose first five (leadsLaneUnchanged) or three
/// (leadsLaneUnchangedToWarm) stages leave them unchanged, in the matching packed layout
/// (SectionBank::buildStages): those stages only run their filters, fed the samples themselves; the
/// result says whether the warm low-pass output stayed below kPlainMagnitude (see
/// VrelVoicingFreeRun::run; the caller checks the samples and the state). Otherwise it is true.
template <bool kGuarded, int kLead = 0>
bool runStages(const VrelLaneOutputVoicing& v, std::array<VrelLaneOutputVoicing::LaneState, 2>& lanes,
               const std::array<VrelLaneOutputVoicing::LaneBlock, 2>& block, const BlockPlan& plan,
               SectionBank& bank, GainCaches& cache, int from, int to) noexcept
{
    const float smooth = v.smoothingCoefficient;
    float* const y0 = block[0].samples;
    float* const y1 = block[1].samples;
    const std::array<float*, 2> y{ y0, y1 };
    const std::array<LaneKeys, 2>& keys = plan.keys;
    const auto time = [&block](std::size_t l, int j) { return block[l].activeTime[j]; };
    const auto step = [&bank](int group, Float4 x) { return bank.step<kGuarded>(group, x); };
    Mask4 plain = ~Mask4{};

    for (int j = from; j < to; ++j)
    {
        // A silence reset zeroes the sections of V3 and V14 to V19 at the sample where it
        // happened.
        clearAfterSilence(bank, block, j);

        Float4 leadingV4{};
        if constexpr (kLead > 0)
        {
            const Float4 pairs{ y0[j], y1[j], y0[j], y1[j] };
            step(SectionBank::GV1, pairs);                       // V1, V2
            const Float4 first = step(SectionBank::GV3a, pairs); // V3a, V4
            leadingV4 = Float4{ first[2], first[3], 0.0f, 0.0f };
            const Float4 second = kLead == 5
                                      ? step(SectionBank::GV3b, Float4{ first[0], first[1], y0[j], y1[j] }) // V3b, V7
                                      : step(SectionBank::GV3b, first);                                     // V3b
            plain &= plainLanes(step(SectionBank::GV3c, second)); // V3c
        }

        // Air blend and low trim blend: one section per lane blended in by a 20 ms
        // smoother towards each lane's target.
        if constexpr (kLead == 0)
        {
            const Float4 a = step(SectionBank::GV1, Float4{ y0[j], y1[j], 0.0f, 0.0f });
            for (std::size_t l = 0; l < 2; ++l)
            {
                float& weight = lanes[l].blendA;
                weight = M::follow(weight, plan.blendATarget[l], smooth, 0.0f);
                y[l][j] = y[l][j] + (a[static_cast<int>(l)] - y[l][j]) * weight;
            }
            const Float4 b = step(SectionBank::GV2, Float4{ y0[j], y1[j], 0.0f, 0.0f });
            for (std::size_t l = 0; l < 2; ++l)
            {
                float& weight = lanes[l].blendB;
                weight = M::follow(weight, plan.blendBTarget[l], smooth, 0.0f);
                y[l][j] = y[l][j] + (b[static_cast<int>(l)] - y[l][j]) * weight;
            }
        }

        // Warm low-pass.
        if constexpr (kLead == 0)
        {
            const Float4 w1 = step(SectionBank::GV3a, Float4{ y0[j], y1[j], 0.0f, 0.0f });
            const Float4 w3 = step(SectionBank::GV3c, step(SectionBank::GV3b, w1));
            for (std::size_t l = 0; l < 2; ++l)
            {
                const float w = plan.vC[l]
                                    ? (1.0f - keys[l].e) * fade(time(l, j), v.onsetFadeStart, v.onsetFadeEnd)
                                    : 0.0f;
                y[l][j] = y[l][j] + (1.5399265f * w3[static_cast<int>(l)] - y[l][j]) * w;
            }
        }

        // Air cut and the low gain.
        if constexpr (kLead < 5)
        {
            const Float4 v4 = kLead == 3 ? leadingV4 : step(SectionBank::GV4, Float4{ y0[j], y1[j], 0.0f, 0.0f });
            for (std::size_t l = 0; l < 2; ++l)
            {
                VrelLaneOutputVoicing::LaneState& s = lanes[l];
                float x = y[l][j];
                x = x + (v4[static_cast<int>(l)] - x) * plan.airCut[l];
                s.lowGainDb = M::follow(s.lowGainDb, plan.lowGainTarget[l], smooth, 0.0f);
                x = x * cache.low[l].get(s.lowGainDb);
                if (plan.vE[l] && keys[l].hc)
                    x = x * cache.onset[l].get((1.0f - keys[l].f) * 0.6f *
                                               fade(time(l, j), v.shortFadeStart, v.shortFadeEnd));
                y[l][j] = x;
            }
        }

        // Dark low-pass, air ceilings and the ceilings of attack 10 ms with Auto release.
        {
            Float4 v7{};
            if constexpr (kLead < 5)
                v7 = step(SectionBank::GV7, Float4{ y0[j], y1[j], 0.0f, 0.0f });
            for (std::size_t l = 0; l < 2; ++l)
            {
                const LaneKeys& k = keys[l];
                float& x = y[l][j];
                if (kLead < 5 && plan.vE[l])
                {
                    const float dark = v7[static_cast<int>(l)] * 1.1155782f;
                    const float w =
                        k.an && !k.mc ? 0.0f : fade(time(l, j), v.onsetFadeStart, v.onsetFadeEnd) * k.f;
                    x = x + (dark - x) * w;
                    if (k.hc || k.lc)
                        x = M::clampSymmetric(x, plan.darkLimit[l]);
                }
                if (plan.airCeiling[l])
                    x = M::clampSymmetric(x, plan.airLimit[l]);
                if (plan.crestCeilings[l])
                {
                    if (k.lc)
                        x = M::clampSymmetric(x, plan.lowLimit[l]);
                    if (k.mc)
                        x = M::clampSymmetric(x, plan.mediumLimit[l]);
                    if (k.hc)
                        x = M::clampSymmetric(x, plan.highLimit[l]);
                }
            }
        }

        // Bright paths.
        {
            const Float4 in{ y0[j], y0[j], y1[j], y1[j] };
            const Float4 p = step(SectionBank::GPeaks, step(SectionBank::GShelves, in));
            const Float4 q = step(SectionBank::GPlain, in);
            for (std::size_t l = 0; l < 2; ++l)
            {
                const Bright& br = plan.bright[l];
                if (!br.k2)
                    continue;
                const LaneKeys& k = keys[l];
                const int slot = 2 * static_cast<int>(l);
                if (k.mc)
                {
                    const float r = activity(time(l, j), v.activityWindow);
                    const float z = (br.weight == 1.0f ? p[slot + 1] : p[slot]) * br.trim *
                                    cache.bright[l].get(-2.19585896f * br.weight * r);
                    y[l][j] = M::clampSymmetric(z, br.limit);
                }
                else if (k.lc)
                {
                    y[l][j] = k.am == 0 ? M::clampSymmetric(q[slot] * plan.v12Gain, plan.v12Limit)
                                        : M::clampSymmetric(q[slot + 1] * plan.v13Gain, plan.v13Limit);
                }
            }
        }

        // Band-limit paths.
        {
            Float4 b{ y0[j], y0[j], y1[j], y1[j] };
            for (int g = SectionBank::GLimitA; g < SectionBank::GLimitA + 5; ++g)
                b = step(g, b);
            for (std::size_t l = 0; l < 2; ++l)
            {
                const Limit& lm = plan.limit[l];
                if (!lm.k3)
                    continue;
                const LaneKeys& k = keys[l];
                const int slot = 2 * static_cast<int>(l);
                if (k.mc)
                {
                    const float x = remaining(time(l, j), v.bandLimitWindow);
                    const float d =
                        (2.41789508f - 1.77154803f * lm.weight) * x + 2.95526f + 0.432549f * lm.weight;
                    y[l][j] = (lm.weight == 1.0f ? b[slot + 1] : b[slot]) * cache.limit[l].get(d);
                }
                else if (k.hc)
                {
                    y[l][j] = M::clampSymmetric(y[l][j] * lm.highGain, lm.highLimit);
                }
                else if (k.lc)
                {
                    y[l][j] = M::clampSymmetric(y[l][j] * lm.lowGain, lm.lowLimit);
                }
            }
        }

        // Short-attack paths.
        {
            const Float4 a = step(SectionBank::GShortA, Float4{ y0[j], y1[j], y0[j], y1[j] });
            const Float4 b = step(SectionBank::GShortA + 1, a);
            const Float4 d = step(SectionBank::GShortA + 2, Float4{ b[0], b[1], y0[j], y1[j] });
            const Float4 c = step(SectionBank::GShortA + 3, Float4{ d[0], d[1], 0.0f, 0.0f });
            const Float4 e = step(SectionBank::GShortA + 4, c);
            for (std::size_t l = 0; l < 2; ++l)
            {
                const Short& sa = plan.shortAttack[l];
                if (!sa.k4)
                    continue;
                const LaneKeys& k = keys[l];
                const int lane = static_cast<int>(l);
                const float v16 = e[lane];
                const float v19 = b[2 + lane];
                const float v17 = d[2 + lane];
                const auto i = static_cast<std::size_t>(sa.index);
                float& x = y[l][j];
                if (k.mc)
                {
                    const float z = sa.index == 1 ? v16 : x + kShortCubic[i] * x * x * x;
                    const float w = remaining(time(l, j), v.shortAttackWindow[i]);
                    const float g16 = cache.shortAttack[l].get(kShortSlope[i] * w + kShortBase[i]);
                    x = x + (g16 * z - x) * sa.hold;
                }
                else if (sa.index == 1 && k.hc)
                {
                    x = v17;
                }
                else if (k.lc)
                {
                    if (sa.index == 1)
                        x = M::clampSymmetric(v19 * sa.plainGain, plan.v19Limit);
                    else if (sa.index == 0)
                        x = M::clampSymmetric(x * sa.plainGain, plan.firstLimit);
                    else
                        x = x * sa.plainGain;
                }
            }
        }
    }
    return (plain[0] & plain[1]) != 0;
}

constexpr int kChunk = 128; // samples run unguarded before the state is checked

enum class Shortcut
{
    None,
    FiltersOnly,
    LeadingFive,
    LeadingThree,
};

/// The filters-only run over samples from..to of both lanes, on the lanes' state itself: it
/// writes the state back only when it computed what the stages would (plain samples, a plain
/// warm low-pass, finite state), and says so. kept: see VrelVoicingFreeRun::run.
[[gnu::always_inline]] inline bool runFiltersOnly(VrelLaneOutputVoicing& v,
                                                  std::array<VrelLaneOutputVoicing::LaneBlock, 2>& block, int from,
                                                  int to, bool wide, VrelVoicingFreeRunState* kept) noexcept
{
    const int count = to - from;
    if (!plainSamplesOfBoth(block[0].samples + from, block[1].samples + from, count))
        return false;
    const VrelVoicingFreeRun::Outcome outcome =
        VrelVoicingFreeRun::run(block, v.freeRunImage, v.lanes, from, to, wide, kept);
    return outcome.plain && outcome.finite;
}

/// The chain before the cubic character over a block, by shortcut. oneChunkFailed: a block of
/// one chunk whose filters-only run was tried and failed. Kept out of process, whose common
/// block (one chunk through the filters-only run) then sets none of this up.
[[gnu::noinline]] void runChain(VrelLaneOutputVoicing& v, std::array<VrelLaneOutputVoicing::LaneBlock, 2>& block,
                                int n, Shortcut shortcut, bool wide, bool oneChunkFailed) noexcept
{
    using LaneState = VrelLaneOutputVoicing::LaneState;
    constexpr std::size_t kLanes = VrelLaneOutputVoicing::kLanes;
    std::array<LaneState, kLanes>& lanes = v.lanes;
    // Every road here may write the lanes' state words, its filters-only runs too: they keep
    // nothing.
    v.laneStateWritten();
    const BlockPlan& plan = v.blockPlan;
    const auto loadShortcut = [&](SectionBank& filters)
    { filters.load(v.bankImages[shortcut == Shortcut::LeadingFive ? 2 : 1], lanes); };
    const auto loadStages = [&](SectionBank& filters) { filters.load(v.bankImages[0], lanes); };

    GainCaches cache;
    SectionBank::Saved savedSections;
    std::array<std::array<float, kChunk>, kLanes> savedSamples;
    const auto saveSamples = [&](int from, int count)
    {
        for (std::size_t l = 0; l < kLanes; ++l)
            std::copy_n(block[l].samples + from, count, savedSamples[l].data());
    };
    const auto restoreSamples = [&](int from, int count)
    {
        for (std::size_t l = 0; l < kLanes; ++l)
            std::copy_n(savedSamples[l].data(), count, block[l].samples + from);
    };

    // Every stage before the cubic character for one chunk in the stages' layout, without the sections' guard against
    // non-finite values; a chunk that leaves a non-finite state word met one, and runs again
    // from its start with the guard. Either way the result is the guarded chain's.
    const auto runChunk = [&](SectionBank& stages, int from, int to)
    {
        stages.save(savedSections);
        const std::array<LaneState, kLanes> savedLanes = lanes;
        saveSamples(from, to - from);
        runStages<false>(v, lanes, block, plan, stages, cache, from, to);
        if (stages.stateFinite())
            return;
        stages.restore(savedSections);
        lanes = savedLanes;
        restoreSamples(from, to - from);
        runStages<true>(v, lanes, block, plan, stages, cache, from, to);
    };
    // A chunk through the stages straight from and back to the lanes' state.
    const auto runChunkFromLanes = [&](int from, int to)
    {
        SectionBank stages;
        loadStages(stages);
        runChunk(stages, from, to);
        stages.store();
    };

    if (shortcut == Shortcut::FiltersOnly)
    {
        // A block without a silence reset first tries all its chunks in one run. It succeeds
        // exactly when every chunk would: its checks hold for each chunk when they hold for the
        // whole block, because once a section holds a non-finite state word it keeps one until a
        // silence reset clears it. A block of one chunk comes here only when its run failed.
        const auto runFilters = [&](int from, int to) { return runFiltersOnly(v, block, from, to, wide, nullptr); };
        const bool wholeBlockFirst = n > kChunk && !block[0].anyReset && !block[1].anyReset;
        const int chunksFrom = wholeBlockFirst && runFilters(0, n) ? n : 0;
        for (int from = chunksFrom; from < n; from += kChunk)
        {
            const int to = std::min(n, from + kChunk);
            if (oneChunkFailed || !runFilters(from, to))
                runChunkFromLanes(from, to);
        }
    }
    else if (shortcut == Shortcut::None)
    {
        SectionBank stages;
        loadStages(stages);
        for (int from = 0; from < n; from += kChunk)
            runChunk(stages, from, std::min(n, from + kChunk));
        stages.store();
    }
    else
    {
        SectionBank filters;
        loadShortcut(filters);
        // A shortcut chunk: true when it computed what the stages would.
        const auto runShortcut = [&](int from, int to)
        {
            const int count = to - from;
            if (!plainSamplesOfBoth(block[0].samples + from, block[1].samples + from, count))
                return false;
            filters.save(savedSections);
            const std::array<LaneState, kLanes> savedLanes = lanes;
            saveSamples(from, count);
            const bool plain = shortcut == Shortcut::LeadingFive
                                   ? runStages<false, 5>(v, lanes, block, plan, filters, cache, from, to)
                                   : runStages<false, 3>(v, lanes, block, plan, filters, cache, from, to);
            if (plain && filters.stateFinite())
                return true;
            filters.restore(savedSections);
            lanes = savedLanes;
            restoreSamples(from, count);
            return false;
        };
        for (int from = 0; from < n; from += kChunk)
        {
            const int to = std::min(n, from + kChunk);
            if (runShortcut(from, to))
                continue;
            filters.store();
            runChunkFromLanes(from, to);
            loadShortcut(filters);
        }
        filters.store();
    }
}
} // namespace

void VrelLaneOutputVoicing::process(std::array<LaneBlock, kLanes>& block, int n) noexcept
{
    const bool newPlan = !block[0].keys.sameBitsAs(planKeys[0]) || !block[1].keys.sameBitsAs(planKeys[1]);
    if (newPlan)
    {
        blockPlan = BlockPlan(block[0].keys, block[1].keys);
        planKeys = { block[0].keys, block[1].keys };
    }
    if (newPlan || !planDerivedKnown)
    {
        planDerivedKnown = true;
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            planLeavesUnchanged[l] = planLeavesLaneUnchanged(blockPlan, l);
            planLeadsUnchanged[l] = planLeadsLaneUnchanged(blockPlan, l);
            cubicRows[l] = cubicRowOf(planKeys[l]);
        }
    }
    const BlockPlan& plan = blockPlan;
    // Lanes the chain leaves unchanged need only their filters run; lanes whose first stages
    // leave them unchanged skip those stages' blends. Either takes a chunk only when its samples
    // make a zero-weight blend give its input; otherwise the chunk runs the stages in full.
    const auto both = [](auto unchanged) { return unchanged(0) && unchanged(1); };
    // The earliest active time of a lane's block (only the warm low-pass of vC lanes asks).
    const auto firstTime = [&](std::size_t l)
    {
        if (!plan.vC[l] || n <= 0)
            return 0;
        return *std::min_element(block[l].activeTime, block[l].activeTime + n);
    };
    Shortcut shortcut = Shortcut::None;
    if (both([&](std::size_t l) { return leavesLaneUnchanged(planLeavesUnchanged[l], lanes[l]); }))
        shortcut = Shortcut::FiltersOnly;
    else if (both([&](std::size_t l) { return leadsLaneUnchanged(planLeadsUnchanged[l], lanes[l]); }))
        shortcut = Shortcut::LeadingFive;
    else if (both([&](std::size_t l) { return leadsLaneUnchangedToWarm(*this, plan, lanes[l], l, firstTime(l)); }))
        shortcut = Shortcut::LeadingThree;
    if (!bankImaged)
    {
        SectionBank::buildStages(bank, 0, bankImages[0]);
        SectionBank::buildStages(bank, 3, bankImages[1]);
        SectionBank::buildStages(bank, 5, bankImages[2]);
        SectionBank::buildFreeRun(bank, bankImages[3]);
        VrelVoicingFreeRun::buildImage(bankImages[3], freeRunImage);
        bankImaged = true;
    }
    const bool wide = tarvesh::dsp::wideVectorsAvailable();
    // A block of one chunk that the filters-only run serves needs none of the stages' set-up.
    const bool oneChunkFiltered = shortcut == Shortcut::FiltersOnly && n > 0 && n <= kChunk;
    if (!(oneChunkFiltered && runFiltersOnly(*this, block, 0, n, wide, &freeRunState)))
        runChain(*this, block, n, shortcut, wide, oneChunkFiltered);

    const Coefficients* c = bank.data();
    std::array<SectionState*, kLanes> st{ lanes[0].sections.data(), lanes[1].sections.data() };
    std::array<float*, kLanes> y{ block[0].samples, block[1].samples };
    // Cubic character.
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const CubicRow& row = cubicRows[l];
        if (row.kind == CubicRow::Kind::None)
            continue;
        float* yl = y[l];
        SectionState* sl = st[l];
        // V5 and V6 lie outside the filters-only run: the words it keeps stay the lanes'.
        const int filter = row.kind == CubicRow::Kind::FilterV5 ? V5 : V6;
        for (int j = 0; j < n; ++j)
        {
            float v = yl[j];
            if (row.kind == CubicRow::Kind::Polynomial)
                v = (v + row.cubic * v * v * v) * row.gain;
            else
                v = M::step(v, c[filter], sl[filter]) * row.gain;
            yl[j] = row.clamped ? M::clampSymmetric(v, row.limit) : v;
        }
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
