/*
 * Advances many VrelBallisticsWrapper stages through one block together, packing their first lanes
 * four to a vector. advance sends every signal that cannot be batched, or whose stage is listed
 * twice, through the stage's own processBlock one at a time. The rest fill groups of four. Each
 * Group copies in its stages' law constants and lane state (load), decides whether the quiet and
 * crest bookkeeping can be skipped for the block (planBlock), runs step once per sample, and
 * writes the state back (store). The template flags on step and the dispatchers compile out the
 * attack and release laws that no batched lane uses.
 */
#include "engine/VrelBallisticsLanes.h"

#include "dsp/filters/BiquadLanes.h"
#include "engine/VrelExactMath.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using Lanes = tarvesh::filters::BiquadLanes;
using Float4 = Lanes::Float4;
using Mask4 = Lanes::Mask4; ///< also the lanes' int32 counters
using Int4 = Lanes::Mask4;
using Stage = VrelBallisticsWrapper;
using LaneState = Stage::LaneState;
using Signal = VrelBallisticsLanes::Signal;

// Lanes per vector; a group holds at most this many stages.
constexpr int kWidth = 4;
constexpr int kMaxGroups = VrelBallisticsLanes::kMaxSignals / kWidth;

Float4 splat(float v) noexcept
{
    return Float4{ v, v, v, v };
}

Int4 splatInt(int v) noexcept
{
    return Int4{ v, v, v, v };
}

// Masks hold -1 or 0 per lane, so the blend takes each lane whole from a or b, bit pattern and NaN
// included.
Float4 select(Mask4 m, Float4 a, Float4 b) noexcept
{
    return std::bit_cast<Float4>((m & std::bit_cast<Mask4>(a)) | (~m & std::bit_cast<Mask4>(b)));
}

Int4 selectInt(Mask4 m, Int4 a, Int4 b) noexcept
{
    return (m & a) | (~m & b);
}

// Bit k is set when lane k's mask is true, so 0xf means all four lanes and 0 means none.
int bitsOf(Mask4 m) noexcept
{
    return _mm_movemask_ps(std::bit_cast<__m128>(m));
}

/// std::min(a, b): b when b < a, else a. minps(x, y) is x < y ? x : y, so one instruction gives
/// it, NaN and signed zeros included.
Float4 minOf(Float4 a, Float4 b) noexcept
{
    return std::bit_cast<Float4>(_mm_min_ps(std::bit_cast<__m128>(b), std::bit_cast<__m128>(a)));
}

/// std::max(a, b) as libstdc++ computes it: b when a < b, else a; maxps(x, y) is x > y ? x : y.
Float4 maxOf(Float4 a, Float4 b) noexcept
{
    return std::bit_cast<Float4>(_mm_max_ps(std::bit_cast<__m128>(b), std::bit_cast<__m128>(a)));
}

/// std::clamp(v, lo, hi) as libstdc++ computes it: min(max(v, lo), hi).
Float4 clampOf(Float4 v, Float4 lo, Float4 hi) noexcept
{
    return minOf(maxOf(v, lo), hi);
}

Float4 fabsOf(Float4 v) noexcept
{
    // Clearing the sign bit turns -0 into +0 and keeps a NaN a NaN.
    return std::bit_cast<Float4>(std::bit_cast<Mask4>(v) & splatInt(0x7fffffff));
}

/// Stage::sanitizeStaticGainReduction of each lane.
Float4 sanitizeGain(Float4 g) noexcept
{
    // Keeps g only where it is finite and negative, and gives 0 elsewhere. Example: -6 stays -6,
    // while +3 or NaN becomes 0.
    return Lanes::keep(Lanes::isFinite(g) & (g < splat(0.0f)), g);
}

/// The stage's level clamp: -1000..1000, 0 when not finite.
Float4 clampLevel(Float4 levelDb) noexcept
{
    return Lanes::keep(Lanes::isFinite(levelDb), clampOf(levelDb, splat(-1000.0f), splat(1000.0f)));
}

/// The stage's one-pole step: (1 - a) x target + a x state.
Float4 follow(Float4 state, Float4 target, Float4 alpha) noexcept
{
    // An alpha near 1 follows slowly. Example: state -10, target 0, alpha 0.9 gives -9.
    return (splat(1.0f) - alpha) * target + alpha * state;
}

/// The stage's 50 ms step of an automatic time law (see autoLawStep in the stage).
Float4 autoLawStep(Float4 previous, Float4 candidate, Float4 k, float lo, float hi, float fallback) noexcept
{
    // Works like this: a non-finite previous value restarts at lo, and an out-of-range one is
    // clamped. The result is then blended toward the candidate by k, and a non-finite result takes
    // the fallback. Example: previous NaN, lo 0.1, candidate 30, k 0.5 gives 0.5·30 + 0.5·0.1 =
    // 15.05.
    const Float4 low = splat(lo);
    const Float4 high = splat(hi);
    // A value inside low..high is its own clamp: the clamps run only when a lane is outside.
    const Mask4 previousInside = (previous >= low) & (previous <= high);
    Float4 from = previous;
    // The branch only skips work: for an inside value the full select would return the value
    // itself.
    if (bitsOf(~previousInside) != 0) [[unlikely]]
        from = select(previousInside, previous, select(Lanes::isFinite(previous), clampOf(previous, low, high), low));
    const Float4 next = (splat(1.0f) - k) * candidate + k * from;
    const Mask4 nextInside = (next >= low) & (next <= high);
    if (bitsOf(~nextInside) == 0) [[likely]]
        return next;
    return select(nextInside, next, select(Lanes::isFinite(next), clampOf(next, low, high), splat(fallback)));
}

/// Stage::alphaFromSeconds's rate: the rate when usable, else its stand-in.
Float4 usableRate(Float4 rate) noexcept
{
    // A rate that is not finite, or not above 0, is replaced by Stage::kFallbackRate.
    return select(Lanes::isFinite(rate) & (rate > splat(0.0f)), rate, splat(Stage::kFallbackRate));
}

/// alphaFromSeconds for lanes whose times are all usable (finite, above 0) and a usable rate:
/// the same operations without the stand-in selects, so the times' check can run beside it.
Float4 alphaFromUsableSeconds(Mask4 wanted, Float4 seconds, Float4 usable) noexcept
{
    // The exp argument is -1 / (rate × seconds), and unwanted lanes get 0, so their exp is 1.
    // Example: 48000 Hz and 0.01 s give x = -1/480, so alpha ≈ 0.99792.
    const Float4 x = Lanes::keep(wanted, splat(-1.0f) / (usable * seconds));
    const Float4 alpha = std::bit_cast<Float4>(VrelExactMath::expFloat4(std::bit_cast<__m128>(x)));
    // min(alpha, largest) where finite, else 0: the test of alpha beside the min.
    return Lanes::keep(Lanes::isFinite(alpha), minOf(alpha, splat(Stage::kLargestAlpha)));
}

/// Stage::alphaFromSeconds(seconds, rate) in the lanes of `wanted` (libm's exp bit for bit), 1 in
/// the others a harmless value (their exp argument is 0, so they never need libm).
Float4 alphaFromSeconds(Mask4 wanted, Float4 seconds, Float4 rate) noexcept
{
    // A time that is not finite, or not above 0, is replaced by Stage::kFallbackSeconds before the
    // exp.
    const Float4 s =
        select(Lanes::isFinite(seconds) & (seconds > splat(0.0f)), seconds, splat(Stage::kFallbackSeconds));
    return alphaFromUsableSeconds(wanted, s, usableRate(rate));
}

/// Stage::deepAttackStage(g, y) == 1 in each lane.
Mask4 firstDeepStage(Float4 g, Float4 y) noexcept
{
    // The first-stage depth is 0.35 × the reduction g, capped at 7.25. The stage applies while the
    // current reduction -y is still smaller. Example: g = -20 gives depth 7, so y = -3 is in the
    // first stage and y = -8 is not.
    const Float4 firstStageDepth = minOf(splat(-0.35f) * g, splat(7.25f));
    return firstStageDepth > -y;
}

Float4 gather(const std::array<const float*, kWidth>& p, int i) noexcept
{
    // Reads sample i of the four lanes' arrays. Spare lanes point at lane 0's arrays, so they read
    // lane 0's samples.
    return Float4{ p[0][i], p[1][i], p[2][i], p[3][i] };
}

void scatter(const std::array<float*, kWidth>& p, int i, Float4 v) noexcept
{
    p[0][i] = v[0];
    p[1][i] = v[1];
    p[2][i] = v[2];
    p[3][i] = v[3];
}

/// Four stages' first lanes in vector lanes. A group with fewer stages repeats its first one
/// in the spare lanes: a repeated lane computes exactly what its original computes, so writing
/// its (equal) outputs to the original's arrays changes nothing, and its state is never stored.
struct Group
{
    // Number of real stages, 1..4. Lanes from count up to 3 mirror lane 0.
    int count = 0;
    std::array<Stage*, kWidth> stage{};
    std::array<const float*, kWidth> staticGainIn{}, detectorIn{}, referenceIn{}, peakLevelIn{}, peakGainIn{};
    std::array<float*, kWidth> gainOut{}, attackOut{}, releaseOut{};

    // Codes.
    Mask4 autoAttack{}, autoRelease{}, release0{}, release2{}, release3{}, attack0{}, attackUpTo3{}, attackUpTo4{},
        punchyPair{}, punches{};
    // Constants of the rate and codes.
    Float4 rate{}, alphaRate{}, fixedAttackAlpha{}, fixedAttackMs{}, fixedReleaseAlpha{}, fixedReleaseS{}, alphaAttackFast{},
        alpha50ms{}, alpha520ms{}, alpha15ms{}, alpha150ms{}, alpha50msB{}, alpha7200ms{}, alpha35ms{}, alphaInstant{},
        alpha200ms{}, alpha100ms{}, deepAttackAlpha{}, deepAttackTraceMs{}, deepSlowAttackAlpha{},
        deepSlowAttackTraceMs{}, alphaPunchAttack{}, alphaPunchDecay{}, alphaRecovery{}, punchDepth{}, punchLimit{},
        outScale{}, outTrim{}, fastEnvRiseAlpha{}, releaseFactorLow{}, releaseFactorSpan{}, recoveryDepth{},
        recoveryHeavySpan{}, recoveryWindowF{};
    // Per-lane sample counts, kept as int32 lanes so comparisons yield masks directly.
    Int4 deepHoldWindow{}, crestWindow{}, recoveryWindow{}, punchWindow{};
    // Whether any lane has these fixed release codes (other: 1, 2, 4 or 5).
    bool anyRelease0 = false, anyRelease2 = false, anyRelease3 = false, anyReleaseOther = false;

    // Lane state.
    std::array<float, kWidth> laneRate{};
    // Kept in double, one scalar per lane. Only the stage's own accumulateCrest updates it.
    std::array<double, kWidth> crestSumSquares{};
    Float4 autoSmoothCoeff{}, autoAttackMs{}, autoReleaseS{}, gainDb{}, slowGainDb{}, releaseBaseS{}, fastEnvDb{},
        shapeEnvDb{}, punchFloorDb{}, peakEnvDb{}, peakEnvSlowDb{}, crestPeak{}, recoveryGainDb{}, envDb{},
        lastOutputDb{}, attackMemoSeconds{}, attackMemoAlpha{}, releaseMemoSeconds{}, releaseMemoAlpha{};
    // Per-lane counters, stored as int32 so they take part in mask selects.
    Int4 deepHoldSamples{}, punchSamples{}, crestCount{}, quietSamples{}, recoverySamples{};
    /// True for a block in which no lane can meet a quiet sample, start or end a quiet stretch,
    /// count into its crest window or glide back from one (see planBlock).
    bool quietFree = false;
    /// True for a block that starts with every lane's slow gain primed (it then stays primed).
    bool allSlowGainsPrimed = false;
    // Per-lane flags as -1/0 masks; transfer converts them to and from the stage's bools.
    Mask4 slowGainPrimed{}, punchArmed{}, deepAttackActive{}, lowCrestSignal{}, lowCrestProgram{}, mediumCrestProgram{},
        highCrestProgram{}, heavyReductionSeen{}, recoveryActive{}, recoveryUsesHeavy{};

    void load(const Signal* signals, int signalCount) noexcept
    {
        // Lanes at or past count reload signal 0, so a spare lane starts with lane 0's constants,
        // state and array pointers.
        count = signalCount;
        for (int k = 0; k < kWidth; ++k)
        {
            const Signal& s = signals[k < count ? k : 0];
            const auto at = static_cast<std::size_t>(k);
            stage[at] = s.stage;
            staticGainIn[at] = s.staticGainDb;
            detectorIn[at] = s.detectorLevelDb;
            referenceIn[at] = s.referenceLevelDb;
            peakLevelIn[at] = s.peakLevelDb;
            peakGainIn[at] = s.peakGainDb;
            gainOut[at] = s.gainDb;
            attackOut[at] = s.attackTraceMs;
            releaseOut[at] = s.releaseTraceS;
            loadConstants(k, *s.stage);
            setLane(k, s.stage->laneState[0]);
        }
        // Computed after the loop, once every lane's rate is in place. It is the usable rate that
        // the fast path of refreshMemo relies on.
        alphaRate = usableRate(rate);
    }

    void store() noexcept
    {
        // Only the real lanes are written back, each into its stage's laneState[0].
        for (int k = 0; k < count; ++k)
            stage[static_cast<std::size_t>(k)]->laneState[0] = laneAt(k);
    }

    void loadConstants(int k, const Stage& st) noexcept
    {
        // Boolean codes become -1/0 lane masks. The any* flags are ORed over all four lanes; a
        // spare lane repeats lane 0's codes and adds none.
        const Stage::LawConstants c = st.lawConstants();
        autoAttack[k] = c.autoAttack ? -1 : 0;
        autoRelease[k] = c.autoRelease ? -1 : 0;
        release0[k] = c.release == 0 ? -1 : 0;
        release2[k] = c.release == 2 ? -1 : 0;
        release3[k] = c.release == 3 ? -1 : 0;
        anyRelease0 = anyRelease0 || c.release == 0;
        anyRelease2 = anyRelease2 || c.release == 2;
        anyRelease3 = anyRelease3 || c.release == 3;
        // Code 2 counts here too, because its factor is built on the same low..high interpolation
        // and then scaled (see step).
        anyReleaseOther = anyReleaseOther || (!c.autoRelease && c.release != 0 && c.release != 3);
        attack0[k] = c.attack == 0 ? -1 : 0;
        attackUpTo3[k] = c.attack <= 3 ? -1 : 0;
        attackUpTo4[k] = c.attack <= 4 ? -1 : 0;
        punchyPair[k] = c.punchyPair ? -1 : 0;
        punches[k] = c.punchDepth > 0.0f ? -1 : 0;
        rate[k] = c.rate;
        fixedAttackAlpha[k] = st.fixedAttackAlpha;
        fixedAttackMs[k] = c.fixedAttackMs;
        fixedReleaseAlpha[k] = st.fixedReleaseAlpha;
        fixedReleaseS[k] = c.fixedReleaseS;
        alphaAttackFast[k] = st.alphaAttackFast;
        alpha50ms[k] = st.alpha50ms;
        alpha520ms[k] = st.alpha520ms;
        alpha15ms[k] = st.alpha15ms;
        alpha150ms[k] = st.alpha150ms;
        alpha50msB[k] = st.alpha50msB;
        alpha7200ms[k] = st.alpha7200ms;
        alpha35ms[k] = st.alpha35ms;
        alphaInstant[k] = st.alphaInstant;
        alpha200ms[k] = st.alpha200ms;
        alpha100ms[k] = st.alpha100ms;
        deepAttackAlpha[k] = st.deepAttackAlpha;
        deepAttackTraceMs[k] = st.deepAttackTraceMs;
        deepSlowAttackAlpha[k] = st.deepSlowAttackAlpha;
        deepSlowAttackTraceMs[k] = st.deepSlowAttackTraceMs;
        alphaPunchAttack[k] = st.alphaPunchAttack;
        alphaPunchDecay[k] = st.alphaPunchDecay;
        alphaRecovery[k] = st.alphaRecovery;
        punchDepth[k] = c.punchDepth;
        punchLimit[k] = c.punchLimit;
        outScale[k] = c.outScale;
        outTrim[k] = c.outTrim;
        fastEnvRiseAlpha[k] = c.fastEnvRiseAlpha;
        releaseFactorLow[k] = c.releaseFactorLow;
        // The span is stored so step computes low + t × span.
        releaseFactorSpan[k] = c.releaseFactorHigh - c.releaseFactorLow;
        recoveryDepth[k] = c.recoveryDepth;
        // Measured from 0.798 so the heavy recovery's lower factor runs from 0.798 at p = 0 to
        // recoveryHeavyFloor at p = 1.
        recoveryHeavySpan[k] = c.recoveryHeavyFloor - 0.798f;
        recoveryWindowF[k] = static_cast<float>(c.recoveryWindow);
        deepHoldWindow[k] = c.deepHoldWindow;
        crestWindow[k] = c.crestWindow;
        recoveryWindow[k] = c.recoveryWindow;
        punchWindow[k] = st.punchWindowSamples;
    }

    /// Copies lane k's state between the vectors and a LaneState: out of the vectors when kOut,
    /// into them otherwise.
    template <bool kOut>
    void transfer(int k, LaneState& s) noexcept
    {
        // Three cases depending on the field's type. If the vector argument already has the
        // field's type (laneRate and crestSumSquares are passed per element), it is copied whole.
        // A bool maps to lane k's -1/0 mask. Any other float or int maps to lane k.
        const auto move = [k](auto& field, auto& lanes)
        {
            using Field = std::remove_reference_t<decltype(field)>;
            using Lanes4 = std::remove_reference_t<decltype(lanes)>;
            if constexpr (std::is_same_v<Lanes4, Field>)
            {
                if constexpr (kOut)
                    field = lanes;
                else
                    lanes = field;
            }
            else if constexpr (std::is_same_v<Field, bool>)
            {
                if constexpr (kOut)
                    field = lanes[k] != 0;
                else
                    lanes[k] = field ? -1 : 0;
            }
            else
            {
                if constexpr (kOut)
                    field = lanes[k];
                else
                    lanes[k] = field;
            }
        };
        move(s.laneRate, laneRate[static_cast<std::size_t>(k)]);
        move(s.autoSmoothCoeff, autoSmoothCoeff);
        move(s.autoAttackMs, autoAttackMs);
        move(s.autoReleaseS, autoReleaseS);
        move(s.gainDb, gainDb);
        move(s.deepHoldSamples, deepHoldSamples);
        move(s.slowGainDb, slowGainDb);
        move(s.slowGainPrimed, slowGainPrimed);
        move(s.releaseBaseS, releaseBaseS);
        move(s.fastEnvDb, fastEnvDb);
        move(s.shapeEnvDb, shapeEnvDb);
        move(s.punchFloorDb, punchFloorDb);
        move(s.peakEnvDb, peakEnvDb);
        move(s.peakEnvSlowDb, peakEnvSlowDb);
        move(s.punchSamples, punchSamples);
        move(s.punchArmed, punchArmed);
        move(s.crestSumSquares, crestSumSquares[static_cast<std::size_t>(k)]);
        move(s.crestPeak, crestPeak);
        move(s.crestCount, crestCount);
        move(s.recoveryGainDb, recoveryGainDb);
        move(s.envDb, envDb);
        move(s.lastOutputDb, lastOutputDb);
        move(s.quietSamples, quietSamples);
        move(s.recoverySamples, recoverySamples);
        move(s.deepAttackActive, deepAttackActive);
        move(s.lowCrestSignal, lowCrestSignal);
        move(s.lowCrestProgram, lowCrestProgram);
        move(s.mediumCrestProgram, mediumCrestProgram);
        move(s.highCrestProgram, highCrestProgram);
        move(s.heavyReductionSeen, heavyReductionSeen);
        move(s.recoveryActive, recoveryActive);
        move(s.recoveryUsesHeavy, recoveryUsesHeavy);
        move(s.autoAttackAlpha.seconds, attackMemoSeconds);
        move(s.autoAttackAlpha.alpha, attackMemoAlpha);
        move(s.releaseAlpha.seconds, releaseMemoSeconds);
        move(s.releaseAlpha.alpha, releaseMemoAlpha);
    }

    LaneState laneAt(int k) noexcept
    {
        LaneState s;
        transfer<true>(k, s);
        return s;
    }

    void setLane(int k, LaneState s) noexcept
    {
        transfer<false>(k, s);
    }

    /// Decides quietFree for the next n samples: every lane outside a quiet stretch with its
    /// crest window complete and no recovery glide, and no peak level below -80 dB in the block
    /// (a NaN level is not quiet, as in step).
    void planBlock(int n) noexcept
    {
        // A lane is settled when it has no quiet run in progress, its crest window is full and no
        // recovery glide is active. All four must be settled before the peak arrays are scanned.
        const Mask4 settled = (quietSamples == splatInt(0)) & (crestCount >= crestWindow) & ~recoveryActive;
        quietFree = bitsOf(settled) == 0xf;
        // Priming only ever sets bits (slowGainPrimed | fixedA), so a group primed at the block
        // start stays primed through it.
        allSlowGainsPrimed = bitsOf(slowGainPrimed) == 0xf;
        // Only real lanes are scanned, since spare lanes read lane 0's array. The loop stops at
        // the first quiet lane.
        for (int k = 0; k < count && quietFree; ++k)
        {
            const float* peak = peakLevelIn[static_cast<std::size_t>(k)];
            const __m128 quietBelow = _mm_set1_ps(-80.0f);
            __m128 anyQuiet = _mm_setzero_ps();
            int i = 0;
            // Four peaks at a time with unaligned loads, then the remainder one value at a time in
            // the low element. An ordered less-than is false for NaN, so a NaN peak never counts
            // as quiet.
            for (; i + kWidth <= n; i += kWidth)
                anyQuiet = _mm_or_ps(anyQuiet, _mm_cmplt_ps(_mm_loadu_ps(peak + i), quietBelow));
            for (; i < n; ++i)
                anyQuiet = _mm_or_ps(anyQuiet, _mm_cmplt_ss(_mm_load_ss(peak + i), quietBelow));
            quietFree = _mm_movemask_ps(anyQuiet) == 0;
        }
    }

    /// Stage::AlphaMemo::get of the lanes of `need` for `newSeconds`, all four at once.
    void refreshMemo(Mask4 need, Float4 newSeconds, Float4& seconds, Float4& alpha) const noexcept
    {
        // Times are nearly always usable: checked beside the exp, not before it.
        const Mask4 unusable = ~(Lanes::isFinite(newSeconds) & (newSeconds > splat(0.0f)));
        // The fast path needs every needed lane's time to be usable; alphaRate was precomputed in
        // load. Lanes outside need keep their memoized seconds and alpha.
        const Float4 fresh = bitsOf(need & unusable) == 0 ? alphaFromUsableSeconds(need, newSeconds, alphaRate)
                                                          : alphaFromSeconds(need, newSeconds, rate);
        alpha = select(need, fresh, alpha);
        seconds = select(need, newSeconds, seconds);
    }

    /// The lanes of `need` count one peak sample into their crest window with the stage's own
    /// code; spare lanes copy the first lane.
    [[gnu::noinline]] void accumulateCrest(int need, Float4 peakDb) noexcept
    {
        // Rare path: each counting lane goes through a LaneState copy so the stage's scalar crest
        // code (double sums included) updates it. Spare lanes are then recopied from lane 0 so
        // they keep mirroring it.
        for (int k = 0; k < count; ++k)
        {
            if ((need & (1 << k)) == 0)
                continue;
            LaneState s = laneAt(k);
            stage[static_cast<std::size_t>(k)]->accumulateCrest(s, peakDb[k]);
            setLane(k, s);
        }
        for (int k = count; k < kWidth; ++k)
            setLane(k, laneAt(0));
    }

    /// One sample of every lane. kAuto* / kFixed*: whether any lane of the batch has an
    /// automatic or a fixed attack or release code (the laws nobody uses are not computed).
    template <bool kAutoA, bool kFixedA, bool kAutoR, bool kFixedR>
    void step(int i) noexcept
    {
        const Float4 one = splat(1.0f);
        const Mask4 allLanes = splatInt(-1);
        const Mask4 noLane = splatInt(0);
        // With only one kind of attack law in the batch, the mask is a constant, so the selects
        // between laws collapse.
        const Mask4 autoA = kAutoA ? (kFixedA ? autoAttack : allLanes) : noLane;
        const Mask4 fixedA = ~autoA;
        const Mask4 autoR = kAutoR ? (kFixedR ? autoRelease : allLanes) : noLane;
        const Float4 y = gainDb;
        const Float4 g = sanitizeGain(gather(staticGainIn, i));
        // At or above -12 dB of static reduction the deep attack is off; below it, the two-stage
        // deep attack can run.
        const Mask4 gHigh = g >= splat(-12.0f);
        // Below -12 dB the deep attack's stages matter; above, every mask built on them is empty.
        const bool anyDeep = bitsOf(~gHigh) != 0;
        const Mask4 firstStage = anyDeep ? firstDeepStage(g, y) : noLane;

        // Attack coefficient and trace: the automatic law.
        Float4 aA{};
        Float4 TA{};
        if constexpr (kAutoA)
        {
            // d is the detector's excess over the reference. Below 0 the candidate is 30 ms. From
            // 0 to 18 it falls linearly, e.g. d = 9 gives 30 - 14.95 = 15.05 ms. Above 18, or for
            // a NaN d, the last constant is used.
            const Float4 d = clampLevel(gather(detectorIn, i)) - clampLevel(gather(referenceIn, i));
            const Float4 ramp = clampOf(splat(30.0f) - (d / splat(18.0f)) * splat(29.9f), splat(0.1f), splat(30.0f));
            const Float4 candidate =
                select(d < splat(0.0f), splat(30.0f), select(d <= splat(18.0f), ramp, splat(0.10000038f)));
            autoAttackMs =
                select(autoA, autoLawStep(autoAttackMs, candidate, autoSmoothCoeff, 0.1f, 30.0f, 30.0f), autoAttackMs);
            const Float4 seconds = autoAttackMs * splat(0.001f);
            // The exp runs only when an automatic lane's attack time actually changed since the
            // memo was filled.
            const Mask4 need = autoA & (seconds != attackMemoSeconds);
            if (bitsOf(need) != 0)
                refreshMemo(need, seconds, attackMemoSeconds, attackMemoAlpha);
            aA = attackMemoAlpha;
            TA = autoAttackMs;
        }

        // The fixed codes: slow gain, sudden steps and the two-stage deep attack.
        Mask4 suddenStep{};
        if constexpr (kFixedA)
        {
            // The slow gain follows g through a 200 ms one-pole. A lane that has never been primed
            // takes g directly on its first fixed-attack sample.
            const Float4 slowFollowed = slowGainDb * alpha200ms + (one - alpha200ms) * g;
            const Float4 slowNext = allSlowGainsPrimed ? slowFollowed : select(slowGainPrimed, slowFollowed, g);
            slowGainDb = select(fixedA, slowNext, slowGainDb);
            slowGainPrimed = slowGainPrimed | fixedA;
            // A sudden step means the slow gain lies more than 4.5 dB above g. Example: slow -2 dB
            // with g -8 dB gives 6 > 4.5.
            suddenStep = (slowGainDb - g) > splat(4.5f);
            const Mask4 stepAttack = gHigh & suddenStep;
            Float4 fixedAlpha = select(stepAttack, alpha100ms, fixedAttackAlpha);
            Float4 fixedTrace = select(stepAttack, splat(100.0f), fixedAttackMs);
            // A fixed-attack lane whose reduction is at or above -12 dB leaves any deep attack.
            deepAttackActive = deepAttackActive & ~(fixedA & gHigh);
            if (anyDeep)
            {
                // The first stage applies while its depth is not yet reached. The second starts on
                // a sudden step once past that depth. Either start reloads the hold counter.
                const Mask4 deepFirst = ~gHigh & firstStage;
                const Mask4 deepSecond = ~gHigh & ~firstStage & suddenStep;
                const Mask4 deepStarts = fixedA & (deepFirst | deepSecond);
                deepAttackActive = deepAttackActive | deepStarts;
                deepHoldSamples = selectInt(deepStarts, deepHoldWindow, deepHoldSamples);
                fixedAlpha = select(deepFirst, deepAttackAlpha, select(deepSecond, deepSlowAttackAlpha, fixedAlpha));
                fixedTrace =
                    select(deepFirst, deepAttackTraceMs, select(deepSecond, deepSlowAttackTraceMs, fixedTrace));
            }
            // Automatic-attack lanes keep the automatic alpha and trace; only fixed lanes take
            // these.
            aA = select(autoA, aA, fixedAlpha);
            TA = select(autoA, TA, fixedTrace);
        }

        // Release time: the automatic law.
        Float4 autoTR{};
        if constexpr (kAutoR)
        {
            // The candidate release time is 1.2 s beyond 20 dB of gain and 0.1 + 1.1 × |y|/20
            // below that, e.g. y = -10 gives 0.65 s. A non-finite y takes 0.1.
            const Float4 magnitude = fabsOf(y);
            // y beyond -1000..1000 has a magnitude above 20 too: the stage's three tests are this one.
            const Mask4 deep = magnitude > splat(20.0f);
            const Float4 ramp =
                clampOf((magnitude / splat(20.0f)) * splat(1.1f) + splat(0.1f), splat(0.1f), splat(1.2f));
            const Float4 candidate = select(Lanes::isFinite(y), select(deep, splat(1.2f), ramp), splat(0.1f));
            autoReleaseS =
                select(autoR, autoLawStep(autoReleaseS, candidate, autoSmoothCoeff, 0.1f, 1.2f, 0.1f), autoReleaseS);
            // Releasing means the target lies more than 0.05 dB above the current gain.
            const Mask4 releasing = g > y + splat(0.05f);
            // While releasing toward a target above -0.5 dB, the base time shrinks or grows.
            // Example: base 0.5 s at y = -3 gives 0.5·0.89·4 = 1.78 s; at y = -2 that is ×1.12 ≈
            // 1.99 s.
            const Float4 shortened =
                (releaseBaseS * splat(0.89f)) * select(y >= splat(-15.0f), splat(4.0f), splat(0.08f));
            const Float4 nearEnd = select(y > splat(-2.75f), shortened * splat(1.12f), shortened);
            const Float4 releasingTR = select(g > splat(-0.5f), nearEnd, releaseBaseS);
            const Float4 holdingTR = autoReleaseS * splat(0.327f);
            autoTR = select(releasing, releasingTR, holdingTR);
            // The base is refreshed only while an automatic lane is not releasing, so a release
            // keeps the base it started with.
            releaseBaseS = select(autoR & ~releasing, holdingTR, releaseBaseS);
        }

        // Loudness, quiet passages and the recovery window.
        const Float4 peakDb = gather(peakLevelIn, i);
        const Mask4 loud = peakDb > splat(-35.0f);
        const Float4 gAlt = sanitizeGain(gather(peakGainIn, i));
        // The alternate envelope rises toward gAlt with the 50 ms alpha and falls with the fast
        // attack alpha.
        envDb = follow(envDb, gAlt, select(envDb <= gAlt, alpha50ms, alphaAttackFast));
        const Mask4 quiet = peakDb < splat(-80.0f);
        // planBlock only sets quietFree when every count is 0 and no peak in the block is quiet,
        // so skipping the branch leaves all counters as they were.
        if (quietFree)
        {
            // Nobody quiet, nobody counting quiet samples: nothing changes.
        }
        else if (bitsOf(quiet) != 0)
        {
            // Quiet samples count up to at most crestWindow. The sample that reaches the window
            // arms the recovery counter.
            const Int4 counted = quietSamples + splatInt(1);
            const Int4 limited = selectInt(crestWindow < counted, crestWindow, counted);
            recoverySamples = selectInt(quiet & (limited == crestWindow), recoveryWindow, recoverySamples);
            // A lane that leaves a quiet run which filled the window starts its glide from the
            // last output. Only release-code-3 lanes mark the glide active.
            const Mask4 resumes = ~quiet & (quietSamples >= crestWindow);
            if (bitsOf(resumes) != 0) [[unlikely]]
            {
                recoveryGainDb = select(resumes, lastOutputDb, recoveryGainDb);
                recoveryActive = selectInt(resumes, release3, recoveryActive);
                recoveryUsesHeavy = selectInt(resumes, heavyReductionSeen, recoveryUsesHeavy);
                recoverySamples = selectInt(resumes, recoveryWindow, recoverySamples);
            }
            // Lanes that are not quiet this sample drop back to a count of 0.
            quietSamples = quiet & limited;
        }
        else
        {
            // Nobody quiet: only a lane leaving a quiet stretch has work.
            const Mask4 resumes = quietSamples >= crestWindow;
            if (bitsOf(resumes) != 0) [[unlikely]]
            {
                recoveryGainDb = select(resumes, lastOutputDb, recoveryGainDb);
                recoveryActive = selectInt(resumes, release3, recoveryActive);
                recoveryUsesHeavy = selectInt(resumes, heavyReductionSeen, recoveryUsesHeavy);
                recoverySamples = selectInt(resumes, recoveryWindow, recoverySamples);
            }
            quietSamples = noLane;
        }

        // Program-dependent release of the fixed codes.
        Mask4 usesMemo = autoR;
        Float4 memoTR = autoTR;
        if constexpr (kFixedR)
        {
            // Fixed-release lanes use a program-dependent time only while releasing (g above y).
            // Otherwise they keep fixedReleaseS and fixedReleaseAlpha.
            const Mask4 programRelease = ~autoR & (g > y);
            if (bitsOf(programRelease) != 0)
            {
                const Float4 m = -y;
                Float4 factor{};
                if (anyReleaseOther)
                {
                    // Codes other than 0 and 3 interpolate from low to high as the reduction m
                    // goes from 5 to 20 dB; m = 12.5 gives t = 0.5. Code 2 multiplies by 180 on
                    // loud samples.
                    const Float4 t = clampOf((m - splat(5.0f)) / splat(15.0f), splat(0.0f), one);
                    const Float4 factorBase = releaseFactorLow + t * releaseFactorSpan;
                    factor = anyRelease2 ? select(release2 & loud, factorBase * splat(180.0f), factorBase) : factorBase;
                }
                if (anyRelease3)
                {
                    // Code 3 uses 1.76 down to 6 dB of reduction, rising to 2.56 at 18 dB. It is
                    // ×1.17 on a quiet sample once heavy reduction was seen.
                    const Float4 factor3Base = select(
                        y >= splat(-6.0f), splat(1.76f),
                        splat(1.76f) + splat(0.8f) * clampOf((m - splat(6.0f)) / splat(12.0f), splat(0.0f), one));
                    factor = select(
                        release3, select(quiet & heavyReductionSeen, factor3Base * splat(1.17f), factor3Base), factor);
                }
                if (anyRelease0)
                {
                    // Code 0 uses 4.2 down to 5 dB and 2.5 beyond 10 dB, linear between; 7.5 dB
                    // gives 4.2 - 1.7·0.5 = 3.35.
                    const Float4 factor0 = select(y >= splat(-5.0f), splat(4.2f),
                                                  select(y < splat(-10.0f), splat(2.5f),
                                                         splat(4.2f) - splat(1.7f) * (m - splat(5.0f)) / splat(5.0f)));
                    factor = select(release0, factor0, factor);
                }
                usesMemo = usesMemo | programRelease;
                memoTR = select(autoR, autoTR, fixedReleaseS * factor);
            }
        }
        {
            // Automatic and program-dependent lanes share one memo, refreshed only where the time
            // changed.
            const Mask4 need = usesMemo & (memoTR != releaseMemoSeconds);
            if (bitsOf(need) != 0)
                refreshMemo(need, memoTR, releaseMemoSeconds, releaseMemoAlpha);
        }
        const Float4 aR = select(usesMemo, releaseMemoAlpha, fixedReleaseAlpha);
        const Float4 TR = select(usesMemo, memoTR, fixedReleaseS);

        // Gain update.
        const Mask4 releases = y <= g;
        // y at or below g releases. Otherwise a lane attacks normally, unless it is a fixed lane
        // below -12 dB, past the first stage and inside an active deep attack; that lane takes the
        // slow deep path instead.
        const Mask4 attacks = ~releases & (autoA | gHigh | firstStage | ~deepAttackActive);
        const Mask4 slowDeep = ~releases & ~attacks;
        Float4 yNext = select(attacks, (one - aA) * g + aA * y, (one - aR) * g + aR * y);
        if constexpr (kFixedA)
        {
            if (bitsOf(slowDeep) != 0) [[unlikely]]
            {
                yNext = select(slowDeep, deepSlowAttackAlpha * y + (one - deepSlowAttackAlpha) * g, yNext);
                TA = select(slowDeep, deepSlowAttackTraceMs, TA);
            }
        }
        // Deep attack stays active only for lanes that took the slow deep path this sample.
        deepAttackActive = deepAttackActive & slowDeep;
        gainDb = yNext;
        // A true mask is -1: adding it counts a positive hold down by one.
        deepHoldSamples = deepHoldSamples + (deepHoldSamples > splatInt(0));
        // A hold counted down to 0 ends the deep attack.
        deepAttackActive = deepAttackActive & ~(deepHoldSamples == splatInt(0));

        // Envelopes.
        fastEnvDb = follow(fastEnvDb, g, select(fastEnvDb <= g, fastEnvRiseAlpha, alphaAttackFast));
        const Float4 shapeTarget = splat(0.85f) * fastEnvDb;
        const Mask4 gSoft = g > splat(-0.5f);
        {
            Float4 shapeAlpha = alpha50ms;
            if (anyRelease2)
            {
                const Float4 soft2 =
                    select(loud, alpha7200ms, select(shapeEnvDb >= splat(-6.0f), alpha50msB, alpha150ms));
                shapeAlpha = select(gSoft & release2, soft2, shapeAlpha);
            }
            if (anyRelease0)
            {
                const Float4 soft0 = select(shapeEnvDb >= splat(-6.0f), alpha35ms, alpha15ms);
                shapeAlpha = select(gSoft & release0, soft0, shapeAlpha);
            }
            // A falling shape target always uses the 520 ms alpha, overriding the code-specific
            // choices above.
            shapeAlpha = select(shapeTarget < shapeEnvDb, alpha520ms, shapeAlpha);
            shapeEnvDb = follow(shapeEnvDb, shapeTarget, shapeAlpha);
        }
        // The peak envelope rises with 50 ms and falls with alphaInstant. The slow one then
        // averages it over 200 ms.
        peakEnvDb = follow(peakEnvDb, g, select(peakEnvDb <= g, alpha50ms, alphaInstant));
        peakEnvSlowDb = peakEnvSlowDb * alpha200ms + (one - alpha200ms) * peakEnvDb;

        // Transient clamp.
        const Float4 dip = peakEnvSlowDb - peakEnvDb;
        // The clamp re-arms once the dip falls below 0.25 dB and fires when it exceeds 1 dB, so
        // one dip fires it once. Only lanes whose punch depth is positive can fire.
        punchArmed = punchArmed | (dip < splat(0.25f));
        const Mask4 fires = punchArmed & (dip > one) & punches;
        if (bitsOf(fires) != 0) [[unlikely]]
        {
            // Low-crest programs with the punchy pair hold for the deep hold window; others use
            // the punch window.
            punchSamples =
                selectInt(fires, selectInt(lowCrestProgram & punchyPair, deepHoldWindow, punchWindow), punchSamples);
            punchArmed = punchArmed & ~fires;
        }

        // Onset crest factor (every window complete and none cleared in a quiet-free block).
        if (!quietFree)
        {
            const Mask4 inWindow = quietSamples < crestWindow;
            // A lane counts while no full quiet run has built up and its window is unfilled. A
            // loud sample starts the count and later samples continue it.
            const Mask4 counts = inWindow & (crestCount < crestWindow) & ((crestCount > splatInt(0)) | loud);
            const int need = bitsOf(counts);
            if (need != 0) [[unlikely]]
                accumulateCrest(need, peakDb);
            const int cleared = bitsOf(~inWindow);
            // A quiet run that filled the window wipes the crest statistics, so the next onset is
            // measured afresh. The double sums are cleared per lane.
            if (cleared != 0) [[unlikely]]
            {
                for (int k = 0; k < kWidth; ++k)
                    if ((cleared & (1 << k)) != 0)
                        crestSumSquares[static_cast<std::size_t>(k)] = 0.0;
                crestCount = inWindow & crestCount;
                crestPeak = Lanes::keep(inWindow, crestPeak);
                lowCrestSignal = lowCrestSignal & inWindow;
                lowCrestProgram = lowCrestProgram & inWindow;
                mediumCrestProgram = mediumCrestProgram & inWindow;
                highCrestProgram = highCrestProgram & inWindow;
            }
        }

        // Punch floor.
        {
            const Mask4 idle = punchSamples < splatInt(1);
            const Float4 decayed = punchFloorDb * alphaPunchDecay;
            // Idle lanes decay multiplicatively toward 0; e.g. -4 dB with 0.99 gives -3.96.
            if (bitsOf(~idle) == 0) [[likely]]
            {
                punchFloorDb = decayed;
            }
            else
            {
                // Active lanes only follow the target downward, and they decay instead once the
                // reduction -yNext reaches punchLimit. Counters count down only in active lanes.
                const Float4 depth = select(lowCrestProgram & punchyPair, splat(0.76f), punchDepth);
                const Float4 floorTarget = peakEnvDb * depth;
                const Float4 followed = select(floorTarget < punchFloorDb,
                                               follow(punchFloorDb, floorTarget, alphaPunchAttack), punchFloorDb);
                punchFloorDb = select(idle, decayed, select(-yNext < punchLimit, followed, decayed));
                punchSamples = selectInt(idle, punchSamples, punchSamples - splatInt(1));
            }
        }

        // Output of the fixed attack codes: shaping, sudden-step limit and recovery glide.
        Float4 outDb = yNext;
        if constexpr (kFixedA)
        {
            Float4 threshold = splat(10.5f);
            Float4 span = splat(3.0f);
            if (anyRelease2)
            {
                const Mask4 softRelease = release2 & gSoft;
                threshold = select(softRelease, splat(8.0f), threshold);
                span = select(softRelease, splat(5.5f), span);
            }
            // t rises from 0 to 1 as the fast envelope's reduction goes from threshold to
            // threshold + span, then passes through a smoothstep. Example: fastEnv -12 with 10.5/3
            // gives t = 0.5 and weight 0.5, halfway to the shaped value.
            const Float4 t = clampOf((-fastEnvDb - threshold) / span, splat(0.0f), one);
            const Float4 shaped = minOf(shapeEnvDb, yNext);
            Float4 fixedOut = minOf(yNext + (shaped - yNext) * t * t * (splat(3.0f) - splat(2.0f) * t), punchFloorDb);
            const Mask4 stepLimited = gHigh & suddenStep;
            if (bitsOf(stepLimited) != 0) [[unlikely]]
                fixedOut = select(stepLimited, minOf(yNext, splat(0.58f) * fastEnvDb), fixedOut);

            const Mask4 recovering = fixedA & recoveryActive;
            if (!quietFree && bitsOf(recovering) != 0)
            {
                // p runs from 1 at the glide's start down to 0 as recoverySamples counts down. The
                // lower factor depends on the attack code and on whether heavy reduction was seen.
                const Float4 p =
                    clampOf(__builtin_convertvector(recoverySamples, Float4) / recoveryWindowF, splat(0.0f), one);
                const Float4 loLight = select(attack0, splat(0.853f) + splat(0.147f) * p,
                                              select(attackUpTo4, splat(0.848f), splat(0.833f) - splat(0.003f) * p));
                const Float4 loHeavy = select(attackUpTo3, splat(0.798f) + recoveryHeavySpan * p, splat(0.798f));
                const Float4 lo = select(recoveryUsesHeavy, loHeavy, loLight);
                const Float4 e = envDb;
                const Float4 ga = minOf(gAlt, e);
                const Float4 target = lo * (e + (ga - e) * recoveryDepth * p);
                recoverySamples = selectInt(recovering & (recoverySamples > splatInt(0)), recoverySamples - splatInt(1),
                                            recoverySamples);
                // The glide falls toward the target with alphaRecovery and rises with the attack
                // alpha.
                const Float4 glided =
                    follow(recoveryGainDb, target, select(target < recoveryGainDb, alphaRecovery, aA));
                recoveryGainDb = select(recovering, glided, recoveryGainDb);
                // The glide ends once its counter is done, the signal is not loud, it sits within
                // 0.05 dB of yNext and is at or below the target.
                const Mask4 ends = (recoverySamples == splatInt(0)) & ~loud &
                                   (fabsOf(recoveryGainDb - yNext) < splat(0.05f)) & (recoveryGainDb <= target);
                recoveryActive = recoveryActive & ~(recovering & ends);
                // The glide can only deepen the fixed output, never lift it.
                fixedOut = select(recovering, minOf(fixedOut, recoveryGainDb), fixedOut);
            }
            outDb = select(fixedA, fixedOut, yNext);
        }

        // Only the written gain is scaled by outScale × outTrim. lastOutputDb and the
        // heavy-reduction test use the unscaled value.
        scatter(gainOut, i, outDb * outScale * outTrim);
        lastOutputDb = outDb;
        // Once set in a lane, this flag stays set throughout this step loop.
        heavyReductionSeen = heavyReductionSeen | (outDb < splat(-8.0f));
        scatter(attackOut, i, TA);
        scatter(releaseOut, i, TR);
    }
};

template <int Groups, bool kAutoA, bool kFixedA, bool kAutoR, bool kFixedR>
void runGroups(std::array<Group, kMaxGroups>& groups, int n) noexcept
{
    // Samples run in the outer loop and groups in the inner one. Groups share no state, so each
    // group's lanes see their samples in order.
    for (int i = 0; i < n; ++i)
        for (std::size_t g = 0; g < Groups; ++g)
            groups[g].step<kAutoA, kFixedA, kAutoR, kFixedR>(i);
}

/// The instance for the release codes present.
template <int Groups, bool kAutoA, bool kFixedA>
void runForRelease(std::array<Group, kMaxGroups>& groups, int n, bool autoR, bool fixedR) noexcept
{
    // Every lane is automatic or fixed, so at least one flag is true and the last branch is
    // fixed-only.
    if (autoR && fixedR)
        runGroups<Groups, kAutoA, kFixedA, true, true>(groups, n);
    else if (autoR)
        runGroups<Groups, kAutoA, kFixedA, true, false>(groups, n);
    else
        runGroups<Groups, kAutoA, kFixedA, false, true>(groups, n);
}

/// The instance for the attack and release codes present.
template <int Groups>
void runFor(std::array<Group, kMaxGroups>& groups, int n, bool autoA, bool fixedA, bool autoR, bool fixedR) noexcept
{
    // Same choice for attack: at least one of autoA and fixedA is set.
    if (autoA && fixedA)
        runForRelease<Groups, true, true>(groups, n, autoR, fixedR);
    else if (autoA)
        runForRelease<Groups, true, false>(groups, n, autoR, fixedR);
    else
        runForRelease<Groups, false, true>(groups, n, autoR, fixedR);
}

/// True when processBlock would advance this signal's one-lane block.
bool batchable(const Signal& s, int n) noexcept
{
    // A signal qualifies when its stage is prepared, n is within 1..maxBlockSize and every input
    // and output array is present.
    return s.stage != nullptr && s.stage->isPrepared() && n >= 1 && n <= s.stage->maxBlockSize() &&
           s.staticGainDb != nullptr && s.detectorLevelDb != nullptr && s.referenceLevelDb != nullptr &&
           s.peakLevelDb != nullptr && s.peakGainDb != nullptr && s.gainDb != nullptr && s.attackTraceMs != nullptr &&
           s.releaseTraceS != nullptr;
}

void advanceAlone(const Signal& s, int n) noexcept
{
    // Runs the signal as a one-channel block with the Advance policy, so it moves forward by
    // itself.
    if (s.stage == nullptr)
        return;
    const float* staticIn[1] = { s.staticGainDb };
    const float* detectorIn[1] = { s.detectorLevelDb };
    const float* referenceIn[1] = { s.referenceLevelDb };
    const float* peakLevelIn[1] = { s.peakLevelDb };
    const float* peakGainIn[1] = { s.peakGainDb };
    float* gainOut[1] = { s.gainDb };
    float* attackOut[1] = { s.attackTraceMs };
    float* releaseOut[1] = { s.releaseTraceS };
    // A missing optional array is absent from the block, as processBlock's callers give it.
    s.stage->processBlock({ staticIn, detectorIn, referenceIn, 1, s.peakLevelDb != nullptr ? peakLevelIn : nullptr,
                            s.peakGainDb != nullptr ? peakGainIn : nullptr },
                          { gainOut, s.attackTraceMs != nullptr ? attackOut : nullptr,
                            s.releaseTraceS != nullptr ? releaseOut : nullptr, 1 },
                          n, Stage::AdvancePolicy::Advance);
}
} // namespace

__m128 VrelBallisticsLanes::alphaFromSeconds4(__m128 seconds, __m128 rate) noexcept
{
    // Every lane is wanted, so each lane gets a full alpha.
    return std::bit_cast<__m128>(
        alphaFromSeconds(splatInt(-1), std::bit_cast<Float4>(seconds), std::bit_cast<Float4>(rate)));
}

void VrelBallisticsLanes::advance(const Signal* signals, int count, int n) noexcept
{
    // Counts are clamped to 0..kMaxSignals, so batch can never overflow.
    count = std::clamp(count, 0, kMaxSignals);
    if (signals == nullptr || count == 0)
        return;

    // Stages the batch takes; the others (and every stage listed twice) go alone, in order.
    std::array<Signal, kMaxSignals> batch{};
    int batched = 0;
    for (int k = 0; k < count; ++k)
    {
        // A stage appearing twice would be loaded into two lanes, and the later store would
        // overwrite the earlier one. Such stages advance alone, once per listing, in list order.
        bool listedTwice = false;
        for (int j = 0; j < count; ++j)
            listedTwice = listedTwice || (j != k && signals[j].stage == signals[k].stage);
        if (!listedTwice && batchable(signals[k], n))
            batch[static_cast<std::size_t>(batched++)] = signals[k];
        else
            advanceAlone(signals[k], n);
    }
    if (batched == 0)
        return;

    std::array<Group, kMaxGroups> groups{};
    // Ceiling division, e.g. 5 batched signals give 2 groups: one of 4 and one of 1 with 3
    // mirrored spare lanes.
    const int groupCount = (batched + kWidth - 1) / kWidth;
    for (int g = 0; g < groupCount; ++g)
    {
        groups[static_cast<std::size_t>(g)].load(batch.data() + kWidth * g, std::min(kWidth, batched - kWidth * g));
        groups[static_cast<std::size_t>(g)].planBlock(n);
    }
    // Each flag is set when some lane in any group uses that law, spare lanes included (they
    // repeat lane 0's codes).
    bool autoA = false, fixedA = false, autoR = false, fixedR = false;
    for (int g = 0; g < groupCount; ++g)
    {
        const Group& group = groups[static_cast<std::size_t>(g)];
        for (int k = 0; k < kWidth; ++k)
        {
            autoA = autoA || group.autoAttack[k] != 0;
            fixedA = fixedA || group.autoAttack[k] == 0;
            autoR = autoR || group.autoRelease[k] != 0;
            fixedR = fixedR || group.autoRelease[k] == 0;
        }
    }
    if (groupCount == 1)
        runFor<1>(groups, n, autoA, fixedA, autoR, fixedR);
    else
        runFor<2>(groups, n, autoA, fixedA, autoR, fixedR);
    // State goes back to the stages only after all n samples, so the stages see the batch's state
    // once per block.
    for (int g = 0; g < groupCount; ++g)
        groups[static_cast<std::size_t>(g)].store();
}
} // namespace tarvesh::dunmeresaucebuscomp
