#pragma once

#include <cmath>
#include <cstdint>

namespace tarvesh::filters
{
/// Second-order IIR section: cookbook designs in double precision and a float,
/// transposed-direct-form-II step guarded against non-finite values and denormals.
/// Plain value; designs on any thread before use, processing on the audio thread.
class Biquad
{
public:
    /// Response shape of a design. Values above 7 are invalid.
    enum class Mode : std::uint8_t
    {
        LowPass = 0,
        HighPass = 1,
        BandPass = 2, ///< constant 0 dB peak gain
        Notch = 3,
        AllPass = 4,
        Peak = 5,
        LowShelf = 6,
        HighShelf = 7,
    };

    /// What to design: mode, frequency in Hz, quality factor, gain in dB (Peak and shelves only).
    struct Params
    {
        Mode mode = Mode::LowPass;
        double f0Hz = 1000.0;
        double q = 0.7071067811865476;
        double gainDb = 0.0;
    };

    struct Spec
    {
        double sampleRate = 48000.0; ///< Hz
    };

    /// Five coefficients normalised by a0.
    struct Coefficients
    {
        float b0 = 1.0f;
        float b1 = 0.0f;
        float b2 = 0.0f;
        float a1 = 0.0f;
        float a2 = 0.0f;
    };

    /// A design result: the coefficients, or the identity when `valid` is false.
    struct NormalizedCoefficients : Coefficients
    {
        bool valid = false;
    };

    /// Low-pass and high-pass designs at one frequency.
    struct CrossoverCoefficients
    {
        Coefficients lowPass;
        Coefficients highPass;
    };

    /// Sets the rate in Hz (non-finite gives 48000, never below 1), clears the state and
    /// redesigns the stored Params at the new rate. Call before processing.
    void prepare(const Spec& spec) noexcept;

    /// Stores params whole and designs them (sanitized values are written back).
    void setParams(const Params& newParams) noexcept;

    /// Sanitizes p, stores the sanitized values and loads their design, or the identity
    /// fallback when the design is unusable. State words are kept unless the fallback runs.
    void computeCoefficients(const Params& p) noexcept;

    /// Loads five coefficients unchanged and keeps the state, so a change mid-signal is
    /// continuous. Audio thread.
    void setRawCoefficients(float newB0, float newB1, float newB2, float newA1, float newA2) noexcept
    {
        b0 = newB0;
        b1 = newB1;
        b2 = newB2;
        a1 = newA1;
        a2 = newA2;
        denormalOffset = kDenormalOffset;
        bypass = false;
    }

    /// setRawCoefficients with a coefficient record.
    void setRawCoefficients(const Coefficients& c) noexcept
    {
        setRawCoefficients(c.b0, c.b1, c.b2, c.a1, c.a2);
    }

    /// Clears the two state words only.
    void reset() noexcept
    {
        z1 = 0.0f;
        z2 = 0.0f;
    }

    /// Filters one sample. Audio thread.
    float processSample(float x) noexcept { return step(x, b0, b1, b2, a1, a2, denormalOffset, z1, z2); }

    /// Filters n samples in place; nothing when data is null or n <= 0. Audio thread.
    void processBlock(float* data, int n) noexcept;

    /// Designs mode at f0Hz for sampleRate (Hz) in double precision. Returns the identity with
    /// valid false when any argument is NaN (gain only for the gain modes), the rate is unusable
    /// or the rounded coefficients are not finite or put a pole on or outside the unit circle.
    static NormalizedCoefficients designNormalized(Mode mode, double f0Hz, double sampleRate, double q,
                                                   double gainDb) noexcept;

    /// designNormalized with the design frequency limited to 1..maxF0Hz instead of the library's
    /// ceiling (0.225 x sampleRate, at most 20000 Hz); invalid when maxF0Hz is below 1 Hz.
    static NormalizedCoefficients designWithCeiling(Mode mode, double f0Hz, double sampleRate, double q,
                                                    double gainDb, double maxF0Hz) noexcept;

    /// Low-pass design with the rate sanitized (non-finite 48000, at least 1); identity on failure.
    static Coefficients designRawLowpass(float f0Hz, float sampleRate, double q) noexcept;

    /// High-pass design with the rate sanitized (non-finite 48000, at least 1); identity on failure.
    static Coefficients designRawHighpass(float f0Hz, float sampleRate, double q) noexcept;

    /// Both of the above at once, sharing the trigonometry; bit-identical to calling each.
    static CrossoverCoefficients designRawLowpassAndHighpass(float f0Hz, float sampleRate, double q) noexcept;

    /// Loads the identity, clears the state and marks the filter as bypassed.
    void applyFallbackBypass() noexcept;

    /// Magnitude of the loaded coefficients at hz (clamped to 0..Nyquist); 1 when it cannot
    /// be evaluated. Any thread.
    float magnitudeAtHz(double hz) const noexcept;

    Params getParams() const noexcept { return params; }
    double sampleRate() const noexcept { return sampleRateHz; }
    bool isPrepared() const noexcept { return prepared; }
    bool isBypass() const noexcept { return bypass; }

    /// The per-sample step on explicit coefficients and state, shared by every float section so
    /// that block loops can keep coefficients and state in locals. Audio thread.
    static float step(float x, float cb0, float cb1, float cb2, float ca1, float ca2, float offset, float& s1,
                      float& s2) noexcept
    {
        const float y = cb0 * x + s1;
        const float next1 = cb1 * x - ca1 * y + s2;
        const float t = cb2 * x - ca2 * y;
        // The offset keeps the recursion out of the denormal range while signal is present;
        // true silence settles to exact zeros.
        const float next2 = (t != 0.0f || x != 0.0f || next1 != 0.0f) ? t + offset : 0.0f;
        // A non-finite x or s1 makes y non-finite and a non-finite s2 makes next1 so: this one
        // test also covers non-finite inputs and state.
        if (!(std::isfinite(y) && std::isfinite(next1) && std::isfinite(next2)))
        {
            s1 = 0.0f;
            s2 = 0.0f;
            return 0.0f;
        }
        s1 = next1;
        s2 = next2;
        return y;
    }

    /// The transposed-direct-form-II step without a denormal offset: y = b0 x + s1,
    /// s1 = b1 x - a1 y + s2, s2 = b2 x - a2 y. A non-finite output or state word clears both
    /// state words and gives 0. Audio thread.
    static float stepWithoutOffset(float x, const Coefficients& c, float& s1, float& s2) noexcept
    {
        const float y = c.b0 * x + s1;
        const float next1 = c.b1 * x - c.a1 * y + s2;
        const float next2 = c.b2 * x - c.a2 * y;
        if (!(std::isfinite(y) && std::isfinite(next1) && std::isfinite(next2)))
        {
            s1 = 0.0f;
            s2 = 0.0f;
            return 0.0f;
        }
        s1 = next1;
        s2 = next2;
        return y;
    }

    /// Added to the second state word while real coefficients are loaded.
    static constexpr float kDenormalOffset = 1.0e-25f;

    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float z1 = 0.0f;
    float z2 = 0.0f;
    float denormalOffset = 0.0f;
    double sampleRateHz = 48000.0;
    Params params;
    bool prepared = false;
    bool bypass = false;
};
} // namespace tarvesh::filters
