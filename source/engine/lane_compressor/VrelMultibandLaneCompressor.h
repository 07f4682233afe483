#pragma once

#include "dsp/KeptRecord.h"
#include "dsp/filters/MultibandCrossoverRuntimeDezipper.h"
#include "engine/lane_compressor/ballistics/VrelBallisticsLanes.h"
#include "engine/lane_compressor/ballistics/VrelBallisticsWrapper.h"
#include "engine/lane_compressor/band_stage/VrelBandStageCharacter.h"
#include "engine/lane_compressor/band_stage/VrelBandStagePlan.h"
#include "engine/lane_compressor/band_stage/VrelConsoleVcaShaper.h"
#include "engine/lane_compressor/band_stage/VrelGainSplit.h"
#include "engine/lane_compressor/band_stage/VrelOnePoleLanes.h"
#include "engine/lane_compressor/band_stage/VrelSectionCascades.h"
#include "engine/lane_compressor/detection/VrelDetectorWrapper.h"
#include "engine/lane_compressor/detection/VrelGainReductionMap.h"
#include "engine/maths/VrelLaneCompressorMath.h"
#include "engine/lane_compressor/voicing/VrelLaneOutputVoicing.h"
#include "engine/lane_compressor/detection/VrelLaneProgramAnalysis.h"
#include "engine/lane_compressor/detection/VrelStaticCurveWrapper.h"
#include "engine/lane_compressor/band_stage/VrelToneFilter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The heart of the engine: a two-lane, three-band compressor. It forms two lanes from a stereo
/// block (left and right, or mid and side), splits each lane and its detector feed into low, mid
/// and high bands, compresses every band of every lane with its own settings, adds the bands back
/// with mute, solo and mix, passes each lane's sum through the output voicing and returns the
/// stereo result in place. Lane 0 is lane A (left, or mid), lane 1 lane B (right, or side); band 0
/// is low, 1 mid, 2 high; every per-band array is indexed [band][lane].
/// Plain value without locks; allocates only in prepare. Audio thread after prepare.
class VrelMultibandLaneCompressor
{
public:
    static constexpr int kBands = 3;
    static constexpr int kLanes = 2;
    static constexpr int kLargestBlock = 8192;

    template <typename T>
    using PerLane = std::array<T, kLanes>;
    template <typename T>
    using PerBandLane = std::array<std::array<T, kLanes>, kBands>;

    using AttackSetting = VrelBallisticsWrapper::AttackSetting;
    using ReleaseSetting = VrelBallisticsWrapper::ReleaseSetting;

    /// One band of one lane, written by the engine configuration before every block.
    struct BandSettings
    {
        float thresholdDb = 0.0f;    ///< effective threshold, -40..20 (20 when the band is off)
        float ratio = 4.0f;          ///< 1.5, 2, 3, 4, 6, 10 or 20 (1 when the band is off)
        float kneeDb = 2.5f;         ///< 0..12
        float makeupDb = 0.0f;       ///< -12..24
        float makeupOffsetDb = 0.0f; ///< runtime makeup offset, -24..24
        float mix = 1.0f;            ///< 0..1
        bool autoMakeup = false;
        AttackSetting attack = 5;   ///< attack code 0..6 (6 Auto)
        ReleaseSetting release = 6; ///< release code 0..6 (6 Auto)
        /// The byte the alignment of outputGain leaves, named and zeroed: the caches compare
        /// whole records byte by byte, which must never read an indeterminate byte.
        std::uint8_t unused = 0;
        float outputGain = 1.0f; ///< pass gain from mute and solo, 0 or 1
    };
    static_assert(sizeof(BandSettings) == 7 * sizeof(float) + 4, "no padding: compared byte by byte");

    /// The band stage's running state of one band and lane.
    struct BandStageState
    {
        int holdCount = 0;
        float characterState = 0.0f;
        float slowGainA = 0.0f;
        float slowGainB = 0.0f;
        float transientState = 0.0f;
        float edgeState = 0.0f;
        float toneBlend = 0.0f;
        float offsetDb = 0.0f;
        float ceilingEnvelope = 0.0f;
        float ceilingGain = 1.0f;
        bool pumpActive = false;
        float pumpDecay = 0.0f;
        float pumpDb = 0.0f;
        float vcaGain = 1.0f;     ///< P
        float vcaEnvelope = 0.0f; ///< Q
        float vcaRecovery = 1.0f; ///< V
    };

    /// Fixed low-pass sections whose coefficients all bands and lanes share; each band and lane
    /// keeps its own state words.
    template <int Sections>
    struct SharedLowpass
    {
        std::array<VrelLaneCompressorMath::Coefficients, Sections> coefficients{};
        PerBandLane<std::array<VrelLaneCompressorMath::SectionState, Sections>> state{};
    };

    /// Builds every member with its default (not prepared: every block is refused).
    VrelMultibandLaneCompressor() noexcept;

    /// Designs the fixed filter bank, prepares every stage and sizes every buffer for
    /// maxBlockSize samples (limited to 0..8192), then clears all state. Rate in Hz: non-finite or
    /// below 1 means 48000. The only operation that allocates. Message thread.
    void prepare(double newSampleRate, int newMaxBlockSize);

    /// Returns to the state prepare leaves without designing or allocating; the smoothed output
    /// gains and mixes snap to their settings. Not concurrently with process.
    void reset() noexcept;

    /// Compresses one block in place. The detector feed is used when both detector pointers are
    /// given, otherwise the audio is its own feed. Refused (buffers untouched) when numSamples is
    /// outside 1..maxBlockSize or a channel pointer is null. Audio thread.
    void process(float* left, float* right, const float* detectorLeft, const float* detectorRight,
                 int numSamples) noexcept;

    /// Compresses band `band` of both lanes over numSamples samples of bandAudio and publishes its
    /// gain reduction. Called by process only. Audio thread.
    void compressBand(int band, int numSamples) noexcept;

    /// The console VCA shaping of one sample (see VrelConsoleVcaShaper::shape). Audio thread.
    float shapeConsoleVcaSample(float x, float g, float pk, float crest, float ratio, AttackSetting attack,
                                ReleaseSetting release, bool lowCrest, bool mediumCrest, bool held,
                                float& vcaGain, float& vcaEnvelope, float& vcaRecovery) const noexcept
    {
        return vca.shape(x, g, pk, crest, ratio, attack,
                         VrelConsoleVcaShaper::regionOf(attack, release, ratio), lowCrest, mediumCrest, held,
                         vcaGain, vcaEnvelope, vcaRecovery);
    }

    /// True when a band reaches the compressor switched off: threshold within 1e-6 of 20 dB,
    /// makeup within 1e-6 of 0 dB and no automatic makeup.
    static bool isNeutral(const BandSettings& settings) noexcept;

    /// The settings made usable: non-finite values replaced, every field limited to its range.
    static BandSettings sanitize(const BandSettings& settings) noexcept;

    bool isPrepared() const noexcept { return maxBlockSize > 0; }

    /// False (the product): the detector levels and the band stage's gains come from the float
    /// approximations of VrelFastMath, within 2e-5 dB of the exact values. True: every dB
    /// conversion gives libm's rounded result (VrelExactMath). The signal path's gain-reduction
    /// trace follows the same switch.
    bool useExactTranscendentals = false;

    // Written by the engine configuration before a block.
    std::uint8_t laneMode = 0; ///< 0 Stereo Linked, 1 L/R, 2 M/S
    PerLane<tarvesh::filters::MultibandCrossoverRuntimeDezipper> crossovers{};
    std::array<VrelDetectorWrapper, kBands> detectors{};
    PerBandLane<VrelStaticCurveWrapper> staticCurves{};
    PerBandLane<VrelBallisticsWrapper> ballistics{};
    PerBandLane<BandSettings> bandSettings{};
    PerBandLane<float> smoothedOutputGain{};
    PerBandLane<float> smoothedMix{};
    float outputSmoothingCoefficient = 1.0f;
    PerLane<double> lowMidHz{ 250.0, 250.0 };
    PerLane<double> midHighHz{ 2500.0, 2500.0 };
    double sampleRate = 48000.0;
    int maxBlockSize = 0;

    // Lane buffers.
    PerLane<std::vector<float>> laneInput{};
    PerLane<std::vector<float>> laneOutput{};
    PerLane<std::vector<float>> laneDetector{};
    PerLane<std::vector<int>> laneActiveTime{};            ///< active time after each sample
    PerLane<std::vector<std::uint8_t>> laneSilenceReset{}; ///< analysis reset at the sample
    std::array<std::vector<VrelDetectorWrapper::Result>, kBands> detectorResults{};

    // Band buffers, one value per sample.
    PerBandLane<std::vector<float>> bandAudio{};
    PerBandLane<std::vector<float>> bandDry{};
    PerBandLane<std::vector<float>> bandDetector{};
    PerBandLane<std::vector<float>> detectorLevelDb{};
    PerBandLane<std::vector<float>> peakLevelDb{};
    PerBandLane<std::vector<VrelStaticCurveWrapper::Result>> curveResults{};
    PerBandLane<std::vector<float>> staticGainReductionDb{};
    PerBandLane<std::vector<float>> peakGainReductionDb{};
    /// A writer other than the band measurement clears restingMeasures[b][l].makeupFilled.
    PerBandLane<std::vector<float>> curveMakeupDb{};
    PerBandLane<std::vector<float>> ballisticGainReductionDb{};
    PerBandLane<std::vector<float>> mappedGainReductionDb{};
    /// Where each band's ballistic-table searches ended in the last block (speed only).
    PerBandLane<VrelGainReductionMap::SegmentHints> segmentHints{};
    PerBandLane<std::vector<float>> ballisticAttackTraceMs{};
    PerBandLane<std::vector<float>> ballisticReleaseTraceS{};

    /// Working buffers of the band stage's block-wise steps, one value per sample.
    struct StageBuffers
    {
        std::vector<float> gainA;         ///< reduction gA in dB, then its gain
        std::vector<float> gainB;         ///< reduction gB in dB, then the detail low-pass
        std::vector<float> low;           ///< the band at gain gB, then the shaped band, then the edge states
        std::vector<float> detail;        ///< the band at gain gA minus the band at gain gB, then the edge input
        std::vector<float> peakReduction; ///< the conditioned peak reduction of the VCA
        std::vector<float> filtered;      ///< tone filter output, then the unused smoothing output
    };
    PerBandLane<StageBuffers> stageBuffers{};
    PerBandLane<VrelBandStagePlan> stagePlans{}; ///< the band stage's choices for the current block
    /// Whether stagePlans[b][l] was made from its keys with the current poles (a plan is a pure
    /// function of both, so equal keys reuse it).
    PerBandLane<bool> stagePlanKnown{};
    /// The band stage's makeup, level offset and pump gains of each band and lane, remembered
    /// from block to block (a dB value that holds still costs no exponential; speed only).
    struct StageGainCaches
    {
        VrelDecibelGainCache makeup{};
        VrelDecibelGainCache offset{};
        VrelDecibelGainCache pump{};
    };
    PerBandLane<StageGainCaches> stageGainCaches{};

    /// bandSettings made usable (sanitize) for the block; worked out again only when
    /// bandSettings changed. Written by refreshUsableSettings.
    PerBandLane<BandSettings> usableSettings{};
    /// isNeutral of each of usableSettings, written with them.
    PerBandLane<bool> usableNeutral{};

    /// What measureBands derives from a band's usable settings while its static curve rests
    /// (the curve's targets are those settings and none of its smoothers moves): the total
    /// makeup here, the level and peak curves and the conditioning factor in measuredLanes. The
    /// next block with the same settings reuses them, since a resting curve with unchanged
    /// targets stays as it is.
    struct RestingMeasure
    {
        bool known = false;
        BandSettings settings{};
        float makeupDb = 0.0f;
        int makeupFilled = 0; ///< leading values of curveMakeupDb that already hold makeupDb
    };
    PerBandLane<RestingMeasure> restingMeasures{};
    /// Each band's lanes as measureBands hands them on; a resting lane keeps its curves and
    /// factor from block to block.
    std::array<std::array<VrelGainReductionMap::MeasuredLane, kLanes>, kBands> measuredLanes{};
    /// The ballistics' constants and lane state as their batch lays them out, kept from block to block.
    VrelBallisticsLanes::ConstantsCache ballisticsConstants{};

    /// Mean gain reduction of every band and lane over the last block, dB, 0 or positive.
    PerBandLane<float> bandGainReductionDb{};

    // Band stage state.
    PerBandLane<BandStageState> bandState{};
    SharedLowpass<4> detailLowpass{};        ///< Butterworth 8 at 7 kHz
    SharedLowpass<2> bandSmoothingLowpass{}; ///< Butterworth 4 at 13 kHz
    /// What the two low-passes' cascades keep from block to block (speed only).
    VrelSectionCascades::Kept keptDetailCascades{};
    VrelSectionCascades::Kept keptSmoothingCascades{};
    VrelOnePoleLanes::Kept keptEdgeLanes{}; ///< what the edge one-poles keep from block to block (speed only)
    PerBandLane<VrelToneFilter> toneFilter{};
    VrelConsoleVcaShaper vca{};

    // Lane state.
    VrelLaneOutputVoicing voicing{};
    PerLane<VrelLaneProgramAnalysis> programAnalysis{};
    int holdSamples = 9600; ///< 200 ms

    // Rate-derived constants of the band stage.
    float coefficient1s = 1.0f;
    float coefficient50ms = 1.0f;
    float coefficient20ms = 1.0f;
    float coefficient5ms = 1.0f;
    float coefficient1ms = 1.0f;
    float coefficient300ms = 1.0f;
    float coefficient10us = 1.0f;
    float decay300ms = 0.0f;
    float pole1kHz = 0.0f;
    float pole2500Hz = 0.0f;
    float pole20kHz = 0.0f;
    float pole30kHz = 0.0f;
    float pole40kHz = 0.0f;

    /// Makes usableSettings current for bandSettings. Audio thread, at the start of a block.
    void refreshUsableSettings() noexcept;

    /// Where one band and lane's arrays and state live, as the band stage walks them.
    struct SignalRecord
    {
        float* audio = nullptr;
        const float* dry = nullptr; ///< the band as split, which process compresses into audio
        const float* ballistic = nullptr;
        const float* mapped = nullptr;
        const float* curveMakeup = nullptr;
        const float* peakLevel = nullptr;
        const float* detectorLevel = nullptr;
        StageBuffers* work = nullptr;
        BandStageState* state = nullptr;
        VrelBandStagePlan* plan = nullptr;
        StageGainCaches* caches = nullptr;
        VrelToneFilter* tone = nullptr;
        float* gainReductionDb = nullptr;
        const RestingMeasure* resting = nullptr;
    };

    /// One band and lane's edge blend in the band stage: blendEdge of n samples of v and e
    /// (ballistic reductions g) into u (may not alias an input), then where `gains` times makeup
    /// and then offset.
    struct EdgeBlendJob
    {
        const VrelBandStagePlan* plan = nullptr;
        const float* g = nullptr;
        const float* v = nullptr;
        const float* e = nullptr;
        float* u = nullptr;
        bool gains = false;
        float makeup = 1.0f;
        float offset = 1.0f;
    };

    /// The compressor a layout was made for. A copied layout belongs to none: its addresses are
    /// the source's, and a copy made where a compressor that owned such a layout once stood (the
    /// same address) must not take them for its own.
    struct LayoutOwner
    {
        const VrelMultibandLaneCompressor* compressor = nullptr;
        LayoutOwner() = default;
        LayoutOwner(const LayoutOwner&) noexcept {}
        LayoutOwner& operator=(const LayoutOwner&) noexcept
        {
            compressor = nullptr;
            return *this;
        }
    };

    /// The addresses every block's batched steps take, laid out once, signal i being band i / 2,
    /// lane i % 2 (speed only). They point into this compressor's own arrays: a layout whose
    /// owner is not `this` (never made, or copied along with the compressor) is made again, and
    /// prepare, which sizes the arrays, drops it.
    struct BandLayout
    {
        LayoutOwner owner;
        std::array<std::array<const float*, kLanes>, kBands> feeds{};
        std::array<std::array<float*, kLanes>, kBands> levels{};
        std::array<std::array<float*, kLanes>, kBands> peaks{};
        std::array<VrelDetectorWrapper::LevelsJob, kBands> detectorJobs{};
        /// The detectors' lanes gathered from detectorJobs, kept between blocks (checked each block).
        VrelDetectorWrapper::KeptBatch detectorBatch{};
        std::array<VrelBallisticsLanes::Signal, kBands * kLanes> ballisticsSignals{};
        std::array<VrelGainReductionMap::MapAndDrawLane, kBands * kLanes> mapLanes{};
        std::array<VrelSectionCascades::Signal, kBands * kLanes> detailCascades{};
        std::array<VrelSectionCascades::Signal, kBands * kLanes> smoothingCascades{};
        std::array<SignalRecord, kBands * kLanes> signals{};
        std::array<const float*, kBands * kLanes> ballisticReductions{}; ///< signals' ballistic, side by side
        // The band stage's job lists of a block, kept here so that no block initialises them.
        std::array<VrelOnePoleLanes::Signal, kBands * kLanes> edgeJobs{};
        std::array<VrelConsoleVcaShaper::PlainMixJob, kBands * kLanes> plainJobs{};
        std::array<VrelSectionCascades::Signal, kBands * kLanes> toneJobs{};
        std::array<EdgeBlendJob, kBands * kLanes> blendJobs{}; ///< kept with edgeJobs; their gains set as they hold
        /// The gains-hold checks' last block, per signal of gainsOnlyList: whether its makeup and
        /// level offset each held one value, the makeup (curveMakeupDb's bits) it held at and the
        /// two gains. A signal that held holds again with the same gains while its plan, its
        /// level offset and its makeup stay, so the next block compares only the makeup (speed
        /// only). While it holds, the untoned signals' tone filters and tone blends are as the
        /// last block cleared them. Dropped with the job lists (signalsWritten()) and by
        /// bandStateWritten().
        struct HeldGains
        {
            bool held = false;
            std::uint32_t makeupBits = 0;
            float makeup = 1.0f;
            float offset = 1.0f;
        };
        /// Per signal of gainsOnlyList, in its order: where its makeup is measured, and the
        /// makeup it held at.
        struct HeldCheck
        {
            const RestingMeasure* resting = nullptr;
            const float* curveMakeup = nullptr;
            std::uint32_t makeupBits = 0;
        };
        /// A held signal without an edge blend: its gains apply to its audio directly.
        struct HeldApply
        {
            float* audio = nullptr;
            float makeup = 1.0f;
            float offset = 1.0f;
        };
        /// With every signal of gainsOnlyList held (allHeld), a block whose makeups all stay
        /// checks them from `checks` and applies `applies`, one pass for all (speed only).
        struct HeldGainsBlock
        {
            std::array<HeldGains, kBands * kLanes> signals{};
            bool allHeld = false;
            std::array<HeldCheck, kBands * kLanes> checks{};
            std::array<HeldApply, kBands * kLanes> applies{};
            int applyCount = 0;
        };
        tarvesh::dsp::KeptRecord<HeldGainsBlock> heldGains{};
        int edgeJobCount = 0; ///< of edgeJobs and blendJobs
        /// Kept with the job lists: the band stage's signals (counted from stageJobsFirst's first)
        /// sorted by the steps they take, so that no block asks each signal again.
        struct StageSignalList
        {
            std::array<std::uint8_t, kBands * kLanes> at{};
            int count = 0;
        };
        StageSignalList plainList{};    ///< the plain shaping (in plainJobs' order)
        StageSignalList generalList{};  ///< the general per-sample shaping
        StageSignalList gainsOnlyList{}; ///< no tone filter, ceiling or pump: the gains may hold
        StageSignalList otherList{};    ///< a tone filter, ceiling or pump: the gains never hold
        StageSignalList untonedList{};  ///< no tone filter
        StageSignalList tonedList{};    ///< a tone filter
        /// Per signal, its edge blend job, -1 for none (the transient detail).
        std::array<std::int8_t, kBands * kLanes> blendOf{};
        /// The state the plain shaping of plainJobs[k] leaves, and where each signal's mean
        /// reduction goes (side by side).
        std::array<BandStageState*, kBands * kLanes> plainStates{};
        std::array<float*, kBands * kLanes> reductionOutputs{};
        /// The band stage's reductions gA and gB of each signal, where gA's gains go and the parts
        /// the band splits into by the two gains (kept with the job lists: where a reduction
        /// lies follows the plan).
        std::array<VrelGainSplit::Signal, kBands * kLanes> splitSignals{};
        /// The band each signal splits, as the split reads it: the band as split (process) or
        /// the band's audio (compressBand).
        std::array<const float*, kBands * kLanes> dryInputs{};
        std::array<const float*, kBands * kLanes> audioInputs{};
        /// Kept with the job lists: the character's short-release rows of the signals of release
        /// code 0, and per signal whether its character and slow smoothing only pass the
        /// reductions on (release code other than 0, not Auto10, not slow).
        std::array<VrelBandStageCharacter::ShortReleaseRow, 2 * kBands * kLanes> shortReleaseRows{};
        int shortReleaseCount = 0;
        std::array<bool, kBands * kLanes> passingSignals{};
        /// Whether the kept job lists and per-signal choices above hold those of bands
        /// stageJobsFirst..stageJobsLast - 1 for the current plans (they depend on nothing else:
        /// made again when a plan changes).
        bool stageJobsKnown = false;
        int stageJobsFirst = 0;
        int stageJobsLast = 0;
        /// Names the lists that batched steps keep from block to block (ballisticsSignals,
        /// detailCascades, smoothingCascades and edgeJobs) as last written, so that those steps
        /// need not compare them every block: a number no other write in the process is given.
        /// Code that writes one of these lists directly calls signalsWritten() afterwards (the
        /// compressor's own writers do).
        std::uint64_t signalsStamp = 0;
        void signalsWritten() noexcept;
    };
    BandLayout bandLayout{};
    /// Code that writes bandState, stageGainCaches or toneFilter directly calls bandStateWritten()
    /// afterwards (clearState does), so that the band stage checks the gains it kept as held, and
    /// clears the untoned tone filters, afresh.
    void bandStateWritten() noexcept { bandLayout.heldGains.held = false; }

private:
    /// The bandSettings that usableSettings were made from; false before the first block.
    PerBandLane<BandSettings> usableSettingsFrom{};
    bool usableSettingsKnown = false;

    void clearState() noexcept;
    /// Makes bandLayout for this compressor's arrays.
    void layOutBands() noexcept;
    /// Bands first..last - 1: measurement, static curves, linking, conditioning, ballistics and
    /// the block's plans, then the band stage, which takes each band from bandDry (fromDry: the
    /// split wrote it there) or else from bandAudio, and leaves it in bandAudio. Inputs already
    /// checked.
    void compressBands(int first, int last, int n, bool fromDry) noexcept;
    /// After detection, up to conditioning, of bands first..last - 1 whose detectors have
    /// measured the block: level offsets, static curves, linking and conditioning, and the codes
    /// of their ballistics.
    void measureBands(int first, int last, int n) noexcept;
    /// The band stage (per-sample chain and publication) of bands first..last - 1, from bandDry
    /// or bandAudio as compressBands says, into bandAudio.
    void shapeBands(int first, int last, int n, bool fromDry) noexcept;
    void formLanes(const float* left, const float* right, float* laneA, float* laneB, int n) const noexcept;
    void splitLane(int lane, const float* audio, const float* detector, int n) noexcept;
    /// Lane `lane`'s bands summed with mute, solo and mix into n samples of out.
    void recombineLane(int lane, float* out, int n) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
