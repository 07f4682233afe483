// Band compression: detection, static curves, linking, conditioning and ballistics over the
// block, then per sample the character adjustment, frequency-dependent gain, console VCA, level,
// edge and tone details, makeup, level offset, ceiling, pump and output smoothing.
#include "engine/VrelGainReductionMap.h"
#include "engine/VrelMultibandLaneCompressor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
using M = VrelLaneCompressorMath;
using Region = VrelConsoleVcaShaper::Region;

constexpr float kLevelOffsetDb = 5.68f;
constexpr float kFloorDb = -120.0f;
constexpr float kSilentMagnitude = 1.0e-6f;
constexpr float kConditionScale = 0.993f;
constexpr float kStaticDraw = 0.00556f;
constexpr float kHoldDepthDb = -0.25f;

/// Everything about one band and lane that holds for a whole block.
struct BandKeys
{
    int attack = 5;
    int release = 6;
    float ratio = 4.0f;
    float thresholdDb = 0.0f;
    bool auto10 = false;
    bool fastMedium = false;
    bool fastLong = false;
    bool fastPair = false;
    bool about4 = false;
    bool lowRatio = false;
    bool highRatio = false;
    float conditionFactor = 1.0f;
    bool laneAnalysed = false;
    bool laneMediumCrest = false;
    bool laneHighCrest = false;
    bool laneLowCrest = false;
    bool lowCrestSignal = false;
    bool lowCrestProgram = false;
    bool mediumCrestProgram = false;
    bool highCrestProgram = false;
};

/// The tone filter case of a block: cutoff F (0 = none), section count N and blend flag h.
struct ToneCase
{
    double cutoffHz = 0.0;
    int sections = 0;
    bool blend = false;
};

double clamp01(double v) noexcept
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

float conditionFactorOf(float ratio) noexcept
{
    if (ratio == 2.0f)
        return 0.65f;
    if (ratio == 20.0f)
        return 0.9f;
    return 1.0f;
}

ToneCase toneCaseOf(const BandKeys& k) noexcept
{
    const double thr = k.thresholdDb;
    const bool a5r0 = k.attack == 5 && k.release == 0;
    if (k.auto10 && k.lowRatio && thr <= -15.0)
    {
        const double u = clamp01((-16.2 - thr) / 3.7);
        const int n = std::clamp(static_cast<int>(std::lround(8.0 + 12.0 * u)), 1, 24);
        return { 9560.0 + 565.0 * u, n, k.mediumCrestProgram };
    }
    if (k.auto10 && k.about4)
        return { 9300.0 - 200.0 * clamp01((thr + 14.5) / 4.9), 12,
                 k.laneMediumCrest || (!k.laneHighCrest && !k.laneLowCrest) };
    if (a5r0 && k.lowRatio)
        return { 9510.0 + 58.0 * clamp01((thr + 22.7) / 5.0), 5, k.laneMediumCrest };
    if (a5r0 && k.about4 && thr > -8.0)
        return { 11870.0, 12, false };
    if (a5r0 && k.about4)
        return { 8918.0 + 2952.0 * clamp01((thr + 9.6) / 1.6), 12,
                 !k.laneAnalysed || k.highCrestProgram || k.laneMediumCrest };
    if (k.attack == 4 && k.release == 0 && k.about4)
        return { 12000.0, 4, k.mediumCrestProgram };
    return {};
}

/// Target of the level offset in dB (first rule that applies).
float levelOffsetTargetOf(const BandKeys& k) noexcept
{
    const float thr = k.thresholdDb;
    if (k.laneAnalysed && !k.laneMediumCrest)
        return 0.0f;
    if (k.attack == 4 && k.release == 0)
    {
        if (k.lowRatio)
            return -0.86f;
        if (k.about4)
            return k.laneAnalysed ? -3.67f : -2.47f;
        return 0.0f;
    }
    if (k.auto10)
    {
        if (k.lowRatio && thr <= -15.0f)
            return -0.43f - 0.21f * M::clamp01((-16.2f - thr) / 3.7f);
        if (k.about4 && !(!k.laneMediumCrest && (k.laneHighCrest || k.laneLowCrest)))
            return -0.822f + 0.069f * M::clamp01((thr + 14.5f) / 4.9f);
        return 0.0f;
    }
    if (k.attack == 5 && k.release == 0)
    {
        if (k.about4)
            return -0.95f + 0.17f * M::clamp01((thr + 9.6f) / 1.6f);
        if (k.laneMediumCrest && k.lowRatio)
            return -1.14f + 0.54f * M::clamp01((thr + 22.7f) / 5.0f);
        return 0.0f;
    }
    if (k.attack == 1 && k.release == 5 && k.laneMediumCrest && k.about4 && thr < 0.0f)
        return 0.53f * M::clamp01(thr + 18.1f);
    return 0.0f;
}

/// Character adjustment of a reduction with release code 0.
float adjustForShortRelease(float v, const BandKeys& k) noexcept
{
    if (!(std::isfinite(v) && v < 0.0f))
        return v;
    if (k.highRatio)
        return std::max(1.93f * v, -14.7f);
    if (!k.lowRatio)
    {
        const float t = M::clamp01((-v - 0.25f) / 0.75f);
        return v + t * (0.41f * v - 0.68f);
    }
    const float t = M::clamp01((-v - 0.02f) / 0.2f);
    const float knee = 2.0f * (-v - 0.5f);
    const float c = knee < 0.0f ? 1.323f : (knee > 1.0f ? 1.176f : 1.323f - 0.147f * knee);
    return v - c * t;
}

/// Character adjustment of a reduction with attack 10 ms and Auto release.
float adjustForAuto10(float v, const BandKeys& k) noexcept
{
    if (v < 0.0f)
    {
        if (k.lowRatio && v > -0.5f)
            return v - 0.95f * (1.0f + 2.0f * v);
        if (k.about4 && v > -1.0f)
            return std::min(0.0f, v + 0.2f * (1.0f + v));
    }
    return v;
}

/// The edge one-pole of a block: its pole, its fixed blend, and whether the blend instead grows
/// with deep reduction (0.75 D while g < 0).
struct Edge
{
    float pole = 0.0f;
    float blend = 0.0f;
    bool deepBlend = false;
};

float finiteOrZero(float v) noexcept
{
    return std::isfinite(v) ? v : 0.0f;
}
} // namespace

void VrelMultibandLaneCompressor::compressBand(int band, int n) noexcept
{
    if (band < 0 || band >= kBands || n < 1 || n > maxBlockSize)
        return;
    const auto b = static_cast<std::size_t>(band);
    const PerLane<BandSettings> settings{ sanitize(bandSettings[b][0]), sanitize(bandSettings[b][1]) };

    // 1. Detection: the detector's level and the peak level, both 5.68 dB up.
    {
        const float* feeds[kLanes] = { bandDetector[b][0].data(), bandDetector[b][1].data() };
        float* peaks[kLanes] = { peakLevelDb[b][0].data(), peakLevelDb[b][1].data() };
        VrelDetectorWrapper::Result* results = detectorResults[b].data();
        detectors[b].processBlock(feeds, kLanes, n, results, peaks);
        for (std::size_t l = 0; l < kLanes; ++l)
        {
            const float* feed = feeds[l];
            float* level = detectorLevelDb[b][l].data();
            float* peak = peaks[l];
            for (int j = 0; j < n; ++j)
            {
                level[j] = results[j].levelDb[l] + kLevelOffsetDb;
                const float magnitude = std::fabs(feed[j]);
                peak[j] = (magnitude > kSilentMagnitude && magnitude <= FLT_MAX) ? peak[j] + kLevelOffsetDb
                                                                                 : kFloorDb;
            }
        }
    }

    // 2. Static curves, and the same curve evaluated directly on the peak level.
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const BandSettings& s = settings[l];
        VrelStaticCurveWrapper& curve = staticCurves[b][l];
        curve.setParams({ s.thresholdDb, s.ratio, s.kneeDb, s.makeupDb, s.autoMakeup });
        curve.evaluateBlock(detectorLevelDb[b][l].data(), curveResults[b][l].data(), n, nullptr, 0);
        const VrelStaticCurveWrapper::Result* results = curveResults[b][l].data();
        const float* peak = peakLevelDb[b][l].data();
        float* staticGr = staticGainReductionDb[b][l].data();
        float* peakGr = peakGainReductionDb[b][l].data();
        float* makeup = curveMakeupDb[b][l].data();
        const VrelStaticCurveWrapper::Curve peakCurve =
            VrelStaticCurveWrapper::Curve::of(s.thresholdDb, s.ratio, s.kneeDb);
        for (int j = 0; j < n; ++j)
        {
            staticGr[j] = results[j].gainDb;
            makeup[j] = results[j].totalMakeupDb;
            peakGr[j] = peakCurve.gainDb(peak[j]);
        }
    }

    // 3. Stereo Linked: both lanes take the deeper reduction.
    if (laneMode == 0)
    {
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

    // 4. Conditioning and 5. ballistics.
    PerLane<BandKeys> keys{};
    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const BandSettings& s = settings[l];
        BandKeys& k = keys[l];
        k.attack = s.attack;
        k.release = s.release;
        k.ratio = s.ratio;
        k.thresholdDb = s.thresholdDb;
        k.auto10 = k.attack == 4 && k.release == 6;
        k.fastMedium = k.release == 3 && k.attack < 3;
        k.fastLong = k.release == 5 && k.attack < 2;
        k.fastPair = k.fastMedium || k.fastLong;
        k.about4 = s.ratio > 3.5f && s.ratio < 4.5f;
        k.lowRatio = s.ratio <= 2.1f;
        k.highRatio = s.ratio >= 19.0f;
        k.conditionFactor = conditionFactorOf(s.ratio);
        const VrelLaneProgramAnalysis& analysis = programAnalysis[l];
        k.laneAnalysed = analysis.analysed;
        k.laneMediumCrest = analysis.mediumCrest;
        k.laneHighCrest = analysis.highCrest;
        k.laneLowCrest = analysis.lowCrest;

        const float scale = kConditionScale;
        const float f = k.conditionFactor;
        float* staticGr = staticGainReductionDb[b][l].data();
        float* peakGr = peakGainReductionDb[b][l].data();
        for (int j = 0; j < n; ++j)
        {
            staticGr[j] = VrelGainReductionMap::condition(staticGr[j] * scale * f);
            peakGr[j] = VrelGainReductionMap::condition(peakGr[j] * scale * f);
        }

        VrelBallisticsWrapper& stage = ballistics[b][l];
        stage.setParams({ s.attack, s.release });
        const float* staticIn[1] = { staticGr };
        const float* levelIn[1] = { detectorLevelDb[b][l].data() };
        const float* peakLevelIn[1] = { peakLevelDb[b][l].data() };
        const float* peakGainIn[1] = { peakGr };
        float* gainOut[1] = { ballisticGainReductionDb[b][l].data() };
        float* attackOut[1] = { ballisticAttackTraceMs[b][l].data() };
        float* releaseOut[1] = { ballisticReleaseTraceS[b][l].data() };
        stage.processBlock({ staticIn, levelIn, levelIn, 1, peakLevelIn, peakGainIn },
                           { gainOut, attackOut, releaseOut, 1 }, n,
                           VrelBallisticsWrapper::AdvancePolicy::Advance);
        k.lowCrestSignal = stage.lowCrestSignal(0);
        k.lowCrestProgram = stage.lowCrestProgram(0);
        k.mediumCrestProgram = stage.mediumCrestProgram(0);
        k.highCrestProgram = stage.highCrestProgram(0);

        float* ballistic = gainOut[0];
        float* mapped = mappedGainReductionDb[b][l].data();
        for (int j = 0; j < n; ++j)
        {
            const float g = ballistic[j];
            mapped[j] = VrelGainReductionMap::ballisticLookup(g, s.ratio);
            ballistic[j] =
                VrelGainReductionMap::ballisticLookup(g + (staticGr[j] - g) * kStaticDraw, s.ratio);
        }
    }

    for (std::size_t l = 0; l < kLanes; ++l)
    {
        const BandKeys& k = keys[l];
        const BandSettings& s = settings[l];
        BandStageState st = bandState[b][l];

        // 6. Tone filter design.
        VrelToneFilter& tone = toneFilter[b][l];
        const ToneCase toneCase = toneCaseOf(k);
        const bool toneActive = toneCase.cutoffHz > 0.0 && toneCase.sections >= 1;
        if (toneActive)
        {
            tone.design(toneCase.cutoffHz, toneCase.sections, sampleRate);
        }
        else
        {
            tone.clearState();
            st.toneBlend = 0.0f;
        }
        const bool toneForced =
            k.auto10 && k.about4 && (k.laneMediumCrest || (!k.laneHighCrest && !k.laneLowCrest));
        const float toneTarget = toneCase.blend ? 1.0f : 0.0f;

        // Block constants of the per-sample chain.
        bool slow = k.mediumCrestProgram;
        if (k.release == 0)
        {
            const bool fast = k.attack == 2 ? k.about4 : (k.attack == 4 ? k.highRatio : false);
            slow = !fast && k.mediumCrestProgram;
        }
        else if (!k.auto10)
        {
            const bool fast =
                k.fastPair || (k.release == 2 && k.highRatio && (k.attack == 3 || k.attack == 0));
            slow = !fast && k.mediumCrestProgram;
        }
        const bool slowAttack10 = slow && k.attack == 4;
        const bool levelDetailR0 = k.release == 0 && k.attack == 4 && k.lowRatio && slowAttack10;

        Edge edge{ pole20kHz, 0.0f, false };
        if (k.release == 0 && k.attack == 2 && k.about4)
            edge = { pole20kHz, 1.0f, false };
        else if (k.release == 0 && k.attack == 4)
            edge = k.highRatio ? Edge{ pole30kHz, 1.0f, false }
                               : (k.lowCrestProgram ? Edge{ pole40kHz, 0.75f, false }
                                                    : Edge{ pole20kHz, 0.0f, false });
        else if ((k.release == 2 && k.highRatio) || (k.release != 0 && k.release != 2))
            edge = k.lowCrestProgram
                       ? Edge{ pole40kHz, 0.75f, false }
                       : Edge{ pole20kHz, 0.0f,
                               k.fastPair || (k.release == 2 && (k.attack == 0 || k.attack == 3)) };
        else if (k.lowCrestProgram)
            edge = { pole40kHz, 0.75f, false };

        const float offsetTarget = levelOffsetTargetOf(k);
        const bool ceilingOn = k.lowCrestSignal && k.release == 5 && k.attack < 2;
        const bool pumpOn = k.release == 6 && k.attack == 0 && k.highRatio && k.lowCrestSignal;
        const bool smoothedOutput = k.fastLong && k.mediumCrestProgram;
        const Region region = VrelConsoleVcaShaper::regionOf(k.attack, k.release, k.ratio);
        const float makeupOffset = s.makeupOffsetDb;

        float* audio = bandAudio[b][l].data();
        const float* ballistic = ballisticGainReductionDb[b][l].data();
        const float* mapped = mappedGainReductionDb[b][l].data();
        const float* peakGr = peakGainReductionDb[b][l].data();
        const float* peakLevel = peakLevelDb[b][l].data();
        const float* detectorLevel = detectorLevelDb[b][l].data();
        const float* curveMakeup = curveMakeupDb[b][l].data();
        auto& detailState = detailLowpass.state[b][l];
        auto& smoothingState = bandSmoothingLowpass.state[b][l];
        VrelDecibelGainCache gainA;
        VrelDecibelGainCache gainB;
        VrelDecibelGainCache detailGain;
        VrelDecibelGainCache makeupGain;
        VrelDecibelGainCache offsetGain;
        VrelDecibelGainCache pumpGain;
        double reductionSum = 0.0;

        for (int j = 0; j < n; ++j)
        {
            const float g = ballistic[j];
            const float m = mapped[j];

            // 7.1 Character adjustment.
            float gA = g;
            float gB = m;
            if (k.release == 0)
            {
                gA = adjustForShortRelease(g, k);
                gB = adjustForShortRelease(m, k);
                if (k.attack == 4 && k.highRatio)
                {
                    st.characterState = M::follow(st.characterState, gA, coefficient50ms, 0.0f);
                    gA = st.characterState;
                    gB = st.characterState;
                }
                else
                {
                    st.characterState = gA;
                }
            }
            else if (!k.auto10)
            {
                st.characterState = g;
            }
            else
            {
                gA = adjustForAuto10(g, k);
                gB = adjustForAuto10(m, k);
                st.characterState = gA;
            }

            // 7.2 Slow smoothing.
            if (slow)
            {
                st.slowGainA = M::follow(st.slowGainA, gA, coefficient1s, 0.0f);
                st.slowGainB = M::follow(st.slowGainB, gB, coefficient1s, 0.0f);
                gA = st.slowGainA;
                gB = st.slowGainB;
            }
            else
            {
                st.slowGainA = gA;
            }
            st.slowGainB = gB;

            // 7.3 Frequency-dependent gain: gA below about 7 kHz, mostly gB above.
            const float x = audio[j];
            const float lo = x * gainB.get(gB);
            const float d = x * gainA.get(gA) - lo;
            float dl = d;
            for (std::size_t i = 0; i < 4; ++i)
                dl = M::step(dl, detailLowpass.coefficients[i], detailState[i]);
            const float shaped = lo + dl + 0.047f * (d - dl);

            // 7.4 to 7.7 Peak reduction, crest, hold and the VCA.
            const float pk = VrelGainReductionMap::condition(peakGr[j] * kConditionScale * k.conditionFactor);
            const float crest = peakLevel[j] - detectorLevel[j];
            st.holdCount = g < kHoldDepthDb ? std::min(st.holdCount + 1, holdSamples) : 0;
            const bool held = st.holdCount >= holdSamples;
            const float y = vca.shape(shaped, g, pk, crest, k.ratio, k.attack, region, k.lowCrestProgram,
                                      k.mediumCrestProgram, held, st.vcaGain, st.vcaEnvelope, st.vcaRecovery);

            // 7.8 Level detail.
            float v = y;
            if (k.auto10)
            {
                if (k.thresholdDb > -15.0f && (k.lowRatio || k.about4))
                {
                    const float magnitude = std::fabs(y);
                    const float w = M::clamp01((crest - 0.9f) / 0.3f) * M::clamp01((magnitude - 0.1f) / 0.1f);
                    const float depth = std::max(M::clamp01((magnitude - 0.2f) / 0.15f), w);
                    const float reduction = std::max(-g, 0.0f);
                    const float exponent = k.lowRatio ? 0.42f * depth * M::clamp01((reduction - 1.0f) / 1.5f)
                                                      : (reduction > 0.5f ? 0.64f : -0.82f) * depth;
                    v = y * detailGain.get(exponent);
                }
            }
            else if (levelDetailR0)
            {
                const float p = M::clamp01((crest - 0.9f) / 0.3f);
                const float a = -11.1f * M::clamp01(std::max(-g, 0.0f) / 0.2f);
                v = y + 5.27e-4f * (y * detailGain.get((1.0f - p) * a) - y);
            }

            // 7.9 Edge and transient detail.
            float u = 0.0f;
            if (!std::isfinite(v))
            {
                st.transientState = 0.0f;
                st.edgeState = 0.0f;
            }
            else if (k.fastMedium)
            {
                const bool attack1ms = k.attack == 2;
                const float c = attack1ms ? pole1kHz : pole2500Hz;
                const float slope = (1.0f - c) * (v - shaped) + c * st.transientState;
                const float body = attack1ms ? (v - shaped - slope) * 0.18f + 0.6f * slope
                                             : (k.attack == 1 ? 0.43f * slope : 0.32f * slope) +
                                                   0.41f * (v - shaped - slope);
                const float T = attack1ms ? 0.12589253f : 0.07943282f;
                const float W = attack1ms ? 0.0627968f : 0.039622106f;
                st.transientState = finiteOrZero(slope);
                float k1 = M::smoothstep((T - std::fabs(shaped)) / W);
                float k3 = M::smoothstep((-g - 14.0f) * 0.25f);
                if (attack1ms && k.thresholdDb <= -25.0f)
                {
                    k1 = k1 * M::smoothstep((-g - 2.0f) / 3.0f);
                    k3 = std::max(k1, k3);
                }
                u = v + (shaped + body - v) * k3;
            }
            else
            {
                st.transientState = finiteOrZero(v - shaped);
                st.edgeState = finiteOrZero(st.edgeState * edge.pole + (1.0f - edge.pole) * v);
                float blend = edge.blend;
                if (edge.deepBlend && g < 0.0f)
                    blend = 0.75f * M::clamp01((-g - 9.0f) * 0.5f);
                u = v + (st.edgeState - v) * blend;
            }

            // 7.10 Tone filter.
            if (toneActive)
            {
                const float filtered = tone.process(u);
                st.toneBlend = toneForced ? 1.0f : M::follow(st.toneBlend, toneTarget, coefficient5ms, 0.0f);
                u = u + (filtered - u) * st.toneBlend;
            }

            // 7.11 Makeup and 7.12 level offset.
            float t = u * makeupGain.get(makeupOffset + curveMakeup[j]);
            st.offsetDb = M::follow(st.offsetDb, offsetTarget, coefficient20ms, 0.0f);
            t = t * offsetGain.get(st.offsetDb);

            // 7.13 Ceiling.
            if (ceilingOn)
            {
                const float decayed = st.ceilingEnvelope * decay300ms;
                const float magnitude = std::fabs(t);
                st.ceilingEnvelope = finiteOrZero(decayed > magnitude ? decayed : magnitude);
                const float level =
                    st.ceilingEnvelope < 1.0e-12f ? 0.0f : M::gainToDecibels(st.ceilingEnvelope) + 19.0f;
                const float target = M::decibelsToGain(3.8f - std::max(level, 0.0f));
                st.ceilingGain =
                    M::follow(st.ceilingGain, target,
                              target < st.ceilingGain ? coefficient10us : coefficient300ms, 1.0f);
                t = t * st.ceilingGain;
            }
            else
            {
                st.ceilingEnvelope = 0.0f;
                st.ceilingGain = 1.0f;
            }

            // 7.14 Pump: a +3 dB step that sinks towards -2 dB.
            if (pumpOn)
            {
                float decayValue = st.pumpDecay;
                float target = 5.0f * st.pumpDecay - 2.0f;
                if (!st.pumpActive)
                {
                    st.pumpActive = true;
                    target = 3.0f;
                    decayValue = 1.0f;
                }
                st.pumpDb = M::follow(st.pumpDb, target, coefficient1ms, 0.0f);
                st.pumpDecay = decay300ms * decayValue;
                t = t * pumpGain.get(st.pumpDb);
            }
            else
            {
                st.pumpActive = false;
                st.pumpDecay = 0.0f;
                st.pumpDb = 0.0f;
            }

            // 7.15 Output smoothing.
            float smoothed = t;
            for (std::size_t i = 0; i < 2; ++i)
                smoothed = M::step(smoothed, bandSmoothingLowpass.coefficients[i], smoothingState[i]);
            audio[j] = smoothedOutput ? smoothed : t;

            reductionSum += static_cast<double>(std::max(-g, 0.0f));
        }

        bandState[b][l] = st;
        // 8. Publication: the block's mean reduction.
        bandGainReductionDb[b][l] = static_cast<float>(reductionSum / static_cast<double>(n));
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
