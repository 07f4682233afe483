#include "engine/VrelLaneOutputVoicing.h"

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

constexpr double kShelfQ = 0.7071067811865476; // shelf slope 1
constexpr std::array<double, 3> kButterworth6Q{ 0.517638, 0.707107, 1.931852 };
constexpr std::array<double, 5> kButterworth10Q{ 0.506233, 0.561163, 0.707107, 1.101345, 3.196227 };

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

/// Zeroes the state of sections first..last.
void clearSections(SectionState* state, int first, int last) noexcept
{
    for (int k = first; k <= last; ++k)
        state[k] = {};
}

/// Runs sections first..last of the bank in series over one sample.
float cascade(float x, const Coefficients* bank, SectionState* state, int first, int last) noexcept
{
    float y = x;
    for (int k = first; k <= last; ++k)
        y = M::step(y, bank[k], state[k]);
    return y;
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
    Kind kind = Kind::None;
    float cubic = 0.0f;
    float gain = 1.0f;
    bool clamped = false;
    float limit = 0.0f;
};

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
    const bool about4 = ratioAbout4(k.ratio);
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
}

void VrelLaneOutputVoicing::clearAfterSilence(int lane) noexcept
{
    SectionState* st = lanes[static_cast<std::size_t>(lane)].sections.data();
    clearSections(st, V3a, V3c);
    clearSections(st, V14a, V19);
}

void VrelLaneOutputVoicing::processLane(int lane, float* y, int n, const Keys& k, const int* t,
                                        const std::uint8_t* silenceReset, bool anyReset) noexcept
{
    LaneState& s = lanes[static_cast<std::size_t>(lane)];
    const Coefficients* c = bank.data();
    SectionState* st = s.sections.data();

    const bool about4 = ratioAbout4(k.ratio);
    const bool lowRatio = k.ratio <= 2.1f;
    const bool highRatio = k.ratio >= 19.0f;
    const float thr = k.thresholdDb;
    const float a = M::clamp01((thr + 27.6f) / 1.4f);
    const float e = M::clamp01((thr + 14.5f) / 4.9f);
    const float f = M::clamp01((thr + 22.7f) / 5.0f);
    const bool an = k.analysed;
    const bool mc = k.mediumCrest;
    const bool hc = k.highCrest;
    const bool lc = k.lowCrest;
    const int am = k.attack;
    const int rm = k.release;
    const float smooth = smoothingCoefficient;

    // A silence reset zeroes the sections of V3 and V14 to V19 at the sample where it happened;
    // each stage below clears its own sections as it reaches that sample.
    const auto clearedHere = [&](int j) { return anyReset && silenceReset[j] != 0; };

    // 1. Air blend and 2. low trim blend.
    const bool vA = am == 0 && rm == 6 && highRatio && thr < 0.0f;
    const float blendATarget = vA && mc ? a : 0.0f;
    const float blendBTarget = vA && lc ? a : 0.0f;
    for (int j = 0; j < n; ++j)
    {
        const float v = M::step(y[j], c[V1], st[V1]);
        s.blendA = M::follow(s.blendA, blendATarget, smooth, 0.0f);
        y[j] = y[j] + (v - y[j]) * s.blendA;
    }
    for (int j = 0; j < n; ++j)
    {
        const float v = M::step(y[j], c[V2], st[V2]);
        s.blendB = M::follow(s.blendB, blendBTarget, smooth, 0.0f);
        y[j] = y[j] + (v - y[j]) * s.blendB;
    }

    // 3. Warm low-pass.
    const bool vC = am == 4 && rm == 6 && about4 && (!an || mc);
    for (int j = 0; j < n; ++j)
    {
        if (clearedHere(j))
            clearSections(st, V3a, V3c);
        const float v = cascade(y[j], c, st, V3a, V3c);
        const float w = vC ? (1.0f - e) * fade(t[j], onsetFadeStart, onsetFadeEnd) : 0.0f;
        y[j] = y[j] + (1.5399265f * v - y[j]) * w;
    }

    // 4. Air cut and the low gain.
    const float airCut = vC ? 1.0f - e : 0.0f;
    const bool vE = am == 5 && rm == 0 && lowRatio;
    const float lowGainTarget = vE && lc ? 0.864f * f - 1.586f : 0.0f;
    VrelDecibelGainCache lowGain;
    VrelDecibelGainCache onsetGain;
    for (int j = 0; j < n; ++j)
    {
        const float v = M::step(y[j], c[V4], st[V4]);
        y[j] = y[j] + (v - y[j]) * airCut;
        s.lowGainDb = M::follow(s.lowGainDb, lowGainTarget, smooth, 0.0f);
        y[j] = y[j] * lowGain.get(s.lowGainDb);
        if (vE && hc)
            y[j] = y[j] * onsetGain.get((1.0f - f) * 0.6f * fade(t[j], shortFadeStart, shortFadeEnd));
    }

    // 5. Dark low-pass.
    const float darkLimit =
        hc ? M::decibelsToGain(-7.89094114f * f) : M::decibelsToGain(-8.4139061f - 0.538393021f * f);
    for (int j = 0; j < n; ++j)
    {
        const float v = M::step(y[j], c[V7], st[V7]) * 1.1155782f;
        if (vE)
        {
            const float w = an && !mc ? 0.0f : fade(t[j], onsetFadeStart, onsetFadeEnd) * f;
            y[j] = y[j] + (v - y[j]) * w;
            if (hc || lc)
                y[j] = M::clampSymmetric(y[j], darkLimit);
        }
    }

    // 6. Air ceilings and 7. the ceilings of attack 10 ms with Auto release.
    if (vA && !mc && a > 0.0f && (hc || lc))
    {
        const float limit = M::decibelsToGain((hc ? -9.31285286f : -7.48388815f) * a);
        for (int j = 0; j < n; ++j)
            y[j] = M::clampSymmetric(y[j], limit);
    }
    if (am == 4 && rm == 6 && about4)
    {
        const float lowLimit = M::decibelsToGain(6.1818862f * e - 12.5135727f);
        const float mediumLimit = M::decibelsToGain(4.33141422f * e - 7.9342308f);
        const float highLimit = M::decibelsToGain(5.46923399f * e - 8.99136639f);
        for (int j = 0; j < n; ++j)
        {
            if (lc)
                y[j] = M::clampSymmetric(y[j], lowLimit);
            if (mc)
                y[j] = M::clampSymmetric(y[j], mediumLimit);
            if (hc)
                y[j] = M::clampSymmetric(y[j], highLimit);
        }
    }

    // 8. Bright paths.
    const bool k2 = rm == 2 && highRatio && (am == 0 || am == 5);
    const float brightWeight = am == 5 ? 1.0f : 0.0f;
    const float brightTrim = M::powerOfTen(am == 5 ? -0.0209654961 : -0.0569439493);
    const float brightLimit = M::decibelsToGain(11.0578127f * (brightWeight - 1.0f));
    const float v12Gain = M::powerOfTen(0.0508330539);
    const float v12Limit = M::decibelsToGain(-11.50809f);
    const float v13Gain = M::powerOfTen(0.0309055038);
    const float v13Limit = M::decibelsToGain(3.17128706f - 11.50809f);
    VrelDecibelGainCache brightGain;
    for (int j = 0; j < n; ++j)
    {
        const float p8 = M::step(M::step(y[j], c[V8], st[V8]), c[V10], st[V10]);
        const float p9 = M::step(M::step(y[j], c[V9], st[V9]), c[V11], st[V11]);
        const float v12 = M::step(y[j], c[V12], st[V12]);
        const float v13 = M::step(y[j], c[V13], st[V13]);
        if (!k2)
            continue;
        if (mc)
        {
            const float r = activity(t[j], activityWindow);
            const float z = (brightWeight == 1.0f ? p9 : p8) * brightTrim *
                            brightGain.get(-2.19585896f * brightWeight * r);
            y[j] = M::clampSymmetric(z, brightLimit);
        }
        else if (lc)
        {
            y[j] = am == 0 ? M::clampSymmetric(v12 * v12Gain, v12Limit)
                           : M::clampSymmetric(v13 * v13Gain, v13Limit);
        }
    }

    // 9. Band-limit paths.
    const bool k3 = rm == 3 && about4 && (am == 1 || am == 2);
    const float limitWeight = am == 2 ? 1.0f : 0.0f;
    const float highPlainGain = M::powerOfTen(am == 2 ? 0.0330863521 : 0.0271044504);
    const float highPlainLimit = M::decibelsToGain(-10.5485821f - 1.279387f * limitWeight);
    const float lowPlainGain = M::powerOfTen(am == 2 ? 0.0989009067 : 0.128266752);
    const float lowPlainLimit = M::decibelsToGain(-11.3372898f - 2.16326189f * limitWeight);
    VrelDecibelGainCache limitGain;
    for (int j = 0; j < n; ++j)
    {
        if (clearedHere(j))
            clearSections(st, V14a, V15e);
        const float t9 = cascade(y[j], c, st, V14a, V14e);
        const float t88 = cascade(y[j], c, st, V15a, V15e);
        if (!k3)
            continue;
        if (mc)
        {
            const float x = remaining(t[j], bandLimitWindow);
            const float d =
                (2.41789508f - 1.77154803f * limitWeight) * x + 2.95526f + 0.432549f * limitWeight;
            y[j] = (limitWeight == 1.0f ? t88 : t9) * limitGain.get(d);
        }
        else if (hc)
        {
            y[j] = M::clampSymmetric(y[j] * highPlainGain, highPlainLimit);
        }
        else if (lc)
        {
            y[j] = M::clampSymmetric(y[j] * lowPlainGain, lowPlainLimit);
        }
    }

    // 10. Short-attack paths.
    const int index = am == 1 ? 0 : (am == 2 ? 1 : (am == 4 ? 2 : (am == 5 ? 3 : -1)));
    const bool k4 = rm == 0 && about4 && index >= 0;
    constexpr std::array<float, 4> kCubic{ -0.0354266688f, 0.0f, -0.0176210944f, -0.00403235992f };
    constexpr std::array<float, 4> kSlope{ 0.352663994f, -7.76710606f, -1.33142495f, 0.0f };
    constexpr std::array<float, 4> kBase{ -0.991078973f, 0.57416898f, 3.10574293f, 0.370314002f };
    constexpr std::array<float, 4> kPlainDb{ 2.33615589f, 6.47726488f, -1.56859505f, -2.16573811f };
    const auto i = static_cast<std::size_t>(index >= 0 ? index : 0);
    const float shortHold =
        index == 2 ? M::clamp01((thr + 13.6f) / 7.3f) : (index == 3 ? M::clamp01((thr + 8.0f) / 1.1f) : 1.0f);
    const float plainGain = M::decibelsToGain(kPlainDb[i]);
    const float v19Limit = M::powerOfTen(-0.937656105);
    const float firstLimit = M::powerOfTen(-0.324826956);
    VrelDecibelGainCache shortGain;
    for (int j = 0; j < n; ++j)
    {
        if (clearedHere(j))
            clearSections(st, V16a, V19);
        const float v16 = cascade(y[j], c, st, V16a, V16e);
        const float v17 = M::step(y[j], c[V17], st[V17]);
        const float v19 = M::step(M::step(y[j], c[V18], st[V18]), c[V19], st[V19]);
        if (!k4)
            continue;
        if (mc)
        {
            const float z = index == 1 ? v16 : y[j] + kCubic[i] * y[j] * y[j] * y[j];
            const float x = remaining(t[j], shortAttackWindow[i]);
            const float g = shortGain.get(kSlope[i] * x + kBase[i]);
            y[j] = y[j] + (g * z - y[j]) * shortHold;
        }
        else if (index == 1 && hc)
        {
            y[j] = v17;
        }
        else if (lc)
        {
            if (index == 1)
                y[j] = M::clampSymmetric(v19 * plainGain, v19Limit);
            else if (index == 0)
                y[j] = M::clampSymmetric(y[j] * plainGain, firstLimit);
            else
                y[j] = y[j] * plainGain;
        }
    }

    // 11. Cubic character.
    const CubicRow row = cubicRowOf(k);
    if (row.kind == CubicRow::Kind::None)
        return;
    for (int j = 0; j < n; ++j)
    {
        float v = y[j];
        if (row.kind == CubicRow::Kind::Polynomial)
            v = (v + row.cubic * v * v * v) * row.gain;
        else
            v = M::step(v, c[row.kind == CubicRow::Kind::FilterV5 ? V5 : V6],
                        st[row.kind == CubicRow::Kind::FilterV5 ? V5 : V6]) *
                row.gain;
        y[j] = row.clamped ? M::clampSymmetric(v, row.limit) : v;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
