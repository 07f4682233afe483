/*
 * Computes one band's static gain change. setParams sanitizes the requested settings into stored
 * targets and aims five one-pole smoothers at them. evaluate advances every smoother one sample
 * and applies the soft-knee Curve built from the smoothed threshold, ratio and knee. The block
 * methods take a settled path when no smoother would move. That path builds one Curve for the
 * whole block, and its gainsDb hands the samples to an eight-lane AVX2 kernel when available, then
 * to a four-lane kernel, then to a scalar tail. Moves copy the targets and glide on from the
 * source's smoothed values. Until prepare runs, evaluation returns neutral results.
 */
#include "engine/lane_compressor/detection/VrelStaticCurveWrapper.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes4.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr float kDefaultThresholdDb = 0.0f;
constexpr float kDefaultRatio = 4.0f;
constexpr float kDefaultKneeDb = 2.5f;
// The only ratios setParams allows; nearestRatio snaps any request to one of them.
constexpr std::array<float, 7> kRatios{ 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 10.0f, 20.0f };

float finiteOr(float value, float fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}

/// The allowed ratio nearest to the request; a tie goes to the larger one.
float nearestRatio(float requested) noexcept
{
    if (!std::isfinite(requested))
        return kDefaultRatio;
    float best = kRatios.front();
    float bestDistance = std::fabs(requested - best);
    for (const float candidate : kRatios)
    {
        const float distance = std::fabs(requested - candidate);
        if (distance <= bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

#include "engine/lane_compressor/detection/VrelStaticCurveKernels.inl"

/// curveGains four lanes wide.
int curveGainsNarrow(const VrelStaticCurveWrapper::Curve& curve, const float* levelsDb, float* gains,
                     int n) noexcept
{
    // Returns how many leading samples the kernel handled; gainsDb finishes the rest one at a
    // time.
    return curveGains<tarvesh::dsp::VectorLanes4>(curve, levelsDb, gains, n);
}
} // namespace

// The eight-lane loop: the same kernel compiled for AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "engine/lane_compressor/detection/VrelStaticCurveKernels.inl"
} // namespace wide

/// curveGains eight lanes wide.
int curveGainsWide(const VrelStaticCurveWrapper::Curve& curve, const float* levelsDb, float* gains, int n) noexcept
{
    return wide::curveGains<tarvesh::dsp::VectorLanes8>(curve, levelsDb, gains, n);
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

VrelStaticCurveWrapper::VrelStaticCurveWrapper() noexcept
{
    // Snapping to the default targets means a new object starts with no glide.
    snapSmoothersTo(thresholdDb, ratio, kneeDb, makeupDb, autoMakeupDb);
}

VrelStaticCurveWrapper::VrelStaticCurveWrapper(VrelStaticCurveWrapper&& other) noexcept
{
    // The members start at their defaults and are then overwritten, including the smoothers' rate
    // and time.
    replaceWithMovedState(other);
}

VrelStaticCurveWrapper& VrelStaticCurveWrapper::operator=(VrelStaticCurveWrapper&& other) noexcept
{
    if (this != &other)
        replaceWithMovedState(other);
    return *this;
}

// Order matters. The smoothers are configured at the copied rate first, then snapped to the
// source's current values. The targets are set last, because snapping also sets each target.
void VrelStaticCurveWrapper::replaceWithMovedState(const VrelStaticCurveWrapper& other) noexcept
{
    thresholdDb = other.thresholdDb;
    ratio = other.ratio;
    kneeDb = other.kneeDb;
    makeupDb = other.makeupDb;
    autoMakeup = other.autoMakeup;
    autoMakeupDb = other.autoMakeupDb;
    sampleRate = other.sampleRate;
    prepared = other.prepared;

    configureSmoothers(sampleRate);
    snapSmoothersTo(other.thresholdSmoother.getCurrentValue(), other.ratioSmoother.getCurrentValue(),
                    other.kneeSmoother.getCurrentValue(), other.makeupSmoother.getCurrentValue(),
                    other.autoMakeupSmoother.getCurrentValue());
    thresholdSmoother.setTarget(thresholdDb);
    ratioSmoother.setTarget(ratio);
    kneeSmoother.setTarget(kneeDb);
    makeupSmoother.setTarget(makeupDb);
    autoMakeupSmoother.setTarget(autoMakeupDb);
}

void VrelStaticCurveWrapper::prepare(double newSampleRate, int /*maxBlockSize*/) noexcept
{
    // A rate that is non-finite or not above zero falls back to 48000.
    sampleRate = (std::isfinite(newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 48000.0;
    configureSmoothers(sampleRate);
    // Preparing jumps straight to the stored targets instead of gliding to them.
    snapSmoothersTo(thresholdDb, ratio, kneeDb, makeupDb, autoMakeupDb);
    prepared = true;
}

// The rate and the prepared flag are kept.
void VrelStaticCurveWrapper::reset() noexcept
{
    thresholdDb = kDefaultThresholdDb;
    ratio = kDefaultRatio;
    kneeDb = kDefaultKneeDb;
    makeupDb = 0.0f;
    autoMakeup = false;
    autoMakeupDb = 0.0f;
    snapSmoothersTo(thresholdDb, ratio, kneeDb, makeupDb, autoMakeupDb);
}

void VrelStaticCurveWrapper::configureSmoothers(double rate) noexcept
{
    for (auto* smoother :
         { &thresholdSmoother, &ratioSmoother, &kneeSmoother, &makeupSmoother, &autoMakeupSmoother })
    {
        smoother->prepare(rate);
        smoother->setTimeMs(kSmoothingTimeMs);
    }
}

void VrelStaticCurveWrapper::snapSmoothersTo(float threshold, float ratioValue, float knee, float makeup,
                                             float autoMakeupValue) noexcept
{
    thresholdSmoother.reset(threshold);
    ratioSmoother.reset(ratioValue);
    kneeSmoother.reset(knee);
    makeupSmoother.reset(makeup);
    autoMakeupSmoother.reset(autoMakeupValue);
}

void VrelStaticCurveWrapper::setParams(const Params& params) noexcept
{
    // A non-finite threshold counts as 0 dB; the result is then limited to -40..20.
    const float newThreshold = std::clamp(finiteOr(params.thresholdDb, 0.0f), -40.0f, 20.0f);
    const float newRatio = nearestRatio(params.ratio);
    const float newKnee = std::clamp(finiteOr(params.kneeDb, kDefaultKneeDb), 0.0f, 12.0f);
    const float newMakeup = std::clamp(finiteOr(params.makeupDb, 0.0f), -12.0f, 24.0f);
    float newAutoMakeup = 0.0f;
    // Half the gain reduction that the curve's slope gives at 0 dB. For example, threshold -20
    // with ratio 4 gives 0.75·20·0.5 = 7.5 dB, and threshold -40 with ratio 20 gives 19 dB,
    // limited to 12. A threshold of 0 or above gives none.
    if (params.autoMakeup && newThreshold < 0.0f)
        newAutoMakeup = std::clamp((1.0f - 1.0f / newRatio) * (-newThreshold) * 0.5f, 0.0f, 12.0f);

    // Flipping only the switch still counts as a change, so the stored flag follows it even when
    // the automatic makeup stays 0.
    bool changed = params.autoMakeup != autoMakeup;
    const auto retarget =
        [&changed](tarvesh::smoothing::OnePoleSmoother& smoother, float stored, float target)
    {
        // A target equal to the stored one skips setTarget, so that smoother is left alone.
        if (target != stored)
        {
            smoother.setTarget(target);
            changed = true;
        }
    };
    retarget(thresholdSmoother, thresholdDb, newThreshold);
    retarget(ratioSmoother, ratio, newRatio);
    retarget(kneeSmoother, kneeDb, newKnee);
    retarget(makeupSmoother, makeupDb, newMakeup);
    retarget(autoMakeupSmoother, autoMakeupDb, newAutoMakeup);

    // Either every stored target is updated, or none is needed because all of them already match.
    if (changed)
    {
        thresholdDb = newThreshold;
        ratio = newRatio;
        kneeDb = newKnee;
        makeupDb = newMakeup;
        autoMakeup = params.autoMakeup;
        autoMakeupDb = newAutoMakeup;
    }
}

VrelStaticCurveWrapper::Curve VrelStaticCurveWrapper::Curve::of(float threshold, float ratioValue,
                                                                float knee) noexcept
{
    Curve c;
    c.thresholdDb = std::clamp(finiteOr(threshold, 0.0f), -40.0f, 20.0f);
    float slope = 0.25f;
    // A non-finite ratio keeps slope 0.25, the slope of ratio 4.
    if (std::isfinite(ratioValue))
    {
        // A ratio below 1, or exactly 1 (slope 1), gives a flat curve that never changes the gain.
        if (ratioValue < 1.0f)
        {
            c.flat = true;
            return c;
        }
        slope = 1.0f / ratioValue;
    }
    if (slope == 1.0f)
    {
        c.flat = true;
        return c;
    }
    c.slopeMinusOne = slope - 1.0f;
    // For example, threshold -10 and knee 4 give kneeBottom -12 and kneeTop -8. A level of -9 at
    // ratio 4 then gives 3²·(-0.75)/8 ≈ -0.84 dB, and at -8 both branches of gainDb meet at -1.5
    // dB.
    c.width = std::clamp(finiteOr(knee, kDefaultKneeDb), 0.0f, 12.0f);
    c.halfWidth = c.width / 2.0f;
    c.kneeTop = c.thresholdDb + c.halfWidth;
    c.kneeBottom = c.thresholdDb - c.halfWidth;
    c.twiceWidth = 2.0f * c.width;
    return c;
}

void VrelStaticCurveWrapper::Curve::gainsDb(const float* levelsDb, float* gains, int n) const noexcept
{
    if (flat)
    {
        std::fill(gains, gains + n, 0.0f);
        return;
    }
    const Curve curve = *this; // a copy the stores to gains cannot alias
    // The wide kernel goes first if the CPU has it. Each later stage starts where the previous one
    // stopped, and the scalar loop covers the samples neither kernel handled.
    int i = tarvesh::dsp::wideVectorsAvailable() ? curveGainsWide(curve, levelsDb, gains, n) : 0;
    i += curveGainsNarrow(curve, levelsDb + i, gains + i, n - i);
    for (; i < n; ++i)
        gains[i] = curve.gainDb(levelsDb[i]);
}

VrelStaticCurveWrapper::Result VrelStaticCurveWrapper::evaluate(float levelDb) noexcept
{
    // An unprepared stage does not advance the smoothers, so the glide waits for prepare.
    if (!prepared)
        return neutralResult();

    // Each call is one sample of glide for all five smoothers, so calling it more than once per
    // sample speeds up every glide.
    const float t = thresholdSmoother.processSample();
    const float r = ratioSmoother.processSample();
    const float k = kneeSmoother.processSample();
    const float m = makeupSmoother.processSample();
    const float a = autoMakeupSmoother.processSample();

    Result result = smoothedResult(t, r, k, m, a);
    result.gainDb = curveGainDb(levelDb, t, r, k);
    return result;
}

VrelStaticCurveWrapper::Result VrelStaticCurveWrapper::smoothedResult(float t, float r, float k, float m,
                                                                      float a) noexcept
{
    Result result;
    // If either makeup value is non-finite, the total is 0 instead of a sum of fallbacks. For
    // example, 20 + 12 is limited to 24.
    result.totalMakeupDb = (std::isfinite(m) && std::isfinite(a)) ? std::clamp(m + a, -12.0f, 24.0f) : 0.0f;
    result.makeupDb = finiteOr(m, 0.0f);
    result.autoMakeupDb = finiteOr(a, 0.0f);
    result.thresholdDb = finiteOr(t, 0.0f);
    result.ratio = finiteOr(r, kDefaultRatio);
    result.kneeDb = finiteOr(k, kDefaultKneeDb);
    return result;
}

void VrelStaticCurveWrapper::evaluateBlock(const float* levelsDb, Result* results, int numSamples,
                                           const AutomationPoint* points, int pointCount) noexcept
{
    if (results == nullptr || numSamples < 1)
        return;
    if (levelsDb == nullptr)
    {
        std::fill(results, results + numSamples, neutralResult());
        return;
    }

    // Positions are clamped into the block. For example, -5 acts at sample 0 and a point past the
    // end acts at the last sample.
    const auto positionOf = [numSamples](const AutomationPoint& point)
    { return std::clamp(point.sample, 0, numSamples - 1); };

    if (points == nullptr || pointCount < 0)
        pointCount = 0;
    // The order check uses the clamped positions, so several points beyond the end still count as
    // in order.
    for (int p = 1; p < pointCount; ++p)
    {
        if (positionOf(points[p]) < positionOf(points[p - 1]))
        {
            pointCount = 0; // out of order: none of them is used
            break;
        }
    }

    // The settled path applies only when there are no points to apply. An unprepared stage goes
    // through the per-sample loop and gets neutral results.
    if (pointCount == 0 && prepared && smoothersAtRest())
    {
        evaluateSettled(levelsDb, results, numSamples);
        return;
    }

    int nextPoint = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        // Several points at the same sample apply in array order, so the last one's settings
        // become the targets.
        while (nextPoint < pointCount && positionOf(points[nextPoint]) == i)
            setParams(points[nextPoint++].params);
        results[i] = evaluate(levelsDb[i]);
    }
}

void VrelStaticCurveWrapper::evaluateGains(const float* levelsDb, float* gainDb, float* totalMakeupDb,
                                           int numSamples) noexcept
{
    if (levelsDb == nullptr || gainDb == nullptr || totalMakeupDb == nullptr || numSamples < 1)
        return;
    Curve curve;
    float makeup = 0.0f;
    // Fails when unprepared or still gliding; each sample then goes through evaluate.
    if (settledCurve(curve, makeup))
    {
        // evaluateSettled's results, as two arrays.
        curve.gainsDb(levelsDb, gainDb, numSamples);
        std::fill(totalMakeupDb, totalMakeupDb + numSamples, makeup);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        const Result result = evaluate(levelsDb[i]);
        gainDb[i] = result.gainDb;
        totalMakeupDb[i] = result.totalMakeupDb;
    }
}

bool VrelStaticCurveWrapper::settledCurve(Curve& curve, float& totalMakeupDb) const noexcept
{
    if (!prepared || !smoothersAtRest())
        return false;
    const float t = thresholdSmoother.getCurrentValue();
    const float r = ratioSmoother.getCurrentValue();
    const float k = kneeSmoother.getCurrentValue();
    // Curve::of sanitizes the smoothed values once for the whole block.
    curve = Curve::of(t, r, k);
    totalMakeupDb =
        smoothedResult(t, r, k, makeupSmoother.getCurrentValue(), autoMakeupSmoother.getCurrentValue()).totalMakeupDb;
    return true;
}

bool VrelStaticCurveWrapper::smoothersAtRest() const noexcept
{
    // A smoother rests when one more step leaves its value's bits unchanged: its target stays for
    // the block, so every further step leaves them unchanged too.
    const auto rests = [](const tarvesh::smoothing::OnePoleSmoother& smoother)
    {
        // The step is taken on a copy, so the real smoother does not advance and the method can
        // stay const.
        tarvesh::smoothing::OnePoleSmoother next = smoother;
        next.processSample();
        // Comparing bits means a step from +0 to -0 counts as movement, while a NaN that keeps the
        // same bits counts as rest.
        return std::bit_cast<std::uint32_t>(next.getCurrentValue()) ==
               std::bit_cast<std::uint32_t>(smoother.getCurrentValue());
    };
    return rests(thresholdSmoother) && rests(ratioSmoother) && rests(kneeSmoother) && rests(makeupSmoother) &&
           rests(autoMakeupSmoother);
}

void VrelStaticCurveWrapper::evaluateSettled(const float* levelsDb, Result* results,
                                             int numSamples) const noexcept
{
    // evaluate() with smoothers that no longer move: everything but the gain is the same for
    // every sample, and the curve is sanitized once.
    const float t = thresholdSmoother.getCurrentValue();
    const float r = ratioSmoother.getCurrentValue();
    const float k = kneeSmoother.getCurrentValue();
    const float m = makeupSmoother.getCurrentValue();
    const float a = autoMakeupSmoother.getCurrentValue();
    // Everything except the gain is computed once and copied into every result.
    const Result settled = smoothedResult(t, r, k, m, a);
    const Curve curve = Curve::of(t, r, k);
    for (int i = 0; i < numSamples; ++i)
    {
        results[i] = settled;
        // Uses the scalar gainDb, the same float operations the vector kernels use.
        results[i].gainDb = curve.gainDb(levelsDb[i]);
    }
}

VrelStaticCurveWrapper::Params VrelStaticCurveWrapper::getTargetParams() const noexcept
{
    // Returns the sanitized targets, not the values the smoothers have reached.
    return Params{ thresholdDb, ratio, kneeDb, makeupDb, autoMakeup };
}

VrelStaticCurveWrapper::Params VrelStaticCurveWrapper::getEffectiveParams() const noexcept
{
    // The automatic makeup amount is not part of Params, so only its switch is reported.
    return Params{ thresholdSmoother.getCurrentValue(), ratioSmoother.getCurrentValue(),
                   kneeSmoother.getCurrentValue(), makeupSmoother.getCurrentValue(), autoMakeup };
}
} // namespace tarvesh::dunmeresaucebuscomp
