#pragma once

#include "engine/maths/VrelLaneCompressorMath.h"

#include <array>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The setting-keyed tone filter of one band and lane: a Butterworth low-pass of order 2N
/// (N = 1..24 second-order sections) that is redesigned only when its cutoff or order changes.
/// A redesign keeps the state of the sections already in use; sections newly brought into use
/// start from zero. Plain value; design and processing on the audio thread.
class VrelToneFilter
{
public:
    static constexpr int kMaxSections = 24;

    /// Designs N sections at cutoffHz for rate when N differs from the stored order or cutoffHz
    /// differs from the stored cutoff by more than 1e-9 x max(|new|, |stored|, 1). N is limited
    /// to 1..24. Section k = 1..N has Q = 1 / (2 cos((2k - 1) pi / (4N))).
    void design(double cutoffHz, int sections, double rate) noexcept;

    /// Zeroes every section's state words; the design stays. Costs nothing while they are zero
    /// already (a band without a tone case clears its filter in every block).
    void clearState() noexcept
    {
        if (!stateClear) // inline: most bands take no tone filter and call this every block
            clearAll();
    }

    /// The state words for a run of the sections outside `process` (the block cascades);
    /// afterwards they may hold signal.
    VrelLaneCompressorMath::SectionState* stateForProcessing() noexcept
    {
        stateClear = false;
        return state.data();
    }

    /// No design and zero state: toneCutoffHz 0, toneSections 0.
    void empty() noexcept;

    /// One sample through the designed sections. Audio thread.
    float process(float x) noexcept
    {
        stateClear = false;
        float y = x;
        for (int k = 0; k < toneSections; ++k)
            y = VrelLaneCompressorMath::step(y, coefficients[static_cast<std::size_t>(k)],
                                             state[static_cast<std::size_t>(k)]);
        return y;
    }

    std::array<VrelLaneCompressorMath::Coefficients, kMaxSections> coefficients{};
    std::array<VrelLaneCompressorMath::SectionState, kMaxSections> state{};
    double toneCutoffHz = 0.0; ///< design frequency in Hz, 0 = none
    int toneSections = 0;      ///< 0..24

private:
    void clearAll() noexcept;

    bool stateClear = true; ///< every state word is zero (only process and stateForProcessing write them)
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
