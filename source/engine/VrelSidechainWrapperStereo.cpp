// The sidechain filters of two channels side by side, one double-precision vector lane per
// channel, for steady blocks, the sections in series running as a pipeline. Each lane performs
// exactly the double and float operations of SidechainHighPassSelector::processSample and
// SidechainTiltFilter::processSample, including their flushes; the rare steps that reset a
// filter (a non-finite or out-of-range value, the output clamp) are not vectorised: a block that
// meets one runs again channel by channel.
#include "engine/VrelSidechainWrapper.h"

#include "dsp/filters/SectionPipeline.h"

#include <bit>
#include <cstdint>
#include <emmintrin.h>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using HighPass = filters::SidechainHighPassSelector;
using Tilt = filters::SidechainTiltFilter;

constexpr int kMaxTiltSections = 4;

__m128d magnitude(__m128d v) noexcept
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
}

/// v where |v| is not below `smallest`, +0 elsewhere.
__m128d flushBelow(__m128d v, __m128d smallest) noexcept
{
    return _mm_andnot_pd(_mm_cmplt_pd(magnitude(v), smallest), v);
}

/// All bits set in the lanes holding a finite value.
__m128d finite(__m128d v) noexcept
{
    return _mm_cmpeq_pd(_mm_sub_pd(v, v), _mm_setzero_pd());
}

/// One second-order section of both channels: coefficients and state per lane.
struct SectionPair
{
    __m128d b0, b1, b2, a1, a2, z1, z2;

    template <typename Section>
    static SectionPair of(const Section& left, const Section& right, double z1Left, double z1Right, double z2Left,
                          double z2Right) noexcept
    {
        return { _mm_set_pd(right.b0, left.b0), _mm_set_pd(right.b1, left.b1), _mm_set_pd(right.b2, left.b2),
                 _mm_set_pd(right.a1, left.a1), _mm_set_pd(right.a2, left.a2), _mm_set_pd(z1Right, z1Left),
                 _mm_set_pd(z2Right, z2Left) };
    }

    /// y = b0 v + z1, next1 = b1 v - a1 y + z2, next2 = b2 v - a2 y; the state words take the
    /// next values flushed below `smallest`.
    __m128d step(__m128d v, __m128d smallest, __m128d& next1, __m128d& next2) noexcept
    {
        const __m128d y = _mm_add_pd(_mm_mul_pd(b0, v), z1);
        next1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, v), _mm_mul_pd(a1, y)), z2);
        next2 = _mm_sub_pd(_mm_mul_pd(b2, v), _mm_mul_pd(a2, y));
        z1 = flushBelow(next1, smallest);
        z2 = flushBelow(next2, smallest);
        return y;
    }

    void store(double& z1Left, double& z1Right, double& z2Left, double& z2Right) const noexcept
    {
        alignas(16) double words[4];
        _mm_store_pd(words, z1);
        _mm_store_pd(words + 2, z2);
        z1Left = words[0];
        z1Right = words[1];
        z2Left = words[2];
        z2Right = words[3];
    }
};

template <bool kHighPassOn, int kTiltSections>
bool filterPair(std::array<HighPass, 2>& highPass, std::array<Tilt, 2>& tilt, const float* x0, const float* x1,
                float* d0, float* d1, float* l0, float* l1, int n) noexcept
{
    const HighPass::CoefficientSet& c0 = highPass[0].currentCoefficients;
    const HighPass::CoefficientSet& c1 = highPass[1].currentCoefficients;
    SectionPair hp = SectionPair::of(c0, c1, highPass[0].z1, highPass[1].z1, highPass[0].z2, highPass[1].z2);
    std::array<SectionPair, kMaxTiltSections> sections{};
    for (std::size_t k = 0; k < kTiltSections; ++k)
    {
        const Tilt::Section& s0 = tilt[0].sections[k];
        const Tilt::Section& s1 = tilt[1].sections[k];
        sections[k] = SectionPair::of(s0, s1, s0.z1, s1.z1, s0.z2, s1.z2);
    }
    const __m128d minNormal = _mm_set1_pd(HighPass::kMinNormalFloat);
    const __m128 minNormalFloat = _mm_set1_ps(static_cast<float>(HighPass::kMinNormalFloat));
    const __m128d tiltFloor = _mm_set1_pd(Tilt::kFlushThreshold);
    const __m128d maxFloat = _mm_set1_pd(HighPass::kMaxFloat);
    __m128d usable = _mm_castsi128_pd(_mm_set1_epi32(-1));

    // The chain runs as a pipeline of kTiltSections + 1 stages (see filters::SectionPipeline):
    // the input with the high-pass, then each tilt section.
    constexpr int kStages = kTiltSections + 1;
    __m128d heard[kStages] = {};
    const auto input = [&](int i) noexcept
    {
        const __m128 x = _mm_setr_ps(x0[i], x1[i], 0.0f, 0.0f);
        // Non-finite input reads as 0.
        const __m128 xFinite = _mm_and_ps(x, _mm_cmpeq_ps(_mm_sub_ps(x, x), _mm_setzero_ps()));
        __m128 filtered;
        if constexpr (kHighPassOn)
        {
            __m128d next1;
            __m128d next2;
            const __m128d y = hp.step(_mm_cvtps_pd(xFinite), minNormal, next1, next2);
            // A reset of the high-pass: y, next1 or next2 not finite, or |y| above the float range.
            usable = _mm_and_pd(usable, _mm_and_pd(_mm_cmple_pd(magnitude(y), maxFloat),
                                                   _mm_and_pd(finite(next1), finite(next2))));
            const __m128 out = _mm_cvtpd_ps(y);
            filtered = _mm_andnot_ps(_mm_cmplt_ps(_mm_and_ps(out, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))),
                                                  minNormalFloat),
                                     out);
        }
        else
        {
            filtered = _mm_andnot_ps(
                _mm_cmplt_ps(_mm_and_ps(xFinite, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))), minNormalFloat),
                xFinite);
        }
        return _mm_cvtps_pd(filtered);
    };
    const auto output = [&](__m128d v, int i) noexcept
    {
        v = flushBelow(v, tiltFloor);
        // A reset or clamp of the tilt: its output not finite or above the float range.
        usable = _mm_and_pd(usable, _mm_cmple_pd(magnitude(v), maxFloat));
        const __m128 y = _mm_cvtpd_ps(v);
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, y);
        d0[i] = lanes[0];
        d1[i] = lanes[1];
        if (l0 != nullptr)
        {
            l0[i] = lanes[0];
            l1[i] = lanes[1];
        }
    };
    // One step; at the block's edges (kEdge) only the stages holding a sample of the block run.
    const auto step = [&]<bool kEdge>(int j) noexcept
    {
        const auto holds = [j, n](int stage) noexcept
        { return !kEdge || filters::SectionPipeline::holdsSample(j, stage, n); };
        // Last stage first: each stage reads the previous step's output of the stage before.
        for (int s = kStages - 1; s >= 1; --s)
            if (holds(s))
            {
                __m128d next1;
                __m128d next2;
                SectionPair& section = sections[static_cast<std::size_t>(s - 1)];
                heard[s] = flushBelow(section.step(heard[s - 1], tiltFloor, next1, next2), tiltFloor);
            }
        if (holds(0))
            heard[0] = input(j);
        if (holds(kStages - 1))
            output(heard[kStages - 1], j - (kStages - 1));
    };
    filters::SectionPipeline::run<kStages>(
        n, [&](int j) noexcept { step.template operator()<true>(j); },
        [&](int from, int to) noexcept
        {
            for (int j = from; j < to; ++j)
                step.template operator()<false>(j);
        });

    // A state word left non-finite would have reset its filter at the next sample.
    for (const SectionPair* s : { &hp })
        usable = _mm_and_pd(usable, _mm_and_pd(finite(s->z1), finite(s->z2)));
    for (std::size_t k = 0; k < kTiltSections; ++k)
        usable = _mm_and_pd(usable, _mm_and_pd(finite(sections[k].z1), finite(sections[k].z2)));
    if (_mm_movemask_pd(usable) != 3)
        return false;
    if constexpr (kHighPassOn)
        hp.store(highPass[0].z1, highPass[1].z1, highPass[0].z2, highPass[1].z2);
    for (std::size_t k = 0; k < kTiltSections; ++k)
        sections[k].store(tilt[0].sections[k].z1, tilt[1].sections[k].z1, tilt[0].sections[k].z2,
                          tilt[1].sections[k].z2);
    return true;
}

/// With the high-pass off and no tilt section both filters are memoryless: a sample passes when
/// it is finite and at least 1e-20 in magnitude (kPassBits is the smallest float that is), else
/// it becomes +0. Four samples of a channel at a time.
void passChannel(const float* x, float* detector, float* listen, int n) noexcept
{
    constexpr std::uint32_t kPassBits = 0x1e3ce509u;
    static_assert(static_cast<double>(std::bit_cast<float>(kPassBits)) >= Tilt::kFlushThreshold &&
                  static_cast<double>(std::bit_cast<float>(kPassBits - 1)) < Tilt::kFlushThreshold);
    const __m128 smallest = _mm_castsi128_ps(_mm_set1_epi32(static_cast<std::int32_t>(kPassBits)));
    const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
    const auto pass = [&](__m128 v)
    {
        const __m128 m = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
        return _mm_and_ps(v, _mm_and_ps(_mm_cmpge_ps(m, smallest), _mm_cmple_ps(m, largest)));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 y = pass(_mm_loadu_ps(x + i));
        _mm_storeu_ps(detector + i, y);
        if (listen != nullptr)
            _mm_storeu_ps(listen + i, y);
    }
    for (; i < n; ++i)
    {
        const float y = _mm_cvtss_f32(pass(_mm_set_ss(x[i])));
        detector[i] = y;
        if (listen != nullptr)
            listen[i] = y;
    }
}

template <bool kHighPassOn>
bool filterPairWithTilt(int sections, std::array<HighPass, 2>& highPass, std::array<Tilt, 2>& tilt,
                        const float* x0, const float* x1, float* d0, float* d1, float* l0, float* l1,
                        int n) noexcept
{
    switch (sections)
    {
    case 0:
        return filterPair<kHighPassOn, 0>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    case 1:
        return filterPair<kHighPassOn, 1>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    case 2:
        return filterPair<kHighPassOn, 2>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    case 3:
        return filterPair<kHighPassOn, 3>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    case 4:
        return filterPair<kHighPassOn, 4>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    default:
        return false;
    }
}
} // namespace

bool VrelSidechainWrapper::filterStereo(const float* x0, const float* x1, float* d0, float* d1, float* l0,
                                        float* l1, int n) noexcept
{
    const HighPass& h0 = highPass[0];
    const HighPass& h1 = highPass[1];
    if (!h0.isPrepared() || !h1.isPrepared() || h0.isRamping() || h1.isRamping() ||
        h0.getSelection() != h1.getSelection())
        return false;
    const int sections = tilt[0].getActiveSectionCount();
    if (tilt[1].getActiveSectionCount() != sections || sections > kMaxTiltSections)
        return false;
    // The filters are only touched when the whole block succeeds.
    if (h0.getSelection() == filters::CutoffSelection::Off && sections == 0)
    {
        passChannel(x0, d0, l0, n);
        passChannel(x1, d1, l1, n);
        return true;
    }
    if (h0.getSelection() == filters::CutoffSelection::Off)
        return filterPairWithTilt<false>(sections, highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    return filterPairWithTilt<true>(sections, highPass, tilt, x0, x1, d0, d1, l0, l1, n);
}
} // namespace tarvesh::dunmeresaucebuscomp
