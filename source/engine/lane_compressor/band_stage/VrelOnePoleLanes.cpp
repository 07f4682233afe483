#include "engine/lane_compressor/band_stage/VrelOnePoleLanes.h"

#include "dsp/filters/BiquadLanes.h"

#include <algorithm>
#include <array>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using Lanes = tarvesh::filters::BiquadLanes;
using Float4 = Lanes::Float4;
using Mask4 = Lanes::Mask4;
using Signal = VrelOnePoleLanes::Signal;

constexpr int kWidth = 4;
constexpr int kMaxGroups = VrelOnePoleLanes::kMaxSignals / kWidth;

/// Up to two groups of four signals. A group with fewer signals repeats its first one in the
/// spare lanes: a repeated lane computes exactly what its original computes, so writing its
/// (equal) output to the original's array changes nothing, and its state is never stored.
struct Batch
{
    int groups = 0;
    std::array<int, kMaxGroups> counts{};
    std::array<std::array<const float*, kWidth>, kMaxGroups> input{};
    std::array<std::array<float*, kWidth>, kMaxGroups> output{};
    std::array<std::array<float*, kWidth>, kMaxGroups> state{};
    std::array<Float4, kMaxGroups> pole{};
    std::array<Float4, kMaxGroups> gain{}; ///< 1 - pole, as the scalar step computes it
    std::array<Float4, kMaxGroups> start{};

    Batch(const Signal* signals, int count) noexcept
    {
        groups = (count + kWidth - 1) / kWidth;
        for (int g = 0; g < groups; ++g)
        {
            const auto at = static_cast<std::size_t>(g);
            counts[at] = std::min(kWidth, count - kWidth * g);
            std::array<const Signal*, kWidth> s{};
            for (int lane = 0; lane < kWidth; ++lane)
                s[static_cast<std::size_t>(lane)] = &signals[kWidth * g + (lane < counts[at] ? lane : 0)];
            // Each vector built whole from its lanes' values (not written lane by lane in memory).
            input[at] = { s[0]->input, s[1]->input, s[2]->input, s[3]->input };
            output[at] = { s[0]->output, s[1]->output, s[2]->output, s[3]->output };
            state[at] = { s[0]->state, s[1]->state, s[2]->state, s[3]->state };
            pole[at] = Float4{ s[0]->pole, s[1]->pole, s[2]->pole, s[3]->pole };
            gain[at] = 1.0f - pole[at];
            start[at] = Float4{ *s[0]->state, *s[1]->state, *s[2]->state, *s[3]->state };
        }
    }

    void store(const std::array<Float4, kMaxGroups>& s) const noexcept
    {
        for (int g = 0; g < groups; ++g)
            for (int lane = 0; lane < counts[static_cast<std::size_t>(g)]; ++lane)
                *state[static_cast<std::size_t>(g)][static_cast<std::size_t>(lane)] = s[static_cast<std::size_t>(g)][lane];
    }
};

/// The block of every group; returns the final states. Unguarded, a non-finite value stays in
/// the state (once the state is not finite, neither is state x pole plus anything), so a run
/// whose final states are all finite never met the guard's case and computed what the guarded
/// run computes.
template <bool kGuarded, int Groups>
std::array<Float4, kMaxGroups> runGroups(const Batch& b, int n) noexcept
{
    std::array<Float4, kMaxGroups> s = b.start;
    for (int j = 0; j < n; ++j)
    {
        for (std::size_t g = 0; g < Groups; ++g)
        {
            const std::array<const float*, kWidth>& in = b.input[g];
            const Float4 x{ in[0][j], in[1][j], in[2][j], in[3][j] };
            const Float4 next = s[g] * b.pole[g] + b.gain[g] * x;
            s[g] = kGuarded ? Lanes::keep(Lanes::isFinite(next), next) : next;
            const std::array<float*, kWidth>& out = b.output[g];
            out[0][j] = s[g][0];
            out[1][j] = s[g][1];
            out[2][j] = s[g][2];
            out[3][j] = s[g][3];
        }
    }
    return s;
}

template <int Groups>
void runBatch(const Batch& b, int n) noexcept
{
    std::array<Float4, kMaxGroups> s = runGroups<false, Groups>(b, n);
    bool finite = true;
    for (std::size_t g = 0; g < Groups; ++g)
    {
        const Mask4 ok = Lanes::isFinite(s[g]);
        finite = finite && (ok[0] & ok[1] & ok[2] & ok[3]) != 0;
    }
    if (!finite)
        s = runGroups<true, Groups>(b, n);
    b.store(s);
}
} // namespace

void VrelOnePoleLanes::run(const Signal* signals, int count, int n) noexcept
{
    count = std::clamp(count, 0, kMaxSignals);
    if (count == 0 || n <= 0)
        return;
    const Batch batch(signals, count);
    if (batch.groups == 1)
        runBatch<1>(batch, n);
    else
        runBatch<2>(batch, n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
