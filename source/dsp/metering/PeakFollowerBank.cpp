#include "dsp/metering/PeakFollowerBank.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <emmintrin.h>
#include <utility>

namespace tarvesh::metering
{
namespace
{
constexpr float kSmallestNormal = 1.1754944e-38f; // envelopes below this are flushed to 0

/// Four vectors of four lanes.
struct FourFrames
{
    __m128 v[4];
};

/// True when all n samples are +0 or -0.
bool allZero(const float* samples, int n) noexcept
{
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
        bits |= std::bit_cast<std::uint32_t>(samples[i]) & 0x7fffffffu;
    return bits == 0;
}

/// x where finite, +0 elsewhere (x - x is 0 only for finite x).
__m128 finiteOrZero(__m128 x) noexcept
{
    return _mm_and_ps(x, _mm_cmpeq_ps(_mm_sub_ps(x, x), _mm_setzero_ps()));
}

__m128 magnitude(__m128 x) noexcept
{
    return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
}
} // namespace

void PeakFollowerBank::run(const Follower* followers, int count, int frameCount, Outcome* outcomes) noexcept
{
    count = std::clamp(count, 0, kMaxFollowers);
    if (count == 0 || frameCount < 1)
        return;

    // A silent block on resting envelopes changes nothing and adds nothing. (Followers share
    // channels, so each channel is looked at once.)
    bool resting = true;
    std::array<const float*, 2 * kMaxFollowers> silent{};
    std::size_t silentCount = 0;
    const auto isSilent = [&](const float* channel)
    {
        if (channel == nullptr || std::find(silent.begin(), silent.begin() + silentCount, channel) !=
                                      silent.begin() + static_cast<std::ptrdiff_t>(silentCount))
            return true;
        if (!allZero(channel, frameCount))
            return false;
        silent[silentCount++] = channel;
        return true;
    };
    for (int f = 0; f < count && resting; ++f)
    {
        const Follower& follower = followers[f];
        resting = follower.envelope->value == 0.0f && isSilent(follower.first) && isSilent(follower.second);
    }
    if (resting)
    {
        for (int f = 0; f < count; ++f)
            outcomes[f] = { 0.0f, 0.0, false };
        return;
    }

    // A follower that reads the same channels from the same envelope state as an earlier one
    // would compute the earlier one's outcome bit for bit (the meters of a lane that is a
    // channel): it is measured once.
    std::array<Follower, kMaxFollowers> measured{};
    std::array<std::size_t, kMaxFollowers> measuredAs{};
    std::size_t measuredCount = 0;
    const auto sameState = [](const Envelope& a, const Envelope& b)
    {
        return std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value) &&
               std::bit_cast<std::uint32_t>(a.attackCoefficient) ==
                   std::bit_cast<std::uint32_t>(b.attackCoefficient) &&
               std::bit_cast<std::uint32_t>(a.releaseCoefficient) ==
                   std::bit_cast<std::uint32_t>(b.releaseCoefficient);
    };
    for (int f = 0; f < count; ++f)
    {
        const Follower& follower = followers[f];
        std::size_t u = 0;
        while (u < measuredCount &&
               !(measured[u].first == follower.first && measured[u].second == follower.second &&
                 sameState(*measured[u].envelope, *follower.envelope)))
            ++u;
        if (u == measuredCount)
            measured[measuredCount++] = follower;
        measuredAs[static_cast<std::size_t>(f)] = u;
    }

    // Four followers per vector group; every group runs in the same pass over the frames.
    std::array<Outcome, kMaxFollowers> found{};
    const int groupedCount = static_cast<int>(measuredCount);
    unsigned stereoMask = 0;
    for (int f = 0; f < groupedCount; ++f)
        if (measured[static_cast<std::size_t>(f)].second != nullptr)
            stereoMask |= 1u << (f / 4);
    switch ((groupedCount + 3) / 4)
    {
    case 1:
        dispatch<1>(stereoMask, measured.data(), groupedCount, frameCount, found.data());
        break;
    case 2:
        dispatch<2>(stereoMask, measured.data(), groupedCount, frameCount, found.data());
        break;
    default:
        dispatch<3>(stereoMask, measured.data(), groupedCount, frameCount, found.data());
        break;
    }
    for (int f = 0; f < count; ++f)
    {
        const Outcome& outcome = found[measuredAs[static_cast<std::size_t>(f)]];
        followers[f].envelope->value = outcome.envelope;
        outcomes[f] = outcome;
    }
}

template <int kGroups, unsigned kStereoMask>
void PeakFollowerBank::dispatch(unsigned stereoMask, const Follower* followers, int count, int frameCount,
                                Outcome* outcomes) noexcept
{
    if constexpr (kStereoMask + 1 < (1u << kGroups))
    {
        if (stereoMask != kStereoMask)
        {
            dispatch<kGroups, kStereoMask + 1>(stereoMask, followers, count, frameCount, outcomes);
            return;
        }
    }
    runGroups<kGroups, kStereoMask>(followers, count, frameCount, outcomes);
}

template <int kGroups, unsigned kStereoMask>
void PeakFollowerBank::runGroups(const Follower* followers, int count, int frameCount, Outcome* outcomes) noexcept
{
    static_assert(kGroups >= 1 && 4 * kGroups <= kMaxFollowers);
    constexpr auto kLanes = static_cast<std::size_t>(4 * kGroups);
    constexpr auto isStereo = [](std::size_t g) { return ((kStereoMask >> g) & 1u) != 0; };

    // Unused lanes read silence on a resting envelope with zero coefficients.
    alignas(16) std::array<float, kLanes> envelope{};
    alignas(16) std::array<float, kLanes> attack{};
    alignas(16) std::array<float, kLanes> release{};
    std::array<const float*, kLanes> first{};
    std::array<const float*, kLanes> second{};
    for (int f = 0; f < count; ++f)
    {
        const auto lane = static_cast<std::size_t>(f);
        envelope[lane] = followers[f].envelope->value;
        attack[lane] = followers[f].envelope->attackCoefficient;
        release[lane] = followers[f].envelope->releaseCoefficient;
        first[lane] = followers[f].first;
        second[lane] = followers[f].second;
    }

    /// One vector group's running state.
    struct Group
    {
        __m128 e;
        __m128 r;
        __m128 attackXorRelease; // the select below flips r into a where the attack applies
        __m128 clip;
        __m128d sumLow;
        __m128d sumHigh;
    };
    std::array<Group, kGroups> groups{};
    for (std::size_t g = 0; g < kGroups; ++g)
    {
        const __m128 a = _mm_load_ps(attack.data() + 4 * g);
        groups[g].r = _mm_load_ps(release.data() + 4 * g);
        groups[g].attackXorRelease = _mm_xor_ps(a, groups[g].r);
        groups[g].e = _mm_load_ps(envelope.data() + 4 * g);
        groups[g].clip = _mm_setzero_ps();
        groups[g].sumLow = _mm_setzero_pd();
        groups[g].sumHigh = _mm_setzero_pd();
    }
    const __m128 threshold = _mm_set1_ps(LevelAndGainReductionMeterCore::kClipThreshold);
    const __m128i smallestBits = _mm_set1_epi32(std::bit_cast<std::int32_t>(kSmallestNormal));

    // One frame of a group's four followers: lane f holds follower f's samples.
    const auto frame = [&]<bool kStereo>(Group& group, __m128 x0, __m128 x1)
    {
        // Non-finite samples read as silence: no peak, no square.
        x0 = finiteOrZero(x0);
        const __m128 m0 = magnitude(x0);
        __m128 peak = m0;
        __m128 over = _mm_cmpgt_ps(m0, threshold);
        const __m128d x0Low = _mm_cvtps_pd(x0);
        const __m128d x0High = _mm_cvtps_pd(_mm_movehl_ps(x0, x0));
        group.sumLow = _mm_add_pd(group.sumLow, _mm_mul_pd(x0Low, x0Low));
        group.sumHigh = _mm_add_pd(group.sumHigh, _mm_mul_pd(x0High, x0High));
        if constexpr (kStereo)
        {
            // The second channel is read after the first (+0 for one channel adds nothing).
            x1 = finiteOrZero(x1);
            const __m128 m1 = magnitude(x1);
            peak = _mm_max_ps(m1, m0); // m1 > m0 ? m1 : m0, the reading order's maximum
            over = _mm_or_ps(over, _mm_cmpgt_ps(m1, threshold));
            const __m128d x1Low = _mm_cvtps_pd(x1);
            const __m128d x1High = _mm_cvtps_pd(_mm_movehl_ps(x1, x1));
            group.sumLow = _mm_add_pd(group.sumLow, _mm_mul_pd(x1Low, x1Low));
            group.sumHigh = _mm_add_pd(group.sumHigh, _mm_mul_pd(x1High, x1High));
        }
        group.clip = _mm_or_ps(group.clip, over);
        // env = flush(peak + k (env - peak)), k the attack while env <= peak: r with the bits
        // of a ^ r flipped is a.
        const __m128 k = _mm_xor_ps(group.r, _mm_and_ps(_mm_cmple_ps(group.e, peak), group.attackXorRelease));
        const __m128 next = _mm_add_ps(peak, _mm_mul_ps(k, _mm_sub_ps(group.e, peak)));
        // |next| < smallest normal, compared on the bits (a NaN's magnitude bits are larger).
        const __m128i below = _mm_cmpgt_epi32(smallestBits, _mm_castps_si128(magnitude(next)));
        group.e = _mm_andnot_ps(_mm_castsi128_ps(below), next);
    };
    // Four frames of four channels, turned so that each vector holds one frame.
    const auto transposed = [](const std::array<const float*, kLanes>& channels, std::size_t g, int at,
                               FourFrames& frames)
    {
        for (std::size_t c = 0; c < 4; ++c)
        {
            const float* channel = channels[4 * g + c];
            frames.v[c] = channel != nullptr ? _mm_loadu_ps(channel + at) : _mm_setzero_ps();
        }
        _MM_TRANSPOSE4_PS(frames.v[0], frames.v[1], frames.v[2], frames.v[3]);
    };
    const auto frameOfAll = [&](const std::array<FourFrames, kGroups>& x0, const std::array<FourFrames, kGroups>& x1,
                                std::size_t t)
    {
        [&]<std::size_t... g>(std::index_sequence<g...>)
        {
            (frame.template operator()<isStereo(g)>(groups[g], x0[g].v[t], x1[g].v[t]), ...);
        }(std::make_index_sequence<kGroups>{});
    };

    int j = 0;
    std::array<FourFrames, kGroups> x0{};
    std::array<FourFrames, kGroups> x1{};
    for (; j + 4 <= frameCount; j += 4)
    {
        for (std::size_t g = 0; g < kGroups; ++g)
        {
            transposed(first, g, j, x0[g]);
            if (isStereo(g))
                transposed(second, g, j, x1[g]);
        }
        for (std::size_t t = 0; t < 4; ++t)
            frameOfAll(x0, x1, t);
    }
    for (; j < frameCount; ++j)
    {
        alignas(16) std::array<float, kLanes> a0{};
        alignas(16) std::array<float, kLanes> a1{};
        for (std::size_t c = 0; c < kLanes; ++c)
        {
            a0[c] = first[c] != nullptr ? first[c][j] : 0.0f;
            a1[c] = second[c] != nullptr ? second[c][j] : 0.0f;
        }
        for (std::size_t g = 0; g < kGroups; ++g)
        {
            x0[g].v[0] = _mm_load_ps(a0.data() + 4 * g);
            x1[g].v[0] = _mm_load_ps(a1.data() + 4 * g);
        }
        frameOfAll(x0, x1, 0);
    }

    alignas(16) std::array<float, kLanes> clipMask{};
    alignas(16) std::array<double, kLanes> sumSquares{};
    for (std::size_t g = 0; g < kGroups; ++g)
    {
        _mm_store_ps(envelope.data() + 4 * g, groups[g].e);
        _mm_store_ps(clipMask.data() + 4 * g, groups[g].clip);
        _mm_store_pd(sumSquares.data() + 4 * g, groups[g].sumLow);
        _mm_store_pd(sumSquares.data() + 4 * g + 2, groups[g].sumHigh);
    }
    for (int f = 0; f < count; ++f)
    {
        const auto lane = static_cast<std::size_t>(f);
        followers[f].envelope->value = envelope[lane];
        outcomes[f] = { envelope[lane], sumSquares[lane], std::bit_cast<std::uint32_t>(clipMask[lane]) != 0 };
    }
}
} // namespace tarvesh::metering
