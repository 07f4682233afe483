/*
 * Turns one or two channels of samples into per-sample dB levels, chosen by the current mode: peak
 * from |x|, RMS from a 35 ms one-pole mean square, or a blend of both. processBlock and
 * processLevels first fill their outputs with floor values, then pass a sink to measure. measure
 * works in kChunk-sample chunks: it runs the lanes' mean-square recursions together, converts to
 * dB as blocks and hands each chunk to the sink. prepare must come first and resets the Params.
 * The mean squares carry over between calls in channelState.
 */
#include "engine/VrelDetectorWrapper.h"

#include "engine/VrelExactMath.h"
#include "engine/VrelFastMath.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <type_traits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr float kRmsTimeMs = 35.0f;
constexpr float kMaxRate = 768000.0f;
constexpr float kLargestSquaredMagnitude = 1.0e19f;
constexpr float kSquareCeiling = 1.0e38f;
constexpr float kSmallestMeanSquare = 1.0e-30f;

float squareOf(float x) noexcept
{
    // A non-finite sample adds nothing to the mean square.
    if (!std::isfinite(x))
        return 0.0f;
    // 1e19 squared is 1e38, below the float maximum, so larger magnitudes are held at that ceiling
    // instead of overflowing to infinity.
    if (std::fabs(x) > kLargestSquaredMagnitude)
        return kSquareCeiling;
    return x * x;
}

float blendDb(float peakDb, float rmsDb) noexcept
{
    const bool peakUsable = std::isfinite(peakDb) && peakDb >= VrelDetectorWrapper::kFloorDb;
    // An unusable peak, NaN or below the floor, contributes a fixed -78 instead of its weighted
    // value.
    const float peakTerm = peakUsable ? 0.65f * peakDb : -78.0f;
    // Example: peak -6 dB and RMS -12 dB give body = max(-9.5, -12) = -9.5 and a blend of -3.9 +
    // -3.325 = -7.225 dB.
    const float body = std::max(peakDb - 3.5f, rmsDb);
    const bool bodyUsable = std::isfinite(body) && body >= VrelDetectorWrapper::kFloorDb;
    const float bodyTerm = bodyUsable ? 0.35f * body : -42.0f;
    return peakTerm + bodyTerm;
}

/// The square roots of n mean squares (0 or normal positive), four at a time.
void rootsInPlace(float* values, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(values + i, _mm_sqrt_ps(_mm_loadu_ps(values + i)));
    for (; i < n; ++i)
        values[i] = std::sqrt(values[i]);
}

/// a where mask is set, b elsewhere.
__m128 select(__m128 mask, __m128 a, __m128 b) noexcept
{
    // Compare masks are all ones or all zeros per lane, so the bitwise mix picks whole floats.
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

/// Lanes that are finite and at least the floor (false for NaN).
__m128 usableLevel(__m128 db) noexcept
{
    const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(db, db), _mm_setzero_ps());
    return _mm_and_ps(finite, _mm_cmpge_ps(db, _mm_set1_ps(VrelDetectorWrapper::kFloorDb)));
}

/// blendDb of four samples, non-finite results replaced by the floor; the same float operations
/// per lane.
__m128 blendDb4(__m128 peakDb, __m128 rmsDb) noexcept
{
    const __m128 peakTerm = select(usableLevel(peakDb), _mm_mul_ps(_mm_set1_ps(0.65f), peakDb), _mm_set1_ps(-78.0f));
    // std::max(a, b) keeps a unless a < b: _mm_max_ps(b, a) does the same, NaN and signed zeros included.
    const __m128 body = _mm_max_ps(rmsDb, _mm_sub_ps(peakDb, _mm_set1_ps(3.5f)));
    const __m128 bodyTerm = select(usableLevel(body), _mm_mul_ps(_mm_set1_ps(0.35f), body), _mm_set1_ps(-42.0f));
    const __m128 sum = _mm_add_ps(peakTerm, bodyTerm);
    const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(sum, sum), _mm_setzero_ps());
    // A NaN or infinite sum becomes the floor, as finiteOrFloor does on the scalar tail in
    // levelsOf.
    return select(finite, sum, _mm_set1_ps(VrelDetectorWrapper::kFloorDb));
}
} // namespace

float VrelDetectorWrapper::magnitudeToDb(float magnitude) noexcept
{
    // Non-finite magnitudes and those below kSilentMagnitude go straight to the floor, and no
    // result falls below it.
    if (!std::isfinite(magnitude) || magnitude < kSilentMagnitude)
        return kFloorDb;
    return std::max(VrelExactMath::gainToDecibels(magnitude), kFloorDb);
}

void VrelDetectorWrapper::prepare(double newSampleRate, int /*maxBlockSize*/, int channels) noexcept
{
    // Any count other than 1 or 2 is treated as two channels.
    channelCount = (channels == 1 || channels == 2) ? channels : 2;

    float fs = static_cast<float>(newSampleRate);
    // A NaN, infinite or non-positive rate falls back to 48000, then the rate is held within 1 to
    // 768000.
    if (!std::isfinite(newSampleRate) || newSampleRate <= 0.0)
        fs = 48000.0f;
    fs = std::clamp(fs, 1.0f, kMaxRate);

    // Example: fs = 48000 gives exp(-1 / 1680) ≈ 0.999405. A non-finite coefficient or one of at
    // least 1 is replaced by 0, and the mean square then follows the latest square alone.
    float coefficient = std::exp(-1.0f / (0.035f * fs));
    if (!std::isfinite(coefficient) || coefficient >= 1.0f)
        coefficient = 0.0f;

    // Only the active channels get a rate and coefficient; reset clears every channel's mean
    // square.
    for (int c = 0; c < channelCount; ++c)
    {
        channelState[c].sampleRate = fs;
        channelState[c].rmsTimeMs = kRmsTimeMs;
        channelState[c].rmsCoefficient = coefficient;
    }
    reset();
    prepared = true;
}

void VrelDetectorWrapper::reset() noexcept
{
    // Params return to their defaults, so setParams has to be called again after prepare.
    current = Params{};
    for (auto& channel : channelState)
        channel.meanSquare = 0.0f;
}

void VrelDetectorWrapper::setParams(Params params) noexcept
{
    // auxCode above 1 becomes 0 and mode above 2 becomes 2 (Blend).
    if (params.auxCode > 1)
        params.auxCode = 0;
    if (params.mode > 2)
        params.mode = 2;
    // The whole Params is taken only when auxCode or mode changes; a call that differs only in
    // other fields is ignored.
    if (params.auxCode != current.auxCode || params.mode != current.mode)
        current = params;
}

VrelDetectorWrapper::Result VrelDetectorWrapper::floorResult() const noexcept
{
    Result result;
    result.auxCode = current.auxCode;
    result.mode = current.mode;
    return result;
}

void VrelDetectorWrapper::processBlock(const float* const* channels, int channelCountIn, int numSamples,
                                       Result* results) noexcept
{
    processBlock(channels, channelCountIn, numSamples, results, nullptr);
}

void VrelDetectorWrapper::processBlock(const float* const* channels, int channelCountIn, int numSamples,
                                       Result* results, float* const* peakLevelsDb) noexcept
{
    if (numSamples <= 0 || results == nullptr)
        return;
    // Every result starts as floorResult, so anything measure does not write keeps it.
    std::fill(results, results + numSamples, floorResult());
    measure(channels, channelCountIn, numSamples, peakLevelsDb,
            [results](int lane, int start, const float* levels, int count)
            {
                for (int i = 0; i < count; ++i)
                    results[start + i].levelDb[static_cast<std::size_t>(lane)] = levels[i];
            });
}

void VrelDetectorWrapper::processLevels(const float* const* channels, int channelCountIn, int numSamples,
                                        float* const* levelsDb, float* const* peakLevelsDb) noexcept
{
    if (numSamples <= 0 || levelsDb == nullptr)
        return;
    // Non-null level arrays of the given channels start at the floor, which stays wherever measure
    // writes nothing.
    const int given = std::clamp(channelCountIn, 0, kMaxChannels);
    for (int c = 0; c < given; ++c)
        if (levelsDb[c] != nullptr)
            std::fill(levelsDb[c], levelsDb[c] + numSamples, kFloorDb);
    measure(channels, channelCountIn, numSamples, peakLevelsDb,
            [levelsDb](int lane, int start, const float* levels, int count)
            {
                if (float* out = levelsDb[lane])
                    std::copy(levels, levels + count, out + start);
            });
}

template <typename LevelSink>
void VrelDetectorWrapper::measure(const float* const* channels, int channelCountIn, int numSamples,
                                  float* const* peakLevelsDb, LevelSink&& sink) noexcept
{
    // Inputs beyond the prepared channel count get floor peaks and no levels.
    const int lanes = std::min(channelCountIn, channelCount);
    // An unprepared wrapper or any null lane pointer leaves every output at the floor.
    bool usable = prepared && channels != nullptr && channelCountIn > 0;
    for (int c = 0; usable && c < lanes; ++c)
        usable = channels[c] != nullptr;

    if (peakLevelsDb != nullptr)
    {
        const int given = std::clamp(channelCountIn, 0, kMaxChannels);
        // When usable, only channels past lanes are floored here; otherwise every given channel
        // is.
        for (int c = usable ? lanes : 0; c < given; ++c)
            if (peakLevelsDb[c] != nullptr)
                std::fill(peakLevelsDb[c], peakLevelsDb[c] + numSamples, kFloorDb);
    }
    if (!usable)
        return;

    // Only the levels the mode reads are converted to dB; the mean square runs in every mode so
    // a switch to RMS or Blend continues from the running value.
    const int mode = current.mode;
    const bool needsRms = mode == 1 || mode == 2;
    // Chunk-sized stack buffers bound memory for any numSamples; peakDb holds magnitudes first and
    // is converted in place.
    std::array<std::array<float, kChunk>, kMaxChannels> peakDb{};
    std::array<std::array<float, kChunk>, kMaxChannels> rmsDb{};
    std::array<float, kChunk> level{};
    std::array<float, kMaxChannels> meanSquare{};
    for (int c = 0; c < lanes; ++c)
        meanSquare[static_cast<std::size_t>(c)] = channelState[static_cast<std::size_t>(c)].meanSquare;

    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int count = std::min(kChunk, numSamples - start);
        // The mean squares are recursions; the lanes' run side by side so that their latencies
        // overlap. The dB conversions then run as blocks.
        const auto squares = [&](auto laneCount)
        {
            // lanes is 1 or 2 here, and a compile-time lane count gives the inner loop a fixed
            // trip count.
            constexpr int kLanes = decltype(laneCount)::value;
            std::array<float, kLanes> ms{};
            std::array<float, kLanes> k{};
            for (std::size_t lane = 0; lane < kLanes; ++lane)
            {
                ms[lane] = meanSquare[lane];
                k[lane] = channelState[lane].rmsCoefficient;
            }
            for (int i = 0; i < count; ++i)
            {
                const auto at = static_cast<std::size_t>(i);
                for (std::size_t lane = 0; lane < kLanes; ++lane)
                {
                    const float x = channels[lane][start + i];
                    // Example: k = 0.999405, ms = 0 and x = 1 give next ≈ 0.000595.
                    float next = (1.0f - k[lane]) * squareOf(x) + k[lane] * ms[lane];
                    // Flushing tiny or non-finite values to 0 keeps NaN out of the recursion and
                    // gives rootsInPlace only 0 or values of at least 1e-30.
                    if (!std::isfinite(next) || next < kSmallestMeanSquare)
                        next = 0.0f;
                    ms[lane] = next;
                    peakDb[lane][at] = std::fabs(x);
                    rmsDb[lane][at] = next; // its root is taken below, off the recursion
                }
            }
            for (std::size_t lane = 0; lane < kLanes; ++lane)
            {
                meanSquare[lane] = ms[lane];
                // In Peak mode the RMS buffer is zeroed instead; levelsOf never reads it there.
                if (needsRms)
                    rootsInPlace(rmsDb[lane].data(), count);
                else
                    std::fill_n(rmsDb[lane].data(), count, 0.0f);
            }
        };
        if (lanes == 2)
            squares(std::integral_constant<int, 2>{});
        else
            squares(std::integral_constant<int, 1>{});
        for (int c = 0; c < lanes; ++c)
        {
            const auto lane = static_cast<std::size_t>(c);
            float* peakOut = peakLevelsDb != nullptr ? peakLevelsDb[c] : nullptr;
            float* peak = peakDb[lane].data();
            float* rms = rmsDb[lane].data();
            const auto toDb = [this](float* values, int n)
            {
                // Both paths send magnitudes below kSilentMagnitude to kFloorDb; exactLevels
                // chooses between them.
                if (exactLevels)
                    magnitudesToDb(values, n);
                else
                    VrelFastMath::magnitudesToDecibelsBlock(values, values, n, kSilentMagnitude, kFloorDb);
            };
            // In RMS mode the peak conversion runs only when peak levels were requested.
            if (mode != 1 || peakOut != nullptr)
                toDb(peak, count);
            else
                std::fill(peak, peak + count, kFloorDb);
            if (needsRms)
                toDb(rms, count);
            if (peakOut != nullptr)
                std::copy(peak, peak + count, peakOut + start);
            levelsOf(mode, peak, rms, level.data(), count);
            sink(c, start, level.data(), count);
        }
    }
    // The running values are stored back only after the last chunk.
    for (int c = 0; c < lanes; ++c)
        channelState[static_cast<std::size_t>(c)].meanSquare = meanSquare[static_cast<std::size_t>(c)];
}

void VrelDetectorWrapper::levelsOf(int mode, const float* peakDb, const float* rmsDb, float* level,
                                   int n) noexcept
{
    const auto finiteOrFloor = [](float value) { return std::isfinite(value) ? value : kFloorDb; };
    switch (mode)
    {
    case 0:
        for (int i = 0; i < n; ++i)
            level[i] = finiteOrFloor(peakDb[i]);
        break;
    case 1:
        for (int i = 0; i < n; ++i)
            level[i] = finiteOrFloor(rmsDb[i]);
        break;
    case 2:
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps(level + i, blendDb4(_mm_loadu_ps(peakDb + i), _mm_loadu_ps(rmsDb + i)));
        for (; i < n; ++i)
            level[i] = finiteOrFloor(blendDb(peakDb[i], rmsDb[i]));
        break;
    }
    default:
        std::fill(level, level + n, kFloorDb);
        break;
    }
}

void VrelDetectorWrapper::magnitudesToDb(float* values, int n) noexcept
{
    VrelExactMath::magnitudesToDecibelsBlock(values, values, n, kSilentMagnitude, kFloorDb);
}
} // namespace tarvesh::dunmeresaucebuscomp
