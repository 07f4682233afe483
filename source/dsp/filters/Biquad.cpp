/*
 * Designs second-order filter coefficients from a mode, frequency, Q and gain. setParams stores
 * the params and calls computeCoefficients, which clamps them, designs in double, divides by a0
 * and rounds to float. A result is accepted only when it is finite and its poles are stable;
 * otherwise the filter switches to a pass-through with zeroed state. prepare fixes the rate, then
 * reruns the design. magnitudeAtHz evaluates the stored float coefficients.
 */
#include "dsp/filters/Biquad.h"

#include "dsp/constants/BiquadConstants.h"

#include <cmath>
#include <numbers>

namespace tarvesh::filters
{
namespace
{
using constants::filters::biquad::kMaxF0Hz;

constexpr double kMinQ = 0.01;
constexpr double kMaxQ = 100.0;
constexpr double kMinGainDb = -60.0;
constexpr double kMaxGainDb = 36.0;
constexpr double kMinF0Hz = 1.0;
// With the 20 kHz cap, this ceiling is the lower one below about 88.9 kHz: at 48 kHz the highest
// design frequency is 10.8 kHz, at 96 kHz it is 20 kHz.
constexpr double kMaxF0PerRate = 0.225; // 0.45 x Nyquist

/// Clamps v to lo..hi; a NaN stays NaN so it can never pass for a valid value.
double clampKeepingNaN(double v, double lo, double hi) noexcept
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

bool isValidMode(Biquad::Mode mode) noexcept
{
    return static_cast<std::uint8_t>(mode) <= static_cast<std::uint8_t>(Biquad::Mode::HighShelf);
}

bool usesGain(Biquad::Mode mode) noexcept
{
    return mode == Biquad::Mode::Peak || mode == Biquad::Mode::LowShelf || mode == Biquad::Mode::HighShelf;
}

double sanitizeRawRate(float sampleRate) noexcept
{
    if (!std::isfinite(sampleRate))
        return 48000.0;
    return sampleRate < 1.0f ? 1.0 : static_cast<double>(sampleRate);
}

/// The cosine, sine and alpha of a design after its frequency has been limited; false when
/// the rate leaves no usable frequency or an argument is NaN.
struct Angle
{
    double c = 1.0;
    double s = 0.0;
    double alpha = 0.0;
};

/// The library's design ceiling: 0.225 x sampleRate, at most kMaxF0Hz.
double libraryCeilingHz(double sampleRate) noexcept
{
    const double fMax = kMaxF0PerRate * sampleRate;
    return fMax < kMaxF0Hz ? fMax : kMaxF0Hz;
}

bool designAngle(double f0Hz, double sampleRate, double q, double ceilingHz, Angle& angle) noexcept
{
    // NaN frequency or Q is refused here, because clampKeepingNaN would carry it into the
    // trigonometry and give NaN coefficients.
    if (std::isnan(f0Hz) || std::isnan(q) || !std::isfinite(sampleRate))
        return false;
    q = clampKeepingNaN(q, kMinQ, kMaxQ);
    // The negated test also refuses a NaN ceiling; a ceiling under 1 Hz (rates below about 4.4 Hz)
    // leaves no frequency in 1..ceiling.
    if (!(ceilingHz >= kMinF0Hz))
        return false;
    f0Hz = clampKeepingNaN(f0Hz, kMinF0Hz, ceilingHz);
    // Example: 1000 Hz at 48000 Hz gives w0 = 0.1309 rad; with Q 0.7071, alpha = sin(w0) / 1.4142
    // = 0.0923.
    const double w0 = 2.0 * std::numbers::pi * f0Hz / sampleRate;
    angle.c = std::cos(w0);
    angle.s = std::sin(w0);
    angle.alpha = angle.s / (2.0 * q);
    return true;
}

/// Divides by a0 and rounds to float; valid only when everything is finite and both poles
/// lie strictly inside the unit circle (a pole on it would let the state grow without bound).
Biquad::NormalizedCoefficients normalize(double b0, double b1, double b2, double a0, double a1,
                                         double a2) noexcept
{
    Biquad::NormalizedCoefficients result;
    // A NaN or zero a0 returns the result untouched, without setting valid.
    if (!std::isfinite(a0) || a0 == 0.0)
        return result;
    const float nb0 = static_cast<float>(b0 / a0);
    const float nb1 = static_cast<float>(b1 / a0);
    const float nb2 = static_cast<float>(b2 / a0);
    const float na1 = static_cast<float>(a1 / a0);
    const float na2 = static_cast<float>(a2 / a0);
    if (!(std::isfinite(nb0) && std::isfinite(nb1) && std::isfinite(nb2) && std::isfinite(na1) &&
          std::isfinite(na2)))
        return result;
    // Stability triangle, evaluated exactly in double on the rounded coefficients.
    const double fa1 = na1;
    const double fa2 = na2;
    // Example: a1 = -1.8 and a2 = 0.81, a double pole at 0.9, pass since 1.8 < 1.81; a2 = 1 fails.
    if (!(std::fabs(fa2) < 1.0 && std::fabs(fa1) < 1.0 + fa2))
        return result;
    result.b0 = nb0;
    result.b1 = nb1;
    result.b2 = nb2;
    result.a1 = na1;
    result.a2 = na2;
    result.valid = true;
    return result;
}

Biquad::NormalizedCoefficients designLowPass(const Angle& w) noexcept
{
    const double c = w.c;
    // The numerator sums to 2(1 - c), the same as the denominator's 2 - 2c, so the low-pass has
    // unity gain at DC; the high-pass below mirrors this at Nyquist.
    return normalize((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + w.alpha, -2.0 * c, 1.0 - w.alpha);
}

Biquad::NormalizedCoefficients designHighPass(const Angle& w) noexcept
{
    const double c = w.c;
    return normalize((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + w.alpha, -2.0 * c, 1.0 - w.alpha);
}
} // namespace

void Biquad::prepare(const Spec& spec) noexcept
{
    const double rate = spec.sampleRate;
    sampleRateHz = std::isfinite(rate) ? (rate < 1.0 ? 1.0 : rate) : 48000.0;
    reset();
    // The stored params are designed again for the new rate, because the frequency ceiling and w0
    // both depend on the rate.
    setParams(params);
    prepared = true;
}

void Biquad::setParams(const Params& newParams) noexcept
{
    params = newParams;
    computeCoefficients(params);
}

void Biquad::computeCoefficients(const Params& p) noexcept
{
    Params sanitized = p;
    // An invalid mode is stored as LowPass but still ends in the pass-through below.
    const bool modeValid = isValidMode(p.mode);
    if (!modeValid)
        sanitized.mode = Mode::LowPass;
    sanitized.q = clampKeepingNaN(p.q, kMinQ, kMaxQ);
    sanitized.gainDb = clampKeepingNaN(p.gainDb, kMinGainDb, kMaxGainDb);

    const double fMax = libraryCeilingHz(sampleRateHz);
    if (!modeValid || !(fMax >= kMinF0Hz))
    {
        // Here the frequency is clamped only to 1..20000 Hz, since the rate gives no usable
        // ceiling.
        sanitized.f0Hz = clampKeepingNaN(p.f0Hz, kMinF0Hz, kMaxF0Hz);
        params = sanitized;
        applyFallbackBypass();
        return;
    }

    sanitized.f0Hz = clampKeepingNaN(p.f0Hz, kMinF0Hz, fMax);
    params = sanitized;
    const NormalizedCoefficients design =
        designNormalized(sanitized.mode, sanitized.f0Hz, sampleRateHz, sanitized.q, sanitized.gainDb);
    // A design rejected as non-finite or unstable, or one with a NaN frequency or Q, or a NaN gain
    // for a gain mode, also falls back to the pass-through.
    if (design.valid)
        setRawCoefficients(design);
    else
        applyFallbackBypass();
}

void Biquad::processBlock(float* data, int n) noexcept
{
    if (data == nullptr || n <= 0)
        return;
    // data is a float pointer that could alias the float members, so coefficients and state are
    // copied to locals, and the state is written back once after the loop.
    const float cb0 = b0, cb1 = b1, cb2 = b2, ca1 = a1, ca2 = a2, offset = denormalOffset;
    float s1 = z1;
    float s2 = z2;
    for (int i = 0; i < n; ++i)
        data[i] = step(data[i], cb0, cb1, cb2, ca1, ca2, offset, s1, s2);
    z1 = s1;
    z2 = s2;
}

Biquad::NormalizedCoefficients Biquad::designNormalized(Mode mode, double f0Hz, double sampleRate, double q,
                                                        double gainDb) noexcept
{
    return designWithCeiling(mode, f0Hz, sampleRate, q, gainDb, libraryCeilingHz(sampleRate));
}

Biquad::NormalizedCoefficients Biquad::designWithCeiling(Mode mode, double f0Hz, double sampleRate, double q,
                                                         double gainDb, double maxF0Hz) noexcept
{
    if (!isValidMode(mode))
        return {};
    if (usesGain(mode) && std::isnan(gainDb))
        return {};
    Angle w;
    if (!designAngle(f0Hz, sampleRate, q, maxF0Hz, w))
        return {};

    const double c = w.c;
    const double alpha = w.alpha;
    switch (mode)
    {
    case Mode::LowPass:
        return designLowPass(w);
    case Mode::HighPass:
        return designHighPass(w);
    case Mode::BandPass:
        return normalize(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    case Mode::Notch:
        return normalize(1.0, -2.0 * c, 1.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    case Mode::AllPass:
        return normalize(1.0 - alpha, -2.0 * c, 1.0 + alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    default:
        break;
    }

    const double gain = clampKeepingNaN(gainDb, kMinGainDb, kMaxGainDb);
    // A is the square root of the linear gain: +12 dB gives A = 10^(12/40) = 1.995.
    const double A = std::pow(10.0, gain / 40.0);
    // The peak's numerator and denominator swap alpha·A and alpha/A, so its magnitude is A² (the
    // full linear gain) at f0 and 1 far from it.
    if (mode == Mode::Peak)
        return normalize(1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c,
                         1.0 - alpha / A);

    // The high shelf below is the low shelf with c replaced by -c and the signs of b1 and a1
    // flipped, which mirrors the response about a quarter of the rate.
    const double shelfAlpha = 2.0 * std::sqrt(A) * alpha;
    if (mode == Mode::LowShelf)
        return normalize(A * ((A + 1.0) - (A - 1.0) * c + shelfAlpha), 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                         A * ((A + 1.0) - (A - 1.0) * c - shelfAlpha), (A + 1.0) + (A - 1.0) * c + shelfAlpha,
                         -2.0 * ((A - 1.0) + (A + 1.0) * c), (A + 1.0) + (A - 1.0) * c - shelfAlpha);
    return normalize(A * ((A + 1.0) + (A - 1.0) * c + shelfAlpha), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                     A * ((A + 1.0) + (A - 1.0) * c - shelfAlpha), (A + 1.0) - (A - 1.0) * c + shelfAlpha,
                     2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - shelfAlpha);
}

Biquad::Coefficients Biquad::designRawLowpass(float f0Hz, float sampleRate, double q) noexcept
{
    return designNormalized(Mode::LowPass, f0Hz, sanitizeRawRate(sampleRate), q, 0.0);
}

Biquad::Coefficients Biquad::designRawHighpass(float f0Hz, float sampleRate, double q) noexcept
{
    return designNormalized(Mode::HighPass, f0Hz, sanitizeRawRate(sampleRate), q, 0.0);
}

Biquad::CrossoverCoefficients Biquad::designRawLowpassAndHighpass(float f0Hz, float sampleRate,
                                                                  double q) noexcept
{
    const double rate = sanitizeRawRate(sampleRate);
    Angle w;
    if (!designAngle(f0Hz, rate, q, libraryCeilingHz(rate), w))
        return {};
    return { designLowPass(w), designHighPass(w) };
}

void Biquad::applyFallbackBypass() noexcept
{
    b0 = 1.0f;
    b1 = 0.0f;
    b2 = 0.0f;
    a1 = 0.0f;
    a2 = 0.0f;
    z1 = 0.0f;
    z2 = 0.0f;
    denormalOffset = 0.0f;
    bypass = true;
}

float Biquad::magnitudeAtHz(double hz) const noexcept
{
    if (!std::isfinite(hz))
        return 1.0f;
    if (hz < 0.0)
        hz = 0.0;
    const double nyquist = sampleRateHz / 2.0;
    // The frequency is clamped to Nyquist and mapped onto 0..pi: at 48000 Hz, 12000 Hz gives w =
    // pi/2.
    const double w = nyquist > 0.0 ? (hz < nyquist ? hz : nyquist) / nyquist * std::numbers::pi : 0.0;
    const double c1 = std::cos(w), s1 = std::sin(w);
    const double c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    // H is evaluated at e^{jw}: b0 + b1 e^{-jw} + b2 e^{-2jw} split into real and imaginary parts,
    // and likewise the denominator with its leading 1.
    const double nRe = b0 + b1 * c1 + b2 * c2;
    const double nIm = -(b1 * s1 + b2 * s2);
    const double dRe = 1.0 + a1 * c1 + a2 * c2;
    const double dIm = -(a1 * s1 + a2 * s2);
    const double den = dRe * dRe + dIm * dIm;
    if (!(den > 0.0) || !std::isfinite(den))
        return 1.0f;
    const float magnitude = static_cast<float>(std::sqrt((nRe * nRe + nIm * nIm) / den));
    return std::isfinite(magnitude) ? magnitude : 1.0f;
}
} // namespace tarvesh::filters
