// The sidechain filters of two channels side by side, one double-precision vector lane per
// channel, for steady blocks, the sections in series running as a pipeline. Each lane performs
// exactly the double and float operations of SidechainHighPassSelector::processSample and
// SidechainTiltFilter::processSample, including their flushes; the rare steps that reset a
// filter (a non-finite or out-of-range value, the output clamp) are not vectorised: a block that
// meets one runs again channel by channel.
#include "engine/stages/VrelSidechainWrapper.h"

#include "dsp/CpuFeatures.h"
#include "dsp/WideVectorRegion.h"
#include "dsp/filters/SectionPipeline.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>
#include <limits>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using HighPass = filters::SidechainHighPassSelector;
using Tilt = filters::SidechainTiltFilter;

constexpr int kMaxTiltSections = 4;

[[gnu::always_inline]] inline __m128d magnitude(__m128d v) noexcept
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
}

/// v where |v| is not below `smallest`, +0 elsewhere.
[[gnu::always_inline]] inline __m128d flushBelow(__m128d v, __m128d smallest) noexcept
{
    return _mm_andnot_pd(_mm_cmplt_pd(magnitude(v), smallest), v);
}

/// All bits set in the lanes holding a finite value.
[[gnu::always_inline]] inline __m128d finite(__m128d v) noexcept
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

    /// Tilt section k of both channels.
    static SectionPair ofTilt(const std::array<Tilt, 2>& tilt, std::size_t k) noexcept
    {
        const Tilt::Section& s0 = tilt[0].sections[k];
        const Tilt::Section& s1 = tilt[1].sections[k];
        return of(s0, s1, s0.z1, s1.z1, s0.z2, s1.z2);
    }

    /// y = b0 v + z1, next1 = b1 v - a1 y + z2, next2 = b2 v - a2 y; the state words take the
    /// next values flushed below `smallest`.
    [[gnu::always_inline]] __m128d step(__m128d v, __m128d smallest, __m128d& next1, __m128d& next2) noexcept
    {
        const __m128d y = _mm_add_pd(_mm_mul_pd(b0, v), z1);
        next1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, v), _mm_mul_pd(a1, y)), z2);
        next2 = _mm_sub_pd(_mm_mul_pd(b2, v), _mm_mul_pd(a2, y));
        z1 = flushBelow(next1, smallest);
        z2 = flushBelow(next2, smallest);
        return y;
    }

    /// step without the flush of the state words; smallest takes the least magnitude of the
    /// next values (a NaN leaves it as it was).
    [[gnu::always_inline]] __m128d stepUnflushed(__m128d v, __m128d& smallest) noexcept
    {
        const __m128d y = _mm_add_pd(_mm_mul_pd(b0, v), z1);
        z1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, v), _mm_mul_pd(a1, y)), z2);
        z2 = _mm_sub_pd(_mm_mul_pd(b2, v), _mm_mul_pd(a2, y));
        smallest = _mm_min_pd(_mm_min_pd(magnitude(z1), magnitude(z2)), smallest);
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

/// The ends of a chain of both channels, around its tilt sections: the input with the
/// high-pass, and the output with the tilt's final flush and range check. `usable` loses a
/// lane's bits where that channel's filter would have reset.
template <bool kHighPassOn>
struct ChainEnds
{
    std::array<HighPass, 2>& highPass;
    const float* x0;
    const float* x1;
    float* d0;
    float* d1;
    float* l0;
    float* l1;
    SectionPair hp = SectionPair::of(highPass[0].currentCoefficients, highPass[1].currentCoefficients,
                                     highPass[0].z1, highPass[1].z1, highPass[0].z2, highPass[1].z2);
    // The constants are functions rather than members: a chain copied into locals per run of
    // steps (see WideChain::onLocals) then copies fewer words.
    [[gnu::always_inline]] static __m128d minNormal() noexcept { return _mm_set1_pd(HighPass::kMinNormalFloat); }
    [[gnu::always_inline]] static __m128 minNormalFloat() noexcept
    {
        return _mm_set1_ps(static_cast<float>(HighPass::kMinNormalFloat));
    }
    [[gnu::always_inline]] static __m128d tiltFloor() noexcept { return _mm_set1_pd(Tilt::kFlushThreshold); }
    [[gnu::always_inline]] static __m128d maxFloat() noexcept { return _mm_set1_pd(HighPass::kMaxFloat); }
    __m128d usable = _mm_castsi128_pd(_mm_set1_epi32(-1));
    __m128d smallestState = _mm_set1_pd(std::numeric_limits<double>::infinity());

    /// Sample i of both channels (lanes 0 and 1) with non-finite samples read as 0.
    [[gnu::always_inline]] __m128 finiteInput(int i) const noexcept
    {
        const __m128 x = _mm_setr_ps(x0[i], x1[i], 0.0f, 0.0f);
        return _mm_and_ps(x, _mm_cmpeq_ps(_mm_sub_ps(x, x), _mm_setzero_ps()));
    }

    /// Sample i of both channels through the high-pass, rounded to float (lanes 0 and 1),
    /// before the high-pass's flush of its output. Unflushed, the state words keep their next
    /// values and smallestState their least magnitude: while that stays at or above the
    /// smallest normal float, no flush would have changed a state word.
    template <bool kUnflushed = false>
    [[gnu::always_inline]] __m128 highPassed(int i) noexcept
        requires kHighPassOn
    {
        const __m128d v = _mm_cvtps_pd(finiteInput(i));
        __m128d y;
        if constexpr (kUnflushed)
        {
            y = hp.stepUnflushed(v, smallestState);
        }
        else
        {
            __m128d next1;
            __m128d next2;
            y = hp.step(v, minNormal(), next1, next2);
        }
        // A reset of the high-pass: y, next1 or next2 not finite, or |y| above the float range.
        // The test of |y| fails for a non-finite y too. A non-finite next1 or next2 is left to
        // finish: the state word it becomes stays non-finite to the end of the block (a sum or
        // product with a non-finite operand is never finite, and it reaches next1 or y at every
        // later sample), where the state check refuses the block just as a test here would. So
        // a block whose lanes stay usable only ever rounds a y within the float range.
        usable = _mm_and_pd(usable, _mm_cmple_pd(magnitude(y), maxFloat()));
        return _mm_cvtpd_ps(y);
    }

    /// Sample i of both channels through the high-pass (when on, unflushed as highPassed),
    /// widened for the tilt.
    template <bool kUnflushed = false>
    [[gnu::always_inline]] __m128d input(int i) noexcept
    {
        const __m128 out = [&]
        {
            if constexpr (kHighPassOn)
                return highPassed<kUnflushed>(i);
            else
                return finiteInput(i);
        }();
        const __m128 filtered = _mm_andnot_ps(
            _mm_cmplt_ps(_mm_and_ps(out, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))), minNormalFloat()), out);
        return _mm_cvtps_pd(filtered);
    }

    /// Both lanes of y (lanes 0 and 1) into the detector (and listen) arrays at i.
    [[gnu::always_inline]] void store(__m128 y, int i) noexcept
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, y);
        d0[i] = lanes[0];
        d1[i] = lanes[1];
        if (l0 != nullptr)
        {
            l0[i] = lanes[0];
            l1[i] = lanes[1];
        }
    }

    /// The last tilt section's output v of sample i into the detector (and listen) arrays.
    [[gnu::always_inline]] void output(__m128d v, int i) noexcept
    {
        v = flushBelow(v, tiltFloor());
        // A reset or clamp of the tilt: its output not finite or above the float range.
        usable = _mm_and_pd(usable, _mm_cmple_pd(magnitude(v), maxFloat()));
        store(_mm_cvtpd_ps(v), i);
    }

    /// Stores the filters' state when every lane stayed usable and every state word is finite
    /// (a state word left non-finite would have reset its filter at the next sample); returns
    /// whether it did.
    template <int kTiltSections>
    bool finish(const std::array<SectionPair, kMaxTiltSections>& sections, std::array<Tilt, 2>& tilt) noexcept
    {
        __m128d tiltFinite = _mm_castsi128_pd(_mm_set1_epi32(-1));
        for (std::size_t k = 0; k < kTiltSections; ++k)
            tiltFinite = _mm_and_pd(tiltFinite, _mm_and_pd(finite(sections[k].z1), finite(sections[k].z2)));
        if (!finishHighPass(tiltFinite))
            return false;
        for (std::size_t k = 0; k < kTiltSections; ++k)
            sections[k].store(tilt[0].sections[k].z1, tilt[1].sections[k].z1, tilt[0].sections[k].z2,
                              tilt[1].sections[k].z2);
        return true;
    }

    /// finish up to the tilt's state: stores the high-pass's state when every lane stayed
    /// usable, its state words are finite and tiltFinite (the tilt's state words are finite)
    /// holds in both lanes; returns whether it did (the caller then stores the tilt's).
    [[gnu::always_inline]] bool finishHighPass(__m128d tiltFinite) noexcept
    {
        usable = _mm_and_pd(usable, _mm_and_pd(_mm_and_pd(finite(hp.z1), finite(hp.z2)), tiltFinite));
        if (_mm_movemask_pd(usable) != 3)
            return false;
        if constexpr (kHighPassOn)
            hp.store(highPass[0].z1, highPass[1].z1, highPass[0].z2, highPass[1].z2);
        return true;
    }
};

template <bool kHighPassOn, int kTiltSections>
bool filterPair(std::array<HighPass, 2>& highPass, std::array<Tilt, 2>& tilt, const float* x0, const float* x1,
                float* d0, float* d1, float* l0, float* l1, int n) noexcept
{
    ChainEnds<kHighPassOn> ends{ highPass, x0, x1, d0, d1, l0, l1 };
    std::array<SectionPair, kMaxTiltSections> sections{};
    for (std::size_t k = 0; k < kTiltSections; ++k)
        sections[k] = SectionPair::ofTilt(tilt, k);

    // The chain runs as a pipeline of kTiltSections + 1 stages (see filters::SectionPipeline):
    // the input with the high-pass, then each tilt section.
    constexpr int kStages = kTiltSections + 1;
    __m128d heard[kStages] = {};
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
                heard[s] = flushBelow(section.step(heard[s - 1], ends.tiltFloor(), next1, next2), ends.tiltFloor());
            }
        if (holds(0))
            heard[0] = ends.input(j);
        if (holds(kStages - 1))
            ends.output(heard[kStages - 1], j - (kStages - 1));
    };
    filters::SectionPipeline::run<kStages>(
        n, [&](int j) noexcept { step.template operator()<true>(j); },
        [&](int from, int to) noexcept
        {
            for (int j = from; j < to; ++j)
                step.template operator()<false>(j);
        });
    return ends.template finish<kTiltSections>(sections, tilt);
}

KBC_WIDE_VECTOR_REGION_BEGIN

/// Two tilt sections of both channels in one 256-bit vector per word: the first section's
/// channels in the low half, the second's in the high half.
struct SectionQuad
{
    __m256d b0, b1, b2, a1, a2, z1, z2;

    /// Tilt sections 2p and 2p + 1 of both channels, read straight from the sections: two
    /// adjacent words of a section and of the next one in a vector per channel, whose
    /// interleaving gives each word's quad.
    [[gnu::always_inline]] static SectionQuad ofTilt(const std::array<Tilt, 2>& tilt, std::size_t p) noexcept
    {
        static_assert(sizeof(Tilt::Section) == 7 * sizeof(double) && offsetof(Tilt::Section, b1) == 8 &&
                      offsetof(Tilt::Section, z2) == 48);
        const auto wordsOf = [&tilt, p](std::size_t channel, std::size_t word) __attribute__((always_inline))
        {
            const auto* first = reinterpret_cast<const unsigned char*>(&tilt[channel].sections[2 * p]);
            const std::size_t at = word * sizeof(double);
            return _mm256_loadu2_m128d(reinterpret_cast<const double*>(first + sizeof(Tilt::Section) + at),
                                       reinterpret_cast<const double*>(first + at));
        };
        SectionQuad q;
        const auto pairOf = [&](std::size_t word, __m256d& first, __m256d& second) __attribute__((always_inline))
        {
            const __m256d left = wordsOf(0, word);
            const __m256d right = wordsOf(1, word);
            first = _mm256_unpacklo_pd(left, right);
            second = _mm256_unpackhi_pd(left, right);
        };
        __m256d unused;
        pairOf(0, q.b0, q.b1);
        pairOf(2, q.b2, q.a1);
        pairOf(4, q.a2, unused);
        pairOf(5, q.z1, q.z2);
        return q;
    }

    /// Writes the state words back into tilt sections 2p and 2p + 1 of both channels, each
    /// section's two words with one store.
    [[gnu::always_inline]] void storeInto(std::array<Tilt, 2>& tilt, std::size_t p) const noexcept
    {
        const __m256d left = _mm256_unpacklo_pd(z1, z2);
        const __m256d right = _mm256_unpackhi_pd(z1, z2);
        _mm256_storeu2_m128d(&tilt[0].sections[2 * p + 1].z1, &tilt[0].sections[2 * p].z1, left);
        _mm256_storeu2_m128d(&tilt[1].sections[2 * p + 1].z1, &tilt[1].sections[2 * p].z1, right);
    }

    /// Both lanes set where that channel's state words of both sections are finite.
    [[gnu::always_inline]] __m128d stateFinite() const noexcept
    {
        const __m256d zero = _mm256_setzero_pd();
        const __m256d both = _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(z1, z1), zero, _CMP_EQ_OQ),
                                           _mm256_cmp_pd(_mm256_sub_pd(z2, z2), zero, _CMP_EQ_OQ));
        return _mm_and_pd(_mm256_castpd256_pd128(both), _mm256_extractf128_pd(both, 1));
    }
};

[[gnu::always_inline]] inline __m256d flushBelowWide(__m256d v, __m256d smallest) noexcept
{
    const __m256d size = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_andnot_pd(_mm256_cmp_pd(size, smallest, _CMP_LT_OS), v);
}

/// SectionPair::step followed by the tilt's flush of the output, on both sections of a quad.
[[gnu::always_inline]] inline __m256d stepQuad(SectionQuad& q, __m256d v, __m256d smallest) noexcept
{
    const __m256d y = _mm256_add_pd(_mm256_mul_pd(q.b0, v), q.z1);
    const __m256d next1 = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(q.b1, v), _mm256_mul_pd(q.a1, y)), q.z2);
    const __m256d next2 = _mm256_sub_pd(_mm256_mul_pd(q.b2, v), _mm256_mul_pd(q.a2, y));
    q.z1 = flushBelowWide(next1, smallest);
    q.z2 = flushBelowWide(next2, smallest);
    return flushBelowWide(y, smallest);
}

/// stepQuad without its flushes; smallest takes the least magnitude of the output and the
/// state words (a NaN leaves it as it was). While that stays at or above the flush threshold,
/// the flushes would have changed nothing.
[[gnu::always_inline]] inline __m256d stepQuadUnflushed(SectionQuad& q, __m256d v, __m256d& smallest,
                                                         __m256d& magnitudeOfY) noexcept
{
    const __m256d y = _mm256_add_pd(_mm256_mul_pd(q.b0, v), q.z1);
    q.z1 = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(q.b1, v), _mm256_mul_pd(q.a1, y)), q.z2);
    q.z2 = _mm256_sub_pd(_mm256_mul_pd(q.b2, v), _mm256_mul_pd(q.a2, y));
    const __m256d signBit = _mm256_set1_pd(-0.0);
    magnitudeOfY = _mm256_andnot_pd(signBit, y);
    const __m256d least =
        _mm256_min_pd(_mm256_min_pd(_mm256_andnot_pd(signBit, q.z1), _mm256_andnot_pd(signBit, q.z2)), magnitudeOfY);
    smallest = _mm256_min_pd(least, smallest);
    return y;
}

/// filterPair's chain with its tilt sections in quads: quad p runs the pipeline stages 2p + 1
/// and 2p + 2 (tilt sections 2p and 2p + 1), its output holding both stages' last outputs.
/// Every lane performs filterPair's double operations on the same values in the same order.
/// Unflushed, the steps in which every stage runs and the edge steps whose stages are known at
/// compile time leave out the flushes of the high-pass's state words and of the tilt sections
/// (see stepQuadUnflushed, highPassed) and the tilt's range test of its output, for which the
/// last quad's largest output magnitude is kept (while no flush applied, the tilt's final
/// flush changes nothing either); the other edge steps (blocks under kStages - 1 samples) keep
/// them all.
template <bool kHighPassOn, int kTiltSections, bool kUnflushed = false>
struct WideChain
{
    static_assert(kTiltSections == 2 || kTiltSections == 4);
    static constexpr int kQuads = kTiltSections / 2;
    static constexpr int kStages = kTiltSections + 1;

    // A constructor rather than braces: an aggregate's braces clear the whole object before
    // setting its members.
    [[gnu::always_inline]] WideChain(ChainEnds<kHighPassOn>& chainEnds, int count,
                                     const std::array<SectionQuad, kQuads>& sections) noexcept
        : ends(chainEnds), n(count), quads(sections)
    {
    }

    ChainEnds<kHighPassOn>& ends;
    int n;
    std::array<SectionQuad, kQuads> quads;
    __m128d first = _mm_setzero_pd();
    __m256d heard[kQuads] = {};
    __m256d smallestTilt = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    __m256d largestOutput = _mm256_setzero_pd();

    /// Whether stage `stage` holds a sample at a step: at an edge step of a block of at least
    /// kStages - 1 samples this is known when the step is: front step t (the t-th step) runs the
    /// stages up to t, tail step t (the t-th of the last kStages - 1) those after t. kFront and
    /// kTail are -1 when not known; then holdsSample answers at run time.
    template <int kFront, int kTail>
    [[gnu::always_inline]] bool holds(int j, int stage) const noexcept
    {
        if constexpr (kFront >= 0)
            return stage <= kFront;
        else if constexpr (kTail >= 0)
            return stage > kTail;
        else
            return filters::SectionPipeline::holdsSample(j, stage, n);
    }

    template <bool kEdge, int kFront = -1, int kTail = -1>
    [[gnu::always_inline]] void step(int j) noexcept
    {
        constexpr bool kKnown = kFront >= 0 || kTail >= 0;
        // Unflushed, the steps whose stages are known at compile time leave the flushes out too.
        constexpr bool kSkipFlushes = kUnflushed && (!kEdge || kKnown);
        const __m256d smallest = _mm256_set1_pd(Tilt::kFlushThreshold);
        // Every stage reads the previous step's output of the stage before.
        __m256d in[kQuads];
        for (std::size_t p = 0; p < kQuads; ++p)
            in[p] = _mm256_set_m128d(_mm256_castpd256_pd128(heard[p]),
                                     p == 0 ? first : _mm256_extractf128_pd(heard[p - 1], 1));
        if constexpr (kKnown)
        {
            [&]<std::size_t... P>(std::index_sequence<P...>) __attribute__((always_inline))
            { (knownEdgeQuad<P, kFront, kTail>(in[P], smallest), ...); }(std::make_index_sequence<kQuads>{});
        }
        else
        {
            // Unrolled, so that a run of steps keeps each quad's words apart (a loop over the
            // quads held them as an array in memory, copied whole in and out of the run).
            [&]<std::size_t... P>(std::index_sequence<P...>) __attribute__((always_inline))
            { (quadStep<kEdge, P>(j, in[P], smallest), ...); }(std::make_index_sequence<kQuads>{});
        }
        if (!kEdge || holds<kFront, kTail>(j, 0))
            first = ends.template input<kSkipFlushes>(j);
        if (!kEdge || holds<kFront, kTail>(j, kStages - 1))
        {
            if constexpr (kSkipFlushes)
                ends.store(_mm_cvtpd_ps(_mm256_extractf128_pd(heard[kQuads - 1], 1)), j - (kStages - 1));
            else
                ends.output(_mm256_extractf128_pd(heard[kQuads - 1], 1), j - (kStages - 1));
        }
    }

    /// Quad p's part of a step whose stages are not known at compile time (see step).
    template <bool kEdge, std::size_t p>
    [[gnu::always_inline]] void quadStep(int j, __m256d in, __m256d smallest) noexcept
    {
        if constexpr (kEdge)
        {
            // Only the stages holding a sample of the block keep what they computed.
            constexpr int kStage = 2 * static_cast<int>(p) + 1;
            stepQuadKeeping<false>(p, in, smallest, filters::SectionPipeline::holdsSample(j, kStage, n),
                                   filters::SectionPipeline::holdsSample(j, kStage + 1, n));
        }
        else if constexpr (kUnflushed)
        {
            __m256d magnitudeOfY;
            heard[p] = stepQuadUnflushed(quads[p], in, smallestTilt, magnitudeOfY);
            if constexpr (p + 1 == kQuads)
                largestOutput = _mm256_max_pd(magnitudeOfY, largestOutput);
        }
        else
        {
            heard[p] = stepQuad(quads[p], in, smallest);
        }
    }

    /// Quad p at an edge step whose stages are known: a quad whose stages both run keeps
    /// everything it computes, one whose stages both idle computes nothing, otherwise the
    /// idle stage keeps its state and output (as step<true> does by holdsSample).
    template <std::size_t p, int kFront, int kTail>
    [[gnu::always_inline]] void knownEdgeQuad(__m256d in, __m256d smallest) noexcept
    {
        constexpr int kFirstStage = 2 * static_cast<int>(p) + 1;
        constexpr bool kFirstRuns = holdsKnown<kFront, kTail>(kFirstStage);
        constexpr bool kSecondRuns = holdsKnown<kFront, kTail>(kFirstStage + 1);
        if constexpr (kFirstRuns && kSecondRuns)
            quadStep<false, p>(0, in, smallest);
        else if constexpr (kFirstRuns || kSecondRuns)
            stepQuadKeeping<kUnflushed>(p, in, smallest, kFirstRuns, kSecondRuns);
    }

    /// Quad p's step at an edge: only a stage that runs (firstRuns, secondRuns) keeps what it
    /// computed; the other keeps its state and last output. Without the flushes (kSkipFlushes)
    /// only the running stage's values count toward smallestTilt and largestOutput.
    template <bool kSkipFlushes>
    [[gnu::always_inline]] void stepQuadKeeping(std::size_t p, __m256d in, __m256d smallest, bool firstRuns,
                                                bool secondRuns) noexcept
    {
        const __m256d keep = _mm256_castsi256_pd(
            _mm256_set_epi64x(secondRuns ? -1 : 0, secondRuns ? -1 : 0, firstRuns ? -1 : 0, firstRuns ? -1 : 0));
        SectionQuad& q = quads[p];
        const __m256d z1 = q.z1;
        const __m256d z2 = q.z2;
        __m256d out;
        if constexpr (kSkipFlushes)
        {
            const __m256d none = _mm256_set1_pd(std::numeric_limits<double>::infinity());
            __m256d least = none;
            __m256d magnitudeOfY;
            out = stepQuadUnflushed(q, in, least, magnitudeOfY);
            smallestTilt = _mm256_min_pd(_mm256_blendv_pd(none, least, keep), smallestTilt);
            if (p + 1 == kQuads)
                largestOutput = _mm256_max_pd(_mm256_and_pd(magnitudeOfY, keep), largestOutput);
        }
        else
        {
            out = stepQuad(q, in, smallest);
        }
        heard[p] = _mm256_blendv_pd(heard[p], out, keep);
        q.z1 = _mm256_blendv_pd(z1, q.z1, keep);
        q.z2 = _mm256_blendv_pd(z2, q.z2, keep);
    }

    template <int kFront, int kTail>
    static constexpr bool holdsKnown(int stage) noexcept
    {
        return kFront >= 0 ? stage <= kFront : stage > kTail;
    }

    void edgeStep(int j) noexcept { step<true>(j); }

    /// The steps j in [from, to), in which every stage runs.
    void steadySteps(int from, int to) noexcept
    {
        onLocals(
            [from, to](WideChain& local) __attribute__((always_inline))
            {
                for (int j = from; j < to; ++j)
                    local.template step<false>(j);
            });
    }

    /// The first (kFront) or last kStages - 1 steps of a block of at least kStages - 1 samples,
    /// the last ones from step `from` on, with the stages of each known at compile time (see
    /// holds).
    template <bool kFront>
    void knownEdgeSteps(int from) noexcept
    {
        onLocals(
            [from](WideChain& local) __attribute__((always_inline))
            {
                [&]<int... t>(std::integer_sequence<int, t...>) __attribute__((always_inline))
                {
                    (local.template step<true, kFront ? t : -1, kFront ? -1 : t>(from + t), ...);
                }(std::make_integer_sequence<int, kStages - 1>{});
            });
    }

    /// Runs body(local) on copies of the chain in locals, so that the state stays in registers
    /// while the outputs are written (a store of a float may alias a vector word of the chain).
    /// Of the quads only the state words come back.
    template <typename Body>
    [[gnu::always_inline]] void onLocals(Body&& body) noexcept
    {
        ChainEnds<kHighPassOn> localEnds = ends;
        WideChain local{ localEnds, n, quads };
        local.first = first;
        for (std::size_t p = 0; p < kQuads; ++p)
            local.heard[p] = heard[p];
        local.smallestTilt = smallestTilt;
        local.largestOutput = largestOutput;
        body(local);
        largestOutput = local.largestOutput;
        for (std::size_t p = 0; p < kQuads; ++p)
        {
            quads[p].z1 = local.quads[p].z1;
            quads[p].z2 = local.quads[p].z2;
        }
        first = local.first;
        for (std::size_t p = 0; p < kQuads; ++p)
            heard[p] = local.heard[p];
        smallestTilt = local.smallestTilt;
        // The steps change the high-pass's state words only.
        ends.hp.z1 = localEnds.hp.z1;
        ends.hp.z2 = localEnds.hp.z2;
        ends.usable = localEnds.usable;
        ends.smallestState = localEnds.smallestState;
    }

    /// True when an unflushed run met a value that a flush would have changed, or a tilt output
    /// (or the output of the section before the last) beyond the float range.
    bool flushMissed() const noexcept
    {
        const __m256d below = _mm256_cmp_pd(smallestTilt, _mm256_set1_pd(Tilt::kFlushThreshold), _CMP_LT_OQ);
        const __m256d beyond = _mm256_cmp_pd(largestOutput, _mm256_set1_pd(Tilt::kMaxFloat), _CMP_GT_OQ);
        return _mm256_movemask_pd(_mm256_or_pd(below, beyond)) != 0 ||
               _mm_movemask_pd(_mm_cmplt_pd(ends.smallestState, ends.minNormal())) != 0;
    }
};

/// The callables of filters::SectionPipeline::run for a WideChain (functions compiled for
/// AVX2 that take and return no 256-bit vector, so run itself may be baseline code).
template <typename Chain>
struct WideEdgeStep
{
    Chain& chain;
    void operator()(int j) const noexcept { chain.edgeStep(j); }
};

template <typename Chain>
struct WideSteadySteps
{
    Chain& chain;
    void operator()(int from, int to) const noexcept { chain.steadySteps(from, to); }
};

/// What a run of a wide chain gave.
enum class WideRun
{
    Stored,   ///< the block is done and the filters' state stored
    Refused,  ///< a lane met a value that resets a filter; nothing stored
    Repeat,   ///< an unflushed run met a value a flush or range test would have changed; nothing stored
};

/// One run of a block through a WideChain. Inlined into filterPairWide for the unflushed run,
/// which almost every block takes, to save the call's set-up.
template <bool kHighPassOn, int kTiltSections, bool kUnflushed>
[[gnu::always_inline]] inline WideRun runWideChain(std::array<HighPass, 2>& highPass, std::array<Tilt, 2>& tilt, const float* x0,
                     const float* x1, float* d0, float* d1, float* l0, float* l1, int n) noexcept
{
    using Chain = WideChain<kHighPassOn, kTiltSections, kUnflushed>;
    ChainEnds<kHighPassOn> ends{ highPass, x0, x1, d0, d1, l0, l1 };
    // The quads are given whole: any member left out of the braces would be zeroed first.
    Chain chain{ ends, n, [&tilt]<std::size_t... P>(std::index_sequence<P...>) __attribute__((always_inline))
                 { return std::array<SectionQuad, Chain::kQuads>{ SectionQuad::ofTilt(tilt, P)... }; }(
                     std::make_index_sequence<Chain::kQuads>{}) };
    if (n >= Chain::kStages - 1)
    {
        // SectionPipeline::run's steps. (The edge steps run apart from the steady ones: in one
        // function the steady loop takes more instructions per step.)
        chain.template knownEdgeSteps<true>(0);
        chain.steadySteps(Chain::kStages - 1, n);
        chain.template knownEdgeSteps<false>(n);
    }
    else
    {
        filters::SectionPipeline::run<Chain::kStages>(n, WideEdgeStep<Chain>{ chain }, WideSteadySteps<Chain>{ chain });
    }
    if (kUnflushed && chain.flushMissed())
        return WideRun::Repeat;
    __m128d tiltFinite = chain.quads[0].stateFinite();
    for (std::size_t p = 1; p < Chain::kQuads; ++p)
        tiltFinite = _mm_and_pd(tiltFinite, chain.quads[p].stateFinite());
    if (!ends.finishHighPass(tiltFinite))
        return WideRun::Refused;
    for (std::size_t p = 0; p < Chain::kQuads; ++p)
        chain.quads[p].storeInto(tilt, p);
    return WideRun::Stored;
}

/// runWideChain with the flushes, in a function of its own.
template <bool kHighPassOn, int kTiltSections>
[[gnu::noinline]] WideRun runFlushedWideChain(std::array<HighPass, 2>& highPass, std::array<Tilt, 2>& tilt,
                                              const float* x0, const float* x1, float* d0, float* d1, float* l0,
                                              float* l1, int n) noexcept
{
    return runWideChain<kHighPassOn, kTiltSections, false>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
}

/// filterPair with the tilt sections in quads (see WideChain). The flushes of the high-pass's
/// state words and of the tilt sections lie on their recursions, so the block first runs
/// without them (unless every filter is at rest, as in silence or after a reset, where they
/// would apply at once) and again with them when a flush would have changed a value.
template <bool kHighPassOn, int kTiltSections>
bool filterPairWide(std::array<HighPass, 2>& highPass, std::array<Tilt, 2>& tilt, const float* x0,
                    const float* x1, float* d0, float* d1, float* l0, float* l1, int n) noexcept
{
    // The first word that is not zero answers (mostly the first one looked at).
    const auto atRest = [&highPass, &tilt]() noexcept
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            if (kHighPassOn && (highPass[c].z1 != 0.0 || highPass[c].z2 != 0.0))
                return false;
            for (std::size_t k = 0; k < kTiltSections; ++k)
                if (tilt[c].sections[k].z1 != 0.0 || tilt[c].sections[k].z2 != 0.0)
                    return false;
        }
        return true;
    };
    if (!atRest())
    {
        const WideRun run = runWideChain<kHighPassOn, kTiltSections, true>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
        if (run != WideRun::Repeat)
            return run == WideRun::Stored;
    }
    return runFlushedWideChain<kHighPassOn, kTiltSections>(highPass, tilt, x0, x1, d0, d1, l0, l1, n) ==
           WideRun::Stored;
}

KBC_WIDE_VECTOR_REGION_END

/// v where it is finite and at least 1e-20 in magnitude, +0 elsewhere: the tilt without
/// sections (it flushes its output below 1e-20) on a float sample (kPassBits is the smallest
/// float of at least 1e-20).
[[gnu::always_inline]] inline __m128 passedByTilt(__m128 v) noexcept
{
    constexpr std::uint32_t kPassBits = 0x1e3ce509u;
    static_assert(static_cast<double>(std::bit_cast<float>(kPassBits)) >= Tilt::kFlushThreshold &&
                  static_cast<double>(std::bit_cast<float>(kPassBits - 1)) < Tilt::kFlushThreshold);
    const __m128 smallest = _mm_castsi128_ps(_mm_set1_epi32(static_cast<std::int32_t>(kPassBits)));
    const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
    const __m128 m = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    return _mm_and_ps(v, _mm_and_ps(_mm_cmpge_ps(m, smallest), _mm_cmple_ps(m, largest)));
}

/// The chain with the high-pass on and no tilt section. The tilt is then memoryless and only
/// flushes below 1e-20, which takes the high-pass's own flush of its output below the smallest
/// normal float with it, and it never resets or clamps: its input is a float, finite while the
/// lanes stay usable.
///
/// The high-pass's flush of its state words lies on its recursion, so the block first runs
/// without it, watching the state words' magnitudes: when none fell below the smallest normal
/// float (which also holds for zeros), the flush never applied and the block computed the
/// flushed chain's values. Otherwise, and right away for a high-pass at rest (silence, a
/// reset), where it would apply at once, the block runs with the flush.
bool filterHighPassOnly(std::array<HighPass, 2>& highPass, std::array<Tilt, 2>& tilt, const float* x0,
                        const float* x1, float* d0, float* d1, float* l0, float* l1, int n) noexcept
{
    const bool atRest = highPass[0].z1 == 0.0 && highPass[0].z2 == 0.0 && highPass[1].z1 == 0.0 &&
                        highPass[1].z2 == 0.0;
    if (!atRest)
    {
        ChainEnds<true> ends{ highPass, x0, x1, d0, d1, l0, l1 };
        for (int i = 0; i < n; ++i)
            ends.store(passedByTilt(ends.template highPassed<true>(i)), i);
        if (_mm_movemask_pd(_mm_cmplt_pd(ends.smallestState, ends.minNormal())) == 0)
            return ends.template finish<0>({}, tilt);
    }
    ChainEnds<true> ends{ highPass, x0, x1, d0, d1, l0, l1 };
    for (int i = 0; i < n; ++i)
        ends.store(passedByTilt(ends.highPassed(i)), i);
    return ends.template finish<0>({}, tilt);
}

/// With the high-pass off and no tilt section both filters are memoryless: a sample passes when
/// it is finite and at least 1e-20 in magnitude, else it becomes +0. Four samples of a channel
/// at a time.
void passChannel(const float* x, float* detector, float* listen, int n) noexcept
{
    const auto pass = [](__m128 v) { return passedByTilt(v); };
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

/// The chain for `sections` tilt sections; two or four run in quads when wide is true.
template <bool kHighPassOn>
bool filterPairWithTilt(int sections, bool wide, std::array<HighPass, 2>& highPass, std::array<Tilt, 2>& tilt,
                        const float* x0, const float* x1, float* d0, float* d1, float* l0, float* l1,
                        int n) noexcept
{
    switch (sections)
    {
    case 0:
        if constexpr (kHighPassOn)
            return filterHighPassOnly(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
        else
            return filterPair<kHighPassOn, 0>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    case 1:
        return filterPair<kHighPassOn, 1>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    case 2:
        if (wide)
            return filterPairWide<kHighPassOn, 2>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
        return filterPair<kHighPassOn, 2>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    case 3:
        return filterPair<kHighPassOn, 3>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    case 4:
        if (wide)
            return filterPairWide<kHighPassOn, 4>(highPass, tilt, x0, x1, d0, d1, l0, l1, n);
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
    const bool wide = tarvesh::dsp::wideVectorsAvailable();
    if (h0.getSelection() == filters::CutoffSelection::Off)
        return filterPairWithTilt<false>(sections, wide, highPass, tilt, x0, x1, d0, d1, l0, l1, n);
    return filterPairWithTilt<true>(sections, wide, highPass, tilt, x0, x1, d0, d1, l0, l1, n);
}
} // namespace tarvesh::dunmeresaucebuscomp
