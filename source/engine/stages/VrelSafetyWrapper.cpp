#include "engine/stages/VrelSafetyWrapper.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes4.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"
#include "dsp/filters/BufferOverlap.h"
#include "engine/stages/StageDefaults.h"

#include <bit>
#include <cmath>
#include <emmintrin.h>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using RampState = tarvesh::dsp::EmergencyMuteRampState;

constexpr float kHighestRate = 384000.0f;

using ChannelSurvey = VrelSafetyWrapper::ChannelSurvey;

#include "engine/stages/VrelSafetyKernels.inl"

/// Index of the first sample at most -3 dBFS (n when none).
int firstQuiet(const float* x, int n) noexcept
{
    const __m128 hot = _mm_set1_ps(VrelSafetyWrapper::kHotLevel);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const int quiet = _mm_movemask_ps(_mm_cmple_ps(tarvesh::dsp::VectorLanes4::abs(_mm_loadu_ps(x + i)), hot));
        if (quiet != 0)
            return i + std::countr_zero(static_cast<unsigned>(quiet));
    }
    for (; i < n; ++i)
        if (std::fabs(x[i]) <= VrelSafetyWrapper::kHotLevel)
            return i;
    return n;
}

/// Index of the last sample at most -3 dBFS (-1 when none).
int lastQuiet(const float* x, int n) noexcept
{
    const __m128 hot = _mm_set1_ps(VrelSafetyWrapper::kHotLevel);
    int end = n;
    for (; end % 4 != 0; --end)
        if (std::fabs(x[end - 1]) <= VrelSafetyWrapper::kHotLevel)
            return end - 1;
    for (; end >= 4; end -= 4)
    {
        const int quiet = _mm_movemask_ps(_mm_cmple_ps(tarvesh::dsp::VectorLanes4::abs(_mm_loadu_ps(x + end - 4)), hot));
        if (quiet != 0)
            return end - 4 + 31 - std::countl_zero(static_cast<unsigned>(quiet));
    }
    return -1;
}

/// The hot-run count over a finite channel of at most 2048 samples with a sample above -3 dBFS:
/// only the run carried in can grow past the harmless length, so the samples up to the first
/// quiet one continue it (saturating as one sample at a time would), and the run carried out is
/// the hot samples after the last quiet one. Returns whether the run grew past the harmless length.
bool continueHotRuns(const float* x, int n, int& run) noexcept
{
    constexpr int kSaturated = VrelSafetyWrapper::kLongestHarmlessHotRun + 1;
    const int leading = firstQuiet(x, n);
    // One sample at a time the run rises by one up to kSaturated; a larger run stays.
    if (leading > 0 && run < kSaturated)
        run = run < kSaturated - leading ? run + leading : kSaturated;
    const bool sustained = leading > 0 && run >= kSaturated;
    if (leading < n)
        run = n - 1 - lastQuiet(x, n);
    return sustained;
}

/// ms of a ramp at rate r (single precision), rounded, at least 1 sample.
int rampSamples(float milliseconds, float r) noexcept
{
    const float samples = std::floor(milliseconds * r * 0.001f + 0.5f);
    return samples < 1.0f ? 1 : static_cast<int>(samples);
}
} // namespace

// The eight-lane passes: the same kernels compiled for AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "engine/stages/VrelSafetyKernels.inl"
} // namespace wide

void surveyWide(const float* const* channels, int channelCount, int n, ChannelSurvey* surveys) noexcept
{
    wide::surveyChannels<tarvesh::dsp::VectorLanes8>(channels, channelCount, n, VrelSafetyWrapper::kFlushLevel,
                                                     surveys);
}

int repairWide(float* x, int n, float flushLevel, bool& nonFinite) noexcept
{
    return wide::repairLanes<tarvesh::dsp::VectorLanes8>(x, n, flushLevel, nonFinite);
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

namespace
{
/// The survey of each channel, at the widest lanes the machine has.
void surveyAll(const float* const* channels, int channelCount, int n, ChannelSurvey* surveys) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
        surveyWide(channels, channelCount, n, surveys);
    else
        surveyChannels<tarvesh::dsp::VectorLanes4>(channels, channelCount, n, VrelSafetyWrapper::kFlushLevel,
                                                   surveys);
}

/// The gain-1 pass of applyFinalSafety over one channel: non-finite samples become 0 (reported
/// through the return value), then values below the flush level other than zero become 0.
bool repairAndFlush(float* x, int n, float flushLevel) noexcept
{
    bool found = false;
    int i = tarvesh::dsp::wideVectorsAvailable() ? repairWide(x, n, flushLevel, found) : 0;
    i += repairLanes<tarvesh::dsp::VectorLanes4>(x + i, n - i, flushLevel, found);
    for (; i < n; ++i)
    {
        float y = x[i];
        if (!std::isfinite(y))
        {
            found = true;
            y = 0.0f;
        }
        x[i] = (y != 0.0f && std::fabs(y) < flushLevel) ? 0.0f : y;
    }
    return found;
}
} // namespace

void VrelSafetyWrapper::prepare(double sampleRate, int newMaxBlockSize) noexcept
{
    const double rate = detail::usableSampleRate(sampleRate);
    holdSamplesRounded = timeToSamples(rate, 0.05);
    maxBlockSize = newMaxBlockSize > 0 ? newMaxBlockSize : detail::kFallbackBlockSize;

    const auto r = static_cast<float>(rate);
    if (r < 1.0f)
    {
        fadeOutSamples = holdSamples = fadeInSamples = 1;
    }
    else
    {
        const float limited = r > kHighestRate ? kHighestRate : r;
        fadeOutSamples = rampSamples(2.0f, limited);
        holdSamples = rampSamples(50.0f, limited);
        fadeInSamples = rampSamples(20.0f, limited);
    }

    phase = RampState::Idle;
    rampPosition = 0;
    rampLength = 0;
    currentGain = 1.0f;
    rampStartGain = 1.0f;
    prepared = true;
}

void VrelSafetyWrapper::reset() noexcept
{
    phase = RampState::Idle;
    rampPosition = 0;
    rampLength = 0;
    currentGain = 1.0f;
    rampStartGain = 1.0f;
    status = {};
    hotRunLength = {};
}

void VrelSafetyWrapper::trigger(tarvesh::dsp::EmergencyMutePhase /*requested*/) noexcept
{
    if (phase == RampState::Idle)
        status.muteSamplesRemaining = holdSamplesRounded;
    phase = RampState::FadeOut;
    rampPosition = 0;
    rampLength = fadeOutSamples;
    rampStartGain = currentGain;
    refreshPhase();
}

int VrelSafetyWrapper::timeToSamples(double sampleRate, double seconds) noexcept
{
    const double samples = sampleRate * seconds;
    if (!(samples < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max(); // also an absurd or non-finite product
    const long rounded = std::lround(samples);
    return rounded < 1 ? 1 : static_cast<int>(rounded);
}

bool VrelSafetyWrapper::isDenormal(float v) noexcept
{
    return v != 0.0f && std::fabs(v) < kFlushLevel;
}

bool VrelSafetyWrapper::rangesOverlap(const float* a, const float* b, int n) noexcept
{
    return filters::rangesOverlap(a, b, n);
}

bool VrelSafetyWrapper::validateBuffers(float* const* channels, int channelCount,
                                        int numSamples) const noexcept
{
    if (!prepared || numSamples < 0 || numSamples > maxBlockSize || (channelCount != 1 && channelCount != 2))
        return false;
    if (channels == nullptr || channels[0] == nullptr)
        return false;
    return channelCount == 1 ||
           (channels[1] != nullptr && !filters::rangesOverlap(channels[0], channels[1], numSamples));
}

void VrelSafetyWrapper::scanPreOutput(float* const* channels, int channelCount, int numSamples) noexcept
{
    if (numSamples != 0 && validateBuffers(channels, channelCount, numSamples))
        scanValidated(channels, channelCount, numSamples);
}

void VrelSafetyWrapper::runPass(float* const* channels, int channelCount, int numSamples) noexcept
{
    bool nonFiniteInput = false;
    runPassNotingNonFinite(channels, channelCount, numSamples, nonFiniteInput);
}

bool VrelSafetyWrapper::runPassNotingNonFinite(float* const* channels, int channelCount, int numSamples,
                                               bool& nonFiniteInput) noexcept
{
    // The scan changes nothing that the validation looked at, so one validation serves both,
    // and one look at each channel serves the scan and the repair.
    if (numSamples == 0 || !validateBuffers(channels, channelCount, numSamples))
        return false;
    std::array<ChannelSurvey, 2> surveys;
    surveyAll(channels, channelCount, numSamples, surveys.data());
    nonFiniteInput = !surveys[0].finite || (channelCount == 2 && !surveys[1].finite);
    finishSurveyedPass(channels, channelCount, numSamples, surveys.data());
    return true;
}

bool VrelSafetyWrapper::finishSurveyedPassInFull(float* const* channels, int channelCount, int numSamples,
                                                 const ChannelSurvey* surveys) noexcept
{
    scanSurveyed(channels, channelCount, numSamples, surveys);
    if (phase != RampState::Idle)
    {
        applyValidated(channels, channelCount, numSamples);
        return true;
    }
    // Gain 1 all through the block: only a channel the repair would change is written.
    bool wrote = false;
    for (int k = 0; k < channelCount; ++k)
        if (!surveys[k].clean)
        {
            wrote = true;
            if (repairAndFlush(channels[k], numSamples, kFlushLevel))
                status.nonFiniteDetected = true;
        }
    refreshPhase();
    return wrote;
}

void VrelSafetyWrapper::surveySample(float x, ChannelSurvey& survey) noexcept
{
    const float a = std::fabs(x);
    const bool finite = a < std::numeric_limits<float>::infinity();
    survey.quiet = survey.quiet && a <= kHotLevel;
    survey.inRange = survey.inRange && a <= kOverRangeLevel;
    survey.finite = survey.finite && finite;
    survey.clean = survey.clean && ((finite && a >= kFlushLevel) || x == 0.0f);
}

void VrelSafetyWrapper::scanValidated(float* const* channels, int channelCount, int numSamples) noexcept
{
    std::array<ChannelSurvey, 2> surveys;
    surveyAll(channels, channelCount, numSamples, surveys.data());
    scanSurveyed(channels, channelCount, numSamples, surveys.data());
}

void VrelSafetyWrapper::scanSurveyed(const float* const* channels, int channelCount, int numSamples,
                                     const ChannelSurvey* surveys) noexcept
{
    // A trigger does the same whenever it comes within the scan, so each channel is scanned whole.
    for (int k = 0; k < channelCount; ++k)
    {
        const float* x = channels[k];
        int& run = hotRunLength[static_cast<std::size_t>(k)];
        const ChannelSurvey& reach = surveys[k];
        // A channel that never leaves the -3 dBFS range only resets the run.
        if (reach.quiet)
        {
            run = 0;
            continue;
        }
        // Finite and within +36 dBFS throughout, and too short for a run to grow past the harmless
        // length inside it: only the runs at its ends count.
        if (reach.inRange && numSamples <= kLongestHarmlessHotRun + 1)
        {
            if (continueHotRuns(x, numSamples, run))
            {
                status.sustainedHotDetected = true;
                trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
            }
            continue;
        }
        for (int i = 0; i < numSamples; ++i)
        {
            const float a = std::fabs(x[i]);
            if (a <= kHotLevel)
            {
                run = 0;
                continue;
            }
            if (!std::isfinite(a))
            {
                status.nonFiniteDetected = true;
                trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
                run = 0;
                continue;
            }
            if (a > kOverRangeLevel)
            {
                status.overRangeDetected = true;
                trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
            }
            // The count saturates: a signal stuck hot for hours keeps the mute on instead of
            // wrapping the counter and reaching the host again.
            if (run <= kLongestHarmlessHotRun)
                ++run;
            if (run > kLongestHarmlessHotRun)
            {
                status.sustainedHotDetected = true;
                trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
            }
        }
    }
    refreshPhase();
}

float VrelSafetyWrapper::nextGain() noexcept
{
    switch (phase)
    {
    case RampState::FadeOut:
    {
        const int p = ++rampPosition;
        if (p == rampLength)
        {
            currentGain = 0.0f;
            phase = RampState::MutedHold;
            rampLength = holdSamples;
            rampPosition = 0;
            rampStartGain = 0.0f;
            return 0.0f;
        }
        currentGain = rampStartGain * (1.0f - static_cast<float>(p) / static_cast<float>(rampLength));
        return currentGain;
    }
    case RampState::MutedHold:
    {
        currentGain = 0.0f;
        if (++rampPosition == rampLength)
        {
            phase = RampState::FadeIn;
            rampLength = fadeInSamples;
            rampPosition = 0;
            rampStartGain = 0.0f;
        }
        if (status.muteSamplesRemaining > 0)
            --status.muteSamplesRemaining;
        return 0.0f;
    }
    case RampState::FadeIn:
    {
        const int p = ++rampPosition;
        if (p == rampLength)
        {
            phase = RampState::Idle;
            rampPosition = 0;
            rampLength = 0;
            currentGain = 1.0f;
            rampStartGain = 1.0f;
            return 1.0f;
        }
        currentGain = static_cast<float>(p) / static_cast<float>(rampLength);
        return currentGain;
    }
    default:
        return 1.0f;
    }
}

void VrelSafetyWrapper::applyFinalSafety(float* const* channels, int channelCount, int numSamples) noexcept
{
    if (numSamples != 0 && validateBuffers(channels, channelCount, numSamples))
        applyValidated(channels, channelCount, numSamples);
}

void VrelSafetyWrapper::applyValidated(float* const* channels, int channelCount, int numSamples) noexcept
{

    if (phase == RampState::Idle)
    {
        // Only a trigger leaves Idle, so the whole block has gain 1: repairs and flushes only.
        for (int k = 0; k < channelCount; ++k)
            if (repairAndFlush(channels[k], numSamples, kFlushLevel))
                status.nonFiniteDetected = true;
        refreshPhase();
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = nextGain();
        for (int k = 0; k < channelCount; ++k)
        {
            float x = channels[k][i];
            if (!std::isfinite(x))
            {
                status.nonFiniteDetected = true;
                x = 0.0f;
            }
            const float y = x * g;
            channels[k][i] = isDenormal(y) ? 0.0f : y;
        }
    }
    refreshPhase();
}
} // namespace tarvesh::dunmeresaucebuscomp
