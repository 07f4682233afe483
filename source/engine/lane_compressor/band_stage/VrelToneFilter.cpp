/*
 * Keeps one Butterworth low-pass cascade's design in step with its settings, recomputing every
 * section's coefficients on a redesign while leaving the state of sections already in use. `empty`
 * clears the state through `clearState`, so its zeroing is skipped when the `stateClear` flag
 * already reports zero state.
 */
#include "engine/lane_compressor/band_stage/VrelToneFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
void VrelToneFilter::design(double cutoffHz, int sections, double rate) noexcept
{
    const int n = std::clamp(sections, 1, kMaxSections);
    const double tolerance = 1.0e-9 * std::max({ std::fabs(cutoffHz), std::fabs(toneCutoffHz), 1.0 });
    if (n == toneSections && !(std::fabs(cutoffHz - toneCutoffHz) > tolerance))
        return;
    // Only sections newly brought into use are zeroed; when the order shrinks nothing is cleared.
    for (int k = toneSections; k < n; ++k)
        state[static_cast<std::size_t>(k)] = {};
    for (int k = 1; k <= n; ++k)
    {
        // Butterworth pole Q for section k of n; for n = 1, k = 1 this is 1 / (2 cos(pi/4)) ≈
        // 0.7071.
        const double q = 1.0 / (2.0 * std::cos((2.0 * k - 1.0) * std::numbers::pi / (4.0 * n)));
        coefficients[static_cast<std::size_t>(k - 1)] =
            VrelLaneCompressorMath::designSection(VrelLaneCompressorMath::Mode::LowPass, cutoffHz, rate, q);
    }
    toneCutoffHz = cutoffHz;
    toneSections = n;
}

void VrelToneFilter::clearAll() noexcept
{
    // Setting the flag lets later `clearState` calls return at once until `process` or
    // `stateForProcessing` writes state again.
    state.fill({});
    stateClear = true;
}

void VrelToneFilter::empty() noexcept
{
    clearState();
    coefficients.fill({});
    toneCutoffHz = 0.0;
    toneSections = 0;
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
