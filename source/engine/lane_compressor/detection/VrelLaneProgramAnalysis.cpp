/*
 * Follows one lane block by block. It counts the samples since the lane last turned audible,
 * starts over after a run of silent samples, and sorts the first window of signal by crest factor.
 * prepare turns the three windows into sample counts and then resets. analyse takes a block-wide
 * shortcut once the window is complete and every sample in the block is audible. Otherwise it
 * walks the block sample by sample and passes audible samples to analyseSample. analyseSample sets
 * a provisional class after provisionalSamples samples and the final class after windowSamples
 * samples.
 */
#include "engine/lane_compressor/detection/VrelLaneProgramAnalysis.h"

#include "engine/maths/VrelLaneCompressorMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <emmintrin.h>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
namespace
{
// Samples whose magnitude is below this count as silence, and so do non-finite samples, which
// analyse reads as 0.
constexpr float kSilentMagnitude = 1.0e-8f;
// One below the largest int: activeRun stops rising here, so incrementing it can never overflow.
constexpr int kLargestActiveRun = 2147483646;
} // namespace

void VrelLaneProgramAnalysis::prepare(double rate) noexcept
{
    // The max keeps each window at least one sample long, so a very low or odd rate cannot give a
    // window of zero samples.
    windowSamples = std::max(1, VrelLaneCompressorMath::roundedSamples(0.1, rate));
    provisionalSamples = std::max(1, VrelLaneCompressorMath::roundedSamples(0.001, rate));
    silenceSamples = std::max(1, VrelLaneCompressorMath::roundedSamples(0.05, rate));
    // Counts that were measured against the old window lengths are dropped.
    reset();
}

void VrelLaneProgramAnalysis::reset() noexcept
{
    clearAnalysis();
    // Only a full reset clears silentRun. After a silence reset, clearAnalysis leaves it at
    // silenceSamples, so each further silent sample triggers another reset.
    silentRun = 0;
}

void VrelLaneProgramAnalysis::clearAnalysis() noexcept
{
    peak = 0.0f;
    previousSample = 0.0f;
    sampleCount = 0;
    signChanges = 0;
    sumOfSquares = 0.0;
    activeRun = 0;
    active = false;
    analysed = false;
    mediumCrest = false;
    highCrest = false;
    lowCrest = false;
}

bool VrelLaneProgramAnalysis::analyse(const float* lane, int n, int* activeTime,
                                      std::uint8_t* silenceReset) noexcept
{
    // The shortcut needs a settled class, and no sample in the block may be silent or non-finite;
    // otherwise a silence reset could fall inside the block.
    if (analysisComplete() && !anySilentSample(lane, n))
    {
        // Every sample is active and the class is settled: only the counts move.
        silentRun = 0;
        active = true;
        const int run = activeRun;
        // Written as a subtraction so the test itself cannot overflow. For example, run 2147483640
        // and n 10 fail it and take the saturating loop.
        if (run <= kLargestActiveRun - n)
        {
            // No sample reaches the limit: the times simply count on, four at a time (from a
            // copy of the count, which the stores could otherwise overwrite).
            if (activeTime != nullptr)
            {
                // Holds the lanes run+1 to run+4, the active times of the first four samples.
                __m128i times = _mm_add_epi32(_mm_set1_epi32(run + 1), _mm_setr_epi32(0, 1, 2, 3));
                int i = 0;
                for (; i + 4 <= n; i += 4)
                {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(activeTime + i), times);
                    times = _mm_add_epi32(times, _mm_set1_epi32(4));
                }
                for (; i < n; ++i)
                    activeTime[i] = run + 1 + i;
            }
            activeRun = run + n;
        }
        else
        {
            // Near the limit the count saturates: every later sample reports kLargestActiveRun.
            for (int i = 0; i < n; ++i)
            {
                if (activeRun < kLargestActiveRun)
                    ++activeRun;
                if (activeTime != nullptr)
                    activeTime[i] = activeRun;
            }
        }
        if (silenceReset != nullptr)
            std::fill(silenceReset, silenceReset + n, std::uint8_t{ 0 });
        return false;
    }

    bool anyReset = false;
    for (int i = 0; i < n; ++i)
    {
        // A non-finite sample becomes 0, so it counts as silent.
        const float sample = std::isfinite(lane[i]) ? lane[i] : 0.0f;
        const float magnitude = std::fabs(sample);
        bool resetHere = false;
        if (magnitude < kSilentMagnitude)
        {
            // With silenceSamples 2400, the 2400th silent sample in a row triggers the reset; the
            // first 2399 only count.
            if (silentRun + 1 >= silenceSamples)
            {
                silentRun = silenceSamples;
                clearAnalysis();
                resetHere = true;
                anyReset = true;
            }
            else
            {
                ++silentRun;
                // A short dip inside an active stretch still enters the window. Silence before the
                // first audible sample does not, because active is still false.
                if (active)
                    analyseSample(sample, magnitude);
            }
        }
        else
        {
            silentRun = 0;
            active = true;
            // Silent samples do not move activeRun, so it counts only audible samples since the
            // last reset.
            if (activeRun < kLargestActiveRun)
                ++activeRun;
            analyseSample(sample, magnitude);
        }
        if (activeTime != nullptr)
            activeTime[i] = activeRun;
        if (silenceReset != nullptr)
            silenceReset[i] = resetHere ? 1 : 0;
    }
    return anyReset;
}

bool VrelLaneProgramAnalysis::anySilentSample(const float* lane, int n) noexcept
{
    // Four samples at a time: audible means a magnitude from 1e-8 to the largest float (both
    // comparisons fail for NaN, the second for infinity).
    const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 smallest = _mm_set1_ps(kSilentMagnitude);
    const __m128 largest = _mm_set1_ps(FLT_MAX);
    __m128 audible = _mm_castsi128_ps(_mm_set1_epi32(-1));
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 m = _mm_and_ps(_mm_loadu_ps(lane + i), magnitudeBits);
        audible = _mm_and_ps(audible, _mm_and_ps(_mm_cmpge_ps(m, smallest), _mm_cmple_ps(m, largest)));
    }
    // A movemask of 15 means all four lanes stayed audible. A block shorter than four samples
    // keeps the all-ones start, so only the scalar tail decides.
    bool silent = _mm_movemask_ps(audible) != 15;
    for (; i < n; ++i)
        silent = silent || !(std::fabs(lane[i]) >= kSilentMagnitude && std::isfinite(lane[i]));
    return silent;
}

void VrelLaneProgramAnalysis::analyseSample(float sample, float magnitude) noexcept
{
    // Samples after the window change nothing, so the class stays fixed until clearAnalysis.
    if (sampleCount >= windowSamples)
        return;
    sumOfSquares += static_cast<double>(magnitude) * static_cast<double>(magnitude);
    peak = std::max(peak, magnitude);
    // A zero counts as non-negative. The first sample has nothing to compare with, so it never
    // adds a sign change.
    if (sampleCount > 0 && ((previousSample < 0.0f) != (sample < 0.0f)))
        ++signChanges;
    previousSample = sample;
    ++sampleCount;

    // Provisional class from the sign changes alone. For example, 11 changes within the first 48
    // samples give highCrest.
    if (sampleCount == provisionalSamples)
    {
        mediumCrest = signChanges >= 2 && signChanges <= 10;
        highCrest = signChanges > 10;
        lowCrest = signChanges < 2;
    }
    if (sampleCount == windowSamples)
    {
        // RMS over the full window. For example, peak 1.0 and rms 0.3 give 20·log10(3.33) ≈ 10.46
        // dB, which is mediumCrest.
        const double rms = std::sqrt(sumOfSquares / static_cast<double>(windowSamples));
        // A window with almost no energy would make the ratio meaningless, so it is classed low.
        if (peak < 1.0e-12f && rms < 1.0e-12)
        {
            mediumCrest = false;
            highCrest = false;
            lowCrest = true;
        }
        else
        {
            const double crestDb =
                20.0 * std::log10(std::max(static_cast<double>(peak), 1.0e-12) / std::max(rms, 1.0e-12));
            mediumCrest = crestDb >= 8.5 && crestDb < 10.5;
            highCrest = crestDb >= 10.5;
            lowCrest = crestDb < 8.5;
        }
        analysed = true;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp::dsp
