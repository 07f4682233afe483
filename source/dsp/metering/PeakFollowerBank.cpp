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

    for (int first = 0; first < count; first += 4)
    {
        const int lanes = std::min(4, count - first);
        bool stereo = false;
        for (int f = first; f < first + lanes; ++f)
            stereo = stereo || followers[f].second != nullptr;
        if (stereo)
            runGroup<true>(followers + first, lanes, frameCount, outcomes + first);
        else
            runGroup<false>(followers + first, lanes, frameCount, outcomes + first);
    }
}

template <bool kStereo>
void PeakFollowerBank::runGroup(const Follower* followers, int lanes, int frameCount, Outcome* outcomes) noexcept
{
    alignas(16) std::array<float, 4> envelope{};
    alignas(16) std::array<float, 4> attack{};
    alignas(16) std::array<float, 4> release{};
    std::array<const float*, 4> first{};
    std::array<const float*, 4> second{};
    for (int f = 0; f < lanes; ++f)
    {
        const auto lane = static_cast<std::size_t>(f);
        envelope[lane] = followers[f].envelope->value;
        attack[lane] = followers[f].envelope->attackCoefficient;
        release[lane] = followers[f].envelope->releaseCoefficient;
        first[lane] = followers[f].first;
        second[lane] = followers[f].second;
    }
    const __m128 a = _mm_load_ps(attack.data());
    const __m128 r = _mm_load_ps(release.data());
    const __m128 threshold = _mm_set1_ps(LevelAndGainReductionMeterCore::kClipThreshold);
    const __m128 smallest = _mm_set1_ps(kSmallestNormal);
    __m128 e = _mm_load_ps(envelope.data());
    __m128 clip = _mm_setzero_ps();
    __m128d sumLow = _mm_setzero_pd();
    __m128d sumHigh = _mm_setzero_pd();

    // One frame of the four followers: lane f holds follower f's samples.
    const auto frame = [&](__m128 x0, __m128 x1)
    {
        // Non-finite samples read as silence: no peak, no square.
        x0 = finiteOrZero(x0);
        const __m128 m0 = magnitude(x0);
        __m128 peak = m0;
        __m128 over = _mm_cmpgt_ps(m0, threshold);
        const __m128d x0Low = _mm_cvtps_pd(x0);
        const __m128d x0High = _mm_cvtps_pd(_mm_movehl_ps(x0, x0));
        sumLow = _mm_add_pd(sumLow, _mm_mul_pd(x0Low, x0Low));
        sumHigh = _mm_add_pd(sumHigh, _mm_mul_pd(x0High, x0High));
        if constexpr (kStereo)
        {
            // The second channel is read after the first (+0 for one channel adds nothing).
            x1 = finiteOrZero(x1);
            const __m128 m1 = magnitude(x1);
            peak = _mm_max_ps(m1, m0); // m1 > m0 ? m1 : m0, the reading order's maximum
            over = _mm_or_ps(over, _mm_cmpgt_ps(m1, threshold));
            const __m128d x1Low = _mm_cvtps_pd(x1);
            const __m128d x1High = _mm_cvtps_pd(_mm_movehl_ps(x1, x1));
            sumLow = _mm_add_pd(sumLow, _mm_mul_pd(x1Low, x1Low));
            sumHigh = _mm_add_pd(sumHigh, _mm_mul_pd(x1High, x1High));
        }
        clip = _mm_or_ps(clip, over);
        // env = flush(peak + k (env - peak)), k the attack while env <= peak.
        const __m128 k = select(_mm_cmple_ps(e, peak), a, r);
        const __m128 next = _mm_add_ps(peak, _mm_mul_ps(k, _mm_sub_ps(e, peak)));
        e = _mm_andnot_ps(_mm_cmplt_ps(magnitude(next), smallest), next);
    };
    // Four frames of four channels, turned so that each vector holds one frame.
    const auto transposed = [](const std::array<const float*, 4>& channels, int at, FourFrames& frames)
    {
        for (std::size_t c = 0; c < 4; ++c)
            frames.v[c] = channels[c] != nullptr ? _mm_loadu_ps(channels[c] + at) : _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(frames.v[0], frames.v[1], frames.v[2], frames.v[3]);
    };

    int j = 0;
    FourFrames x0{};
    FourFrames x1{};
    for (; j + 4 <= frameCount; j += 4)
    {
        transposed(first, j, x0);
        if constexpr (kStereo)
            transposed(second, j, x1);
        for (std::size_t t = 0; t < 4; ++t)
            frame(x0.v[t], x1.v[t]);
    }
    for (; j < frameCount; ++j)
    {
        alignas(16) std::array<float, 4> a0{};
        alignas(16) std::array<float, 4> a1{};
        for (std::size_t c = 0; c < 4; ++c)
        {
            a0[c] = first[c] != nullptr ? first[c][j] : 0.0f;
            a1[c] = second[c] != nullptr ? second[c][j] : 0.0f;
        }
        frame(_mm_load_ps(a0.data()), _mm_load_ps(a1.data()));
    }

    alignas(16) std::array<float, 4> clipMask{};
    alignas(16) std::array<double, 4> sumSquares{};
    _mm_store_ps(envelope.data(), e);
    _mm_store_ps(clipMask.data(), clip);
    _mm_store_pd(sumSquares.data(), sumLow);
    _mm_store_pd(sumSquares.data() + 2, sumHigh);
    for (int f = 0; f < lanes; ++f)
    {
        const auto lane = static_cast<std::size_t>(f);
        followers[f].envelope->value = envelope[lane];
        outcomes[f] = { envelope[lane], sumSquares[lane], std::bit_cast<std::uint32_t>(clipMask[lane]) != 0 };
    }
}
} // namespace tarvesh::metering
