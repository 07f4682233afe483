/*
 * Implements one stage of gain-reduction ballistics with up to kMaxLanes independent lanes. The
 * constructor and prepare derive rate-dependent coefficients first, because recomputeFixedAlphas
 * builds the cached LawConstants from them and stamps them with a fresh constantsId. setParams and
 * reset recompute that code-dependent part. processBlock validates the block and then, lane by
 * lane, either holds the last gain or runs advanceLaneAs. advanceLaneAs copies the lane state,
 * walks a per-sample chain (attack and release choice, quiet tracking, envelopes, transient clamp,
 * onset crest, punch floor, output shaping and recovery) and writes the state back. The observe
 * functions move the quiet and recovery counters between blocks without audio.
 */
#include "engine/lane_compressor/ballistics/VrelBallisticsWrapper.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
// One name serves both codes: the static_assert makes comparing either an attack or a release code
// against kAuto valid.
constexpr int kAuto = VrelBallisticsWrapper::kAutoAttack;
static_assert(VrelBallisticsWrapper::kAutoAttack == VrelBallisticsWrapper::kAutoRelease);
// Only attackOutputTrim reads this, for attack code 5; every other code gets a trim of 1.
constexpr float kAttack30MsTrim = 0.973817f; // output trim of attack code 5

// Tables by code 0..6; an index outside gives the "other" value.
constexpr std::array<float, 7> kAttackTimeMs{ 1.8f, 5.4f, 18.0f, 54.0f, 253.0f, 759.0f, 759.0f };
// Returned by attackTimeMs for any code outside 0..6, negative ones included.
constexpr float kAttackTimeMsOther = 540.0f;
// Release times in seconds by release code; releaseTimeS falls back to kReleaseTimeSOther outside
// 0..6.
constexpr std::array<float, 7> kReleaseTimeS{ 0.0065f, 0.01f, 0.014f, 0.062f, 0.095f, 0.16f, 0.0065f };
constexpr float kReleaseTimeSOther = 0.222f;
constexpr std::array<float, 7> kDeepAttackTimeS{ 0.0002f, 0.0006f, 0.002f, 0.006f, 0.02f, 0.06f, 0.02f };
constexpr std::array<float, 7> kPunchDecayTimeS{ 0.001f, 0.0015f, 0.0025f, 0.004f, 0.006f, 0.012f, 0.012f };
// Codes 5 and up look up 0 s here, which samplesFor turns into a one-sample punch window.
constexpr std::array<float, 5> kPunchWindowTimeS{ 0.012f, 0.011f, 0.013f, 0.015f, 0.03f }; // none from 5 on
// Codes 5 and 6 and codes outside the table give depth 0. The transient clamp in advanceLaneAs
// then never fires.
constexpr std::array<float, 7> kPunchDepth{ 0.95f, 0.9f, 0.8f, 0.65f, 0.4f, 0.0f, 0.0f };
// Output multiplier by release code; lookup gives 1 outside the table.
constexpr std::array<float, 7> kReleaseScale{ 1.11f, 1.0f, 1.123f, 1.142f, 1.0f, 1.163f, 1.0f };
// recoveryTimeS reads entries 1..5 less 0.00177 s. Code 4 gives 0.004022 - 0.00177 = 0.002252 s.
// Code 1 goes negative and is floored at 0.00005 s.
constexpr std::array<float, 6> kRecoveryOnsetS{ 0.000193f, 0.000267f, 0.000449f,
                                                0.001191f, 0.004022f, 0.012564f };
// Four entries cover attack codes 0..3. Other codes get depth 0 and a heavy floor of 0.798 through
// the fallbacks in makeLawConstants.
constexpr std::array<float, 4> kRecoveryDepth{ 1.0f, 0.7f, 0.39f, 0.232f };
constexpr std::array<float, 4> kRecoveryHeavyFloor{ 0.8f, 1.0f, 1.0f, 0.88f };

template <typename Table>
float lookup(const Table& table, int code, float other) noexcept
{
    // Casting the size to int lets one comparison reject both negative codes and codes past the
    // end.
    return (code >= 0 && code < static_cast<int>(table.size())) ? table[static_cast<std::size_t>(code)]
                                                                : other;
}

float releaseScale(int releaseCode) noexcept
{
    return lookup(kReleaseScale, releaseCode, 1.0f);
}

float attackOutputTrim(int attackCode) noexcept
{
    return attackCode == 5 ? kAttack30MsTrim : 1.0f;
}

/// Transient-clamp limit on the reduction held, by attack code.
float punchLimitDb(int attackCode) noexcept
{
    // With a limit of 0 (codes above 4), the punch floor's `-yNext < punchLimit` test passes only
    // while yNext is positive.
    return attackCode < 4 ? 20.0f : (attackCode == 4 ? 5.5f : 0.0f);
}

/// Time of the slow second deep-attack stage, by attack code.
float deepSlowAttackTimeS(int attackCode) noexcept
{
    // Codes 0 and 1 have their own times; every other code, the auto code included, gets 0.72 s.
    return attackCode == 0 ? 0.89f : (attackCode == 1 ? 0.91f : 0.72f);
}

float recoveryTimeS(int attackCode) noexcept
{
    // The time for code 0 is given directly rather than taken from the onset table.
    if (attackCode == 0)
        return 0.000045f;
    if (attackCode >= 1 && attackCode <= 5)
        return std::max(kRecoveryOnsetS[static_cast<std::size_t>(attackCode)] - 0.00177f, 0.00005f);
    // Negative codes and codes above 5 share this time, which equals the derived time of code 4.
    return 0.002252f;
}

/// max(1, nearest integer of seconds x rate) with the product in float, halves away from zero.
int samplesFor(float seconds, float rate) noexcept
{
    // At 48000 Hz, 0.005 s gives 240 samples and 2 s gives 96000. Zero or tiny times give 1, so
    // windows are never empty.
    return std::max(1, static_cast<int>(std::lround(seconds * rate)));
}

/// Clamped to -1000..1000; a non-finite level counts as 0.
float clampLevel(float levelDb) noexcept
{
    // Guards the auto-attack level difference against infinities and NaN before it is scaled by
    // 29.9/18.
    return std::isfinite(levelDb) ? std::clamp(levelDb, -1000.0f, 1000.0f) : 0.0f;
}

/// One 50 ms step of an automatic time law from its previous value (limited to lo..hi, lo when not
/// finite) towards the candidate; the result is limited to lo..hi, `fallback` when not finite.
/// A value inside lo..hi is its own clamp, so the law's state (nearly always inside) skips the
/// min and max: tested by branch, they stay off the sample-to-sample dependency chain.
float autoLawStep(float previous, float candidate, float k, float lo, float hi, float fallback) noexcept
{
    // An out-of-range previous value is pulled into lo..hi first, so one bad sample cannot carry
    // NaN forward through the law.
    float from = previous;
    if (!(previous >= lo && previous <= hi)) [[unlikely]]
        from = std::isfinite(previous) ? std::clamp(previous, lo, hi) : lo;
    // A k near 1 moves slowly: with k = 0.99958, each step covers about 0.04% of the distance to
    // the candidate.
    const float next = (1.0f - k) * candidate + k * from;
    if (next >= lo && next <= hi) [[likely]]
        return next;
    return std::isfinite(next) ? std::clamp(next, lo, hi) : fallback;
}

/// One step of a one-pole follower: (1 - a) x target + a x state.
float follow(float state, float target, float alpha) noexcept
{
    // With alpha 0 the state jumps to the target; with alpha near 1 it barely moves.
    return (1.0f - alpha) * target + alpha * state;
}

/// The source of VrelBallisticsWrapper::constantsId: numbers shared by every stage of the
/// process, so no two sets of constants ever carry the same one.
std::atomic<std::uint64_t> nextConstantsId{ 0 };

template <typename Pointer>
bool lanePointersPresent(const Pointer* pointers, int lanes) noexcept
{
    // Each of the first `lanes` per-lane pointers must be non-null. One null lane makes the whole
    // array unusable.
    for (int l = 0; l < lanes; ++l)
        if (pointers[l] == nullptr)
            return false;
    return true;
}

template <typename Pointer>
bool optionalArrayUsable(const Pointer* pointers, int lanes) noexcept
{
    // An absent optional array (null outer pointer) is fine, but a present one needs every lane
    // pointer.
    return pointers == nullptr || lanePointersPresent(pointers, lanes);
}

template <typename Pointer>
bool requiredArrayUsable(const Pointer* pointers, int lanes) noexcept
{
    // Required arrays must exist and be complete for every lane.
    return pointers != nullptr && lanePointersPresent(pointers, lanes);
}
} // namespace

VrelBallisticsWrapper::VrelBallisticsWrapper() noexcept
{
    // Rate coefficients come first: recomputeFixedAlphas ends by building LawConstants, which
    // copies the rate-derived windows and alphas.
    computeRateCoefficients();
    recomputeFixedAlphas();
    // Lanes are cleared after the constants so that clearLane sees the current release code for
    // releaseBaseS.
    for (auto& lane : laneState)
        clearLane(lane);
}

float VrelBallisticsWrapper::alphaFromSeconds(float seconds, float rate) noexcept
{
    // A non-finite or non-positive time or rate is replaced by the fallbacks rather than producing
    // NaN.
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        seconds = kFallbackSeconds;
    if (!std::isfinite(rate) || rate <= 0.0f)
        rate = kFallbackRate;
    // At 48000 Hz and 0.05 s: exp(-1/2400) ≈ 0.999583, the same value prepare uses as its fallback
    // smoothing coefficient.
    const float alpha = std::exp(-1.0f / (rate * seconds));
    // A non-finite result gives 0, a follower that jumps straight to its target. Finite results
    // are capped at kLargestAlpha.
    if (!std::isfinite(alpha))
        return 0.0f;
    return std::min(alpha, kLargestAlpha);
}

float VrelBallisticsWrapper::attackTimeMs(int attackCode) noexcept
{
    return lookup(kAttackTimeMs, attackCode, kAttackTimeMsOther);
}

float VrelBallisticsWrapper::releaseTimeS(int releaseCode) noexcept
{
    return lookup(kReleaseTimeS, releaseCode, kReleaseTimeSOther);
}

VrelBallisticsWrapper::Result VrelBallisticsWrapper::makeResult(bool processed) const noexcept
{
    // Reports the codes in force, whether each is the auto code, and whether the block was
    // processed.
    return Result{ params.attack, params.release, params.attack == kAutoAttack,
                   params.release == kAutoRelease, processed };
}

void VrelBallisticsWrapper::computeRateCoefficients() noexcept
{
    const float fs = static_cast<float>(sampleRateHz);
    // These alphas depend only on the rate; the code-dependent ones are made in
    // recomputeFixedAlphas.
    alphaAttackFast = alphaFromSeconds(0.0012f, fs);
    alpha50ms = alphaFromSeconds(0.05f, fs);
    alpha39ms = alphaFromSeconds(0.039f, fs);
    alpha520ms = alphaFromSeconds(0.52f, fs);
    alpha15ms = alphaFromSeconds(0.015f, fs);
    alpha150ms = alphaFromSeconds(0.15f, fs);
    // Computed exactly like alpha50ms. advanceLaneAs uses it only in the R == 2 shape envelope
    // branch.
    alpha50msB = alphaFromSeconds(0.05f, fs);
    alpha7200ms = alphaFromSeconds(7.2f, fs);
    alpha35ms = alphaFromSeconds(0.035f, fs);
    alphaInstant = alphaFromSeconds(0.00002f, fs);
    alpha200ms = alphaFromSeconds(0.2f, fs);
    alpha100ms = alphaFromSeconds(0.1f, fs);
    // Window lengths in samples for the deep-attack hold, the onset crest measurement and the
    // recovery window.
    deepHoldWindowSamples = samplesFor(2.0f, fs);
    crestWindowSamples = samplesFor(0.005f, fs);
    recoveryWindowSamples = samplesFor(0.05f, fs);
}

void VrelBallisticsWrapper::recomputeFixedAlphas() noexcept
{
    const float fs = static_cast<float>(sampleRateHz);
    // Enum codes become plain ints so the tables and comparisons can index and compare them
    // directly.
    const int a = static_cast<int>(params.attack);
    const int r = static_cast<int>(params.release);

    fixedAttackAlpha = alphaFromSeconds(attackTimeMs(a) * 0.001f, fs);
    fixedReleaseAlpha = alphaFromSeconds(releaseTimeS(r), fs);
    const float deepTimeS = lookup(kDeepAttackTimeS, a, 0.02f);
    // The auto attack code uses a fixed 5 ms punch attack. Fixed codes use a quarter of their
    // deep-attack time, e.g. code 2: 0.25 × 0.002 = 0.0005 s.
    alphaPunchAttack = alphaFromSeconds(a == kAuto ? 0.005f : 0.25f * deepTimeS, fs);
    alphaPunchDecay = alphaFromSeconds(lookup(kPunchDecayTimeS, a, 0.012f), fs);
    alphaRecovery = alphaFromSeconds(recoveryTimeS(a), fs);

    deepAttackAlpha = alphaFromSeconds(deepTimeS, fs);
    // Traces are reported in milliseconds while the tables hold seconds.
    deepAttackTraceMs = 1000.0f * deepTimeS;
    deepSlowAttackAlpha = alphaFromSeconds(deepSlowAttackTimeS(a), fs);
    deepSlowAttackTraceMs = 1000.0f * deepSlowAttackTimeS(a);
    // The lookup gives 0 s from code 5 on; samplesFor lifts that to one sample.
    punchWindowSamples = samplesFor(lookup(kPunchWindowTimeS, a, 0.0f), fs);
    // Last: the laws' constants read the rate's coefficients and the codes' just made.
    currentLawConstants = makeLawConstants();
    // fetch_add returns the old value, so the first id is 1. Relaxed order suffices because only
    // uniqueness matters. VrelBallisticsLanes::ConstantsCache compares these ids to tell whether
    // its lane-by-lane constants are still current.
    currentConstantsId = nextConstantsId.fetch_add(1, std::memory_order_relaxed) + 1;
}

VrelBallisticsWrapper::LawConstants VrelBallisticsWrapper::lawConstants() const noexcept
{
    // Returns the copy built by the last recomputeFixedAlphas, so each block pays no
    // recomputation.
    return currentLawConstants;
}

VrelBallisticsWrapper::LawConstants VrelBallisticsWrapper::makeLawConstants() const noexcept
{
    const int A = static_cast<int>(params.attack);
    const int R = static_cast<int>(params.release);
    LawConstants c;
    c.autoAttack = params.attack == kAutoAttack;
    c.autoRelease = params.release == kAutoRelease;
    c.attack = A;
    c.release = R;
    // The rate stored here is already clamped by prepare; advanceLaneAs passes it to the per-lane
    // alpha getters.
    c.rate = static_cast<float>(sampleRateHz);
    c.deepHoldWindow = deepHoldWindowSamples;
    c.crestWindow = crestWindowSamples;
    c.recoveryWindow = recoveryWindowSamples;
    c.fixedAttackMs = attackTimeMs(A);
    c.fixedReleaseS = releaseTimeS(R);
    c.punchDepth = lookup(kPunchDepth, A, 0.0f);
    c.punchLimit = punchLimitDb(A);
    // Marks one fixed attack/release pair that gets the low-crest punch treatment in classifyCrest
    // and the transient clamp.
    c.punchyPair = A == 3 && R == 2;
    c.outScale = releaseScale(R);
    c.outTrim = attackOutputTrim(A);
    // Release code 0 lets its fast envelope rise with the 39 ms coefficient; every other code uses
    // 50 ms.
    c.fastEnvRiseAlpha = R == 0 ? alpha39ms : alpha50ms;
    // Only release codes 1, 2 and 4 set factors here; other codes keep LawConstants' defaults.
    // advanceLaneAs reads these factors only for fixed codes other than 0 and 3.
    if (R == 1)
    {
        c.releaseFactorHigh = 2.45f;
        c.releaseFactorLow = 1.7f;
    }
    else if (R == 2)
    {
        c.releaseFactorHigh = 6.8f;
        c.releaseFactorLow = 4.87f;
    }
    else if (R == 4)
    {
        c.releaseFactorHigh = 0.92f;
        c.releaseFactorLow = 1.24f;
    }
    c.recoveryDepth = lookup(kRecoveryDepth, A, 0.0f);
    // Codes past the table fall back to 0.798, the same base floor the recovery branch starts
    // from.
    c.recoveryHeavyFloor = lookup(kRecoveryHeavyFloor, A, 0.798f);
    return c;
}

void VrelBallisticsWrapper::clearLane(LaneState& lane) const noexcept
{
    // laneRate and autoSmoothCoeff belong to prepare and survive a clear; everything else returns
    // to LaneState's defaults.
    LaneState cleared;
    cleared.laneRate = lane.laneRate;
    cleared.autoSmoothCoeff = lane.autoSmoothCoeff;
    // The auto-release base time starts at the current release code's fixed time.
    cleared.releaseBaseS = releaseTimeS(static_cast<int>(params.release));
    lane = cleared;
}

void VrelBallisticsWrapper::prepare(double newSampleRate, int newMaxBlockSize, int laneCount) noexcept
{
    // Below 44100 Hz every time constant is computed as at 44100 Hz.
    sampleRateHz = (std::isfinite(newSampleRate) && newSampleRate > 0.0)
                       ? std::clamp(newSampleRate, 44100.0, 192000.0)
                       : 48000.0;
    // A block size below 1 means 512; larger sizes are capped at 8192 samples.
    maxBlockSizeSamples = newMaxBlockSize < 1 ? 512 : std::min(newMaxBlockSize, 8192);
    // The lane count is clamped into 1..kMaxLanes, so processBlock accepts at most this many
    // lanes.
    maxLaneCount = std::clamp(laneCount, 1, kMaxLanes);

    // All kMaxLanes lane states are re-prepared, not just the first maxLaneCount.
    for (auto& lane : laneState)
    {
        float rate = static_cast<float>(sampleRateHz);
        float smoothing = 0.0f;
        if (!std::isfinite(rate))
        {
            rate = 48000.0f;
            smoothing = 0.99958342f;
        }
        else
        {
            rate = std::clamp(rate, 1.0f, 768000.0f);
            // The per-sample step of the 50 ms auto-time smoothing; at 48000 Hz exp(-1/2400) ≈
            // 0.99958.
            smoothing = std::exp(-1.0f / (0.05f * rate));
            if (!std::isfinite(smoothing) || smoothing >= 1.0f)
                smoothing = 0.0f;
        }
        lane.laneRate = rate;
        lane.autoSmoothCoeff = smoothing;
        clearLane(lane);
    }
    // As in reset, the observe functions and advanceLaneAs, laneStateWritten follows each write to
    // laneState.
    laneStateWritten();

    computeRateCoefficients();
    // The rate changed, so the rate coefficients must be rebuilt before the code-dependent alphas
    // read them.
    recomputeFixedAlphas();
    prepared = true;
}

void VrelBallisticsWrapper::setParams(Params newParams) noexcept
{
    // The two clamps differ: an attack code above auto becomes the 30 ms code, while a release
    // code above auto becomes auto.
    if (newParams.attack > kAutoAttack)
        newParams.attack = static_cast<AttackSetting>(VrelAttackCode::Attack30Ms);
    if (newParams.release > kAutoRelease)
        newParams.release = kAutoRelease;
    // Because it returns early, unchanged codes keep the same constantsId, so a lanes cache keyed
    // on it stays valid.
    if (newParams.attack == params.attack && newParams.release == params.release)
        return; // same codes, same coefficients
    params = newParams;
    recomputeFixedAlphas();
}

void VrelBallisticsWrapper::reset() noexcept
{
    for (auto& lane : laneState)
        clearLane(lane);
    laneStateWritten();
    // Recomputed even with unchanged codes, so every reset issues a new constantsId.
    recomputeFixedAlphas();
}

bool VrelBallisticsWrapper::lowCrestSignal(int lane) const noexcept
{
    // An out-of-range lane index reads as false instead of indexing past laneState.
    return lane >= 0 && lane < kMaxLanes && laneState[static_cast<std::size_t>(lane)].lowCrestSignal;
}

bool VrelBallisticsWrapper::lowCrestProgram(int lane) const noexcept
{
    return lane >= 0 && lane < kMaxLanes && laneState[static_cast<std::size_t>(lane)].lowCrestProgram;
}

bool VrelBallisticsWrapper::mediumCrestProgram(int lane) const noexcept
{
    return lane >= 0 && lane < kMaxLanes && laneState[static_cast<std::size_t>(lane)].mediumCrestProgram;
}

bool VrelBallisticsWrapper::highCrestProgram(int lane) const noexcept
{
    return lane >= 0 && lane < kMaxLanes && laneState[static_cast<std::size_t>(lane)].highCrestProgram;
}

void VrelBallisticsWrapper::observeDigitalSilence(int samples) noexcept
{
    if (!prepared || samples <= 0)
        return;
    laneStateWritten();
    for (int l = 0; l < maxLaneCount; ++l)
    {
        LaneState& lane = laneState[static_cast<std::size_t>(l)];
        // Written as a comparison so a huge count cannot overflow.
        lane.quietSamples = samples >= crestWindowSamples - lane.quietSamples ? crestWindowSamples
                                                                              : lane.quietSamples + samples;
        // A full quiet window restarts the recovery countdown, just as the per-sample quiet test
        // in advanceLaneAs does.
        if (lane.quietSamples >= crestWindowSamples)
            lane.recoverySamples = recoveryWindowSamples;
    }
}

void VrelBallisticsWrapper::observeSubthresholdProgram(int samples) noexcept
{
    if (!prepared || samples <= 0)
        return;
    laneStateWritten();
    for (int l = 0; l < maxLaneCount; ++l)
    {
        LaneState& lane = laneState[static_cast<std::size_t>(l)];
        // Only lanes inside a quiet passage count their recovery window down.
        if (lane.quietSamples <= 0)
            continue;
        // When the recovery count is at most the sample count, both it and the quiet count clear,
        // ending the passage.
        if (lane.recoverySamples > samples)
        {
            lane.recoverySamples -= samples;
        }
        else
        {
            lane.recoverySamples = 0;
            lane.quietSamples = 0;
        }
    }
}

bool VrelBallisticsWrapper::blockIsUsable(const InputBlock& in, const OutputBlock& out) const noexcept
{
    // An unprepared stage or a lane count mismatch rejects the block before any pointer is read.
    if (!prepared || in.lanes < 1 || in.lanes > maxLaneCount || in.lanes != out.lanes)
        return false;
    const int lanes = in.lanes;
    return requiredArrayUsable(in.staticGainDb, lanes) && requiredArrayUsable(in.detectorLevelDb, lanes) &&
           requiredArrayUsable(in.referenceLevelDb, lanes) && requiredArrayUsable(out.gainDb, lanes) &&
           optionalArrayUsable(in.peakLevelDb, lanes) && optionalArrayUsable(in.peakGainDb, lanes) &&
           optionalArrayUsable(out.attackTraceMs, lanes) && optionalArrayUsable(out.releaseTraceS, lanes);
}

VrelBallisticsWrapper::Result VrelBallisticsWrapper::processBlock(const InputBlock& in,
                                                                  const OutputBlock& out, int numSamples,
                                                                  AdvancePolicy policy) noexcept
{
    // An out-of-range sample count is checked first, so nothing is written, not even the zero-fill
    // below.
    if (numSamples <= 0 || numSamples > maxBlockSizeSamples)
        return makeResult(false);

    if (!blockIsUsable(in, out))
    {
        // The clamp keeps the zero-fill within kMaxLanes even though out.lanes was not validated.
        const int lanes = std::clamp(out.lanes, 0, kMaxLanes);
        // Zeroes whichever of the three output arrays and lane pointers exist, so a rejected block
        // never leaves stale output behind.
        for (float* const* array : { out.gainDb, out.attackTraceMs, out.releaseTraceS })
        {
            if (array == nullptr)
                continue;
            for (int l = 0; l < lanes; ++l)
                if (array[l] != nullptr)
                    std::fill(array[l], array[l] + numSamples, 0.0f);
        }
        return makeResult(false);
    }

    for (int l = 0; l < in.lanes; ++l)
    {
        // Hold reads lane state without changing it; Advance runs the full per-sample law.
        if (policy == AdvancePolicy::Hold)
            holdLane(l, out, numSamples);
        else
            advanceLane(l, in, out, numSamples);
    }
    return makeResult(true);
}

void VrelBallisticsWrapper::holdLane(int l, const OutputBlock& out, int numSamples) const noexcept
{
    const LaneState& s = laneState[static_cast<std::size_t>(l)];
    const int attack = static_cast<int>(params.attack);
    const int release = static_cast<int>(params.release);
    // The held output is the stored gain scaled as the output would be. Auto release uses a scale
    // of 1 here rather than releaseScale.
    const float held =
        s.gainDb * (release == kAuto ? 1.0f : releaseScale(release)) * attackOutputTrim(attack);
    // Traces show the auto laws' last times for auto codes and the table times for fixed codes.
    const float attackMs = attack == kAuto ? s.autoAttackMs : attackTimeMs(attack);
    const float releaseS = release == kAuto ? s.autoReleaseS : releaseTimeS(release);

    std::fill(out.gainDb[l], out.gainDb[l] + numSamples, held);
    if (out.attackTraceMs != nullptr)
        std::fill(out.attackTraceMs[l], out.attackTraceMs[l] + numSamples, attackMs);
    if (out.releaseTraceS != nullptr)
        std::fill(out.releaseTraceS[l], out.releaseTraceS[l] + numSamples, releaseS);
}

void VrelBallisticsWrapper::classifyCrest(LaneState& s) const noexcept
{
    // Called only once crestCount has reached the crest window, which is at least 1, so the
    // division is defined.
    const double rms = std::sqrt(s.crestSumSquares / static_cast<double>(s.crestCount));
    // A silent onset, with peak and RMS both below 1e-12, counts as low crest rather than taking
    // the log of 0/0.
    if (s.crestPeak < 1.0e-12f && rms < 1.0e-12)
    {
        s.lowCrestSignal = true;
        s.mediumCrestProgram = false;
        s.highCrestProgram = false;
    }
    else
    {
        // Crest in dB is 20·log10(peak/RMS). For a peak of 1 and an RMS of 0.5 that is 6.02 dB,
        // which counts as low crest.
        const double crestDb = 20.0 * std::log10(static_cast<double>(s.crestPeak) / std::max(rms, 1.0e-12));
        s.lowCrestSignal = crestDb < 10.0;
        // Between 10 and 10.5 dB none of the three flags is set.
        s.mediumCrestProgram = crestDb >= 10.5 && crestDb < 12.7;
        s.highCrestProgram = crestDb >= 12.7;
    }

    const bool punchyPair = params.attack == static_cast<AttackSetting>(VrelAttackCode::Attack3Ms) &&
                            params.release == static_cast<ReleaseSetting>(VrelReleaseCode::Release0_3S);
    // For the punchy pair, a low-crest onset lowers the punch floor to 0.76 of the envelope and
    // holds the punch for at least the deep-hold window.
    if (s.lowCrestSignal && punchyPair)
    {
        s.lowCrestProgram = true;
        s.punchFloorDb = std::min(s.punchFloorDb, 0.76f * s.envDb);
        s.punchSamples = std::max(std::max(s.punchSamples, 1), deepHoldWindowSamples);
    }
    else
    {
        s.lowCrestProgram = false;
    }
}

void VrelBallisticsWrapper::accumulateCrest(LaneState& s, float peakDb) const noexcept
{
    // Peak dB becomes a linear amplitude: -6 dB gives about 0.501. An overflowing or NaN level
    // counts as 0.
    float v = std::pow(10.0f, peakDb / 20.0f);
    if (!std::isfinite(v))
        v = 0.0f;
    s.crestPeak = std::max(s.crestPeak, v);
    s.crestSumSquares += static_cast<double>(v) * static_cast<double>(v);
    ++s.crestCount;
    // The test is exact equality, so classification runs once per onset: advanceLaneAs stops
    // accumulating once crestCount reaches the window.
    if (s.crestCount == crestWindowSamples)
        classifyCrest(s);
}

void VrelBallisticsWrapper::advanceLane(int l, const InputBlock& in, const OutputBlock& out,
                                        int numSamples) noexcept
{
    // The laws are compiled once per combination of Auto codes for blocks with peak inputs and
    // traces (the lane compressor's), so their sample loop carries no test of these choices;
    // other blocks take the general instance, which tests them per sample.
    const bool complete = in.peakLevelDb != nullptr && in.peakGainDb != nullptr &&
                          out.attackTraceMs != nullptr && out.releaseTraceS != nullptr;
    const bool autoAttack = params.attack == kAutoAttack;
    const bool autoRelease = params.release == kAutoRelease;
    if (!complete)
        advanceLaneAs<true, false, false>(l, in, out, numSamples);
    else if (autoAttack && autoRelease)
        advanceLaneAs<false, true, true>(l, in, out, numSamples);
    else if (autoAttack)
        advanceLaneAs<false, true, false>(l, in, out, numSamples);
    else if (autoRelease)
        advanceLaneAs<false, false, true>(l, in, out, numSamples);
    else
        advanceLaneAs<false, false, false>(l, in, out, numSamples);
}

// kGeneral tests the codes and optional arrays at run time; the other instances take them as
// compile-time facts.
template <bool kGeneral, bool kAutoAttackCode, bool kAutoReleaseCode>
void VrelBallisticsWrapper::advanceLaneAs(int l, const InputBlock& in, const OutputBlock& out,
                                          int numSamples) noexcept
{
    // Work on a local copy so the state stays in registers; written back after the block.
    LaneState s = laneState[static_cast<std::size_t>(l)];

    // A local copy of the cached constants, read once per block.
    const LawConstants c = lawConstants();
    const bool autoAttackCode = kGeneral ? c.autoAttack : kAutoAttackCode;
    const bool autoReleaseCode = kGeneral ? c.autoRelease : kAutoReleaseCode;
    const int A = c.attack;
    const int R = c.release;
    const float fs = c.rate;
    const int H = c.deepHoldWindow;
    const int Q = c.crestWindow;
    const int P = c.recoveryWindow;
    const float fixedAttackMs = c.fixedAttackMs;
    const float fixedReleaseS = c.fixedReleaseS;
    const float punchDepth = c.punchDepth;
    const float punchLimit = c.punchLimit;
    const bool punchyPair = c.punchyPair;
    const float outScale = c.outScale;
    const float outTrim = c.outTrim;
    const float fastEnvRiseAlpha = c.fastEnvRiseAlpha;

    const float* staticGain = in.staticGainDb[l];
    const float* detectorLevel = in.detectorLevelDb[l];
    const float* referenceLevel = in.referenceLevelDb[l];
    const float* peakLevel = in.peakLevelDb != nullptr ? in.peakLevelDb[l] : nullptr;
    const float* peakGain = in.peakGainDb != nullptr ? in.peakGainDb[l] : nullptr;
    float* gainOut = out.gainDb[l];
    float* attackTrace = out.attackTraceMs != nullptr ? out.attackTraceMs[l] : nullptr;
    float* releaseTrace = out.releaseTraceS != nullptr ? out.releaseTraceS[l] : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        // y is the smoothed gain after the previous sample; g is this sample's static target.
        const float y = s.gainDb;
        const float g = sanitizeStaticGainReduction(staticGain[i]);

        // Attack coefficient and trace.
        float aA = fixedAttackAlpha;
        float TA = fixedAttackMs;
        if (autoAttackCode)
        {
            // The candidate attack time falls with the level difference d. Below 0 it is 30 ms.
            // From 0 to 18 dB it falls linearly: d = 9 gives 30 - 14.95 = 15.05 ms. Above 18 it
            // sits just over 0.1 ms.
            const float d = clampLevel(detectorLevel[i]) - clampLevel(referenceLevel[i]);
            float candidate = 0.10000038f;
            if (d < 0.0f)
                candidate = 30.0f;
            else if (d <= 18.0f)
                candidate = std::clamp(30.0f - (d / 18.0f) * 29.9f, 0.1f, 30.0f);
            // The candidate is smoothed by the 50 ms auto law, so the attack time drifts rather
            // than jumping.
            s.autoAttackMs = autoLawStep(s.autoAttackMs, candidate, s.autoSmoothCoeff, 0.1f, 30.0f, 30.0f);
            TA = s.autoAttackMs;
            aA = s.autoAttackAlpha.get(TA * 0.001f, fs);
        }
        else
        {
            // The first sample after a clear seeds the 200 ms slow gain with g instead of
            // following it from its default.
            if (s.slowGainPrimed)
            {
                s.slowGainDb = s.slowGainDb * alpha200ms + (1.0f - alpha200ms) * g;
            }
            else
            {
                s.slowGainDb = g;
                s.slowGainPrimed = true;
            }

            // True when the slow gain sits more than 4.5 dB above g, i.e. the target has just
            // dropped sharply.
            const bool suddenStep = s.slowGainDb - g > 4.5f;
            // Shallow reduction never uses deep attack; a sudden drop there gets a 100 ms attack
            // instead.
            if (g >= -12.0f)
            {
                s.deepAttackActive = false;
                if (suddenStep)
                {
                    aA = alpha100ms;
                    TA = 100.0f;
                }
            }
            else if (deepAttackStage(g, y) == 1)
            {
                s.deepHoldSamples = H;
                s.deepAttackActive = true;
                aA = deepAttackAlpha;
                TA = deepAttackTraceMs;
            }
            else if (suddenStep)
            {
                s.deepHoldSamples = H;
                s.deepAttackActive = true;
                aA = deepSlowAttackAlpha;
                TA = deepSlowAttackTraceMs;
            }
        }

        // Release coefficient and trace.
        float aR = fixedReleaseAlpha;
        float TR = fixedReleaseS;
        if (autoReleaseCode)
        {
            float candidate = 0.1f;
            if (std::isfinite(y))
            {
                // Reduction beyond 20 dB gives the longest time; the ±1000 tests are already
                // implied by the fabs test.
                if (y < -1000.0f || y > 1000.0f || std::fabs(y) > 20.0f)
                    candidate = 1.2f;
                else
                    candidate = std::clamp((std::fabs(y) / 20.0f) * 1.1f + 0.1f, 0.1f, 1.2f);
            }
            s.autoReleaseS = autoLawStep(s.autoReleaseS, candidate, s.autoSmoothCoeff, 0.1f, 1.2f, 0.1f);
            TR = s.autoReleaseS;
            // Releasing means the target is more than 0.05 dB above the current gain. Otherwise
            // the shortened auto time is stored as the base for the next release.
            if (g > y + 0.05f)
            {
                // Releasing: the time captured while compressing, shortened near the end.
                TR = s.releaseBaseS;
                if (g > -0.5f)
                {
                    // For a base of 0.2 s near the end with y = -1: 0.2 × 0.89 × 4 × 1.12 ≈ 0.797
                    // s.
                    TR = TR * 0.89f * (y >= -15.0f ? 4.0f : 0.08f);
                    if (y > -2.75f)
                        TR = TR * 1.12f;
                }
            }
            else
            {
                TR = TR * 0.327f;
                s.releaseBaseS = TR;
            }
            aR = s.releaseAlpha.get(TR, fs);
        }

        // Loudness, quiet passages and the recovery window.
        const bool hasPeak = !kGeneral || peakLevel != nullptr;
        const float peakDb = hasPeak ? peakLevel[i] : 0.0f;
        const bool loud = hasPeak && peakDb > -35.0f;
        const float gAlt = (!kGeneral || peakGain != nullptr) ? sanitizeStaticGainReduction(peakGain[i]) : g;
        // The envelope rises toward less reduction with 50 ms and falls almost at once with the
        // 1.2 ms coefficient.
        s.envDb = follow(s.envDb, gAlt, s.envDb <= gAlt ? alpha50ms : alphaAttackFast);

        bool quiet = false;
        // A peak below -80 dB counts as quiet; filling the crest window arms the recovery window.
        if (hasPeak && peakDb < -80.0f)
        {
            s.quietSamples = std::min(s.quietSamples + 1, Q);
            if (s.quietSamples == Q)
                s.recoverySamples = P;
            quiet = true;
        }
        else
        {
            // Leaving a full quiet passage starts recovery from the last output. Only release code
            // 3 makes recovery active in the output stage.
            if (s.quietSamples >= Q)
            {
                s.recoveryGainDb = s.lastOutputDb;
                s.recoveryActive = R == 3;
                s.recoveryUsesHeavy = s.heavyReductionSeen;
                s.recoverySamples = P;
            }
            s.quietSamples = 0;
        }

        // Program-dependent release of the fixed codes.
        if (!autoReleaseCode && g > y)
        {
            const float m = -y;
            float factor = 1.0f;
            if (R == 0)
            {
                // Code 0 gives 4.2 down to -5 dB and 2.5 below -10 dB, linear in between: y = -7.5
                // gives 4.2 - 1.7 × 0.5 = 3.35.
                factor = y >= -5.0f ? 4.2f : (y < -10.0f ? 2.5f : 4.2f - 1.7f * (m - 5.0f) / 5.0f);
            }
            else if (R == 3)
            {
                // Code 3 rises from 1.76 to 2.56 as reduction goes from 6 to 18 dB, then gains 17%
                // more during quiet after heavy reduction.
                factor = y >= -6.0f ? 1.76f : 1.76f + 0.8f * std::clamp((m - 6.0f) / 12.0f, 0.0f, 1.0f);
                if (quiet && s.heavyReductionSeen)
                    factor = factor * 1.17f;
            }
            else
            {
                const float high = c.releaseFactorHigh;
                const float low = c.releaseFactorLow;
                // Other codes interpolate from the low to the high factor as reduction goes from 5
                // to 20 dB. Code 2 stretches 180-fold while the program is loud.
                const float t = std::clamp((m - 5.0f) / 15.0f, 0.0f, 1.0f);
                factor = low + t * (high - low);
                if (R == 2 && loud)
                    factor = factor * 180.0f;
            }
            TR = fixedReleaseS * factor;
            aR = s.releaseAlpha.get(TR, fs);
        }

        // Gain update.
        float yNext = 0.0f;
        // Rising toward the target always uses the release coefficient and ends any deep attack.
        if (y <= g)
        {
            s.deepAttackActive = false;
            yNext = (1.0f - aR) * g + aR * y;
        }
        else if (autoAttackCode || g >= -12.0f || deepAttackStage(g, y) == 1 || !s.deepAttackActive)
        {
            s.deepAttackActive = false;
            yNext = (1.0f - aA) * g + aA * y;
        }
        else
        {
            TA = deepSlowAttackTraceMs;
            yNext = deepSlowAttackAlpha * y + (1.0f - deepSlowAttackAlpha) * g;
        }
        s.gainDb = yNext;
        // The hold counts down each sample; when it reaches zero, deep attack ends even if it was
        // set this sample.
        if (s.deepHoldSamples > 0)
            --s.deepHoldSamples;
        if (s.deepHoldSamples == 0)
            s.deepAttackActive = false;

        // Envelopes.
        s.fastEnvDb = follow(s.fastEnvDb, g, s.fastEnvDb <= g ? fastEnvRiseAlpha : alphaAttackFast);
        // The shape envelope tracks 85% of the fast envelope. It falls slowly with 520 ms and
        // rises at a release-code-dependent rate near zero reduction.
        const float shapeTarget = 0.85f * s.fastEnvDb;
        float shapeAlpha = alpha50ms;
        if (shapeTarget < s.shapeEnvDb)
            shapeAlpha = alpha520ms;
        else if (g > -0.5f && R == 0)
            shapeAlpha = s.shapeEnvDb >= -6.0f ? alpha35ms : alpha15ms;
        else if (g > -0.5f && R == 2)
            shapeAlpha = loud ? alpha7200ms : (s.shapeEnvDb >= -6.0f ? alpha50msB : alpha150ms);
        s.shapeEnvDb = follow(s.shapeEnvDb, shapeTarget, shapeAlpha);
        // The peak envelope drops almost instantly and rises with 50 ms; its slow copy lags it by
        // 200 ms, and their gap is the dip.
        s.peakEnvDb = follow(s.peakEnvDb, g, s.peakEnvDb <= g ? alpha50ms : alphaInstant);
        s.peakEnvSlowDb = s.peakEnvSlowDb * alpha200ms + (1.0f - alpha200ms) * s.peakEnvDb;

        // Transient clamp: armed while the peak envelope is settled, fired by a sudden dip.
        const float dip = s.peakEnvSlowDb - s.peakEnvDb;
        // The clamp re-arms only once the dip settles under 0.25 dB, so one dip fires it once.
        if (dip < 0.25f)
            s.punchArmed = true;
        if (s.punchArmed && dip > 1.0f && punchDepth > 0.0f)
        {
            // The punchy pair in a low-crest program holds for the deep-hold window; other codes
            // use their punch window.
            s.punchSamples = (s.lowCrestProgram && punchyPair) ? H : punchWindowSamples;
            s.punchArmed = false;
        }

        // Onset crest factor over the first Q samples of a loud passage.
        if (s.quietSamples < Q)
        {
            // Accumulation starts at the first loud sample and then runs for Q samples regardless
            // of level.
            if (hasPeak && s.crestCount < Q && (s.crestCount > 0 || loud))
                accumulateCrest(s, peakDb);
        }
        else
        {
            // A full quiet window discards the onset measurement and all crest flags, ready for
            // the next onset.
            s.crestSumSquares = 0.0;
            s.crestCount = 0;
            s.crestPeak = 0.0f;
            s.lowCrestSignal = false;
            s.lowCrestProgram = false;
            s.mediumCrestProgram = false;
            s.highCrestProgram = false;
        }

        // Punch floor.
        if (s.punchSamples < 1)
        {
            // Outside a punch window the floor decays toward 0 dB by the punch decay coefficient.
            s.punchFloorDb = s.punchFloorDb * alphaPunchDecay;
        }
        else
        {
            // Within the window the floor follows the peak envelope down only while the reduction
            // stays under the code's limit; it never rises here.
            if (-yNext < punchLimit)
            {
                const float depth = (s.lowCrestProgram && punchyPair) ? 0.76f : punchDepth;
                const float floorTarget = s.peakEnvDb * depth;
                if (floorTarget < s.punchFloorDb)
                    s.punchFloorDb = follow(s.punchFloorDb, floorTarget, alphaPunchAttack);
            }
            else
            {
                s.punchFloorDb = s.punchFloorDb * alphaPunchDecay;
            }
            --s.punchSamples;
        }

        // Output.
        float outDb = yNext;
        if (!autoAttackCode)
        {
            const bool softRelease = R == 2 && g > -0.5f;
            const float shapeThreshold = softRelease ? 8.0f : 10.5f;
            const float shapeSpan = softRelease ? 5.5f : 3.0f;
            // Smoothstep weight across the fast envelope's reduction. At -12 dB with threshold
            // 10.5 and span 3, t = 0.5 and the weight is 0.5.
            const float t = std::clamp((-s.fastEnvDb - shapeThreshold) / shapeSpan, 0.0f, 1.0f);
            const float shaped = std::min(s.shapeEnvDb, yNext);
            // The shaped gain is then capped by the punch floor, so the output is never above the
            // floor.
            outDb = std::min(yNext + (shaped - yNext) * t * t * (3.0f - 2.0f * t), s.punchFloorDb);
            // A sudden shallow drop overrides the shaping with at most 58% of the fast envelope.
            if (g >= -12.0f && s.slowGainDb - g > 4.5f)
                outDb = std::min(yNext, 0.58f * s.fastEnvDb);

            if (s.recoveryActive)
            {
                // p is the share of the recovery window still left: 1 when it starts, falling to
                // 0.
                const float p =
                    std::clamp(static_cast<float>(s.recoverySamples) / static_cast<float>(P), 0.0f, 1.0f);
                float lo = 0.798f;
                float k = 0.0f;
                if (!s.recoveryUsesHeavy)
                {
                    if (A == 0)
                    {
                        lo = 0.853f + 0.147f * p;
                        k = 1.0f;
                    }
                    else if (A <= 3)
                    {
                        lo = 0.848f;
                        k = c.recoveryDepth;
                    }
                    else if (A == 4)
                    {
                        lo = 0.848f;
                    }
                    else
                    {
                        lo = 0.833f - 0.003f * p;
                    }
                }
                else if (A <= 3)
                {
                    lo = 0.798f + (c.recoveryHeavyFloor - 0.798f) * p;
                    k = c.recoveryDepth;
                }

                const float e = s.envDb;
                const float ga = std::min(gAlt, e);
                // k × p blends the envelope toward the lower of gAlt and the envelope, and lo
                // scales the result.
                const float target = lo * (e + (ga - e) * k * p);
                if (s.recoverySamples > 0)
                    --s.recoverySamples;
                s.recoveryGainDb =
                    follow(s.recoveryGainDb, target, target < s.recoveryGainDb ? alphaRecovery : aA);
                outDb = std::min(outDb, s.recoveryGainDb);
                // Recovery ends only after its window has run out, outside loud program, once it
                // has met the gain path and reached its target.
                if (s.recoverySamples == 0 && !loud && std::fabs(s.recoveryGainDb - yNext) < 0.05f &&
                    s.recoveryGainDb <= target)
                    s.recoveryActive = false;
            }
        }

        // Scaling applies only to the written output; lastOutputDb keeps the unscaled value that
        // recovery starts from.
        gainOut[i] = outDb * outScale * outTrim;
        s.lastOutputDb = outDb;
        // Nothing in this loop clears the flag; it marks heavy reduction for later recovery and
        // release choices.
        if (outDb < -8.0f)
            s.heavyReductionSeen = true;
        if (!kGeneral || attackTrace != nullptr)
            attackTrace[i] = TA;
        if (!kGeneral || releaseTrace != nullptr)
            releaseTrace[i] = TR;
    }

    // The state is written back once per block, followed by laneStateWritten as at every other
    // write to laneState.
    laneState[static_cast<std::size_t>(l)] = s;
    laneStateWritten();
}
} // namespace tarvesh::dunmeresaucebuscomp
