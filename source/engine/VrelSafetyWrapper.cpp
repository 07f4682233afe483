/*
 * Guards the output stage with an emergency mute. scanPreOutput looks for non-finite, over-range
 * or long-lasting hot samples and calls trigger. trigger starts a fade-out from the current gain.
 * applyFinalSafety then draws one gain per sample from nextGain, which steps through FadeOut,
 * MutedHold, FadeIn and back to Idle. Each sample is scaled by that gain after non-finite values
 * are zeroed and tiny results are flushed. prepare must run first, because validateBuffers rejects
 * every block until prepared is set. status carries the detection flags, the mapped phase and a
 * countdown of muted samples.
 */
#include "engine/VrelSafetyWrapper.h"

#include "dsp/filters/BufferOverlap.h"
#include "engine/StageDefaults.h"

#include <cmath>
#include <emmintrin.h>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using RampState = tarvesh::dsp::EmergencyMuteRampState;

// Caps the rate used for ramp lengths, so at 768 kHz the 2 ms fade-out is computed as 768 samples.
constexpr float kHighestRate = 384000.0f;

__m128 magnitude(__m128 v) noexcept
{
    // Clears the sign bit, giving |v| per lane without a branch.
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
}

/// True when every |x[i]| is at most `level` (false for a NaN), four samples at a time.
bool allAtMost(const float* x, int n, float level) noexcept
{
    const __m128 limit = _mm_set1_ps(level);
    // Starts with all lanes true; each group of four can only clear lanes, and a NaN compares
    // false, so it clears them too.
    __m128 within = _mm_castsi128_ps(_mm_set1_epi32(-1));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        within = _mm_and_ps(within, _mm_cmple_ps(magnitude(_mm_loadu_ps(x + i)), limit));
    // All four lane bits set (15) means every vector comparison held; the scalar tail then folds
    // in the remaining n % 4 samples.
    bool all = _mm_movemask_ps(within) == 15;
    for (; i < n; ++i)
        all = all && std::fabs(x[i]) <= level;
    return all;
}

/// The gain-1 pass of applyFinalSafety over one channel: non-finite samples become 0 (reported
/// through the return value), then values below the flush level other than zero become 0.
/// Four samples at a time with the scalar rule's results.
bool repairAndFlush(float* x, int n, float flushLevel) noexcept
{
    const __m128 flush = _mm_set1_ps(flushLevel);
    __m128 nonFinite = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps(x + i);
        // v - v is 0 only for finite v; for infinity or NaN it is NaN, and the equality fails.
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps());
        nonFinite = _mm_or_ps(nonFinite, _mm_andnot_ps(finite, _mm_castsi128_ps(_mm_set1_epi32(-1))));
        // Masking with the finite test turns infinities and NaNs into +0, the same result as the
        // scalar branch below.
        const __m128 y = _mm_and_ps(v, finite);
        // The y != 0 test leaves -0 untouched, matching the scalar rule, which also keeps a zero
        // of either sign.
        const __m128 tiny = _mm_and_ps(_mm_cmplt_ps(magnitude(y), flush), _mm_cmpneq_ps(y, _mm_setzero_ps()));
        _mm_storeu_ps(x + i, _mm_andnot_ps(tiny, y));
    }
    bool found = _mm_movemask_ps(nonFinite) != 0;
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

/// ms of a ramp at rate r (single precision), rounded, at least 1 sample.
int rampSamples(float milliseconds, float r) noexcept
{
    // Rounds half up, for example 2 ms at 48000 Hz gives floor(96 + 0.5) = 96 samples.
    const float samples = std::floor(milliseconds * r * 0.001f + 0.5f);
    // Lengths are at least 1, so nextGain's p == rampLength test is always reached.
    return samples < 1.0f ? 1 : static_cast<int>(samples);
}
} // namespace

void VrelSafetyWrapper::prepare(double sampleRate, int newMaxBlockSize) noexcept
{
    const double rate = detail::usableSampleRate(sampleRate);
    // Computed in double from the uncapped rate, so 48000 Hz gives 2400; this is the countdown
    // that trigger reports.
    holdSamplesRounded = timeToSamples(rate, 0.05);
    maxBlockSize = newMaxBlockSize > 0 ? newMaxBlockSize : detail::kFallbackBlockSize;

    const auto r = static_cast<float>(rate);
    // Below 1 Hz the millisecond lengths would round to zero, so each ramp is one sample long.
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

    // Any mute in progress is dropped, so a new configuration starts at unity gain.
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
    // Clears the detection flags and the countdown; unlike prepare, it keeps the ramp lengths and
    // the prepared flag.
    status = {};
    hotRunLength = {};
}

void VrelSafetyWrapper::trigger(tarvesh::dsp::EmergencyMutePhase /*requested*/) noexcept
{
    // The countdown is only loaded when leaving Idle; a retrigger during a mute keeps the count
    // already running.
    if (phase == RampState::Idle)
        status.muteSamplesRemaining = holdSamplesRounded;
    phase = RampState::FadeOut;
    rampPosition = 0;
    rampLength = fadeOutSamples;
    // A fade restarts from whatever gain is current, so a trigger during MutedHold fades from 0
    // and stays silent.
    rampStartGain = currentGain;
    refreshPhase();
}

void VrelSafetyWrapper::refreshPhase() noexcept
{
    // The countdown is cleared whenever the mapped phase is 0, so it never reports time left after
    // the mute has ended.
    status.phase = mapPhase(phase);
    if (status.phase == 0)
        status.muteSamplesRemaining = 0;
}

std::uint8_t VrelSafetyWrapper::mapPhase(tarvesh::dsp::EmergencyMuteRampState state) noexcept
{
    const auto value = static_cast<std::uint8_t>(state);
    // Enum values outside 1..3 report as 0.
    return (value >= 1 && value <= 3) ? value : 0;
}

int VrelSafetyWrapper::timeToSamples(double sampleRate, double seconds) noexcept
{
    const double samples = sampleRate * seconds;
    // Written as a negated less-than so that a NaN product also takes this branch instead of
    // reaching lround.
    if (!(samples < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max(); // also an absurd or non-finite product
    const long rounded = std::lround(samples);
    return rounded < 1 ? 1 : static_cast<int>(rounded);
}

bool VrelSafetyWrapper::isDenormal(float v) noexcept
{
    // Zero of either sign is not flushed; only nonzero values below kFlushLevel are.
    return v != 0.0f && std::fabs(v) < kFlushLevel;
}

bool VrelSafetyWrapper::rangesOverlap(const float* a, const float* b, int n) noexcept
{
    return filters::rangesOverlap(a, b, n);
}

bool VrelSafetyWrapper::validateBuffers(float* const* channels, int channelCount,
                                        int numSamples) const noexcept
{
    // Only mono and stereo are accepted; a block longer than the prepared maximum is refused
    // rather than processed.
    if (!prepared || numSamples < 0 || numSamples > maxBlockSize || (channelCount != 1 && channelCount != 2))
        return false;
    if (channels == nullptr || channels[0] == nullptr)
        return false;
    // Stereo channels that share memory are refused.
    return channelCount == 1 ||
           (channels[1] != nullptr && !rangesOverlap(channels[0], channels[1], numSamples));
}

void VrelSafetyWrapper::scanPreOutput(float* const* channels, int channelCount, int numSamples) noexcept
{
    if (numSamples == 0 || !validateBuffers(channels, channelCount, numSamples))
        return;
    // A trigger does the same whenever it comes within the scan, so each channel is scanned whole.
    for (int k = 0; k < channelCount; ++k)
    {
        const float* x = channels[k];
        // The run carries over between blocks, so a hot stretch that spans several blocks still
        // counts.
        int run = hotRunLength[static_cast<std::size_t>(k)];
        // A channel that never leaves the -3 dBFS range only resets the run.
        if (allAtMost(x, numSamples, kHotLevel))
        {
            hotRunLength[static_cast<std::size_t>(k)] = 0;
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
            // An infinite or NaN sample gets here because it fails the <= test above; it triggers
            // but does not add to the run.
            if (!std::isfinite(a))
            {
                status.nonFiniteDetected = true;
                trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
                run = 0;
                continue;
            }
            // An over-range sample triggers at once and still counts toward the sustained run
            // below.
            if (a > kOverRangeLevel)
            {
                status.overRangeDetected = true;
                trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
            }
            // The count saturates: a signal stuck hot for hours keeps the mute on instead of
            // wrapping the counter and reaching the host again.
            if (run <= kLongestHarmlessHotRun)
                ++run;
            // Once saturated, every further hot sample triggers again, which restarts the fade-out
            // from gain 0 and extends the mute.
            if (run > kLongestHarmlessHotRun)
            {
                status.sustainedHotDetected = true;
                trigger(tarvesh::dsp::EmergencyMutePhase::FadeOut);
            }
        }
        hotRunLength[static_cast<std::size_t>(k)] = run;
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
        // With rampLength 96, p = 1 gives start × 95/96, and p = 96 enters MutedHold with gain
        // exactly 0.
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
        // The countdown drops only while held silent, not during the fades.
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
        // For example, a 960-sample fade-in gives p/960, reaching exactly 1 at p = 960 and then
        // going Idle.
        currentGain = static_cast<float>(p) / static_cast<float>(rampLength);
        return currentGain;
    }
    // Idle returns unity, so a mute that ends mid-block passes the rest of the block at gain 1.
    default:
        return 1.0f;
    }
}

void VrelSafetyWrapper::applyFinalSafety(float* const* channels, int channelCount, int numSamples) noexcept
{
    if (numSamples == 0 || !validateBuffers(channels, channelCount, numSamples))
        return;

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
        // A single gain is taken per sample frame and shared by both channels, keeping stereo
        // ramps aligned.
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
            // Scaling can push a small value below the flush level, so the flush test is applied
            // after multiplying.
            channels[k][i] = isDenormal(y) ? 0.0f : y;
        }
    }
    refreshPhase();
}
} // namespace tarvesh::dunmeresaucebuscomp
