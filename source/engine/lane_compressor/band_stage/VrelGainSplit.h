#pragma once

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The band stage's split of a band by the gains of its two reductions, gA and gB (dB): the band
/// at gain gB (low) and the band at gain gA minus that (detail). The gains are converted and
/// applied in one pass, eight values at a time where the wide kernels run; every value gets the
/// float operations of converting both rows (VrelFastMath::decibelsToGainBlock, or
/// VrelExactMath's when exact) and then low = x gB, detail = x gA - low. Stateless; audio thread.
class VrelGainSplit
{
public:
    /// One band and lane: its reductions in, gA's gains out (may be reductionA itself), and the
    /// two parts, none overlapping another array of this or any other signal.
    struct Signal
    {
        const float* reductionA = nullptr;
        const float* reductionB = nullptr;
        float* gainA = nullptr;
        float* low = nullptr;
        float* detail = nullptr;
    };

    /// Splits n samples of inputs[i] by signals[i] for each of `count` signals.
    static void run(const Signal* signals, const float* const* inputs, int count, int n, bool exact) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
