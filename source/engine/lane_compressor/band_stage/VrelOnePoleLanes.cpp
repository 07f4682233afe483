#include "engine/lane_compressor/band_stage/VrelOnePoleLanes.h"

#include "dsp/filters/BiquadLanes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>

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

using Groups = VrelOnePoleLanes::Groups;

/// Puts 1..kMaxSignals signals into groups of four. A group with fewer signals repeats its first
/// one in the spare lanes: a repeated lane computes exactly what its original computes, so
/// writing its (equal) output to the original's array changes nothing, and its state is never
/// stored.
void group(Groups& b, const Signal* signals, int count) noexcept
{
    b.groups = (count + kWidth - 1) / kWidth;
    for (int g = 0; g < b.groups; ++g)
    {
        const auto at = static_cast<std::size_t>(g);
        b.counts[at] = std::min(kWidth, count - kWidth * g);
        for (int lane = 0; lane < kWidth; ++lane)
        {
            const Signal& s = signals[kWidth * g + (lane < b.counts[at] ? lane : 0)];
            const auto l = static_cast<std::size_t>(lane);
            b.input[at][l] = s.input;
            b.output[at][l] = s.output;
            b.state[at][l] = s.state;
            b.pole[at][l] = s.pole;
            b.gain[at][l] = 1.0f - s.pole;
        }
    }
}

Float4 vectorOf(const std::array<float, kWidth>& lanes) noexcept
{
    Float4 v;
    std::memcpy(&v, lanes.data(), sizeof(v));
    return v;
}

/// The groups' states before the block.
std::array<Float4, kMaxGroups> startOf(const Groups& b) noexcept
{
    std::array<Float4, kMaxGroups> start;
    for (std::size_t g = 0; g < kMaxGroups; ++g)
    {
        const std::array<float*, kWidth>& s = b.state[g];
        start[g] = g < static_cast<std::size_t>(b.groups) ? Float4{ *s[0], *s[1], *s[2], *s[3] } : Float4{};
    }
    return start;
}

void store(const Groups& b, const std::array<Float4, kMaxGroups>& s) noexcept
{
    for (int g = 0; g < b.groups; ++g)
        for (int lane = 0; lane < b.counts[static_cast<std::size_t>(g)]; ++lane)
            *b.state[static_cast<std::size_t>(g)][static_cast<std::size_t>(lane)] = s[static_cast<std::size_t>(g)][lane];
}

/// The block of every group; returns the final states. Unguarded, a non-finite value stays in
/// the state (once the state is not finite, neither is state x pole plus anything), so a run
/// whose final states are all finite never met the guard's case and computed what the guarded
/// run computes.
template <bool kGuarded, int kGroups>
std::array<Float4, kMaxGroups> runGroups(const Groups& b, const std::array<Float4, kMaxGroups>& start,
                                         int n) noexcept
{
    std::array<Float4, kMaxGroups> s = start;
    std::array<Float4, kMaxGroups> pole;
    std::array<Float4, kMaxGroups> gain;
    for (std::size_t g = 0; g < kGroups; ++g)
    {
        pole[g] = vectorOf(b.pole[g]);
        gain[g] = vectorOf(b.gain[g]);
    }
    for (int j = 0; j < n; ++j)
    {
        for (std::size_t g = 0; g < kGroups; ++g)
        {
            const std::array<const float*, kWidth>& in = b.input[g];
            const Float4 x{ in[0][j], in[1][j], in[2][j], in[3][j] };
            const Float4 next = s[g] * pole[g] + gain[g] * x;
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

template <int kGroups>
void runBatch(const Groups& b, int n) noexcept
{
    const std::array<Float4, kMaxGroups> start = startOf(b);
    std::array<Float4, kMaxGroups> s = runGroups<false, kGroups>(b, start, n);
    bool finite = true;
    for (std::size_t g = 0; g < kGroups; ++g)
    {
        const Mask4 ok = Lanes::isFinite(s[g]);
        finite = finite && (ok[0] & ok[1] & ok[2] & ok[3]) != 0;
    }
    if (!finite)
        s = runGroups<true, kGroups>(b, start, n);
    store(b, s);
}

void runGrouped(const Groups& b, int n) noexcept
{
    if (b.groups == 1)
        runBatch<1>(b, n);
    else
        runBatch<2>(b, n);
}

// A signal's words: the input and output arrays, then the pole, four bytes of padding and the
// state word's address, compared as two vectors (the padding's lanes masked).
static_assert(offsetof(Signal, input) == 0 && offsetof(Signal, output) == 8 && offsetof(Signal, pole) == 16 &&
              offsetof(Signal, state) == 24 && sizeof(Signal) == 32);

/// True when the count signals are those kept: the same arrays and poles (compared bit for bit).
bool keptSignalsAre(const VrelOnePoleLanes::Kept& kept, const Signal* signals, int count) noexcept
{
    if (count != kept.count)
        return false;
    const __m128i padding = _mm_set_epi32(0, 0, -1, 0);
    __m128i same = _mm_set1_epi32(-1);
    for (int s = 0; s < count; ++s)
    {
        const auto* now = reinterpret_cast<const __m128i*>(&signals[s]);
        const auto* before = reinterpret_cast<const __m128i*>(&kept.signals[static_cast<std::size_t>(s)]);
        const __m128i arrays = _mm_cmpeq_epi32(_mm_loadu_si128(now), _mm_loadu_si128(before));
        const __m128i rest = _mm_cmpeq_epi32(_mm_loadu_si128(now + 1), _mm_loadu_si128(before + 1));
        same = _mm_and_si128(same, _mm_and_si128(arrays, _mm_or_si128(rest, padding)));
    }
    return _mm_movemask_epi8(same) == 0xffff;
}
} // namespace

void VrelOnePoleLanes::run(const Signal* signals, int count, int n) noexcept
{
    count = std::clamp(count, 0, kMaxSignals);
    if (count == 0 || n <= 0)
        return;
    Groups groups;
    group(groups, signals, count);
    runGrouped(groups, n);
}

void VrelOnePoleLanes::run(const Signal* signals, int count, int n, Kept* kept) noexcept
{
    if (kept == nullptr || count < 1 || count > kMaxSignals || n <= 0)
    {
        run(signals, count, n);
        return;
    }
    if (!keptSignalsAre(*kept, signals, count))
    {
        kept->count = count;
        for (int s = 0; s < count; ++s)
            kept->signals[static_cast<std::size_t>(s)] = signals[s];
        group(kept->groups, signals, count);
    }
    runGrouped(kept->groups, n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
