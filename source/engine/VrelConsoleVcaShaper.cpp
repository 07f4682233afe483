/*
 * Shapes samples by region. In the Plain region a depth taken from a negative gain g lowers each
 * sample by a small cubic term, optionally followed by a symmetric low-crest clamp. The curve
 * modes mix each sample toward a tanh soft clip or a hard clip, or scale it by a gain state P that
 * drops at once and rises as a one-pole. prepare derives the rate-dependent coefficients and
 * decays that envelopeOf picks from by region. shapePlainBlock does four samples per vector, gives
 * the tail to shape(), and leaves P and V at 1 once any finite sample is seen.
 */
#include "engine/VrelConsoleVcaShaper.h"

#include <cmath>
#include <xmmintrin.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;

/// shape() of four samples in the Plain region, with a mask of the finite ones.
__m128 shapePlain4(__m128 x, __m128 g, bool lowCrest, __m128& finite) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    // x - x is 0 only for finite x; infinities and NaN give NaN, which compares unequal.
    finite = _mm_cmpeq_ps(_mm_sub_ps(x, x), zero);
    const __m128 minusG = _mm_xor_ps(g, _mm_set1_ps(-0.0f));
    // Flipping the sign bit negates g, so u = max(-g, 0); a NaN g fails the compare and gives 0.
    const __m128 u = M::select4(_mm_cmpgt_ps(minusG, zero), minusG, zero);
    // u is never NaN. Only 0.25 < u < 1.75 lies inside the ramp: rounding is monotonic, so
    // u <= 0.25 gives (u - 0.25) / 1.5 <= 0, clamped to +0, and u >= 1.75 gives at least 1,
    // clamped to 1; a vector without such a u skips the division.
    const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(u, _mm_set1_ps(0.25f)), _mm_cmplt_ps(u, _mm_set1_ps(1.75f)));
    __m128 clamped = _mm_and_ps(_mm_cmpge_ps(u, _mm_set1_ps(1.75f)), one);
    if (_mm_movemask_ps(inside) != 0)
        clamped = M::clamp01x4(_mm_div_ps(_mm_sub_ps(u, _mm_set1_ps(0.25f)), _mm_set1_ps(1.5f)));
    // Depth applies only where g < 0. Example: g = -1 gives u = 1 and depth = (1 - 0.25) / 1.5 =
    // 0.5.
    const __m128 depth = M::select4(_mm_cmplt_ps(g, zero), clamped, zero);
    const __m128 cubic =
        _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.05f), depth), x), x), x);
    // With depth 0.5 and x = 1, cubic = 0.05 * 0.5 = 0.025, so y = 0.975.
    __m128 y = M::select4(_mm_cmpgt_ps(depth, zero), _mm_sub_ps(x, cubic), x);
    if (lowCrest)
    {
        // M::clampSymmetric: the lower limit first, then the upper.
        const __m128 limit = _mm_set1_ps(VrelConsoleVcaShaper::kLowCrestLimit);
        const __m128 negativeLimit = _mm_set1_ps(-VrelConsoleVcaShaper::kLowCrestLimit);
        const __m128 raised = M::select4(_mm_cmplt_ps(negativeLimit, y), y, negativeLimit);
        y = M::select4(_mm_cmplt_ps(raised, limit), raised, limit);
    }
    // Non-finite inputs come out as +0, because the zero mask clears every bit.
    return _mm_and_ps(finite, y);
}

constexpr float kMaxSoftClipDrive = 30.0f;
constexpr float kSmallestClipLevel = 0.001f;
// Below this magnitude the held F3 branch takes heldGain directly instead of dividing by x.
constexpr float kSmallestGainSample = 1.0e-9f;

/// Clip level w, output gain G of the soft clip, gain of the held branch, and the soft-clip
/// drive S (F3 only; the other regions drive with 1 / w).
struct CurveShape
{
    float clipLevel = 1.0f;
    float gain = 1.0f;
    float heldGain = 1.0f;
    float drive = 0.0f;
};

// u feeds only the F3 shapes and uStar feeds the others; a region not listed, Plain included,
// takes the H0 shape.
CurveShape curveShapeOf(VrelConsoleVcaShaper::Region region, int attack, float ratio, float u,
                        float uStar) noexcept
{
    using Region = VrelConsoleVcaShaper::Region;
    CurveShape s;
    switch (region)
    {
    case Region::F3:
        if (attack == 0)
        {
            s.clipLevel = M::decibelsToGain(-9.62f - 1.19f * u);
            s.drive = (u - 5.4f) * 2.5f;
            s.gain = 1.0f;
            s.heldGain = M::decibelsToGain(-0.63f);
        }
        else if (attack == 1)
        {
            s.clipLevel = M::decibelsToGain(-9.63f - 1.19f * u);
            s.drive = (u - 5.0f) * 4.0f;
            s.gain = M::powerOfTen(0.05);
            s.heldGain = M::decibelsToGain(0.41f);
        }
        else
        {
            s.clipLevel = M::decibelsToGain(-9.04f - 1.19f * u);
            s.drive = (u - 6.0f) * 3.0f;
            s.gain = M::powerOfTen(0.04);
            s.heldGain = M::decibelsToGain(0.85f);
        }
        break;
    case Region::F5:
        s.clipLevel = M::decibelsToGain(-5.9f - 1.6f * uStar);
        s.gain = M::decibelsToGain(-1.65f - 0.09f * uStar);
        break;
    case Region::L2:
        s.clipLevel = M::decibelsToGain((attack == 0 ? -12.33f : -8.01f) - uStar);
        s.gain = M::decibelsToGain(attack == 0 ? 0.23f : -4.32f);
        s.heldGain = s.gain;
        break;
    case Region::S6:
        s.clipLevel = M::decibelsToGain(-10.31f - 0.59f * uStar);
        s.gain = ratio >= 19.0f ? M::powerOfTen(0.285) : M::decibelsToGain(3.3f);
        s.heldGain = M::decibelsToGain(ratio >= 19.0f ? 3.12f : 3.3f);
        break;
    case Region::H0:
    default:
        s.clipLevel = M::decibelsToGain(attack == 2 ? -20.37f : -14.09f);
        s.gain = M::powerOfTen(attack == 2 ? -0.3175 : -0.3235);
        s.heldGain = 1.0f;
        break;
    }
    return s;
}

/// The gain modes move P down at once and up as a one-pole.
float moveGain(float P, float gain, float tauCoefficient) noexcept
{
    // A lower target is taken at once; a higher one is approached through M::follow with the given
    // coefficient.
    return gain < P ? gain : M::follow(P, gain, tauCoefficient, 1.0f);
}
} // namespace

void VrelConsoleVcaShaper::prepare(double rate) noexcept
{
    coefficient0_2ms = M::onePoleCoefficient(0.0002, rate);
    coefficient1_75ms = M::onePoleCoefficient(0.00175, rate);
    coefficient3ms = M::onePoleCoefficient(0.003, rate);
    coefficient5ms = M::onePoleCoefficient(0.005, rate);
    coefficient9_5ms = M::onePoleCoefficient(0.0095, rate);
    coefficient10ms = M::onePoleCoefficient(0.01, rate);
    coefficient20ms = M::onePoleCoefficient(0.02, rate);
    coefficient50ms = M::onePoleCoefficient(0.05, rate);
    coefficient100ms = M::onePoleCoefficient(0.1, rate);
    decay3ms = M::decayPerSample(0.003, rate);
    decay5ms = M::decayPerSample(0.005, rate);
    decay20ms = M::decayPerSample(0.02, rate);
    decay50ms = M::decayPerSample(0.05, rate);
    decay100ms = M::decayPerSample(0.1, rate);
}

VrelConsoleVcaShaper::Envelope VrelConsoleVcaShaper::envelopeOf(Region region, int attack,
                                                                float ratio) const noexcept
{
    switch (region)
    {
    case Region::F3:
        return { coefficient3ms, decay3ms, -2.2f, -24.0f, 0.15f, 25.0f };
    case Region::S6:
        if (ratio >= 19.0f)
            return { coefficient50ms, decay50ms, 1.901f, -18.0f, 0.577f, 0.0f };
        break;
    case Region::L2:
        if (attack == 3)
            return { coefficient20ms, decay20ms, -0.824f, -19.7f, 1.55f, -4.884f };
        break;
    case Region::H0:
        return { coefficient5ms, decay5ms, 0.3f, -15.0f, 0.92f, 0.59f };
    case Region::F5:
        return { coefficient100ms, decay100ms, 0.0f, -15.0f, 0.0f, 0.0f };
    // Any L2 attack other than 3, and every region not listed, also reaches the 50 ms return
    // below.
    default:
        break;
    }
    // L2 with attack 0 and S6 below ratio 19.
    return { coefficient50ms, decay50ms, 0.0f, -15.0f, 0.0f, 0.0f };
}

float VrelConsoleVcaShaper::curveMode(float x, float g, float pk, float u, float m, float tauCoefficient,
                                      Region region, int attack, float ratio, bool held, float& P,
                                      float& V) const noexcept
{
    // With no mix amount P recovers toward 1 and the sample is only scaled by P and V.
    if (m <= 0.0f)
    {
        P = M::follow(P, 1.0f, tauCoefficient, 1.0f);
        return P * x * V;
    }
    // Outside F3 and the held branch uStar is the larger of u and -pk; example: u = 2, pk = -5
    // gives 5.
    const float uStar = (region == Region::F3 || held) ? u : (-pk > u ? -pk : u);
    const CurveShape s = curveShapeOf(region, attack, ratio, u, uStar);
    const float w = s.clipLevel;

    if (!held)
    {
        // Driving with 1 / w makes tanh(drive x) / drive saturate at w, so the output tends to
        // s.gain * w.
        float drive = region == Region::F3 ? s.drive : 1.0f / w;
        if (drive > kMaxSoftClipDrive)
            drive = kMaxSoftClipDrive;
        if (w < kSmallestClipLevel)
            drive = kMaxSoftClipDrive;
        // With attack 0 this happens for u <= 5.4; x is returned without V and P is left as it
        // was.
        if (region == Region::F3 && drive <= 0.0f)
            return x;
        P = 1.0f;
        // For small x, tanh(d x) / d is close to x, so quiet samples keep about s.gain times their
        // level. Example: m = 1, gain 1, drive 2, x = 0.5 gives tanh(1) / 2 ≈ 0.381.
        return (x + m * (s.gain * std::tanh(drive * x) / drive - x)) * V;
    }

    if (region == Region::F3)
    {
        // The gain is heldGain up to |x| = w and falls as w / |x| above it. Example: w = 0.25, x =
        // 0.5, heldGain 1 gives 0.5, which m = 0.5 on the next line turns into 0.75.
        float gain = std::fabs(x) <= kSmallestGainSample ? s.heldGain : s.heldGain * M::clamp(x, -w, w) / x;
        gain = 1.0f + m * (gain - 1.0f);
        P = moveGain(P, gain, tauCoefficient);
        return P * x * V;
    }
    if (region == Region::F5)
    {
        // A peak below g deepens the cut by 0.663 per unit. Example: pk = g - 3 gives a = -2.733,
        // scaled by m before conversion.
        const float a = pk < g ? -0.744f + 0.663f * (pk - g) : -0.744f;
        const float gain = M::decibelsToGain(a * m);
        P = moveGain(P, gain, tauCoefficient);
        return P * x * V;
    }
    // Other held regions hard-clip at ±w, scale by heldGain and mix by m; P is reset to 1 and V is
    // not applied.
    P = 1.0f;
    return x + m * (s.heldGain * M::clamp(x, -w, w) - x);
}
void VrelConsoleVcaShaper::shapePlainBlock(const float* x, const float* g, bool lowCrest, float* y, int n,
                                           float& P, float& V) noexcept
{
    // shape() sets P and V to 1 at every finite sample and leaves them at the others.
    __m128 anyFinite = _mm_setzero_ps();
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        __m128 finite;
        _mm_storeu_ps(y + j, shapePlain4(_mm_loadu_ps(x + j), _mm_loadu_ps(g + j), lowCrest, finite));
        anyFinite = _mm_or_ps(anyFinite, finite);
    }
    // The vector loop never writes P or V; it only records whether any lane was finite.
    bool finiteSeen = _mm_movemask_ps(anyFinite) != 0;
    VrelConsoleVcaShaper plain;
    for (; j < n; ++j)
    {
        float ignored = 0.0f;
        // The tail goes through shape() on a default-constructed shaper; 'ignored' takes an output
        // this block does not return.
        y[j] = plain.shape(x[j], g[j], 0.0f, 0.0f, 0.0f, 0, Region::Plain, lowCrest, false, false, P, ignored, V);
        finiteSeen = finiteSeen || std::isfinite(x[j]);
    }
    // This stands in for the resets shape() would have made on the vector lanes; with no finite
    // sample, P and V keep what the tail left.
    if (finiteSeen)
    {
        P = 1.0f;
        V = 1.0f;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
