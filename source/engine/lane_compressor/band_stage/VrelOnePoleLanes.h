#pragma once

#include <cmath>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// Runs the guarded one-pole recursions of several bands and lanes side by side, four signals per
/// vector instruction, so that their recursions share instructions instead of each waiting on its
/// own latency. Every lane performs exactly the float operations of step(), so each signal's
/// output and state are bit-identical to stepping it alone. Stateless; audio thread.
class VrelOnePoleLanes
{
public:
    static constexpr int kMaxSignals = 8;

    /// One signal: n samples in, the state after each sample out (may not alias the input), its
    /// pole and its state word (read before the block, written after it).
    struct Signal
    {
        const float* input = nullptr;
        float* output = nullptr;
        float pole = 0.0f;
        float* state = nullptr;
    };

    /// One sample: state x pole + (1 - pole) x input, or 0 when that is not finite (so a bad
    /// sample clears the recursion instead of latching it). Audio thread.
    static float step(float state, float pole, float input) noexcept
    {
        const float next = state * pole + (1.0f - pole) * input;
        return std::isfinite(next) ? next : 0.0f;
    }

    /// Runs n samples of each of `count` signals (0..kMaxSignals). Audio thread.
    static void run(const Signal* signals, int count, int n) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
