#include "dsp/metering/PeakFollowerBank.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <emmintrin.h>

namespace tarvesh::metering
{
namespace
{
constexpr int kGroups = PeakFollowerBank::kMaxFollowers / 4;
constexpr int kChunk = 64; // frames gathered side by side at a time
constexpr float kSmallestNormal = 1.1754944e-38f; // envelopes below this are flushed to 0

/// The samples of every follower for one chunk, frame by frame: lane f of frame j is follower
/// f's sample.
struct Gathered
{
    alignas(16) std::array<std::array<float, PeakFollowerBank::kMaxFollowers>, kChunk> first;
    alignas(16) std::array<std::array<float, PeakFollowerBank::kMaxFollowers>, kChunk> second;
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

/// a where mask is set, b elsewhere.
__m128 select(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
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

    alignas(16) std::array<float, kMaxFollowers> envelope{};
    alignas(16) std::array<float, kMaxFollowers> attack{};
    alignas(16) std::array<float, kMaxFollowers> release{};
    for (int f = 0; f < count; ++f)
    {
        const auto lane = static_cast<std::size_t>(f);
        envelope[lane] = followers[f].envelope->value;
        attack[lane] = followers[f].envelope->attackCoefficient;
        release[lane] = followers[f].envelope->releaseCoefficient;
    }
    const int groups = (count + 3) / 4;
    __m128 env[kGroups]{};
    __m128 clip[kGroups]{};
    __m128d sums[2 * kGroups]{};
    for (int g = 0; g < groups; ++g)
    {
        env[static_cast<std::size_t>(g)] = _mm_load_ps(envelope.data() + 4 * g);
        clip[static_cast<std::size_t>(g)] = _mm_setzero_ps();
    }
    const __m128 threshold = _mm_set1_ps(LevelAndGainReductionMeterCore::kClipThreshold);
    const __m128 smallest = _mm_set1_ps(kSmallestNormal);

    Gathered gathered{};
    for (int start = 0; start < frameCount; start += kChunk)
    {
        const int frames = std::min(kChunk, frameCount - start);
        for (int f = 0; f < count; ++f)
        {
            const auto lane = static_cast<std::size_t>(f);
            const float* first = followers[f].first + start;
            const float* second = followers[f].second;
            for (int j = 0; j < frames; ++j)
                gathered.first[static_cast<std::size_t>(j)][lane] = first[j];
            if (second != nullptr)
                for (int j = 0; j < frames; ++j)
                    gathered.second[static_cast<std::size_t>(j)][lane] = second[start + j];
        }
        for (int g = 0; g < groups; ++g)
        {
            const auto at = static_cast<std::size_t>(g);
            const __m128 a = _mm_load_ps(attack.data() + 4 * g);
            const __m128 r = _mm_load_ps(release.data() + 4 * g);
            __m128 e = env[at];
            __m128 c = clip[at];
            __m128d sumLow = sums[2 * at];
            __m128d sumHigh = sums[2 * at + 1];
            for (int j = 0; j < frames; ++j)
            {
                const auto frame = static_cast<std::size_t>(j);
                // Non-finite samples read as silence: no peak, no square.
                const __m128 x0 = finiteOrZero(_mm_load_ps(gathered.first[frame].data() + 4 * g));
                const __m128 x1 = finiteOrZero(_mm_load_ps(gathered.second[frame].data() + 4 * g));
                const __m128 m0 = magnitude(x0);
                const __m128 m1 = magnitude(x1);
                const __m128 peak = _mm_max_ps(m1, m0); // m1 > m0 ? m1 : m0, the reading order's max
                c = _mm_or_ps(c, _mm_or_ps(_mm_cmpgt_ps(m0, threshold), _mm_cmpgt_ps(m1, threshold)));

                // Squares in double, first channel then second (+0 for one channel adds nothing).
                const __m128d x0Low = _mm_cvtps_pd(x0);
                const __m128d x0High = _mm_cvtps_pd(_mm_movehl_ps(x0, x0));
                const __m128d x1Low = _mm_cvtps_pd(x1);
                const __m128d x1High = _mm_cvtps_pd(_mm_movehl_ps(x1, x1));
                sumLow = _mm_add_pd(_mm_add_pd(sumLow, _mm_mul_pd(x0Low, x0Low)), _mm_mul_pd(x1Low, x1Low));
                sumHigh = _mm_add_pd(_mm_add_pd(sumHigh, _mm_mul_pd(x0High, x0High)), _mm_mul_pd(x1High, x1High));

                // env = flush(peak + k (env - peak)), k the attack while env <= peak.
                const __m128 k = select(_mm_cmple_ps(e, peak), a, r);
                const __m128 next = _mm_add_ps(peak, _mm_mul_ps(k, _mm_sub_ps(e, peak)));
                e = _mm_andnot_ps(_mm_cmplt_ps(magnitude(next), smallest), next);
            }
            env[at] = e;
            clip[at] = c;
            sums[2 * at] = sumLow;
            sums[2 * at + 1] = sumHigh;
        }
    }

    alignas(16) std::array<float, kMaxFollowers> clipMask{};
    alignas(16) std::array<double, kMaxFollowers> sumSquares{};
    for (int g = 0; g < groups; ++g)
    {
        const auto at = static_cast<std::size_t>(g);
        _mm_store_ps(envelope.data() + 4 * g, env[at]);
        _mm_store_ps(clipMask.data() + 4 * g, clip[at]);
        _mm_store_pd(sumSquares.data() + 4 * g, sums[2 * at]);
        _mm_store_pd(sumSquares.data() + 4 * g + 2, sums[2 * at + 1]);
    }
    for (int f = 0; f < count; ++f)
    {
        const auto lane = static_cast<std::size_t>(f);
        followers[f].envelope->value = envelope[lane];
        outcomes[f] = { envelope[lane], sumSquares[lane], std::bit_cast<std::uint32_t>(clipMask[lane]) != 0 };
    }
}
} // namespace tarvesh::metering
