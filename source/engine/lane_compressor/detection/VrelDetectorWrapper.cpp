#include "engine/lane_compressor/detection/VrelDetectorWrapper.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorLanes4.h"
#include "dsp/VectorLanes8.h"
#include "dsp/WideVectorRegion.h"
#include "engine/maths/VrelExactMath.h"
#include "engine/maths/VrelFastMath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <limits>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
constexpr float kRmsTimeMs = 35.0f;
constexpr float kMaxRate = 768000.0f;
constexpr float kLargestSquaredMagnitude = 1.0e19f;
constexpr float kSquareCeiling = 1.0e38f;
constexpr float kSmallestMeanSquare = 1.0e-30f;
constexpr std::uint32_t kSmallestMeanSquareBits = std::bit_cast<std::uint32_t>(kSmallestMeanSquare);
constexpr std::uint32_t kUsableMeanSquareSpan =
    std::bit_cast<std::uint32_t>(std::numeric_limits<float>::max()) - kSmallestMeanSquareBits;

float squareOf(float x) noexcept
{
    if (!std::isfinite(x))
        return 0.0f;
    if (std::fabs(x) > kLargestSquaredMagnitude)
        return kSquareCeiling;
    return x * x;
}

float blendDb(float peakDb, float rmsDb) noexcept
{
    const bool peakUsable = std::isfinite(peakDb) && peakDb >= VrelDetectorWrapper::kFloorDb;
    const float peakTerm = peakUsable ? 0.65f * peakDb : -78.0f;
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

#include "engine/lane_compressor/detection/VrelDetectorKernels.inl"
} // namespace

float VrelDetectorWrapper::magnitudeToDb(float magnitude) noexcept
{
    if (!std::isfinite(magnitude) || magnitude < kSilentMagnitude)
        return kFloorDb;
    return std::max(VrelExactMath::gainToDecibels(magnitude), kFloorDb);
}

void VrelDetectorWrapper::prepare(double newSampleRate, int /*maxBlockSize*/, int channels) noexcept
{
    channelCount = (channels == 1 || channels == 2) ? channels : 2;

    float fs = static_cast<float>(newSampleRate);
    if (!std::isfinite(newSampleRate) || newSampleRate <= 0.0)
        fs = 48000.0f;
    fs = std::clamp(fs, 1.0f, kMaxRate);

    float coefficient = std::exp(-1.0f / (0.035f * fs));
    if (!std::isfinite(coefficient) || coefficient >= 1.0f)
        coefficient = 0.0f;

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
    current = Params{};
    for (auto& channel : channelState)
        channel.meanSquare = 0.0f;
}

void VrelDetectorWrapper::setParams(Params params) noexcept
{
    if (params.auxCode > 1)
        params.auxCode = 0;
    if (params.mode > 2)
        params.mode = 2;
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
    std::fill(results, results + numSamples, floorResult());
    const LevelsJob job{ this, channels, channelCountIn, nullptr, peakLevelsDb };
    measure(&job, 1, numSamples,
            [results](int lane, int start, const float* levels, int count)
            {
                for (int i = 0; i < count; ++i)
                    results[start + i].levelDb[static_cast<std::size_t>(lane)] = levels[i];
            });
}

void VrelDetectorWrapper::processLevels(const float* const* channels, int channelCountIn, int numSamples,
                                        float* const* levelsDb, float* const* peakLevelsDb) noexcept
{
    const LevelsJob job{ this, channels, channelCountIn, levelsDb, peakLevelsDb };
    processLevelsTogether(&job, 1, numSamples);
}

void VrelDetectorWrapper::processLevelsTogether(const LevelsJob* jobs, int jobCount, int numSamples) noexcept
{
    if (numSamples <= 0 || jobs == nullptr)
        return;
    // Batches of different detectors: a detector met again starts a new batch, so that it
    // continues from the state its earlier job left.
    std::array<LevelsJob, kMaxJobs> batch{};
    int count = 0;
    const auto runBatch = [&]
    {
        // measure writes the levels of lanes with an array straight into it.
        measure(batch.data(), count, numSamples, [](int, int, const float*, int) {});
        count = 0;
    };
    for (int j = 0; j < jobCount; ++j)
    {
        const LevelsJob& job = jobs[j];
        if (job.detector == nullptr || job.levelsDb == nullptr)
            continue;
        const auto seen = [&job](const LevelsJob& other) { return other.detector == job.detector; };
        if (count == kMaxJobs || std::any_of(batch.begin(), batch.begin() + count, seen))
            runBatch();
        batch[static_cast<std::size_t>(count++)] = job;
    }
    if (count > 0)
        runBatch();
}

// The squares and the blend eight samples at a time: the same kernels compiled for AVX2.
KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "engine/lane_compressor/detection/VrelDetectorKernels.inl"
} // namespace wide

int weighSquaresWide(const float* samples, float gain, float* magnitudes, float* weighted, int count) noexcept
{
    return wide::weighSquaresLanes<tarvesh::dsp::VectorLanes8>(samples, gain, magnitudes, weighted, count);
}

int blendLevelsWide(const float* peakDb, const float* rmsDb, float* level, int n) noexcept
{
    return wide::blendLevelsLanes<tarvesh::dsp::VectorLanes8>(peakDb, rmsDb, level, n);
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

namespace
{
/// One lane's running mean square and the chunk arrays it fills.
struct MeanSquareLane
{
    const float* samples = nullptr;
    float coefficient = 0.0f;
    float meanSquare = 0.0f;
    float* magnitudes = nullptr; ///< |x| of each sample
    float* meanSquares = nullptr;
};

/// The parts of the mean-square step that do not depend on the running value, four samples at
/// a time: |x| to magnitudes and (1 - k) squareOf(x) to weighted (as the step computes them).
void weighSquares(const float* samples, float coefficient, float* magnitudes, float* weighted, int count) noexcept
{
    const float gain = 1.0f - coefficient;
    int i = tarvesh::dsp::wideVectorsAvailable() ? weighSquaresWide(samples, gain, magnitudes, weighted, count) : 0;
    i += weighSquaresLanes<tarvesh::dsp::VectorLanes4>(samples + i, gain, magnitudes + i, weighted + i, count - i);
    for (; i < count; ++i)
    {
        magnitudes[i] = std::fabs(samples[i]);
        weighted[i] = gain * squareOf(samples[i]);
    }
}

/// Advances kLanes mean squares over a chunk whose weighted squares weighSquares left in each
/// lane's meanSquares (replaced by the running values), side by side so that their latencies
/// overlap; each lane performs the same operations as on its own.
template <int kLanes>
void advanceMeanSquares(MeanSquareLane* lanes, int count) noexcept
{
    std::array<float, kLanes> ms{};
    std::array<float, kLanes> k{};
    std::array<float*, kLanes> values{};
    for (std::size_t lane = 0; lane < kLanes; ++lane)
    {
        ms[lane] = lanes[lane].meanSquare;
        k[lane] = lanes[lane].coefficient;
        values[lane] = lanes[lane].meanSquares;
    }
    for (int i = 0; i < count; ++i)
    {
        for (std::size_t lane = 0; lane < kLanes; ++lane)
        {
            float next = values[lane][i] + k[lane] * ms[lane];
            // Not finite or below the smallest mean square (NaN, negatives and -0 included):
            // positive floats order as their bits, so one unsigned comparison decides.
            if (std::bit_cast<std::uint32_t>(next) - kSmallestMeanSquareBits > kUsableMeanSquareSpan)
                next = 0.0f;
            ms[lane] = next;
            values[lane][i] = next; // its root is taken later, off the recursion
        }
    }
    for (std::size_t lane = 0; lane < kLanes; ++lane)
        lanes[lane].meanSquare = ms[lane];
}

/// advanceMeanSquares of `count` lanes (1..kMaxLanes).
template <int kMaxLanes>
void advanceMeanSquaresOf(MeanSquareLane* lanes, int count, int samples) noexcept
{
    if constexpr (kMaxLanes > 1)
    {
        if (count < kMaxLanes)
        {
            advanceMeanSquaresOf<kMaxLanes - 1>(lanes, count, samples);
            return;
        }
    }
    advanceMeanSquares<kMaxLanes>(lanes, samples);
}
} // namespace

template <typename LevelSink>
void VrelDetectorWrapper::measure(const LevelsJob* jobs, int count, int numSamples, LevelSink&& sink) noexcept
{
    constexpr int kMaxLanes = kMaxJobs * kMaxChannels;
    // Each job's measured lanes (0 when its call is unusable); floors for the peak levels of
    // the lanes it does not measure.
    std::array<int, kMaxJobs> measuredLanes{};
    for (int j = 0; j < count; ++j)
    {
        const LevelsJob& job = jobs[j];
        const VrelDetectorWrapper& d = *job.detector;
        const int lanes = std::min(job.channelCount, d.channelCount);
        bool usable = d.prepared && job.channels != nullptr && job.channelCount > 0;
        for (int c = 0; usable && c < lanes; ++c)
            usable = job.channels[c] != nullptr;
        const int given = std::clamp(job.channelCount, 0, kMaxChannels);
        for (float* const* rows : { job.levelsDb, job.peakLevelsDb })
            if (rows != nullptr)
                for (int c = usable ? lanes : 0; c < given; ++c)
                    if (rows[c] != nullptr)
                        std::fill(rows[c], rows[c] + numSamples, kFloorDb);
        measuredLanes[static_cast<std::size_t>(j)] = usable ? lanes : 0;
    }

    // Scratch rows, one per measured lane of every job (written before they are read); the
    // mean square runs in every mode so a switch to RMS or Blend continues from the running
    // value.
    std::array<std::array<float, kChunk>, kMaxLanes> peakDb;
    std::array<std::array<float, kChunk>, kMaxLanes> rmsDb;
    std::array<float, kChunk> level;
    std::array<MeanSquareLane, kMaxLanes> meanSquares{};
    int rows = 0;
    for (int j = 0; j < count; ++j)
        for (int c = 0; c < measuredLanes[static_cast<std::size_t>(j)]; ++c)
        {
            const auto row = static_cast<std::size_t>(rows++);
            const Channel& state = jobs[j].detector->channelState[static_cast<std::size_t>(c)];
            meanSquares[row] = { jobs[j].channels[c], state.rmsCoefficient, state.meanSquare, peakDb[row].data(),
                                 rmsDb[row].data() };
        }
    if (rows == 0)
        return;

    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int n = std::min(kChunk, numSamples - start);
        // The mean squares are recursions: every lane of every job runs side by side. The dB
        // conversions then run as blocks.
        for (int r = 0; r < rows; ++r)
        {
            const MeanSquareLane& lane = meanSquares[static_cast<std::size_t>(r)];
            weighSquares(lane.samples + start, lane.coefficient, lane.magnitudes, lane.meanSquares, n);
        }
        advanceMeanSquaresOf<kMaxLanes>(meanSquares.data(), rows, n);
        int row = 0;
        for (int j = 0; j < count; ++j)
        {
            const LevelsJob& job = jobs[j];
            const VrelDetectorWrapper& d = *job.detector;
            const int mode = d.current.mode;
            const bool needsRms = mode == 1 || mode == 2;
            const auto toDb = [&d](const float* magnitudes, float* db, int length)
            {
                if (d.exactLevels)
                    VrelExactMath::magnitudesToDecibelsBlock(magnitudes, db, length, kSilentMagnitude, kFloorDb);
                else
                    VrelFastMath::magnitudesToDecibelsBlock(magnitudes, db, length, kSilentMagnitude, kFloorDb);
            };
            for (int c = 0; c < measuredLanes[static_cast<std::size_t>(j)]; ++c, ++row)
            {
                // The peak levels and the levels go straight to the job's arrays where it has them.
                float* peakOut = job.peakLevelsDb != nullptr ? job.peakLevelsDb[c] : nullptr;
                float* levelOut = job.levelsDb != nullptr ? job.levelsDb[c] : nullptr;
                float* peak = peakDb[static_cast<std::size_t>(row)].data();
                float* rms = rmsDb[static_cast<std::size_t>(row)].data();
                if (needsRms)
                {
                    rootsInPlace(rms, n);
                    toDb(rms, rms, n);
                }
                if (peakOut != nullptr)
                {
                    toDb(peak, peakOut + start, n);
                    peak = peakOut + start;
                }
                else if (mode != 1)
                {
                    toDb(peak, peak, n);
                }
                else
                {
                    std::fill(peak, peak + n, kFloorDb);
                }
                float* levels = levelOut != nullptr ? levelOut + start : level.data();
                levelsOf(mode, peak, rms, levels, n);
                sink(c, start, levels, n);
            }
        }
    }
    int row = 0;
    for (int j = 0; j < count; ++j)
        for (int c = 0; c < measuredLanes[static_cast<std::size_t>(j)]; ++c)
            jobs[j].detector->channelState[static_cast<std::size_t>(c)].meanSquare =
                meanSquares[static_cast<std::size_t>(row++)].meanSquare;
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
        int i = tarvesh::dsp::wideVectorsAvailable() ? blendLevelsWide(peakDb, rmsDb, level, n) : 0;
        i += blendLevelsLanes<tarvesh::dsp::VectorLanes4>(peakDb + i, rmsDb + i, level + i, n - i);
        for (; i < n; ++i)
            level[i] = finiteOrFloor(blendDb(peakDb[i], rmsDb[i]));
        break;
    }
    default:
        std::fill(level, level + n, kFloorDb);
        break;
    }
}
} // namespace tarvesh::dunmeresaucebuscomp
