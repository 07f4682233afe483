/*
 * Applies a fixed chain of voicing stages, numbered 1 to 11, to the sample blocks of two lanes,
 * rewriting them in place. Each stage is switched on, weighted or clamped by that lane's keys:
 * attack and release indices, ratio, threshold and crest flags. prepare must run first: it designs
 * every bank section at the sample rate, turns the fade and window durations into sample counts
 * and ends with reset. In process, each stage builds SectionGroups that step up to four bank
 * sections side by side and write the filter state back to the lanes' persistent SectionState when
 * they go out of scope. Blend weights and the low gain live in LaneState and carry across blocks.
 */
#include "engine/VrelLaneOutputVoicing.h"

#include "dsp/filters/BiquadLanes.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;
using Mode = M::Mode;
using Coefficients = M::Coefficients;
using SectionState = M::SectionState;

// Used as the Q of every shelf designed in prepare.
constexpr double kShelfQ = 0.7071067811865476; // shelf slope 1
// Q of the three second-order sections cascaded at 4400 Hz in stage 3; entry k is paired with
// section V3a + k.
constexpr std::array<double, 3> kButterworth6Q{ 0.517638, 0.707107, 1.931852 };
// Q of the five sections in each of the tenth-order low-pass cascades V14, V15 and V16; entry k is
// paired with section index + k.
constexpr std::array<double, 5> kButterworth10Q{ 0.506233, 0.561163, 0.707107, 1.101345, 3.196227 };

// Open interval, so any value near 4 counts, while 3.5 and 4.5 themselves do not.
bool ratioAbout4(float ratio) noexcept
{
    return ratio > 3.5f && ratio < 4.5f;
}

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
    // e.g. window 100 and t 25 give 75 / 100 = 0.75.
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

/// The row of the cubic-character table that applies to a block: y = (y + cubic y^3) x gain, or
/// a V5 or V6 section times gain, then an optional clamp.
struct CubicRow
{
    enum class Kind
    {
        None,
        Polynomial,
        FilterV5,
        FilterV6,
    };
    // None leaves the lane untouched in stage 11.
    Kind kind = Kind::None;
    float cubic = 0.0f;
    float gain = 1.0f;
    bool clamped = false;
    // A linear magnitude, not dB; clampedAt converts it once so stage 11 can compare every sample
    // against it directly.
    float limit = 0.0f;
};

CubicRow polynomial(float cubic, float gain) noexcept
{
    return { CubicRow::Kind::Polynomial, cubic, gain, false, 0.0f };
}

// Limits are passed relative to the makeup, e.g. makeup 6 dB with an offset of −9.50789261 gives a
// ceiling near −3.5 dB.
CubicRow clampedAt(CubicRow row, float limitDb) noexcept
{
    row.clamped = true;
    row.limit = M::decibelsToGain(limitDb);
    return row;
}

// The tests run top to bottom and the first match wins. Within one branch, the crest flags are
// checked in the order written, so medium crest beats low crest. When the attack and release match
// but no crest flag does, control falls through to the later tests, and can end in the default
// None row.
CubicRow cubicRowOf(const VrelLaneOutputVoicing::Keys& k) noexcept
{
    const bool about4 = ratioAbout4(k.ratio);
    // A ratio of 2 is matched with slack up to 2.1, and a high ratio from 19 upwards.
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
        // h is 0 at a threshold of −18.1 dB or below and 1 from −17.1 dB; e.g. −17.6 dB gives h
        // 0.5, a cubic of −0.254474 and a gain of about 0.13 dB.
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
            // h is 0 at −16.2 dB and above and reaches 1 at −19.9 dB; e.g. −18.05 dB gives 0.5.
            const float h = M::clamp01((-16.2f - thr) / 3.7f);
            return polynomial(0.084288f * h, M::decibelsToGain(0.022256f * h));
        }
        if (k.lowCrest)
        {
            // q runs from 0 at −11.1 dB to 1 at −16.2 dB.
            const float q = M::clamp01((-11.1f - thr) / 5.1f);
            return polynomial(0.31f * q, M::decibelsToGain(-0.24f * q));
        }
    }
    if (a == 4 && r == 0)
    {
        // h runs from 0 at −6.3 dB to 1 at −13.6 dB; the low-ratio high-crest row below ignores it
        // and uses fixed values.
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
            // q runs from 0 at −8 dB to 1 at −9.6 dB.
            const float q = M::clamp01((-8.0f - thr) / 1.6f);
            return polynomial(1.089542f * q, M::decibelsToGain(-0.548973024f * q));
        }
        if (k.lowCrest)
        {
            // Left unclamped so that both ends are handled explicitly. At q = 0 the quadratic
            // gives cubic 0 and 0 dB, which matches the q < 0 row. At q = 1 it gives cubic 1.042 −
            // 1.960705 = −0.918705 and 1.852357 − 1.618 = 0.234357 dB. That cubic matches the q >
            // 1 row, and 0.234357 / 20 is the exponent that row uses, so the curve is continuous
            // at both ends.
            const float q = (-6.9f - thr) / 2.7f;
            if (q < 0.0f)
                return polynomial(0.0f, 1.0f);
            if (q > 1.0f)
                return polynomial(-0.918705f, M::powerOfTen(0.0117178503));
            return polynomial(1.042f * q - 1.960705f * q * q,
                              M::decibelsToGain(1.852357f * q * q - 1.618f * q));
        }
    }
    // A default row has Kind None, so stage 11 skips the lane.
    return {};
}
} // namespace

// Ends with reset, so section states left from a previous rate are dropped together with the blend
// weights.
void VrelLaneOutputVoicing::prepare(double rate) noexcept
{
    // Low-pass designs take the default gain of 0 dB.
    const auto design = [rate](Mode mode, double hz, double q, double gainDb = 0.0)
    { return M::designSection(mode, hz, rate, q, gainDb); };

    bank[V1] = design(Mode::HighShelf, 10000.0, kShelfQ, 1.65);
    bank[V2] = design(Mode::LowShelf, 80.0, kShelfQ, -0.1);
    // Three sections that stage 3 steps in cascade.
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
    // Fills the three five-section cascades at 9000, 8800 and 10800 Hz, used by stages 9 and 10.
    for (int k = 0; k < 5; ++k)
    {
        bank[static_cast<std::size_t>(V14a + k)] = design(Mode::LowPass, 9000.0, kButterworth10Q[k]);
        bank[static_cast<std::size_t>(V15a + k)] = design(Mode::LowPass, 8800.0, kButterworth10Q[k]);
        bank[static_cast<std::size_t>(V16a + k)] = design(Mode::LowPass, 10800.0, kButterworth10Q[k]);
    }
    bank[V17] = design(Mode::HighShelf, 10000.0, kShelfQ, 0.15);
    bank[V18] = design(Mode::LowShelf, 80.0, kShelfQ, -0.85);
    bank[V19] = design(Mode::HighShelf, 8000.0, kShelfQ, 0.85);

    // A 20 ms smoother, shared by the blend weights of stages 1 and 2 and by the low gain of stage
    // 4.
    smoothingCoefficient = M::onePoleCoefficient(0.02, rate);
    const auto samples = [rate](double seconds) { return M::roundedSamples(seconds, rate); };
    // The floor of 1 and end ≥ start + 1 keep each fade's denominator positive at any rate. The
    // onset fade runs from 130 to 150 ms of active time, the short fade from 20 to 30 ms.
    onsetFadeStart = std::max(1, samples(0.13));
    onsetFadeEnd = std::max(samples(0.15), onsetFadeStart + 1);
    shortFadeStart = std::max(1, samples(0.02));
    shortFadeEnd = std::max(samples(0.03), shortFadeStart + 1);
    // Rise from 20 to 30 ms, hold to 0.5 s, fall to 0 at 1 s; at 48 kHz this is about {960, 1440,
    // 24000, 48000}.
    activityWindow = { samples(0.02), samples(0.03), samples(0.5), samples(1.0) };
    // The 60 ms over which stage 9's medium-crest boost decays.
    bandLimitWindow = std::max(1, samples(0.06));
    // Indexed by the short-attack index of stage 10. The last entry is 0, so remaining gives 0
    // throughout for index 3.
    shortAttackWindow = { std::max(1, samples(0.2)), std::max(1, samples(1.0)), std::max(1, samples(0.2)),
                          0 };
    reset();
}

void VrelLaneOutputVoicing::reset() noexcept
{
    // Restores each lane to a default-constructed LaneState, covering its section states and
    // smoothed values.
    lanes.fill({});
}

namespace
{
using Float4 = tarvesh::filters::BiquadLanes::Float4;

/// Up to four sections of the bank stepped side by side (bit-identical to stepping them one by
/// one); each slot's state is loaded from and stored back to its lane's words.
class SectionGroup
{
public:
    // Copies the coefficients and the lane's current state into the slot, and remembers where the
    // state must be written back.
    void add(int slot, const Coefficients& c, SectionState& s) noexcept
    {
        lanes.loadLane(slot, c, s.z1, s.z2);
        states[static_cast<std::size_t>(slot)] = &s;
    }

    Float4 step(Float4 x) noexcept { return lanes.stepWithoutOffset(x); }

    /// Zeroes a slot's state words (a silence reset of its lane).
    void clear(int slot) noexcept
    {
        lanes.z1[slot] = 0.0f;
        lanes.z2[slot] = 0.0f;
    }

    // Writes back only slots that were added. A stage's groups therefore have to go out of scope
    // before a later stage builds groups over the same sections, which the braces around each
    // stage ensure.
    ~SectionGroup()
    {
        for (int slot = 0; slot < 4; ++slot)
        {
            if (SectionState* s = states[static_cast<std::size_t>(slot)])
            {
                s->z1 = lanes.z1[slot];
                s->z2 = lanes.z2[slot];
            }
        }
    }

private:
    tarvesh::filters::BiquadLanes lanes;
    // Null for unused slots; in most groups those slots are fed zeros.
    std::array<SectionState*, 4> states{};
};

/// What a lane's keys decide for a block.
struct LaneKeys
{
    // Three threshold ramps. a goes from 0 at −27.6 dB to 1 at −26.2 dB, e from 0 at −14.5 dB to 1
    // at −9.6 dB, and f from 0 at −22.7 dB to 1 at −17.7 dB. For example, a threshold of −12.05 dB
    // gives e 0.5.
    explicit LaneKeys(const VrelLaneOutputVoicing::Keys& k) noexcept
        : about4(ratioAbout4(k.ratio)), lowRatio(k.ratio <= 2.1f), highRatio(k.ratio >= 19.0f),
          thr(k.thresholdDb), a(M::clamp01((thr + 27.6f) / 1.4f)), e(M::clamp01((thr + 14.5f) / 4.9f)),
          f(M::clamp01((thr + 22.7f) / 5.0f)), an(k.analysed), mc(k.mediumCrest), hc(k.highCrest),
          lc(k.lowCrest), am(k.attack), rm(k.release)
    {
    }

    bool about4;
    bool lowRatio;
    bool highRatio;
    float thr;
    float a;
    float e;
    float f;
    bool an;
    bool mc;
    bool hc;
    bool lc;
    int am;
    int rm;
};
} // namespace

// Keys are read once per block, so a key change takes effect at the next block. Only the followed
// blend weights and the low gain glide; everything else switches at once.
void VrelLaneOutputVoicing::process(std::array<LaneBlock, kLanes>& block, int n) noexcept
{
    const Coefficients* c = bank.data();
    const float smooth = smoothingCoefficient;
    const std::array<LaneKeys, kLanes> keys{ LaneKeys(block[0].keys), LaneKeys(block[1].keys) };
    std::array<SectionState*, kLanes> st{ lanes[0].sections.data(), lanes[1].sections.data() };
    float* const y0 = block[0].samples;
    float* const y1 = block[1].samples;
    std::array<float*, kLanes> y{ y0, y1 };

    // A silence reset zeroes the sections of V3 and V14 to V19 at the sample where it happened;
    // each stage below clears its own sections as it reaches that sample.
    const auto clearedHere = [&block](std::size_t l, int j)
    { return block[l].anyReset && block[l].silenceReset[j] != 0; };
    const auto time = [&block](std::size_t l, int j) { return block[l].activeTime[j]; };

    // 1. Air blend and 2. low trim blend.
    std::array<float, kLanes> blendATarget{};
    std::array<float, kLanes> blendBTarget{};
    std::array<bool, kLanes> vA{};
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const LaneKeys& k = keys[l];
        // The air lanes: attack 0, release 6, a high ratio and a threshold below 0 dB.
        vA[l] = k.am == 0 && k.rm == 6 && k.highRatio && k.thr < 0.0f;
        // A medium-crest lane blends towards V1 and a low-crest lane towards V2. Every other
        // target is 0, so a lane that leaves these keys glides back to dry over about 20 ms.
        blendATarget[l] = vA[l] && k.mc ? k.a : 0.0f;
        blendBTarget[l] = vA[l] && k.lc ? k.a : 0.0f;
    }
    // One section per lane blended in by a 20 ms smoother towards each lane's target.
    const auto blendStage = [&](int section, float LaneState::*blend, const std::array<float, kLanes>& target)
    {
        SectionGroup g;
        g.add(0, c[section], st[0][section]);
        g.add(1, c[section], st[1][section]);
        for (int j = 0; j < n; ++j)
        {
            // The sections are stepped every sample even when a weight is 0, so their state keeps
            // tracking the signal and a later blend-in starts from current state.
            const Float4 v = g.step(Float4{ y0[j], y1[j], 0.0f, 0.0f });
            for (std::size_t l = 0; l < kLanes; ++l)
            {
                float& weight = lanes[l].*blend;
                weight = M::follow(weight, target[l], smooth, 0.0f);
                // A linear crossfade: weight 0 keeps the sample, weight 1 gives the section's
                // output.
                y[l][j] = y[l][j] + (v[static_cast<int>(l)] - y[l][j]) * weight;
            }
        }
    };
    // V1 runs before V2, so V2 filters the already blended output of V1.
    blendStage(V1, &LaneState::blendA, blendATarget);
    blendStage(V2, &LaneState::blendB, blendBTarget);

    // 3. Warm low-pass.
    std::array<bool, kLanes> vC{};
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const LaneKeys& k = keys[l];
        // Warm lanes: attack 4, release 6, a ratio about 4, and either no analysis yet or medium
        // crest.
        vC[l] = k.am == 4 && k.rm == 6 && k.about4 && (!k.an || k.mc);
    }
    {
        std::array<SectionGroup, 3> g;
        for (int s = 0; s < 3; ++s)
            for (int l = 0; l < kLanes; ++l)
                g[static_cast<std::size_t>(s)].add(l, c[V3a + s], st[static_cast<std::size_t>(l)][V3a + s]);
        for (int j = 0; j < n; ++j)
        {
            // Clearing happens before sample j is stepped, so that sample starts from zero state.
            for (std::size_t l = 0; l < kLanes; ++l)
                if (clearedHere(l, j))
                    for (SectionGroup& section : g)
                        section.clear(static_cast<int>(l));
            const Float4 v = g[2].step(g[1].step(g[0].step(Float4{ y0[j], y1[j], 0.0f, 0.0f })));
            for (std::size_t l = 0; l < kLanes; ++l)
            {
                // The weight is (1 − e) during the first 130 ms of active time and fades to 0 by
                // 150 ms; e.g. e 0.5 gives 0.5 before the fade starts.
                const float w =
                    vC[l] ? (1.0f - keys[l].e) * fade(time(l, j), onsetFadeStart, onsetFadeEnd) : 0.0f;
                // The blend target is the cascade's output scaled by 1.5399265, not the bare
                // low-pass.
                y[l][j] = y[l][j] + (1.5399265f * v[static_cast<int>(l)] - y[l][j]) * w;
            }
        }
    }

    // 4. Air cut and the low gain.
    std::array<float, kLanes> airCut{};
    std::array<bool, kLanes> vE{};
    std::array<float, kLanes> lowGainTarget{};
    // Gain caches are fresh for each block and separate for each lane.
    std::array<VrelDecibelGainCache, kLanes> lowGain{};
    std::array<VrelDecibelGainCache, kLanes> onsetGain{};
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const LaneKeys& k = keys[l];
        // The same (1 − e) as stage 3, but with no fade, so it applies for the whole time the lane
        // is warm.
        airCut[l] = vC[l] ? 1.0f - k.e : 0.0f;
        vE[l] = k.am == 5 && k.rm == 0 && k.lowRatio;
        // The target runs from −1.586 dB at f 0 to −0.722 dB at f 1; every other lane targets 0
        // dB.
        lowGainTarget[l] = vE[l] && k.lc ? 0.864f * k.f - 1.586f : 0.0f;
    }
    {
        SectionGroup g;
        g.add(0, c[V4], st[0][V4]);
        g.add(1, c[V4], st[1][V4]);
        for (int j = 0; j < n; ++j)
        {
            const Float4 v = g.step(Float4{ y0[j], y1[j], 0.0f, 0.0f });
            for (std::size_t l = 0; l < kLanes; ++l)
            {
                LaneState& s = lanes[l];
                float x = y[l][j];
                x = x + (v[static_cast<int>(l)] - x) * airCut[l];
                // Followed every sample for every lane, so a lane that turns off glides back to 0
                // dB.
                s.lowGainDb = M::follow(s.lowGainDb, lowGainTarget[l], smooth, 0.0f);
                x = x * lowGain[l].get(s.lowGainDb);
                // Adds (1 − f) × 0.6 dB, faded out between 20 and 30 ms of active time; f 0 gives
                // 0.6 dB at the start.
                if (vE[l] && keys[l].hc)
                    x = x * onsetGain[l].get((1.0f - keys[l].f) * 0.6f *
                                             fade(time(l, j), shortFadeStart, shortFadeEnd));
                y[l][j] = x;
            }
        }
    }

    // 5. Dark low-pass.
    std::array<float, kLanes> darkLimit{};
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const LaneKeys& k = keys[l];
        // High crest runs from 0 dB at f 0 down to −7.89 dB at f 1; other lanes run from −8.41 to
        // −8.95 dB.
        darkLimit[l] = k.hc ? M::decibelsToGain(-7.89094114f * k.f)
                            : M::decibelsToGain(-8.4139061f - 0.538393021f * k.f);
    }
    {
        SectionGroup g;
        g.add(0, c[V7], st[0][V7]);
        g.add(1, c[V7], st[1][V7]);
        for (int j = 0; j < n; ++j)
        {
            // Stepped even when neither lane is in vE, keeping V7's state current.
            const Float4 v7 = g.step(Float4{ y0[j], y1[j], 0.0f, 0.0f });
            for (std::size_t l = 0; l < kLanes; ++l)
            {
                if (!vE[l])
                    continue;
                const LaneKeys& k = keys[l];
                const float v = v7[static_cast<int>(l)] * 1.1155782f;
                // An analysed lane without medium crest gets no blend. Otherwise the weight is f
                // during the onset and falls to 0 by 150 ms.
                const float w = k.an && !k.mc ? 0.0f : fade(time(l, j), onsetFadeStart, onsetFadeEnd) * k.f;
                y[l][j] = y[l][j] + (v - y[l][j]) * w;
                // Medium-crest lanes are left unclamped here.
                if (k.hc || k.lc)
                    y[l][j] = M::clampSymmetric(y[l][j], darkLimit[l]);
            }
        }
    }

    // 6. Air ceilings and 7. the ceilings of attack 10 ms with Auto release.
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const LaneKeys& k = keys[l];
        float* yl = y[l];
        // The limit in dB scales with a; e.g. a 0.5 with high crest gives about −4.66 dB.
        if (vA[l] && !k.mc && k.a > 0.0f && (k.hc || k.lc))
        {
            const float limit = M::decibelsToGain((k.hc ? -9.31285286f : -7.48388815f) * k.a);
            for (int j = 0; j < n; ++j)
                yl[j] = M::clampSymmetric(yl[j], limit);
        }
        // The crest flags are tested independently, so a lane with several flags takes successive
        // clamps.
        if (k.am == 4 && k.rm == 6 && k.about4)
        {
            // At e 0 the ceilings are −12.51, −7.93 and −8.99 dB; at e 1 they are −6.33, −3.60 and
            // −3.52 dB.
            const float lowLimit = M::decibelsToGain(6.1818862f * k.e - 12.5135727f);
            const float mediumLimit = M::decibelsToGain(4.33141422f * k.e - 7.9342308f);
            const float highLimit = M::decibelsToGain(5.46923399f * k.e - 8.99136639f);
            for (int j = 0; j < n; ++j)
            {
                if (k.lc)
                    yl[j] = M::clampSymmetric(yl[j], lowLimit);
                if (k.mc)
                    yl[j] = M::clampSymmetric(yl[j], mediumLimit);
                if (k.hc)
                    yl[j] = M::clampSymmetric(yl[j], highLimit);
            }
        }
    }

    // 8. Bright paths. Slots: V8 and V9 (then V10 and V11), V12 and V13 of lane A, then lane B.
    {
        SectionGroup shelves;
        SectionGroup peaks;
        SectionGroup plain;
        for (int l = 0; l < kLanes; ++l)
        {
            SectionState* sl = st[static_cast<std::size_t>(l)];
            // In slot 2l, V8 feeds V10; in slot 2l + 1, V9 feeds V11. V12 and V13 step in parallel
            // on the same input rather than after the shelves.
            shelves.add(2 * l, c[V8], sl[V8]);
            shelves.add(2 * l + 1, c[V9], sl[V9]);
            peaks.add(2 * l, c[V10], sl[V10]);
            peaks.add(2 * l + 1, c[V11], sl[V11]);
            plain.add(2 * l, c[V12], sl[V12]);
            plain.add(2 * l + 1, c[V13], sl[V13]);
        }
        struct Bright
        {
            bool k2;
            float weight;
            float trim;
            float limit;
        };
        std::array<Bright, kLanes> bright{};
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            const LaneKeys& k = keys[l];
            // Weight 1 (attack 5) selects the V9 → V11 path and a 0 dB limit; weight 0 (attack 0)
            // selects V8 → V10 and a limit of −11.06 dB.
            const float weight = k.am == 5 ? 1.0f : 0.0f;
            // The bright lanes: release 2, a high ratio, and attack 0 or 5, so the two branches
            // below always see one of those two attacks.
            bright[l] = { k.rm == 2 && k.highRatio && (k.am == 0 || k.am == 5), weight,
                          M::powerOfTen(k.am == 5 ? -0.0209654961 : -0.0569439493),
                          M::decibelsToGain(11.0578127f * (weight - 1.0f)) };
        }
        const float v12Gain = M::powerOfTen(0.0508330539);
        const float v12Limit = M::decibelsToGain(-11.50809f);
        const float v13Gain = M::powerOfTen(0.0309055038);
        const float v13Limit = M::decibelsToGain(3.17128706f - 11.50809f);
        std::array<VrelDecibelGainCache, kLanes> brightGain{};
        for (int j = 0; j < n; ++j)
        {
            // Each lane's sample feeds both of its adjacent slots.
            const Float4 in{ y0[j], y0[j], y1[j], y1[j] };
            const Float4 p = peaks.step(shelves.step(in));
            const Float4 q = plain.step(in);
            for (std::size_t l = 0; l < kLanes; ++l)
            {
                const Bright& br = bright[l];
                if (!br.k2)
                    continue;
                const LaneKeys& k = keys[l];
                const int slot = 2 * static_cast<int>(l);
                if (k.mc)
                {
                    // The sample is replaced, not blended: path × trim × a gain of −2.19585896 ×
                    // weight × activity dB. Attack 0 therefore gets 0 dB, and attack 5 gets about
                    // −2.2 dB during the hold.
                    const float r = activity(time(l, j), activityWindow);
                    const float z = (br.weight == 1.0f ? p[slot + 1] : p[slot]) * br.trim *
                                    brightGain[l].get(-2.19585896f * br.weight * r);
                    y[l][j] = M::clampSymmetric(z, br.limit);
                }
                else if (k.lc)
                {
                    // Attack 0 takes V12; attack 5 takes V13 with a ceiling 3.17 dB higher.
                    // High-crest lanes pass unchanged.
                    y[l][j] = k.am == 0 ? M::clampSymmetric(q[slot] * v12Gain, v12Limit)
                                        : M::clampSymmetric(q[slot + 1] * v13Gain, v13Limit);
                }
            }
        }
    }

    // 9. Band-limit paths. Slots: V14 and V15 of lane A, then lane B, five sections deep.
    {
        // The five groups form a cascade: slot 2l carries the V14 chain and slot 2l + 1 the V15
        // chain.
        std::array<SectionGroup, 5> g;
        for (int s = 0; s < 5; ++s)
        {
            for (int l = 0; l < kLanes; ++l)
            {
                SectionState* sl = st[static_cast<std::size_t>(l)];
                g[static_cast<std::size_t>(s)].add(2 * l, c[V14a + s], sl[V14a + s]);
                g[static_cast<std::size_t>(s)].add(2 * l + 1, c[V15a + s], sl[V15a + s]);
            }
        }
        struct Limit
        {
            bool k3;
            float weight;
            float highGain;
            float highLimit;
            float lowGain;
            float lowLimit;
        };
        std::array<Limit, kLanes> limit{};
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            const LaneKeys& k = keys[l];
            const float weight = k.am == 2 ? 1.0f : 0.0f;
            // Release 3, a ratio about 4, and attack 1 or 2. Weight 1 (attack 2) selects the V15
            // chain and the lower ceilings.
            limit[l] = { k.rm == 3 && k.about4 && (k.am == 1 || k.am == 2),
                         weight,
                         M::powerOfTen(k.am == 2 ? 0.0330863521 : 0.0271044504),
                         M::decibelsToGain(-10.5485821f - 1.279387f * weight),
                         M::powerOfTen(k.am == 2 ? 0.0989009067 : 0.128266752),
                         M::decibelsToGain(-11.3372898f - 2.16326189f * weight) };
        }
        std::array<VrelDecibelGainCache, kLanes> limitGain{};
        for (int j = 0; j < n; ++j)
        {
            for (std::size_t l = 0; l < kLanes; ++l)
            {
                // Both chains of the lane are cleared before the sample is stepped.
                if (clearedHere(l, j))
                {
                    for (SectionGroup& section : g)
                    {
                        section.clear(2 * static_cast<int>(l));
                        section.clear(2 * static_cast<int>(l) + 1);
                    }
                }
            }
            Float4 v{ y0[j], y0[j], y1[j], y1[j] };
            for (SectionGroup& section : g)
                v = section.step(v);
            for (std::size_t l = 0; l < kLanes; ++l)
            {
                const Limit& lm = limit[l];
                if (!lm.k3)
                    continue;
                const LaneKeys& k = keys[l];
                const int slot = 2 * static_cast<int>(l);
                if (k.mc)
                {
                    const float x = remaining(time(l, j), bandLimitWindow);
                    // x falls from 1 to 0 over the first 60 ms. Attack 1 gets 5.37 dB at the
                    // start, settling to 2.96 dB; attack 2 gets 4.03 dB, settling to 3.39 dB.
                    const float d =
                        (2.41789508f - 1.77154803f * lm.weight) * x + 2.95526f + 0.432549f * lm.weight;
                    y[l][j] = (lm.weight == 1.0f ? v[slot + 1] : v[slot]) * limitGain[l].get(d);
                }
                else if (k.hc)
                {
                    // High- and low-crest lanes bypass the filters: a fixed gain, then a ceiling.
                    y[l][j] = M::clampSymmetric(y[l][j] * lm.highGain, lm.highLimit);
                }
                else if (k.lc)
                {
                    y[l][j] = M::clampSymmetric(y[l][j] * lm.lowGain, lm.lowLimit);
                }
            }
        }
    }

    // 10. Short-attack paths. Slots: V16 of both lanes five deep beside V18, V19 and V17.
    {
        // Slots 0 and 1 carry each lane's V16 five deep. Slots 2 and 3 hold V18, V19 and V17 in
        // groups 0 to 2; in groups 3 and 4 they are fed zeros.
        std::array<SectionGroup, 5> g;
        for (int s = 0; s < 5; ++s)
            for (int l = 0; l < kLanes; ++l)
                g[static_cast<std::size_t>(s)].add(l, c[V16a + s], st[static_cast<std::size_t>(l)][V16a + s]);
        for (int l = 0; l < kLanes; ++l)
        {
            SectionState* sl = st[static_cast<std::size_t>(l)];
            g[0].add(2 + l, c[V18], sl[V18]);
            g[1].add(2 + l, c[V19], sl[V19]);
            g[2].add(2 + l, c[V17], sl[V17]);
        }
        constexpr std::array<float, 4> kCubic{ -0.0354266688f, 0.0f, -0.0176210944f, -0.00403235992f };
        constexpr std::array<float, 4> kSlope{ 0.352663994f, -7.76710606f, -1.33142495f, 0.0f };
        constexpr std::array<float, 4> kBase{ -0.991078973f, 0.57416898f, 3.10574293f, 0.370314002f };
        constexpr std::array<float, 4> kPlainDb{ 2.33615589f, 6.47726488f, -1.56859505f, -2.16573811f };
        struct Short
        {
            bool k4;
            int index;
            float hold;
            float plainGain;
        };
        std::array<Short, kLanes> shortAttack{};
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            const LaneKeys& k = keys[l];
            // Attack 1, 2, 4 and 5 map to index 0 to 3; any other attack gives −1, which turns the
            // path off. i is clamped to 0 only to keep the table lookups in range.
            const int index = k.am == 1 ? 0 : (k.am == 2 ? 1 : (k.am == 4 ? 2 : (k.am == 5 ? 3 : -1)));
            const auto i = static_cast<std::size_t>(index >= 0 ? index : 0);
            // Index 2 goes from 0 at −13.6 dB to 1 at −6.3 dB, index 3 from 0 at −8 dB to 1 at
            // −6.9 dB, and the rest use 1.
            const float hold = index == 2 ? M::clamp01((k.thr + 13.6f) / 7.3f)
                                          : (index == 3 ? M::clamp01((k.thr + 8.0f) / 1.1f) : 1.0f);
            shortAttack[l] = { k.rm == 0 && k.about4 && index >= 0, index, hold,
                               M::decibelsToGain(kPlainDb[i]) };
        }
        const float v19Limit = M::powerOfTen(-0.937656105);
        const float firstLimit = M::powerOfTen(-0.324826956);
        std::array<VrelDecibelGainCache, kLanes> shortGain{};
        for (int j = 0; j < n; ++j)
        {
            for (std::size_t l = 0; l < kLanes; ++l)
            {
                if (clearedHere(l, j))
                {
                    for (SectionGroup& section : g)
                        section.clear(static_cast<int>(l));
                    for (std::size_t s = 0; s < 3; ++s)
                        g[s].clear(2 + static_cast<int>(l));
                }
            }
            // In slots 2 and 3 the raw samples pass through V18 and then V19. Group 2 then
            // replaces those slots with the raw samples again, so V17 runs in parallel from the
            // input, not after V19.
            const Float4 a = g[0].step(Float4{ y0[j], y1[j], y0[j], y1[j] });
            const Float4 b = g[1].step(a);
            const Float4 d = g[2].step(Float4{ b[0], b[1], y0[j], y1[j] });
            const Float4 e = g[4].step(g[3].step(Float4{ d[0], d[1], 0.0f, 0.0f }));
            for (std::size_t l = 0; l < kLanes; ++l)
            {
                const Short& sa = shortAttack[l];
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
                    // Index 1 uses the V16 cascade; the others use a cubic on the sample. The gain
                    // in dB is kSlope × w + kBase; e.g. index 0 starts at −0.64 dB and settles at
                    // −0.99 dB after 0.2 s. Index 3 has a zero window and stays at 0.37 dB.
                    const float z = sa.index == 1 ? v16 : x + kCubic[i] * x * x * x;
                    const float w = remaining(time(l, j), shortAttackWindow[i]);
                    const float g16 = shortGain[l].get(kSlope[i] * w + kBase[i]);
                    x = x + (g16 * z - x) * sa.hold;
                }
                else if (sa.index == 1 && k.hc)
                {
                    // Attack 2 with high crest takes the input through V17 alone.
                    x = v17;
                }
                else if (k.lc)
                {
                    // Index 1 takes the V18 → V19 output with a gain and a ceiling, index 0 takes
                    // a gain and a ceiling on the sample, and indices 2 and 3 take only a gain.
                    if (sa.index == 1)
                        x = M::clampSymmetric(v19 * sa.plainGain, v19Limit);
                    else if (sa.index == 0)
                        x = M::clampSymmetric(x * sa.plainGain, firstLimit);
                    else
                        x = x * sa.plainGain;
                }
            }
        }
    }

    // 11. Cubic character.
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        // Computed from the raw keys, not from LaneKeys.
        const CubicRow row = cubicRowOf(block[l].keys);
        if (row.kind == CubicRow::Kind::None)
            continue;
        float* yl = y[l];
        SectionState* sl = st[l];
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
