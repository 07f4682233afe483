#pragma once

#include <cmath>
#include <cstdint>

namespace tarvesh::filters
{
/// Cutoff of the sidechain high-pass. Values outside 0..8 are invalid and mean Off.
enum class CutoffSelection : std::int32_t
{
    Off = 0,
    Hz30 = 1,
    Hz45 = 2,
    Hz60 = 3,
    Hz90 = 4,
    Hz120 = 5,
    Hz180 = 6,
    Hz240 = 7,
    Hz320 = 8,
};

/// Second-order Butterworth high-pass for a detector signal with its cutoff chosen from a fixed
/// list, or a pass-through when off. A cutoff-to-cutoff change ramps the coefficients over
/// 10 ms; switching on or off is immediate. Double precision on float samples, denormals
/// flushed. Plain value; prepare off the audio thread, the rest on it.
class SidechainHighPassSelector
{
public:
    /// b0, b1, b2, a1, a2 with a0 = 1, each rounded to float precision.
    struct CoefficientSet
    {
        double b0 = 1.0;
        double b1 = 0.0;
        double b2 = 0.0;
        double a1 = 0.0;
        double a2 = 0.0;
    };

    /// Sets the rate (see sanitizeSampleRate) and the 10 ms ramp length, loads the stored
    /// selection without a ramp and clears the state. The block size is not used.
    void prepare(double newSampleRate, int maxBlockSize) noexcept;

    /// Clears the state and loads the selection without a ramp; nothing before prepare.
    void reset() noexcept;

    /// Chooses the cutoff (invalid codes mean Off). Before prepare the code is only stored.
    void setSelection(CutoffSelection newSelection) noexcept;

    /// Filters one sample; 0 before prepare. Audio thread.
    float processSample(float x) noexcept
    {
        if (!prepared)
            return 0.0f;
        if (selection == CutoffSelection::Off)
            return offModeSample(x);
        advanceRampIfNeeded();

        const double in = std::isfinite(x) ? static_cast<double>(x) : 0.0;
        if (!(std::isfinite(z1) && std::isfinite(z2)))
        {
            z1 = 0.0;
            z2 = 0.0;
        }
        const CoefficientSet& c = currentCoefficients;
        const double y = c.b0 * in + z1;
        const double next1 = c.b1 * in - c.a1 * y + z2;
        const double next2 = c.b2 * in - c.a2 * y;
        if (!(std::isfinite(y) && std::isfinite(next1) && std::isfinite(next2)) || std::fabs(y) > kMaxFloat)
        {
            z1 = 0.0;
            z2 = 0.0;
            return 0.0f;
        }
        z1 = std::fabs(next1) < kMinNormalFloat ? 0.0 : next1;
        z2 = std::fabs(next2) < kMinNormalFloat ? 0.0 : next2;
        const float out = static_cast<float>(y);
        return std::fabs(out) < static_cast<float>(kMinNormalFloat) ? 0.0f : out;
    }

    /// Filters n samples from src into dst. Nothing when a pointer is null, n <= 0 or the ranges
    /// overlap without being identical; zeros before prepare. Audio thread.
    void processBlock(const float* src, float* dst, int n) noexcept;

    /// In place; nothing when data is null or n <= 0; zeros before prepare. Audio thread.
    void processBlock(float* data, int n) noexcept;

    CutoffSelection getSelection() const noexcept { return selection; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isPrepared() const noexcept { return prepared; }
    int getRampLength() const noexcept { return rampLength; }
    bool isRamping() const noexcept { return rampPosition < rampLength; }

    /// 48000 for a non-finite or non-positive rate, else clamped to 8000..384000 Hz.
    static double sanitizeSampleRate(double rate) noexcept;
    static bool isValidSelection(CutoffSelection value) noexcept;
    /// Cutoff in Hz of a selection; 0 for Off or an invalid code.
    static float cutoffHz(CutoffSelection value) noexcept;
    /// Butterworth high-pass at the selection's cutoff (the rate sanitized first); identity for Off.
    static CoefficientSet computeCoefficients(double rate, CutoffSelection value) noexcept;
    /// Sets all three coefficient sets to the selection's design, with no ramp.
    void loadCurrentTarget() noexcept;
    /// One step of a running ramp, landing exactly on the target set.
    void advanceRampIfNeeded() noexcept
    {
        if (rampPosition >= rampLength)
            return;
        ++rampPosition;
        if (rampPosition >= rampLength)
        {
            currentCoefficients = targetCoefficients;
            return;
        }
        const double f = static_cast<double>(rampPosition) / static_cast<double>(rampLength);
        const CoefficientSet& s = rampStartCoefficients;
        const CoefficientSet& t = targetCoefficients;
        currentCoefficients = { s.b0 + (t.b0 - s.b0) * f, s.b1 + (t.b1 - s.b1) * f, s.b2 + (t.b2 - s.b2) * f,
                                s.a1 + (t.a1 - s.a1) * f, s.a2 + (t.a2 - s.a2) * f };
    }
    /// Pass-through of the Off setting: non-finite and denormal inputs give 0.
    static float offModeSample(float x) noexcept
    {
        if (!std::isfinite(x) || std::fabs(x) < static_cast<float>(kMinNormalFloat))
            return 0.0f;
        return x;
    }
    /// False for n <= 0; true when a equals b or the ranges of n floats are disjoint.
    static bool noOverlap(const float* a, const float* b, int n) noexcept;

    static constexpr double kMinNormalFloat = 1.1754943508222875e-38;
    static constexpr double kMaxFloat = 3.4028234663852886e38;

    double sampleRate = 48000.0;
    CutoffSelection selection = CutoffSelection::Off;
    CoefficientSet currentCoefficients;
    CoefficientSet targetCoefficients;
    CoefficientSet rampStartCoefficients;
    int rampLength = 0;
    int rampPosition = 0;
    double z1 = 0.0;
    double z2 = 0.0;
    bool prepared = false;
};
} // namespace tarvesh::filters
