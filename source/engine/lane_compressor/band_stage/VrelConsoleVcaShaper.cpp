#include "engine/lane_compressor/band_stage/VrelConsoleVcaShaper.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorWidth.h"
#include "dsp/WideVectorRegion.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;

constexpr float kMaxSoftClipDrive = 30.0f;
constexpr float kSmallestClipLevel = 0.001f;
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
    if (m <= 0.0f)
    {
        P = M::follow(P, 1.0f, tauCoefficient, 1.0f);
        return P * x * V;
    }
    const float uStar = (region == Region::F3 || held) ? u : (-pk > u ? -pk : u);
    const CurveShape s = curveShapeOf(region, attack, ratio, u, uStar);
    const float w = s.clipLevel;

    if (!held)
    {
        float drive = region == Region::F3 ? s.drive : 1.0f / w;
        if (drive > kMaxSoftClipDrive)
            drive = kMaxSoftClipDrive;
        if (w < kSmallestClipLevel)
            drive = kMaxSoftClipDrive;
        if (region == Region::F3 && drive <= 0.0f)
            return x;
        P = 1.0f;
        return (x + m * (s.gain * std::tanh(drive * x) / drive - x)) * V;
    }

    if (region == Region::F3)
    {
        float gain = std::fabs(x) <= kSmallestGainSample ? s.heldGain : s.heldGain * M::clamp(x, -w, w) / x;
        gain = 1.0f + m * (gain - 1.0f);
        P = moveGain(P, gain, tauCoefficient);
        return P * x * V;
    }
    if (region == Region::F5)
    {
        const float a = pk < g ? -0.744f + 0.663f * (pk - g) : -0.744f;
        const float gain = M::decibelsToGain(a * m);
        P = moveGain(P, gain, tauCoefficient);
        return P * x * V;
    }
    P = 1.0f;
    return x + m * (s.heldGain * M::clamp(x, -w, w) - x);
}
namespace
{
/// The samples of a plain block as given.
struct GivenSamples
{
    const float* x;

    template <class Float>
    [[gnu::always_inline]] void load(int j, Float& v) const noexcept
    {
        std::memcpy(&v, x + j, sizeof v);
    }
    [[gnu::always_inline]] float at(int j) const noexcept { return x[j]; }
};

/// The samples low + filtered + weight (detail - filtered) of a plain block, in that order.
struct MixedSamples
{
    const float* low;
    const float* filtered;
    const float* detail;
    float weight;

    template <class Float>
    [[gnu::always_inline]] void load(int j, Float& v) const noexcept
    {
        Float lo;
        Float dl;
        Float d;
        std::memcpy(&lo, low + j, sizeof lo);
        std::memcpy(&dl, filtered + j, sizeof dl);
        std::memcpy(&d, detail + j, sizeof d);
        v = lo + dl + weight * (d - dl);
    }
    [[gnu::always_inline]] float at(int j) const noexcept
    {
        const float d = detail[j];
        const float dl = filtered[j];
        return low[j] + dl + weight * (d - dl);
    }
};

/// shape() of one vector of W samples at j in the Plain region, with the same float operations
/// per sample, into y (read before written); sets anyFinite where a sample is finite.
template <int W, bool kLowCrest, class Samples>
[[gnu::always_inline]] inline void shapePlainVector(const Samples& x, const float* g, float* y, int j,
                                                    typename tarvesh::dsp::VectorWidth<W>::Mask& anyFinite) noexcept
{
    using Float = typename tarvesh::dsp::VectorWidth<W>::Float;
    using Mask = typename tarvesh::dsp::VectorWidth<W>::Mask;
    const Float zero{};
    const Float one = zero + 1.0f;
    const Float limit = zero + VrelConsoleVcaShaper::kLowCrestLimit;
    const Float negativeLimit = zero - VrelConsoleVcaShaper::kLowCrestLimit;
    Float xv;
    x.load(j, xv);
    Float gv;
    std::memcpy(&gv, g + j, sizeof gv);
    const Mask finite = (xv - xv) == zero;
    anyFinite |= finite;
    const Float minusG = -gv;
    const Float u = minusG > zero ? minusG : zero;
    // u is never NaN. Only 0.25 < u < 1.75 lies inside the ramp: rounding is monotonic, so
    // u <= 0.25 gives (u - 0.25) / 1.5 <= 0, clamped to +0, and u >= 1.75 gives at least 1,
    // clamped to 1; a vector without such a u skips the division.
    const Mask inside = (u > 0.25f) & (u < 1.75f);
    Float clamped = u >= 1.75f ? one : zero;
    if (tarvesh::dsp::VectorWidth<W>::any(inside))
    {
        const Float r = (u - 0.25f) / 1.5f;
        clamped = r < zero ? zero : (r > one ? one : r);
    }
    const Float depth = gv < zero ? clamped : zero;
    const Float cubic = 0.05f * depth * xv * xv * xv;
    Float yv = depth > zero ? xv - cubic : xv;
    if constexpr (kLowCrest)
    {
        // M::clampSymmetric: the lower limit first, then the upper.
        const Float raised = negativeLimit < yv ? yv : negativeLimit;
        yv = raised < limit ? raised : limit;
    }
    const Float out = finite ? yv : zero;
    std::memcpy(y + j, &out, sizeof out);
}

/// shape() of n samples in the Plain region, W at a time to `whole` (n less n mod W; at least W
/// without a tail) with the same float operations per sample, the rest one by one when kTail;
/// returns whether any sample is finite. One implementation for both widths (see
/// tarvesh::dsp::VectorWidth).
template <int W, bool kLowCrest, bool kTail, class Samples>
[[gnu::always_inline]] inline bool shapePlainSamples(const Samples& x, const float* g, float* y, int whole, int n,
                                                     float& P, float& V) noexcept
{
    typename tarvesh::dsp::VectorWidth<W>::Mask anyFinite{};
    if constexpr (kTail)
    {
        for (int j = 0; j < whole; j += W)
            shapePlainVector<W, kLowCrest>(x, g, y, j, anyFinite);
    }
    else
    {
        int j = 0;
        do
        {
            shapePlainVector<W, kLowCrest>(x, g, y, j, anyFinite);
            j += W;
        } while (j < whole);
    }
    bool finiteSeen = tarvesh::dsp::VectorWidth<W>::any(anyFinite);
    if constexpr (kTail)
    {
        VrelConsoleVcaShaper plain;
        for (int j = whole; j < n; ++j)
        {
            const float xj = x.at(j);
            float ignored = 0.0f;
            y[j] = plain.shape(xj, g[j], 0.0f, 0.0f, 0.0f, 0, VrelConsoleVcaShaper::Region::Plain, kLowCrest, false,
                               false, P, ignored, V);
            finiteSeen = finiteSeen || std::isfinite(xj);
        }
    }
    return finiteSeen;
}

template <int W, class Samples>
[[gnu::always_inline]] inline bool shapePlainOfCrest(const Samples& x, const float* g, bool lowCrest, float* y,
                                                     int n, float& P, float& V) noexcept
{
    const int whole = n - n % W;
    return lowCrest ? shapePlainSamples<W, true, true>(x, g, y, whole, n, P, V)
                    : shapePlainSamples<W, false, true>(x, g, y, whole, n, P, V);
}

/// The AVX2 forms, only called where wideVectorsAvailable says the machine has AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
bool shapePlainWide(const GivenSamples& x, const float* g, bool lowCrest, float* y, int n, float& P,
                    float& V) noexcept
{
    return shapePlainOfCrest<8>(x, g, lowCrest, y, n, P, V);
}

KBC_WIDE_VECTOR_REGION_END

using PlainMixJob = VrelConsoleVcaShaper::PlainMixJob;

/// shapePlainMixBlock of the job at `from` and every job after it, before `end`, of the same
/// crest kLowCrest (see shapePlainSamples for whole and kTail); returns the first job not taken.
/// The jobs of one crest share the loop's constants and set-up.
template <int W, bool kLowCrest, bool kTail>
[[gnu::always_inline]] inline const PlainMixJob* shapePlainMixRun(const PlainMixJob* from, const PlainMixJob* end,
                                                                  float weight, int whole, int n) noexcept
{
    const PlainMixJob* job = from;
    do
    {
        // shape() sets P and V to 1 at every finite sample and leaves them at the others.
        if (shapePlainSamples<W, kLowCrest, kTail>(MixedSamples{ job->low, job->filtered, job->detail, weight },
                                                   job->g, job->y, whole, n, *job->P, *job->V))
        {
            *job->P = 1.0f;
            *job->V = 1.0f;
        }
        ++job;
    } while (job != end && job->lowCrest == kLowCrest);
    return job;
}

/// Every job, one after the other, by the runs of jobs of one crest.
template <int W, bool kTail>
[[gnu::always_inline]] inline void shapePlainMixByCrest(const PlainMixJob* jobs, int count, float weight, int whole,
                                                        int n) noexcept
{
    const PlainMixJob* const end = jobs + count;
    for (const PlainMixJob* job = jobs; job != end;)
        job = job->lowCrest ? shapePlainMixRun<W, true, kTail>(job, end, weight, whole, n)
                            : shapePlainMixRun<W, false, kTail>(job, end, weight, whole, n);
}

/// shapePlainMixBlock of every job, W lanes at a time.
template <int W>
[[gnu::always_inline]] inline void shapePlainMixJobs(const PlainMixJob* jobs, int count, float weight, int n) noexcept
{
    if (n <= 0 || count <= 0)
        return;
    const int whole = n - n % W;
    if (whole == n)
        shapePlainMixByCrest<W, false>(jobs, count, weight, whole, n);
    else
        shapePlainMixByCrest<W, true>(jobs, count, weight, whole, n);
}

KBC_WIDE_VECTOR_REGION_BEGIN
void shapePlainMixWide(const VrelConsoleVcaShaper::PlainMixJob* jobs, int count, float weight, int n) noexcept
{
    shapePlainMixJobs<8>(jobs, count, weight, n);
}
KBC_WIDE_VECTOR_REGION_END

/// shapePlainBlock of the samples x.
template <class Samples>
void shapePlainOf(const Samples& x, const float* g, bool lowCrest, float* y, int n, float& P, float& V) noexcept
{
    // shape() sets P and V to 1 at every finite sample and leaves them at the others.
    const bool finiteSeen = tarvesh::dsp::wideVectorsAvailable() ? shapePlainWide(x, g, lowCrest, y, n, P, V)
                                                                 : shapePlainOfCrest<4>(x, g, lowCrest, y, n, P, V);
    if (finiteSeen)
    {
        P = 1.0f;
        V = 1.0f;
    }
}
} // namespace

void VrelConsoleVcaShaper::shapePlainBlock(const float* x, const float* g, bool lowCrest, float* y, int n,
                                           float& P, float& V) noexcept
{
    shapePlainOf(GivenSamples{ x }, g, lowCrest, y, n, P, V);
}

void VrelConsoleVcaShaper::shapePlainMixBlock(const float* low, const float* filtered, const float* detail,
                                              float weight, const float* g, bool lowCrest, float* y, int n,
                                              float& P, float& V) noexcept
{
    const PlainMixJob job{ low, filtered, detail, g, lowCrest, y, &P, &V };
    shapePlainMixBlocks(&job, 1, weight, n);
}

void VrelConsoleVcaShaper::shapePlainMixBlocks(const PlainMixJob* jobs, int count, float weight, int n) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
        shapePlainMixWide(jobs, count, weight, n);
    else
        shapePlainMixJobs<4>(jobs, count, weight, n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
