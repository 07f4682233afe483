#pragma once

#include "parameters/VrelParameterCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
/// Attack and release of one band: turns the static curve's per-sample target gain (0 or negative
/// dB) into the applied, time-smoothed gain for up to two lanes. It models a program-dependent bus
/// compressor: a two-stage attack for deep transients, release times that depend on the reduction
/// held, a short transient clamp, an onset crest-factor classifier, a recovery glide after quiet
/// passages and automatic attack and release laws. Plain value; audio thread after prepare.
class VrelBallisticsWrapper
{
public:
    /// The product's attack code (a VrelAttackCode value, 0..6, 6 = Auto) in one byte. The times the
    /// stage uses are those of attackTimeMs(), not the codes' nominal labels.
    using AttackSetting = std::uint8_t;
    /// The product's release code (a VrelReleaseCode value, 0..6, 6 = Auto) in one byte. The times
    /// the stage uses are those of releaseTimeS(), not the codes' nominal labels.
    using ReleaseSetting = std::uint8_t;

    static constexpr AttackSetting kAutoAttack = static_cast<AttackSetting>(VrelAttackCode::Auto);
    static constexpr ReleaseSetting kAutoRelease = static_cast<ReleaseSetting>(VrelReleaseCode::Auto);

    /// Advance runs the ballistics; Hold only writes the held gain and changes no state.
    enum class AdvancePolicy : std::int32_t
    {
        Advance = 0,
        Hold = 1,
    };

    struct Params
    {
        AttackSetting attack = static_cast<AttackSetting>(VrelAttackCode::Attack30Ms);
        ReleaseSetting release = kAutoRelease;
    };

    /// Per-lane channel pointers, one float per sample. The first three arrays are required.
    struct InputBlock
    {
        const float* const* staticGainDb = nullptr; ///< target gain, 0 or negative dB
        const float* const* detectorLevelDb = nullptr;
        const float* const* referenceLevelDb = nullptr;
        int lanes = 0;
        const float* const* peakLevelDb = nullptr; ///< optional
        const float* const* peakGainDb = nullptr;  ///< optional
    };

    /// Per-lane output pointers; gainDb is required, the traces are optional.
    struct OutputBlock
    {
        float* const* gainDb = nullptr;
        float* const* attackTraceMs = nullptr;
        float* const* releaseTraceS = nullptr;
        int lanes = 0;
    };

    struct Result
    {
        AttackSetting attack = static_cast<AttackSetting>(VrelAttackCode::Attack30Ms);
        ReleaseSetting release = kAutoRelease;
        bool attackIsAuto = false;
        bool releaseIsAuto = true;
        bool processed = false;
    };

    /// One-entry memo of alphaFromSeconds for one rate: the same time gives the same coefficient
    /// without another exp.
    struct AlphaMemo
    {
        float seconds = std::numeric_limits<float>::quiet_NaN();
        float alpha = 0.0f;

        float get(float newSeconds, float rate) noexcept
        {
            if (newSeconds != seconds)
            {
                seconds = newSeconds;
                alpha = alphaFromSeconds(newSeconds, rate);
            }
            return alpha;
        }
    };

    /// Everything one lane carries from sample to sample. Levels and gains in dB.
    struct LaneState
    {
        float laneRate = 48000.0f;
        float autoSmoothCoeff = 0.0f;
        float autoAttackMs = 30.0f;
        float autoReleaseS = 0.1f;
        float gainDb = 0.0f;
        int deepHoldSamples = 0;
        float slowGainDb = 0.0f;
        bool slowGainPrimed = false;
        float releaseBaseS = 0.0f;
        float fastEnvDb = 0.0f;
        float shapeEnvDb = 0.0f;
        float punchFloorDb = 0.0f;
        float peakEnvDb = 0.0f;
        float peakEnvSlowDb = 0.0f;
        int punchSamples = 0;
        bool punchArmed = false;
        double crestSumSquares = 0.0;
        float crestPeak = 0.0f;
        int crestCount = 0; ///< stops at the crest window; the sums are only read there
        float recoveryGainDb = 0.0f;
        float envDb = 0.0f;
        float lastOutputDb = 0.0f;
        int quietSamples = 0;
        int recoverySamples = 0;
        bool deepAttackActive = false;
        bool lowCrestSignal = false;
        bool lowCrestProgram = false;
        bool mediumCrestProgram = false;
        bool highCrestProgram = false;
        bool heavyReductionSeen = false;
        bool recoveryActive = false;
        bool recoveryUsesHeavy = false;
        AlphaMemo autoAttackAlpha{};
        AlphaMemo releaseAlpha{};
    };

    /// The per-sample constants of the laws for the current codes and rate, one lane.
    struct LawConstants
    {
        bool autoAttack = false;
        bool autoRelease = true;
        int attack = 5;
        int release = 6;
        float rate = 48000.0f;
        int deepHoldWindow = 1; ///< samples
        int crestWindow = 1;    ///< samples
        int recoveryWindow = 1; ///< samples
        float fixedAttackMs = 0.0f;
        float fixedReleaseS = 0.0f;
        float punchDepth = 0.0f;
        float punchLimit = 0.0f;
        bool punchyPair = false;
        float outScale = 1.0f;
        float outTrim = 1.0f;
        float fastEnvRiseAlpha = 0.0f;
        /// Program-dependent release factor of fixed release codes 1, 2, 4 and 5:
        /// low + t x (high - low).
        float releaseFactorLow = 1.35f;
        float releaseFactorHigh = 1.62f;
        /// Depth and heavy-reduction floor of the recovery glide (attack codes 0..3; 0 depth above).
        float recoveryDepth = 0.0f;
        float recoveryHeavyFloor = 0.798f;
    };

    static constexpr int kMaxLanes = 2;

    VrelBallisticsWrapper() noexcept;

    /// Rate limited to 44100..192000 (48000 when unusable), block size to 1..8192 (512 when below
    /// 1), lanes to 1..2; clears every lane and computes every coefficient. Message thread.
    void prepare(double newSampleRate, int newMaxBlockSize, int laneCount) noexcept;

    /// Stores the codes (attack above 6 gives 5, release above 6 gives Auto) and recomputes the
    /// code-dependent coefficients when they changed. The envelopes continue. Audio thread.
    void setParams(Params newParams) noexcept;

    /// Clears every lane's run-time state; the automatic laws restart at 30 ms and 0.1 s.
    void reset() noexcept;

    /// Turns numSamples of target gain into applied gain (dB) per lane. Refused (nothing touched)
    /// when numSamples is not 1..maxBlockSize(); zeros written to the given outputs when unprepared
    /// or given unusable pointers or lane counts. Audio thread.
    Result processBlock(const InputBlock& in, const OutputBlock& out, int numSamples,
                        AdvancePolicy policy) noexcept;

    /// Counts a block of digital silence into the quiet time of every lane. Audio thread.
    void observeDigitalSilence(int samples) noexcept;

    /// Advances the recovery countdown of every lane in a quiet stretch through a block that
    /// skipped compression. Audio thread.
    void observeSubthresholdProgram(int samples) noexcept;

    /// Crest classes of a lane's latest loud onset; false for a lane outside 0..1.
    bool lowCrestSignal(int lane) const noexcept;
    bool lowCrestProgram(int lane) const noexcept;
    bool mediumCrestProgram(int lane) const noexcept;
    bool highCrestProgram(int lane) const noexcept;

    Params currentParams() const noexcept { return params; }
    bool isPrepared() const noexcept { return prepared; }
    double sampleRate() const noexcept { return sampleRateHz; }
    int maxBlockSize() const noexcept { return maxBlockSizeSamples; }
    int maxLanes() const noexcept { return maxLaneCount; }

    /// exp(-1 / (rate x seconds)); unusable seconds count as 0.1, an unusable rate as 48000; the
    /// result is 0 when not finite and at most 0.99999994.
    static float alphaFromSeconds(float seconds, float rate) noexcept;
    /// alphaFromSeconds' stand-ins for unusable seconds and rate, and its largest result.
    static constexpr float kFallbackSeconds = 0.1f;
    static constexpr float kFallbackRate = 48000.0f;
    static constexpr float kLargestAlpha = 0.99999994f;
    /// g when finite and below 0, else 0.
    static float sanitizeStaticGainReduction(float g) noexcept
    {
        return (std::isfinite(g) && g < 0.0f) ? g : 0.0f;
    }
    /// 1 while the held reduction -y is below 0.35 x -g (at most 7.25 dB), else 2.
    static int deepAttackStage(float g, float y) noexcept
    {
        const float firstStageDepth = std::min(-0.35f * g, 7.25f);
        return firstStageDepth > -y ? 1 : 2;
    }
    /// Attack time in ms of an attack code (540 for an unknown code).
    static float attackTimeMs(int attackCode) noexcept;
    /// Release time in s of a release code (0.222 for an unknown code).
    static float releaseTimeS(int releaseCode) noexcept;
    /// The block result for the current codes.
    Result makeResult(bool processed) const noexcept;
    /// Recomputes the coefficients and windows that depend on the codes, and the laws' constants.
    void recomputeFixedAlphas() noexcept;
    /// The constants of the per-sample laws for the current codes and rate (worked out by
    /// recomputeFixedAlphas whenever the codes or the rate change).
    LawConstants lawConstants() const noexcept;
    /// Names the coefficients and constants the laws read (the rate's and the codes'): a new
    /// number, never used before in the process, each time recomputeFixedAlphas works them out,
    /// so equal numbers mean equal constants (a copy of a stage takes its number along).
    std::uint64_t constantsId() const noexcept { return currentConstantsId; }
    /// Counts one sample of peak level (dB) into the onset crest window of a lane and classifies
    /// the window when it completes. Audio thread.
    void accumulateCrest(LaneState& lane, float peakDb) const noexcept;
    /// Sets the crest classes of a lane from its completed crest window. Audio thread.
    void classifyCrest(LaneState& lane) const noexcept;

    Params params{};
    double sampleRateHz = 48000.0;
    int maxBlockSizeSamples = 512;
    int maxLaneCount = 2;
    bool prepared = false;

    // Coefficients that depend on the rate only.
    float alphaAttackFast = 0.0f;
    float alpha50ms = 0.0f;
    float alpha39ms = 0.0f;
    float alpha520ms = 0.0f;
    float alpha15ms = 0.0f;
    float alpha150ms = 0.0f;
    float alpha50msB = 0.0f;
    float alpha7200ms = 0.0f;
    float alpha35ms = 0.0f;
    float alphaInstant = 0.0f;
    float alpha200ms = 0.0f;
    float alpha100ms = 0.0f;
    int deepHoldWindowSamples = 1; ///< 2 s
    int crestWindowSamples = 1;    ///< 5 ms
    int recoveryWindowSamples = 1; ///< 50 ms

    // Coefficients and constants that depend on the codes too.
    float alphaPunchAttack = 0.0f;
    float alphaPunchDecay = 0.0f;
    float alphaRecovery = 0.0f;
    float fixedAttackAlpha = 0.0f;
    float fixedReleaseAlpha = 0.0f;
    float deepAttackAlpha = 0.0f; ///< first deep-attack stage
    float deepAttackTraceMs = 0.0f;
    float deepSlowAttackAlpha = 0.0f; ///< second, slow deep-attack stage
    float deepSlowAttackTraceMs = 0.0f;
    int punchWindowSamples = 1;

    std::array<LaneState, kMaxLanes> laneState{};
    /// Names laneState as a batch of VrelBallisticsLanes last wrote it, so that the batch can
    /// keep the state in its vectors until someone else writes it; 0 once written elsewhere.
    /// The stage's own calls that write laneState set it to 0; code that writes laneState's
    /// fields directly calls laneStateWritten() afterwards. A copy does not carry the stamp: a
    /// stage copied or assigned over holds state no batch wrote into it.
    struct LaneStateStamp
    {
        std::uint64_t value = 0;
        LaneStateStamp() noexcept = default;
        LaneStateStamp(const LaneStateStamp&) noexcept {}
        LaneStateStamp& operator=(const LaneStateStamp&) noexcept
        {
            value = 0;
            return *this;
        }
    };
    LaneStateStamp laneStateStamp{};
    void laneStateWritten() noexcept { laneStateStamp.value = 0; }

private:
    /// The constants of the per-sample laws from the codes and the rate's coefficients.
    LawConstants makeLawConstants() const noexcept;
    LawConstants currentLawConstants{};
    std::uint64_t currentConstantsId = 0;

    void computeRateCoefficients() noexcept;
    void clearLane(LaneState& lane) const noexcept;
    bool blockIsUsable(const InputBlock& in, const OutputBlock& out) const noexcept;
    void holdLane(int lane, const OutputBlock& out, int numSamples) const noexcept;
    void advanceLane(int lane, const InputBlock& in, const OutputBlock& out, int numSamples) noexcept;
    /// advanceLane compiled for one shape of block: kGeneral tests the Auto codes and the
    /// optional arrays per sample; otherwise the codes are the given ones and every array is there.
    template <bool kGeneral, bool kAutoAttackCode, bool kAutoReleaseCode>
    void advanceLaneAs(int lane, const InputBlock& in, const OutputBlock& out, int numSamples) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
