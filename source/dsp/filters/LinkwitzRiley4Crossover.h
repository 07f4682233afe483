#pragma once

#include "dsp/filters/Biquad.h"

namespace tarvesh::filters
{
/// Two-way fourth-order Linkwitz-Riley split (two cascaded Butterworth sections per side) whose
/// cutoff can glide along a logarithmic path at a position the owner supplies. Zero latency.
/// Plain value; prepare on any thread before use, everything else on the audio thread.
class LinkwitzRiley4Crossover
{
public:
    struct Spec
    {
        double sampleRate = 48000.0; ///< Hz
        double f0Hz = 1000.0;        ///< crossover frequency in Hz
    };

    LinkwitzRiley4Crossover() noexcept;

    /// Stores spec, designs all four sections at its frequency (clearing their state) and puts
    /// the current, ramp-start and target cutoffs on it.
    void prepare(const Spec& newSpec) noexcept;

    /// Target of the next glide in Hz: above 0, else 1; +infinity means the highest design
    /// frequency.
    void setTargetCutoff(float hz) noexcept;

    /// The glide starts from the cutoff reached now.
    void latchRampStart() noexcept;

    /// Moves the cutoff to the log-path point at position (0..1; NaN counts as 0) and loads
    /// its design into the sections without touching their state.
    void interpolate(float position) noexcept;

    /// Puts the cutoff exactly on the target and loads its design.
    void snapToTarget() noexcept;

    /// Loads the stored low-pass and high-pass coefficients into their sections.
    void applyCurrentCoefficients() noexcept;

    /// True when a glide of this crossover lands on the same cutoff as other's for any
    /// position, so one design can serve both.
    bool hasSameGlideAs(const LinkwitzRiley4Crossover& other) const noexcept
    {
        return rampStartCutoffHz == other.rampStartCutoffHz && targetCutoffHz == other.targetCutoffHz &&
               static_cast<float>(spec.sampleRate) == static_cast<float>(other.spec.sampleRate);
    }

    /// Takes the cutoff and design that other reached (valid after hasSameGlideAs) and loads it.
    void adoptGlideOf(const LinkwitzRiley4Crossover& other) noexcept;

    /// Clears the state of the four sections; cutoffs and coefficients stay.
    void reset() noexcept;

    /// One sample through both sides. Audio thread.
    void processSample(float x, float& low, float& high) noexcept
    {
        const float lowOut = lowPass2.processSample(lowPass1.processSample(x));
        const float highOut = highPass2.processSample(highPass1.processSample(x));
        low = lowOut;
        high = highOut;
    }

    /// Splits n samples of in into low and high; nothing when a pointer is null or n <= 0.
    /// in may equal either output. Audio thread.
    void processBlock(const float* in, float* low, float* high, int n) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    double sampleRate() const noexcept { return spec.sampleRate; }
    /// The prepared frequency, not the gliding one.
    double f0Hz() const noexcept { return spec.f0Hz; }
    int getLatencySamples() const noexcept { return 0; }
    float getCurrentCutoffHz() const noexcept { return currentCutoffHz; }
    float getTargetCutoffHz() const noexcept { return targetCutoffHz; }

    Biquad lowPass1;
    Biquad lowPass2;
    Biquad highPass1;
    Biquad highPass2;
    Spec spec;
    bool prepared = false;
    Biquad::Coefficients lowPassCoefficients;
    Biquad::Coefficients highPassCoefficients;
    float currentCutoffHz = 1000.0f;
    float rampStartCutoffHz = 1000.0f;
    float targetCutoffHz = 1000.0f;

private:
    void designAtCurrentCutoff() noexcept;

    // Logarithms of the glide's ends, computed when an end is set rather than per sample;
    // the ends are therefore written only through prepare, setTargetCutoff and latchRampStart.
    float logRampStartCutoff = 0.0f;
    float logTargetCutoff = 0.0f;
};
} // namespace tarvesh::filters
