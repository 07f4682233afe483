// Band compression, first half: detection, static curves, linking, conditioning and ballistics
// over whole blocks, and the plan of the per-sample band stage (VrelMultibandLaneCompressorStage).
#include "engine/VrelBallisticsLanes.h"
#include "engine/VrelGainReductionMap.h"
#include "engine/VrelMultibandLaneCompressor.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
// Added in measureBand to every detector level and every peak level.
constexpr float kLevelOffsetDb = 5.68f;
constexpr float kFloorDb = -120.0f;
// Feeds at or below this magnitude, NaN or infinite, set the peak level to kFloorDb.
constexpr float kSilentMagnitude = 1.0e-6f;
constexpr float kConditionScale = 0.993f;
constexpr float kStaticDraw = 0.00556f;

using Compressor = VrelMultibandLaneCompressor;

/// The ballistics of every band and lane of bands first..last - 1, side by side.
void advanceBallistics(Compressor& c, int first, int last, int n) noexcept
{
    std::array<VrelBallisticsLanes::Signal, VrelBallisticsLanes::kMaxSignals> signals{};
    int count = 0;
    for (int b = first; b < last; ++b)
    {
        const auto band = static_cast<std::size_t>(b);
        for (std::size_t l = 0; l < Compressor::kLanes; ++l)
        {
            const float* level = c.detectorLevelDb[band][l].data();
            signals[static_cast<std::size_t>(count++)] = { &c.ballistics[band][l],
                                                           c.staticGainReductionDb[band][l].data(),
                                                           level,
                                                           level,
                                                           c.peakLevelDb[band][l].data(),
                                                           c.peakGainReductionDb[band][l].data(),
                                                           c.ballisticGainReductionDb[band][l].data(),
                                                           c.ballisticAttackTraceMs[band][l].data(),
                                                           c.ballisticReleaseTraceS[band][l].data() };
        }
    }
    VrelBallisticsLanes::advance(signals.data(), count, n);
}

/// After the ballistics: the mapped and drawn reductions, the VCA's peak reduction and the
/// block's plan of every lane of one band.
void finishBand(Compressor& c, int band, int n) noexcept
{
    const auto b = static_cast<std::size_t>(band);
    for (std::size_t l = 0; l < Compressor::kLanes; ++l)
    {
        const Compressor::BandSettings s = Compressor::sanitize(c.bandSettings[b][l]);
        const float f = VrelBandStagePlan::conditionFactorOf(s.ratio);
        const float* staticGr = c.staticGainReductionDb[b][l].data();
        const float* peakGr = c.peakGainReductionDb[b][l].data();
        // The crest states fed to the plan are read at index 0 of this stage.
        const VrelBallisticsWrapper& stage = c.ballistics[b][l];

        // The mapped reduction, and the ballistic reduction drawn towards the static one.
        VrelGainReductionMap::mapAndDrawBlock(c.ballisticGainReductionDb[b][l].data(), staticGr, kStaticDraw, s.ratio,
                                              c.mappedGainReductionDb[b][l].data(), n);

        // The VCA's peak reduction passes the conditioning a second time.
        VrelGainReductionMap::conditionBlock(peakGr, kConditionScale, f,
                                             c.stageBuffers[b][l].peakReduction.data(), n);

        // The program analysis belongs to the lane and is shared by every band.
        const VrelLaneProgramAnalysis& analysis = c.programAnalysis[l];
        const VrelBandStagePlan::Inputs inputs{ s.attack,
                                                s.release,
                                                s.ratio,
                                                s.thresholdDb,
                                                s.makeupOffsetDb,
                                                analysis.analysed,
                                                analysis.mediumCrest,
                                                analysis.highCrest,
                                                analysis.lowCrest,
                                                stage.lowCrestSignal(0),
                                                stage.lowCrestProgram(0),
                                                stage.mediumCrestProgram(0),
                                                stage.highCrestProgram(0) };
        // Stored for shapeBands, which runs after every band has been finished.
        c.stagePlans[b][l] = VrelBandStagePlan::of(inputs, { c.pole20kHz, c.pole30kHz, c.pole40kHz });
    }
}
} // namespace

void VrelMultibandLaneCompressor::compressBand(int band, int n) noexcept
{
    // Out-of-range input does nothing. compressBands checks nothing itself, so its callers must
    // pass a valid range.
    if (band < 0 || band >= kBands || n < 1 || n > maxBlockSize)
        return;
    compressBands(band, band + 1, n);
}

void VrelMultibandLaneCompressor::compressBands(int first, int last, int n) noexcept
{
    // The bands are independent: measuring all of them first lets the detectors, the ballistics,
    // and then the band stage's recursive filters, of every band and lane run side by side.
    std::array<std::array<const float*, kLanes>, kBands> feeds{};
    std::array<std::array<float*, kLanes>, kBands> levels{};
    std::array<std::array<float*, kLanes>, kBands> peaks{};
    // jobs is indexed from 0 by b − first, while the pointer arrays are indexed by band; the jobs
    // point into those arrays, which stay alive until the call below returns.
    std::array<VrelDetectorWrapper::LevelsJob, kBands> jobs{};
    for (int b = first; b < last; ++b)
    {
        const auto i = static_cast<std::size_t>(b);
        feeds[i] = { bandDetector[i][0].data(), bandDetector[i][1].data() };
        levels[i] = { detectorLevelDb[i][0].data(), detectorLevelDb[i][1].data() };
        peaks[i] = { peakLevelDb[i][0].data(), peakLevelDb[i][1].data() };
        detectors[i].exactLevels = useExactTranscendentals;
        jobs[static_cast<std::size_t>(b - first)] = { &detectors[i], feeds[i].data(), kLanes, levels[i].data(),
                                                      peaks[i].data() };
    }
    VrelDetectorWrapper::processLevelsTogether(jobs.data(), last - first, n);
    // The order matters. measureBand sets the ballistics parameters and the conditioned
    // reductions, which advanceBallistics reads. finishBand reads the ballistic outputs, and
    // shapeBands reads the plans.
    for (int b = first; b < last; ++b)
        measureBand(b, n);
    advanceBallistics(*this, first, last, n);
    for (int b = first; b < last; ++b)
        finishBand(*this, b, n);
    shapeBands(first, last, n);
}

void VrelMultibandLaneCompressor::measureBand(int band, int n) noexcept
{
    const auto b = static_cast<std::size_t>(band);
    const PerLane<BandSettings> settings{ sanitize(bandSettings[b][0]), sanitize(bandSettings[b][1]) };

    // Detection: the detector's level and the peak level, both 5.68 dB up.
    {
        const float* feeds[kLanes] = { bandDetector[b][0].data(), bandDetector[b][1].data() };
        float* levels[kLanes] = { detectorLevelDb[b][0].data(), detectorLevelDb[b][1].data() };
        float* peaks[kLanes] = { peakLevelDb[b][0].data(), peakLevelDb[b][1].data() };
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            const float* feed = feeds[l];
            float* level = levels[l];
            float* peak = peaks[l];
            int j = 0;
            // Four samples at a time with SSE, then a scalar tail that applies the same rule.
            for (; j + 4 <= n; j += 4)
            {
                const __m128 offset = _mm_set1_ps(kLevelOffsetDb);
                _mm_storeu_ps(level + j, _mm_add_ps(_mm_loadu_ps(level + j), offset));
                // Neither comparison holds for NaN: an unusable feed gives the floor.
                const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(feed + j));
                // Clearing the sign bit gives the magnitude; the second comparison excludes
                // infinity.
                const __m128 heard = _mm_and_ps(_mm_cmpgt_ps(magnitude, _mm_set1_ps(kSilentMagnitude)),
                                                _mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX)));
                const __m128 raised = _mm_add_ps(_mm_loadu_ps(peak + j), offset);
                // A bitwise select between the raised peak and the floor.
                _mm_storeu_ps(peak + j, _mm_or_ps(_mm_and_ps(heard, raised),
                                                  _mm_andnot_ps(heard, _mm_set1_ps(kFloorDb))));
            }
            for (; j < n; ++j)
            {
                level[j] = level[j] + kLevelOffsetDb;
                const float magnitude = std::fabs(feed[j]);
                // e.g. a feed of 0.5 with a peak of −6 dB gives −0.32 dB; a feed of 0 gives −120
                // dB.
                peak[j] = (magnitude > kSilentMagnitude && magnitude <= FLT_MAX) ? peak[j] + kLevelOffsetDb
                                                                                 : kFloorDb;
            }
        }
    }

    // Static curves, and the same curve evaluated directly on the peak level.
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const BandSettings& s = settings[l];
        VrelStaticCurveWrapper& curve = staticCurves[b][l];
        curve.setParams({ s.thresholdDb, s.ratio, s.kneeDb, s.makeupDb, s.autoMakeup });
        curve.evaluateGains(detectorLevelDb[b][l].data(), staticGainReductionDb[b][l].data(),
                            curveMakeupDb[b][l].data(), n);
        // Built from the threshold, ratio and knee alone, so the peak reduction carries no makeup.
        VrelStaticCurveWrapper::Curve::of(s.thresholdDb, s.ratio, s.kneeDb)
            .gainsDb(peakLevelDb[b][l].data(), peakGainReductionDb[b][l].data(), n);
    }

    // Stereo Linked: both lanes take the deeper reduction.
    if (laneMode == 0)
    {
        // Applied before conditioning, so both lanes condition the same reduction; e.g. −3 and −6
        // dB both become −6 dB.
        for (auto* buffers : { &staticGainReductionDb[b], &peakGainReductionDb[b] })
        {
            float* a = (*buffers)[0].data();
            float* c = (*buffers)[1].data();
            for (int j = 0; j < n; ++j)
            {
                const float deeper = std::min(a[j], c[j]);
                a[j] = deeper;
                c[j] = deeper;
            }
        }
    }

    // Conditioning; the ballistics follow for all bands together.
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const BandSettings& s = settings[l];
        const float f = VrelBandStagePlan::conditionFactorOf(s.ratio);
        float* staticGr = staticGainReductionDb[b][l].data();
        float* peakGr = peakGainReductionDb[b][l].data();
        // Conditioned in place; finishBand later conditions the peak reduction a second time.
        VrelGainReductionMap::conditionBlock(staticGr, kConditionScale, f, staticGr, n);
        VrelGainReductionMap::conditionBlock(peakGr, kConditionScale, f, peakGr, n);
        // Stored here and used by advanceBallistics later in compressBands.
        ballistics[b][l].setParams({ s.attack, s.release });
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
