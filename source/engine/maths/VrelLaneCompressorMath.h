#pragma once

#include "dsp/filters/Biquad.h"
#include "engine/maths/VrelExactMath.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The small numeric vocabulary of the lane compressor: clamps, smoothstep, one-pole steps,
/// dB conversions, rate-derived coefficients and the designs of its fixed filter sections.
/// Stateless; any thread.
class VrelLaneCompressorMath
{
public:
    using Coefficients = tarvesh::filters::Biquad::Coefficients;
    using Mode = tarvesh::filters::Biquad::Mode;

    /// Two state words of one second-order section.
    struct SectionState
    {
        float z1 = 0.0f;
        float z2 = 0.0f;
    };

    /// v limited to lo..hi; a NaN stays NaN so it never passes for a valid value.
    static float clamp(float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

    static float clamp01(float v) noexcept { return clamp(v, 0.0f, 1.0f); }

    /// y limited to -limit..limit as min(limit, max(-limit, y)).
    static float clampSymmetric(float y, float limit) noexcept
    {
        const float raised = -limit < y ? y : -limit;
        return raised < limit ? raised : limit;
    }

    /// 0 below 0, 1 above 1, else (3 - 2v) v^2.
    static float smoothstep(float v) noexcept
    {
        if (v < 0.0f)
            return 0.0f;
        if (v > 1.0f)
            return 1.0f;
        return (3.0f - 2.0f * v) * v * v;
    }

    /// One step of a one-pole towards target: state + (target - state) x coefficient; a
    /// non-finite result gives fallback (the one-pole's default).
    static float follow(float state, float target, float coefficient, float fallback) noexcept
    {
        const float next = state + (target - state) * coefficient;
        return std::isfinite(next) ? next : fallback;
    }

    /// 10^(db / 20), evaluated in double precision as exp(db ln(10) / 20) and rounded to float
    /// (through the exact fast path).
    static float decibelsToGain(float db) noexcept { return VrelExactMath::decibelsToGain(db); }

    /// 10^v for a plain exponent (not divided by 20), in double precision.
    static float powerOfTen(double v) noexcept { return static_cast<float>(std::pow(10.0, v)); }

    /// 20 log10(gain), evaluated in double precision and rounded to float (through the exact
    /// fast path).
    static float gainToDecibels(float gain) noexcept { return VrelExactMath::gainToDecibels(gain); }

    /// 1 - exp(-1 / (tauSeconds x rate)): the step size of a one-pole with that time constant.
    static float onePoleCoefficient(double tauSeconds, double rate) noexcept
    {
        return static_cast<float>(1.0 - std::exp(-1.0 / (tauSeconds * rate)));
    }

    /// exp(-1 / (tauSeconds x rate)): the per-sample decay of an envelope with that time constant.
    static float decayPerSample(double tauSeconds, double rate) noexcept
    {
        return static_cast<float>(std::exp(-1.0 / (tauSeconds * rate)));
    }

    /// exp(-2 pi hz / rate): the pole of a one-pole low-pass at hz.
    static float poleAtFrequency(double hz, double rate) noexcept
    {
        return static_cast<float>(std::exp(-2.0 * std::numbers::pi * hz / rate));
    }

    /// seconds x rate rounded to the nearest sample (halves away from zero), limited to
    /// 0..2^30 so that no rate can overflow the count.
    static int roundedSamples(double seconds, double rate) noexcept
    {
        const double samples = seconds * rate;
        if (!(samples > 0.0))
            return 0;
        return samples >= kMaxSamples ? static_cast<int>(kMaxSamples)
                                      : static_cast<int>(std::lround(samples));
    }

    /// A cookbook section at min(hz, 0.49 x rate), at least 1 Hz; the identity when the design
    /// is unusable.
    static Coefficients designSection(Mode mode, double hz, double rate, double q,
                                      double gainDb = 0.0) noexcept
    {
        return tarvesh::filters::Biquad::designWithCeiling(mode, hz, rate, q, gainDb, 0.49 * rate);
    }

    /// One sample through a section without denormal offset; a non-finite result clears the
    /// state and gives 0. Audio thread.
    static float step(float x, const Coefficients& c, SectionState& s) noexcept
    {
        return tarvesh::filters::Biquad::stepWithoutOffset(x, c, s.z1, s.z2);
    }

    static constexpr double kLn10Over20 = 0.11512925464970228420089957273422;
    static constexpr double kMaxSamples = 1073741824.0;
};

/// dB-to-gain conversion remembering its last argument, so a value that holds still costs no
/// exponential. Plain value; audio thread.
struct VrelDecibelGainCache
{
    float db = 0.0f;
    float gain = 1.0f;

    float get(float newDb) noexcept
    {
        if (!(newDb == db))
        {
            db = newDb;
            gain = VrelLaneCompressorMath::decibelsToGain(newDb);
        }
        return gain;
    }
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
