#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// Runs the guarded one-pole recursions of several bands and lanes side by side, four signals per
/// vector instruction (eight per vector, four samples at a time, where the wide kernels run), so
/// that their recursions share instructions instead of each waiting on its own latency. Every
/// lane performs exactly the float operations of step(), so each signal's output and state are
/// bit-identical to stepping it alone. Stateless; audio thread.
class VrelOnePoleLanes
{
public:
    static constexpr int kMaxSignals = 8;

    /// One signal: n samples in, the state after each sample out (overlapping no signal's
    /// input), its pole and its state word (read before the block, written after it).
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

    /// Up to eight signals as the run takes them: four per group, a group with fewer repeating
    /// its first signal in the spare lanes.
    struct Groups
    {
        int groups = 0;
        std::array<int, 2> counts{};
        std::array<std::array<const float*, 4>, 2> input{};
        std::array<std::array<float*, 4>, 2> output{};
        std::array<std::array<float*, 4>, 2> state{};
        alignas(16) std::array<std::array<float, 4>, 2> pole{};
        alignas(16) std::array<std::array<float, 4>, 2> gain{}; ///< 1 - pole, as the scalar step computes it
    };

    /// What run keeps from block to block for one caller whose signals seldom change: the
    /// signals it saw last and their groups. The run compares the signals with what it keeps
    /// and groups them afresh when they differ, so the results never depend on it. Written by
    /// run only; a default one holds nothing.
    struct Kept
    {
        int count = 0;
        std::array<Signal, kMaxSignals> signals{};
        Groups groups{};
        /// Where the signals were last found to be those kept, and their writer's stamp then
        /// (0: none).
        const Signal* stampedFrom = nullptr;
        std::uint64_t stamp = 0;
    };

    /// Runs n samples of each of `count` signals (0..kMaxSignals). Audio thread.
    static void run(const Signal* signals, int count, int n) noexcept;

    /// run with what kept holds from earlier blocks of the same signals (the same results; none
    /// kept when null). signalsStamp: 0, or a number that the signals' writer gives them afresh
    /// whenever it writes them, never the same for other signals: the same array of signals
    /// with the stamp they had when last compared needs no second look. Audio thread.
    static void run(const Signal* signals, int count, int n, Kept* kept, std::uint64_t signalsStamp = 0) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
