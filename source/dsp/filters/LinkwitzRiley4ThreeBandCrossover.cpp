/*
 * Forwards each call to the three crossovers of a three-band split: the low/mid split, the
 * mid/high split and the low band's all-pass, in that order. The all-pass always gets the mid/high
 * frequency, so interpolate can reuse that split's design when both glide alike.
 */
#include "dsp/filters/LinkwitzRiley4ThreeBandCrossover.h"

namespace tarvesh::filters
{
void LinkwitzRiley4ThreeBandCrossover::prepare(const Spec& newSpec) noexcept
{
    spec = newSpec;
    lowMidSplit.prepare({ spec.sampleRate, spec.lowMidHz });
    midHighSplit.prepare({ spec.sampleRate, spec.midHighHz });
    // Prepared at midHighHz, the same frequency as midHighSplit, so their glides can match and
    // hasSameGlideAs can hold in interpolate.
    lowBandAllPass.prepare({ spec.sampleRate, spec.midHighHz });
    prepared = true;
}

void LinkwitzRiley4ThreeBandCrossover::reset() noexcept
{
    lowMidSplit.reset();
    midHighSplit.reset();
    lowBandAllPass.reset();
}

void LinkwitzRiley4ThreeBandCrossover::setTargetCutoffs(float lowMid, float midHigh) noexcept
{
    lowMidSplit.setTargetCutoff(lowMid);
    midHighSplit.setTargetCutoff(midHigh);
    lowBandAllPass.setTargetCutoff(midHigh);
}

void LinkwitzRiley4ThreeBandCrossover::latchRampStart() noexcept
{
    lowMidSplit.latchRampStart();
    midHighSplit.latchRampStart();
    lowBandAllPass.latchRampStart();
}

void LinkwitzRiley4ThreeBandCrossover::interpolate(float position) noexcept
{
    lowMidSplit.interpolate(position);
    // midHighSplit must move before the all-pass is checked: adoptGlideOf copies the cutoff and
    // design it has just reached.
    midHighSplit.interpolate(position);
    // The all-pass normally glides exactly like the mid/high split: one design serves both.
    if (lowBandAllPass.hasSameGlideAs(midHighSplit))
        lowBandAllPass.adoptGlideOf(midHighSplit);
    else
        lowBandAllPass.interpolate(position);
}

void LinkwitzRiley4ThreeBandCrossover::snapToTarget() noexcept
{
    lowMidSplit.snapToTarget();
    midHighSplit.snapToTarget();
    lowBandAllPass.snapToTarget();
}

// Valid only after hasSameGlideAs(other) holds; each crossover copies the one at the same place in
// other.
void LinkwitzRiley4ThreeBandCrossover::adoptGlideOf(const LinkwitzRiley4ThreeBandCrossover& other) noexcept
{
    lowMidSplit.adoptGlideOf(other.lowMidSplit);
    midHighSplit.adoptGlideOf(other.midHighSplit);
    lowBandAllPass.adoptGlideOf(other.lowBandAllPass);
}
} // namespace tarvesh::filters
