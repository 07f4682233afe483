#include "engine/lane_compressor/band_stage/VrelOnePoleLanes.h"

#include "dsp/CpuFeatures.h"
#include "dsp/WideVectorRegion.h"
#include "dsp/filters/BiquadLanes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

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
/// one in the spare lanes, a group with none the first signal: a repeated lane computes exactly
/// what its original computes, so writing its (equal) output to the original's array changes
/// nothing, and its state is stored by the wide run only (the same word again). Lane L of the
/// groups (group L / 4) holds signal L of the first count, so that the wide run takes both
/// groups as one vector.
void group(Groups& b, const Signal* signals, int count) noexcept
{
    b.groups = (count + kWidth - 1) / kWidth;
    for (int g = 0; g < kMaxGroups; ++g)
    {
        const auto at = static_cast<std::size_t>(g);
        b.counts[at] = std::clamp(count - kWidth * g, 0, kWidth);
        for (int lane = 0; lane < kWidth; ++lane)
        {
            const Signal& s = signals[b.counts[at] == 0 ? 0 : kWidth * g + (lane < b.counts[at] ? lane : 0)];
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

/// The guarded run alone, for a block the wide run found meeting the guard's case.
void runGuarded(const Groups& b, int n) noexcept
{
    const std::array<Float4, kMaxGroups> start = startOf(b);
    store(b, b.groups == 1 ? runGroups<true, 1>(b, start, n) : runGroups<true, 2>(b, start, n));
}

/// Takes the count signals into kept.
void keep(VrelOnePoleLanes::Kept& kept, const Signal* signals, int count) noexcept
{
    kept.count = count;
    for (int s = 0; s < count; ++s)
        kept.signals[static_cast<std::size_t>(s)] = signals[s];
    group(kept.groups, signals, count);
}

// A signal's words: the input and output arrays, then the pole, four bytes of padding and the
// state word's address, compared as one or two vectors (the padding's lanes masked).
static_assert(offsetof(Signal, input) == 0 && offsetof(Signal, output) == 8 && offsetof(Signal, pole) == 16 &&
              offsetof(Signal, state) == 24 && sizeof(Signal) == 32);

KBC_WIDE_VECTOR_REGION_BEGIN

namespace wide
{
/// Four rows of eight lanes' four samples (lane L's in the low half of row L, lane L + 4's in
/// its high half) into four vectors of one sample of every lane, or back: in each 128-bit half
/// a 4 x 4 transpose, which is its own inverse.
[[gnu::always_inline]] inline void transpose(__m256& r0, __m256& r1, __m256& r2, __m256& r3) noexcept
{
    const __m256d t0 = _mm256_castps_pd(_mm256_unpacklo_ps(r0, r1));
    const __m256d t1 = _mm256_castps_pd(_mm256_unpackhi_ps(r0, r1));
    const __m256d t2 = _mm256_castps_pd(_mm256_unpacklo_ps(r2, r3));
    const __m256d t3 = _mm256_castps_pd(_mm256_unpackhi_ps(r2, r3));
    r0 = _mm256_castpd_ps(_mm256_unpacklo_pd(t0, t2));
    r1 = _mm256_castpd_ps(_mm256_unpackhi_pd(t0, t2));
    r2 = _mm256_castpd_ps(_mm256_unpacklo_pd(t1, t3));
    r3 = _mm256_castpd_ps(_mm256_unpackhi_pd(t1, t3));
}

/// One recursion step of eight lanes: the scalar step's float operations, unguarded.
[[gnu::always_inline]] inline __m256 stepOf(__m256 s, __m256 pole, __m256 gain, __m256 x) noexcept
{
    return _mm256_add_ps(_mm256_mul_ps(s, pole), _mm256_mul_ps(gain, x));
}

/// Lane l's word of an array of the groups (lane l: signal l of the first count).
template <typename Word>
[[gnu::always_inline]] inline Word laneOf(const std::array<std::array<Word, kWidth>, kMaxGroups>& words, int l) noexcept
{
    return words[static_cast<std::size_t>(l / kWidth)][static_cast<std::size_t>(l % kWidth)];
}

/// Samples j .. j + 3 of lanes l (low half) and l + 4 (high half).
[[gnu::always_inline]] inline __m256 rowOf(const Groups& b, int l, int j) noexcept
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(laneOf(b.input, l) + j)),
                                _mm_loadu_ps(laneOf(b.input, l + kWidth) + j), 1);
}

/// rowOf's inverse for the outputs.
[[gnu::always_inline]] inline void storeRow(const Groups& b, int l, int j, __m256 row) noexcept
{
    _mm_storeu_ps(laneOf(b.output, l) + j, _mm256_castps256_ps128(row));
    _mm_storeu_ps(laneOf(b.output, l + kWidth) + j, _mm256_extractf128_ps(row, 1));
}

/// Both groups as one eight-lane vector (lane l: signal l), unguarded, four samples at a time
/// loaded and stored as rows; false, storing no state, when a state ended non-finite (the
/// guard's case was met, see runGroups). No output may overlap an input.
[[gnu::always_inline]] inline bool runWide(const Groups& b, int n) noexcept
{
    const __m256 pole = _mm256_loadu_ps(b.pole[0].data());
    const __m256 gain = _mm256_loadu_ps(b.gain[0].data());
    __m256 s = _mm256_set_ps(*laneOf(b.state, 7), *laneOf(b.state, 6), *laneOf(b.state, 5), *laneOf(b.state, 4),
                             *laneOf(b.state, 3), *laneOf(b.state, 2), *laneOf(b.state, 1), *laneOf(b.state, 0));
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        __m256 r0 = rowOf(b, 0, j);
        __m256 r1 = rowOf(b, 1, j);
        __m256 r2 = rowOf(b, 2, j);
        __m256 r3 = rowOf(b, 3, j);
        transpose(r0, r1, r2, r3);
        r0 = s = stepOf(s, pole, gain, r0);
        r1 = s = stepOf(s, pole, gain, r1);
        r2 = s = stepOf(s, pole, gain, r2);
        r3 = s = stepOf(s, pole, gain, r3);
        transpose(r0, r1, r2, r3);
        storeRow(b, 0, j, r0);
        storeRow(b, 1, j, r1);
        storeRow(b, 2, j, r2);
        storeRow(b, 3, j, r3);
    }
    alignas(32) std::array<float, 2 * kWidth> words;
    for (; j < n; ++j)
    {
        const __m256 x = _mm256_set_ps(laneOf(b.input, 7)[j], laneOf(b.input, 6)[j], laneOf(b.input, 5)[j],
                                       laneOf(b.input, 4)[j], laneOf(b.input, 3)[j], laneOf(b.input, 2)[j],
                                       laneOf(b.input, 1)[j], laneOf(b.input, 0)[j]);
        s = stepOf(s, pole, gain, x);
        _mm256_store_ps(words.data(), s);
        for (int l = 0; l < 2 * kWidth; ++l)
            laneOf(b.output, l)[j] = words[static_cast<std::size_t>(l)];
    }
    // Finite words are those whose difference with themselves is zero.
    const __m256 finite = _mm256_cmp_ps(_mm256_sub_ps(s, s), _mm256_setzero_ps(), _CMP_EQ_OQ);
    if (_mm256_movemask_ps(finite) != 0xff)
        return false;
    // Every lane's state, a spare lane's too: it is its original's, stored again.
    const __m128 low = _mm256_castps256_ps128(s);
    const __m128 high = _mm256_extractf128_ps(s, 1);
    _mm_store_ss(laneOf(b.state, 0), low);
    _mm_store_ss(laneOf(b.state, 1), _mm_movehdup_ps(low));
    _mm_store_ss(laneOf(b.state, 2), _mm_movehl_ps(low, low));
    _mm_store_ss(laneOf(b.state, 3), _mm_shuffle_ps(low, low, _MM_SHUFFLE(3, 3, 3, 3)));
    _mm_store_ss(laneOf(b.state, 4), high);
    _mm_store_ss(laneOf(b.state, 5), _mm_movehdup_ps(high));
    _mm_store_ss(laneOf(b.state, 6), _mm_movehl_ps(high, high));
    _mm_store_ss(laneOf(b.state, 7), _mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3)));
    return true;
}

/// True when the count signals are those kept: the same arrays and poles (compared bit for
/// bit), one vector per signal.
[[gnu::always_inline]] inline bool keptSignalsAreWide(const VrelOnePoleLanes::Kept& kept, const Signal* signals,
                                                      int count) noexcept
{
    if (count != kept.count)
        return false;
    const __m256i padding = _mm256_set_epi32(0, 0, -1, 0, 0, 0, 0, 0);
    __m256i same = _mm256_set1_epi32(-1);
    for (int s = 0; s < count; ++s)
    {
        const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&signals[s]));
        const __m256i before =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kept.signals[static_cast<std::size_t>(s)]));
        same = _mm256_and_si256(same, _mm256_or_si256(_mm256_cmpeq_epi32(now, before), padding));
    }
    return _mm256_movemask_epi8(same) == -1;
}

/// The wide run of signals grouped afresh.
bool runPlainWide(const Groups& b, int n) noexcept
{
    return runWide(b, n);
}

/// The wide run of the count signals with what kept holds (regrouped when they differ; known:
/// they are those kept).
bool runKeptWide(VrelOnePoleLanes::Kept& kept, const Signal* signals, int count, int n, bool known) noexcept
{
    if (!known && !keptSignalsAreWide(kept, signals, count))
        keep(kept, signals, count);
    return runWide(kept.groups, n);
}
} // namespace wide

KBC_WIDE_VECTOR_REGION_END

void runGrouped(const Groups& b, int n) noexcept
{
    if (b.groups == 1)
        runBatch<1>(b, n);
    else
        runBatch<2>(b, n);
}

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
    if (!tarvesh::dsp::wideVectorsAvailable())
        runGrouped(groups, n);
    else if (!wide::runPlainWide(groups, n))
        runGuarded(groups, n);
}

void VrelOnePoleLanes::run(const Signal* signals, int count, int n, Kept* kept, std::uint64_t signalsStamp) noexcept
{
    if (kept == nullptr || count < 1 || count > kMaxSignals || n <= 0)
    {
        run(signals, count, n);
        return;
    }
    // Signals stamped as when they were last compared are still those kept.
    const bool known =
        signalsStamp != 0 && signalsStamp == kept->stamp && signals == kept->stampedFrom && count == kept->count;
    kept->stampedFrom = signals;
    kept->stamp = signalsStamp;
    if (tarvesh::dsp::wideVectorsAvailable())
    {
        if (!wide::runKeptWide(*kept, signals, count, n, known))
            runGuarded(kept->groups, n);
        return;
    }
    if (!known && !keptSignalsAre(*kept, signals, count))
        keep(*kept, signals, count);
    runGrouped(kept->groups, n);
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
