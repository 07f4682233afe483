#pragma once

#include "engine/maths/VrelLaneCompressorMath.h"

#include <cmath>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The console VCA's sample shaping: a cubic pre-saturation that grows with the gain reduction
/// and, for a few attack/release/ratio regions, an envelope-driven gain with its own cubic term or
/// a level-dependent soft or hard clip blended in by the signal's crest. Holds only the
/// rate-derived coefficients; the per band and lane state (P gain, Q envelope, V recovery) is
/// passed in. Plain value; prepare off the audio thread, shape on it.
class VrelConsoleVcaShaper
{
public:
    /// The setting regions of the shaping, fixed per band and lane for a block.
    enum class Region : std::int32_t
    {
        Plain = 0,
        F3 = 1, ///< release code 3, attack code 0..2
        F5 = 2, ///< release code 5, attack code 0..1
        L2 = 3, ///< release code 2, ratio >= 19, attack code 0 or 3
        S6 = 4, ///< Auto release, attack code 0
        H0 = 5, ///< release code 0 with attack 2 at a ratio about 4, or attack 4 at ratio >= 19
    };

    /// Computes the one-pole and envelope coefficients for rate (Hz).
    void prepare(double rate) noexcept;

    /// The region of an attack code, release code and ratio (first match).
    static Region regionOf(int attack, int release, float ratio) noexcept
    {
        if (release == 3 && attack <= 2)
            return Region::F3;
        if (release == 5 && attack <= 1)
            return Region::F5;
        if (release == 2 && ratio >= 19.0f && (attack == 0 || attack == 3))
            return Region::L2;
        if (release == 6 && attack == 0)
            return Region::S6;
        if (release == 0 &&
            ((attack == 2 && ratio > 3.5f && ratio < 4.5f) || (attack == 4 && ratio >= 19.0f)))
            return Region::H0;
        return Region::Plain;
    }

    /// Shapes sample x of a band whose ballistic reduction is g dB (0 or negative) and conditioned
    /// peak reduction pk dB, with crest = peak level - detector level in dB; P, Q and V are the
    /// band and lane's VCA gain, envelope and recovery. A non-finite x gives 0 and changes
    /// nothing. Audio thread.
    float shape(float x, float g, float pk, float crest, float ratio, int attack, Region region,
                bool lowCrest, bool mediumCrest, bool held, float& P, float& Q, float& V) const noexcept
    {
        using M = VrelLaneCompressorMath;
        if (!std::isfinite(x))
            return 0.0f;
        const float u = -g > 0.0f ? -g : 0.0f;
        const float depth = g < 0.0f ? M::clamp01((u - 0.25f) / 1.5f) : 0.0f;
        if (depth > 0.0f)
            x = x - 0.05f * depth * x * x * x;

        if (region == Region::Plain)
        {
            V = 1.0f;
            P = 1.0f;
            return lowCrest ? M::clampSymmetric(x, kLowCrestLimit) : x;
        }

        // Crest mix m and the region's time constant.
        float m = 1.0f;
        float tauCoefficient = coefficient10ms;
        switch (region)
        {
        case Region::F3:
            m = M::clamp01((crest - 1.1f) / 0.15f);
            tauCoefficient = coefficient1_75ms;
            break;
        case Region::F5:
            m = M::clamp01((crest - 1.08f) / 0.145f);
            tauCoefficient = coefficient9_5ms;
            break;
        case Region::S6:
            m = ratio >= 19.0f ? M::clamp01((crest - 0.9f) / 0.145f) : M::clamp01((crest - 1.08f) / 0.145f);
            break;
        case Region::L2:
            m = M::clamp01((crest - 1.08f) / 0.145f);
            break;
        default:
            break;
        }
        if (region == Region::F3 && attack == 0)
        {
            const float target = (crest - 1.1f) / 0.15f <= 0.0f ? kF3Recovery : 1.0f;
            V = M::follow(V, target, V <= target ? coefficient10ms : coefficient0_2ms, 1.0f);
        }
        else
        {
            V = 1.0f;
        }

        if (lowCrest)
        {
            P = 1.0f;
            return M::clampSymmetric(x, kLowCrestLimit);
        }
        if (mediumCrest)
            return envelopeMode(x, region, attack, ratio, P, Q, V);
        return curveMode(x, g, pk, u, m, tauCoefficient, region, attack, ratio, held, P, V);
    }

    /// shape() of n samples x with reductions g in the Plain region, four at a time in vector
    /// registers with the same float operations per sample, into y (may not alias x). P and V
    /// change as shape() changes them. Audio thread.
    static void shapePlainBlock(const float* x, const float* g, bool lowCrest, float* y, int n, float& P,
                                float& V) noexcept;

    /// shapePlainBlock of the samples x = low + filtered + weight (detail - filtered), each
    /// computed with those float operations in that order in the same pass (a band put back
    /// together from its low part, its low-passed detail and its detail), into y (may be
    /// detail's array, not another input's). Audio thread.
    static void shapePlainMixBlock(const float* low, const float* filtered, const float* detail, float weight,
                                   const float* g, bool lowCrest, float* y, int n, float& P, float& V) noexcept;

    /// One band's block for shapePlainMixBlocks: the arguments of shapePlainMixBlock but the
    /// weight and the length, with P and V by address.
    struct PlainMixJob
    {
        const float* low = nullptr;
        const float* filtered = nullptr;
        const float* detail = nullptr;
        const float* g = nullptr;
        bool lowCrest = false;
        float* y = nullptr;
        float* P = nullptr;
        float* V = nullptr;
    };

    /// shapePlainMixBlock of `count` bands' blocks of n samples each, one after the other, with
    /// one choice of vector width for all of them. Audio thread.
    static void shapePlainMixBlocks(const PlainMixJob* jobs, int count, float weight, int n) noexcept;

    // One-pole coefficients (1 - exp(-1 / (tau fs))) and envelope decays (exp(-1 / (te fs))).
    float coefficient0_2ms = 1.0f;
    float coefficient1_75ms = 1.0f;
    float coefficient3ms = 1.0f;
    float coefficient5ms = 1.0f;
    float coefficient9_5ms = 1.0f;
    float coefficient10ms = 1.0f;
    float coefficient20ms = 1.0f;
    float coefficient50ms = 1.0f;
    float coefficient100ms = 1.0f;
    float decay3ms = 0.0f;
    float decay5ms = 0.0f;
    float decay20ms = 0.0f;
    float decay50ms = 0.0f;
    float decay100ms = 0.0f;

    static constexpr float kLowCrestLimit = 0.047f;
    static constexpr float kF3Recovery = 1.1376272f;

private:
    /// Parameters of the envelope mode: time constant (coefficient and decay), offset o dB,
    /// knee k0 dB, slope s and cubic c.
    struct Envelope
    {
        float coefficient;
        float decay;
        float offsetDb;
        float kneeDb;
        float slope;
        float cubic;
    };

    Envelope envelopeOf(Region region, int attack, float ratio) const noexcept;

    float envelopeMode(float x, Region region, int attack, float ratio, float& P, float& Q,
                       float& V) const noexcept
    {
        using M = VrelLaneCompressorMath;
        const Envelope e = envelopeOf(region, attack, ratio);
        const float magnitude = std::fabs(x);
        const float decayed = Q * e.decay;
        Q = decayed > magnitude ? decayed : magnitude;
        if (!std::isfinite(Q))
            Q = 0.0f;
        const float level = M::gainToDecibels(Q > 1.0e-12f ? Q : 1.0e-12f);
        const float over = level - e.kneeDb;
        const float target = M::decibelsToGain(e.offsetDb - e.slope * (over > 0.0f ? over : 0.0f));
        P = M::follow(P, target, target < P ? coefficient0_2ms : e.coefficient, 1.0f);
        V = 1.0f;
        const float z = x * P;
        return z - e.cubic * z * z * z;
    }

    float curveMode(float x, float g, float pk, float u, float m, float tauCoefficient, Region region,
                    int attack, float ratio, bool held, float& P, float& V) const noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
