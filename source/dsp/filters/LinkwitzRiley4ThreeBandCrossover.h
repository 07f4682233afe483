#pragma once

#include "dsp/filters/LinkwitzRiley4Crossover.h"

namespace tarvesh::filters
{
/// Low, mid and high split from three fourth-order Linkwitz-Riley crossovers: the input is
/// split at lowMidHz, its high side again at midHighHz, and its low side passes an all-pass
/// at midHighHz so the three bands sum to a flat magnitude. Plain value; prepare on any
/// thread before use, everything else on the audio thread.
class LinkwitzRiley4ThreeBandCrossover
{
public:
    struct Spec
    {
        double sampleRate = 48000.0; ///< Hz
        double lowMidHz = 250.0;
        double midHighHz = 2500.0;
    };

    /// Stores spec and prepares the three crossovers at its frequencies (state cleared).
    void prepare(const Spec& newSpec) noexcept;

    /// Clears the state of every section.
    void reset() noexcept;

    /// Targets of the next glide in Hz (sanitized as LinkwitzRiley4Crossover::setTargetCutoff).
    void setTargetCutoffs(float lowMid, float midHigh) noexcept;

    /// The glide starts from the cutoffs reached now.
    void latchRampStart() noexcept;

    /// Moves both cutoffs to the log-path point at position (0..1) and loads their designs.
    void interpolate(float position) noexcept;

    /// Puts both cutoffs exactly on their targets.
    void snapToTarget() noexcept;

    /// True when every crossover glides like the matching one of other.
    bool hasSameGlideAs(const LinkwitzRiley4ThreeBandCrossover& other) const noexcept
    {
        return lowMidSplit.hasSameGlideAs(other.lowMidSplit) &&
               midHighSplit.hasSameGlideAs(other.midHighSplit) &&
               lowBandAllPass.hasSameGlideAs(other.lowBandAllPass);
    }

    /// Takes the cutoffs and designs that other reached (valid after hasSameGlideAs).
    void adoptGlideOf(const LinkwitzRiley4ThreeBandCrossover& other) noexcept;

    /// Splits one sample into low, mid and high. Audio thread.
    void processSample(float x, float& low, float& mid, float& high) noexcept
    {
        float a = 0.0f, r = 0.0f;
        lowMidSplit.processSample(x, a, r);
        float midOut = 0.0f, highOut = 0.0f;
        midHighSplit.processSample(r, midOut, highOut);
        float lowLow = 0.0f, lowHigh = 0.0f;
        lowBandAllPass.processSample(a, lowLow, lowHigh);
        low = lowLow + lowHigh;
        mid = midOut;
        high = highOut;
    }

    bool isPrepared() const noexcept { return prepared; }
    Spec getSpec() const noexcept { return spec; }

    LinkwitzRiley4Crossover lowMidSplit;
    LinkwitzRiley4Crossover midHighSplit;
    LinkwitzRiley4Crossover lowBandAllPass;
    Spec spec;
    bool prepared = false;
};
} // namespace tarvesh::filters
