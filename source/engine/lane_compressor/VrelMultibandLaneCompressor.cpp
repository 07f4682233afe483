#include "engine/lane_compressor/VrelMultibandLaneCompressor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;
using Dezipper = tarvesh::filters::MultibandCrossoverRuntimeDezipper;
using MeasuredLane = VrelGainReductionMap::MeasuredLane;

constexpr std::array<double, 4> kDetailQ{ 0.509796, 0.601345, 0.899976, 2.562915 };
constexpr std::array<double, 2> kBandSmoothingQ{ 0.541196, 1.306563 };
constexpr float kFloorDb = -120.0f;

/// The source of BandLayout's stamps: never 0, never given twice in the process.
std::atomic<std::uint64_t> nextSignalsStamp{ 1 };

float finiteOr(float value, float fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}

/// Assigns n copies of value (reuses the storage when it is large enough).
template <typename T>
void fill(std::vector<T>& v, int n, const T& value)
{
    v.assign(static_cast<std::size_t>(n), value);
}
} // namespace

VrelMultibandLaneCompressor::VrelMultibandLaneCompressor() noexcept
{
    for (auto& band : smoothedOutputGain)
        band.fill(1.0f);
    for (auto& band : smoothedMix)
        band.fill(1.0f);
}

void VrelMultibandLaneCompressor::prepare(double newSampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::clamp(newMaxBlockSize, 0, kLargestBlock);
    sampleRate = (std::isfinite(newSampleRate) && newSampleRate >= 1.0) ? newSampleRate : 48000.0;
    const double fs = sampleRate;
    const int n = maxBlockSize;

    // The fixed filter bank: coefficients only, the state is cleared below.
    for (std::size_t k = 0; k < kDetailQ.size(); ++k)
        detailLowpass.coefficients[k] = M::designSection(M::Mode::LowPass, 7000.0, fs, kDetailQ[k]);
    for (std::size_t k = 0; k < kBandSmoothingQ.size(); ++k)
        bandSmoothingLowpass.coefficients[k] =
            M::designSection(M::Mode::LowPass, 13000.0, fs, kBandSmoothingQ[k]);
    voicing.prepare(fs);
    vca.prepare(fs);

    for (int l = 0; l < kLanes; ++l)
    {
        const Dezipper::Target target{ Dezipper::Mode::ThreeBand,
                                       static_cast<float>(lowMidHz[l]),
                                       static_cast<float>(midHighHz[l]),
                                       { 20.0f, 20000.0f, 250.0f, 2500.0f } };
        crossovers[l].prepare(fs, n, target);
        fill(laneInput[l], n, 0.0f);
        fill(laneOutput[l], n, 0.0f);
        fill(laneDetector[l], n, 0.0f);
        fill(laneActiveTime[l], n, 0);
        fill(laneSilenceReset[l], n, std::uint8_t{ 0 });
        programAnalysis[l].prepare(fs);
    }

    for (int b = 0; b < kBands; ++b)
    {
        detectors[b].prepare(fs, n, 2);
        fill(detectorResults[b], n, detectors[b].floorResult());
        for (int l = 0; l < kLanes; ++l)
        {
            ballistics[b][l].prepare(fs, n, 1);
            staticCurves[b][l].prepare(fs, n);
            fill(detectorLevelDb[b][l], n, kFloorDb);
            fill(peakLevelDb[b][l], n, kFloorDb);
            fill(curveResults[b][l], n, VrelStaticCurveWrapper::Result{});
            for (auto* buffer :
                 { &bandAudio[b][l], &bandDry[b][l], &bandDetector[b][l], &staticGainReductionDb[b][l],
                   &peakGainReductionDb[b][l], &curveMakeupDb[b][l], &ballisticGainReductionDb[b][l],
                   &mappedGainReductionDb[b][l], &ballisticAttackTraceMs[b][l],
                   &ballisticReleaseTraceS[b][l] })
                fill(*buffer, n, 0.0f);
            StageBuffers& stage = stageBuffers[b][l];
            for (auto* buffer : { &stage.gainA, &stage.gainB, &stage.low, &stage.detail, &stage.peakReduction,
                                  &stage.filtered })
                fill(*buffer, n, 0.0f);
        }
    }

    outputSmoothingCoefficient = M::onePoleCoefficient(0.005, fs);
    for (int b = 0; b < kBands; ++b)
    {
        for (int l = 0; l < kLanes; ++l)
        {
            const BandSettings s = sanitize(bandSettings[b][l]);
            smoothedOutputGain[b][l] = s.outputGain;
            smoothedMix[b][l] = s.mix;
        }
    }
    holdSamples = std::max(1, static_cast<int>(std::min(0.2 * fs, M::kMaxSamples)));

    coefficient1s = M::onePoleCoefficient(1.0, fs);
    coefficient50ms = M::onePoleCoefficient(0.05, fs);
    coefficient20ms = M::onePoleCoefficient(0.02, fs);
    coefficient5ms = M::onePoleCoefficient(0.005, fs);
    coefficient1ms = M::onePoleCoefficient(0.001, fs);
    coefficient300ms = M::onePoleCoefficient(0.3, fs);
    coefficient10us = M::onePoleCoefficient(0.00001, fs);
    decay300ms = M::decayPerSample(0.3, fs);
    pole1kHz = M::poleAtFrequency(1000.0, fs);
    pole2500Hz = M::poleAtFrequency(2500.0, fs);
    pole20kHz = M::poleAtFrequency(20000.0, fs);
    pole30kHz = M::poleAtFrequency(30000.0, fs);
    pole40kHz = M::poleAtFrequency(40000.0, fs);

    bandLayout.owner.compressor = nullptr; // the arrays may have moved
    clearState();
}

void VrelMultibandLaneCompressor::layOutBands() noexcept
{
    BandLayout& layout = bandLayout;
    for (std::size_t b = 0; b < kBands; ++b)
    {
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            layout.feeds[b][l] = bandDetector[b][l].data();
            layout.levels[b][l] = detectorLevelDb[b][l].data();
            layout.peaks[b][l] = peakLevelDb[b][l].data();

            const std::size_t i = b * kLanes + l;
            float* level = detectorLevelDb[b][l].data();
            layout.ballisticsSignals[i] = { &ballistics[b][l],
                                            staticGainReductionDb[b][l].data(),
                                            level,
                                            level,
                                            peakLevelDb[b][l].data(),
                                            peakGainReductionDb[b][l].data(),
                                            ballisticGainReductionDb[b][l].data(),
                                            ballisticAttackTraceMs[b][l].data(),
                                            ballisticReleaseTraceS[b][l].data() };
            layout.mapLanes[i] = { ballisticGainReductionDb[b][l].data(), staticGainReductionDb[b][l].data(),
                                   usableSettings[b][l].ratio, mappedGainReductionDb[b][l].data(),
                                   &segmentHints[b][l] };
            StageBuffers& work = stageBuffers[b][l];
            // The detail low-pass writes over gB's reductions, which are used up by then.
            layout.detailCascades[i] = { work.detail.data(), work.gainB.data(), detailLowpass.coefficients.data(),
                                         detailLowpass.state[b][l].data(), 4 };
            layout.smoothingCascades[i] = { bandAudio[b][l].data(), work.filtered.data(),
                                            bandSmoothingLowpass.coefficients.data(),
                                            bandSmoothingLowpass.state[b][l].data(), 2 };
            layout.signals[i] = { bandAudio[b][l].data(),
                                  bandDry[b][l].data(),
                                  ballisticGainReductionDb[b][l].data(),
                                  mappedGainReductionDb[b][l].data(),
                                  curveMakeupDb[b][l].data(),
                                  peakLevelDb[b][l].data(),
                                  detectorLevelDb[b][l].data(),
                                  &work,
                                  &bandState[b][l],
                                  &stagePlans[b][l],
                                  &stageGainCaches[b][l],
                                  &toneFilter[b][l],
                                  &bandGainReductionDb[b][l],
                                  &restingMeasures[b][l] };

            layout.ballisticReductions[i] = ballisticGainReductionDb[b][l].data();
            layout.dryInputs[i] = bandDry[b][l].data();
            layout.audioInputs[i] = bandAudio[b][l].data();
            MeasuredLane& lane = measuredLanes[b][l];
            lane.feed = bandDetector[b][l].data();
            lane.levelDb = detectorLevelDb[b][l].data();
            lane.peakLevelDb = peakLevelDb[b][l].data();
            lane.staticReductionDb = staticGainReductionDb[b][l].data();
            lane.peakReductionDb = peakGainReductionDb[b][l].data();
            lane.peakReductionTwiceDb = work.peakReduction.data();
        }
        layout.detectorJobs[b] = { &detectors[b], layout.feeds[b].data(), kLanes, layout.levels[b].data(),
                                   layout.peaks[b].data() };
    }
    layout.detectorBatch.jobs = nullptr; // the jobs were written afresh: gather them again
    layout.stageJobsKnown = false;
    layout.signalsWritten();
    layout.owner.compressor = this;
}

void VrelMultibandLaneCompressor::BandLayout::signalsWritten() noexcept
{
    signalsStamp = nextSignalsStamp.fetch_add(1, std::memory_order_relaxed);
    heldGains.held = false; // the blend jobs' gains may have been written with the lists
}

void VrelMultibandLaneCompressor::reset() noexcept
{
    for (int b = 0; b < kBands; ++b)
    {
        for (int l = 0; l < kLanes; ++l)
        {
            const BandSettings s = sanitize(bandSettings[b][l]);
            smoothedOutputGain[b][l] = s.outputGain;
            smoothedMix[b][l] = s.mix;
        }
    }
    clearState();
}

void VrelMultibandLaneCompressor::refreshUsableSettings() noexcept
{
    if (usableSettingsKnown && std::memcmp(&usableSettingsFrom, &bandSettings, sizeof bandSettings) == 0)
        return;
    for (std::size_t b = 0; b < kBands; ++b)
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            usableSettings[b][l] = sanitize(bandSettings[b][l]);
            usableNeutral[b][l] = isNeutral(usableSettings[b][l]);
            bandLayout.mapLanes[b * kLanes + l].ratio = usableSettings[b][l].ratio;
        }
    usableSettingsFrom = bandSettings;
    usableSettingsKnown = true;
}

void VrelMultibandLaneCompressor::clearState() noexcept
{
    // Derived plans start afresh with the state (and the rate-derived poles) they depend on.
    for (int b = 0; b < kBands; ++b)
        for (int l = 0; l < kLanes; ++l)
        {
            restingMeasures[b][l].known = false;
            stagePlanKnown[b][l] = false;
        }
    for (auto& crossover : crossovers)
        crossover.reset();
    for (int b = 0; b < kBands; ++b)
    {
        detectors[b].reset();
        for (int l = 0; l < kLanes; ++l)
        {
            ballistics[b][l].reset();
            staticCurves[b][l].reset();
            bandGainReductionDb[b][l] = 0.0f;
            bandState[b][l] = BandStageState{};
            detailLowpass.state[b][l] = {};
            bandSmoothingLowpass.state[b][l] = {};
            toneFilter[b][l].empty();
        }
    }
    bandStateWritten();
    for (auto& analysis : programAnalysis)
        analysis.reset();
    voicing.reset();
}

bool VrelMultibandLaneCompressor::isNeutral(const BandSettings& s) noexcept
{
    return std::fabs(s.thresholdDb - 20.0f) <= 1.0e-6f && std::fabs(s.makeupDb) <= 1.0e-6f && !s.autoMakeup;
}

VrelMultibandLaneCompressor::BandSettings
VrelMultibandLaneCompressor::sanitize(const BandSettings& s) noexcept
{
    BandSettings out = s;
    out.thresholdDb = std::clamp(finiteOr(s.thresholdDb, 0.0f), -40.0f, 20.0f);
    out.ratio = std::clamp(finiteOr(s.ratio, 4.0f), 1.0f, 20.0f);
    out.kneeDb = std::clamp(finiteOr(s.kneeDb, 2.5f), 0.0f, 12.0f);
    out.makeupDb = std::clamp(finiteOr(s.makeupDb, 0.0f), -12.0f, 24.0f);
    out.makeupOffsetDb = std::clamp(finiteOr(s.makeupOffsetDb, 0.0f), -24.0f, 24.0f);
    out.mix = std::clamp(finiteOr(s.mix, 1.0f), 0.0f, 1.0f);
    out.attack = s.attack > VrelBallisticsWrapper::kAutoAttack ? AttackSetting{ 5 } : s.attack;
    out.release =
        s.release > VrelBallisticsWrapper::kAutoRelease ? VrelBallisticsWrapper::kAutoRelease : s.release;
    out.outputGain = std::clamp(finiteOr(s.outputGain, 1.0f), 0.0f, 1.0f);
    return out;
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
