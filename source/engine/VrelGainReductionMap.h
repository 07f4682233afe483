#pragma once

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The measured gain-reduction curves of the band stage: the conditioning map that gives a
/// static reduction the console's dead zone and slope, and the ballistic tables chosen by ratio.
/// Reductions are in dB, 0 or negative. Stateless; any thread.
class VrelGainReductionMap
{
public:
    /// The conditioning map of a reduction r: 0 for a dead zone up to 0.43 dB, then piecewise
    /// linear through the measured points and 0.4886837 dB per dB beyond 27.4926 dB. A value that
    /// is not finite or not negative maps to 0.
    static float condition(float r) noexcept;

    /// The ballistic table of the ratio (exactly 2, exactly 20, or any other) looked up at r:
    /// linear between the points, the last segment extended beyond them. A value that is not
    /// finite or not negative gives 0.
    static float ballisticLookup(float r, float ratio) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
