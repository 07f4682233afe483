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
#include <utility>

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
    ++stateStamp;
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
    {
        current = params;
        ++stateStamp;
    }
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

namespace
{
using MeanSquareLane = VrelDetectorWrapper::MeanSquareRow;

/// One lane's blend: its peak and RMS levels in, its levels out (may be either of them).
struct BlendRow
{
    const float* peakDb;
    const float* rmsDb;
    float* level;
};

using BlendedLane = VrelDetectorWrapper::BlendedRow;

// The fused level pass converts only magnitudes of at least the silent magnitude (the others
// take the floor): positive normal floats, which the approximation always converts.
static_assert(VrelDetectorWrapper::kSilentMagnitude >= std::numeric_limits<float>::min());
} // namespace

// The squares and the blend eight samples at a time: the same kernels compiled for AVX2, with
// one call for every lane of a chunk; a lane's last partial group of eight goes through masked
// loads and stores (its spare lanes compute on zeros and are never written).
KBC_WIDE_VECTOR_REGION_BEGIN
namespace
{
namespace wide
{
#include "engine/lane_compressor/detection/VrelDetectorKernels.inl"
#include "engine/maths/VrelFastMathKernels.inl"
} // namespace wide

using Wide = tarvesh::dsp::VectorLanes8;

/// Lanes 0..count-1 set (count 1..7).
__m256i wideTailMask(int count) noexcept
{
    alignas(32) static constexpr std::int32_t kLanes[16] = { -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0 };
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLanes + 8 - count));
}

/// weighSquares of samples start..start + n - 1 of every lane.
void weighSquaresWide(const MeanSquareLane* lanes, int count, int start, int n) noexcept
{
    for (int r = 0; r < count; ++r)
    {
        const MeanSquareLane& lane = lanes[r];
        const float* samples = lane.samples + start;
        const float gain = 1.0f - lane.coefficient;
        const int i = wide::weighSquaresLanes<Wide>(samples, gain, lane.magnitudes, lane.meanSquares, n);
        if (i < n)
        {
            const __m256i mask = wideTailMask(n - i);
            __m256 m;
            __m256 w;
            wide::weighSquaresOf<Wide>(_mm256_maskload_ps(samples + i, mask), Wide::splat(gain), m, w);
            _mm256_maskstore_ps(lane.magnitudes + i, mask, m);
            _mm256_maskstore_ps(lane.meanSquares + i, mask, w);
        }
    }
}

/// The square roots of n mean squares (0 or normal positive) of every row, in place.
void rootsWide(float* const* rows, int count, int n) noexcept
{
    for (int r = 0; r < count; ++r)
    {
        float* values = rows[r];
        int i = 0;
        for (; i + 8 <= n; i += 8)
            Wide::store(values + i, _mm256_sqrt_ps(Wide::load(values + i)));
        if (i < n)
        {
            const __m256i mask = wideTailMask(n - i);
            _mm256_maskstore_ps(values + i, mask, _mm256_sqrt_ps(_mm256_maskload_ps(values + i, mask)));
        }
    }
}

/// VrelFastMath's level of eight magnitudes (floor rule included), with the silent magnitude as
/// the smallest: every magnitude it converts is a positive normal float, which the approximation
/// converts without the exact form's help.
[[gnu::always_inline]] inline __m256 fastLevelsOf(__m256 m, __m256 floorDb) noexcept
{
    __m256 usable;
    int unusual = 0;
    const __m256 converted =
        wide::fastLevelsOfMagnitudes<Wide>(m, Wide::splat(VrelDetectorWrapper::kSilentMagnitude), usable, unusual);
    return wide::floorLevels<Wide>(converted, usable, floorDb);
}

/// finiteOrFloor of levelsOf, eight at a time.
[[gnu::always_inline]] inline __m256 finiteOrFloorOf(__m256 level, __m256 floorDb) noexcept
{
    const __m256 finite = Wide::equal(Wide::sub(level, level), Wide::zero());
    return Wide::select(finite, level, floorDb);
}

/// n values of a chunk from `at`: a whole vector, or the lanes of `mask` for the chunk's tail.
[[gnu::always_inline]] inline __m256 loadChunk(const float* at, bool whole, __m256i mask) noexcept
{
    return whole ? Wide::load(at) : _mm256_maskload_ps(at, mask);
}

/// A chunk's peak levels and levels, whole or the lanes of `mask`.
[[gnu::always_inline]] inline void storeLevels(float* peakAt, float* levelAt, bool whole, __m256i mask, __m256 peak,
                                               __m256 level) noexcept
{
    if (whole)
    {
        Wide::store(peakAt, peak);
        Wide::store(levelAt, level);
    }
    else
    {
        _mm256_maskstore_ps(peakAt, mask, peak);
        _mm256_maskstore_ps(levelAt, mask, level);
    }
}

/// The peak levels and levels of kMode (0 Peak, 1 RMS, 2 Blend) of eight samples from their
/// magnitudes and running mean squares, with the approximated conversion: each value goes
/// through the float operations of measure's passes one after the other (roots,
/// magnitudesToDecibelsRows, levelsOf; the blend needs no finite check of its own).
template <int kMode>
[[gnu::always_inline]] inline __m256 levelsOfGroup(__m256 magnitudes, __m256 meanSquares, __m256 floorDb,
                                                   __m256& peak) noexcept
{
    static_assert(kMode >= 0 && kMode <= 2);
    peak = fastLevelsOf(magnitudes, floorDb);
    if constexpr (kMode == 0)
        return finiteOrFloorOf(peak, floorDb);
    const __m256 rms = fastLevelsOf(_mm256_sqrt_ps(meanSquares), floorDb);
    if constexpr (kMode == 1)
        return finiteOrFloorOf(rms, floorDb);
    else
        return wide::blendOf<Wide>(peak, rms);
}

/// One lane's levels of kMode for n samples of a chunk, from sample `start` on (levelsOfGroup).
template <int kMode>
[[gnu::always_inline]] inline void modeLevelsWide(const BlendedLane& lane, int start, int n) noexcept
{
    const __m256 floorDb = Wide::splat(VrelDetectorWrapper::kFloorDb);
    float* const peakDb = lane.peakDb + start;
    float* const levelDb = lane.level + start;
    for (int i = 0; i < n; i += 8)
    {
        const bool whole = i + 8 <= n;
        const __m256i mask = whole ? _mm256_set1_epi32(-1) : wideTailMask(n - i);
        // RMS-free modes never read the mean squares.
        const __m256 meanSquares = kMode == 0 ? Wide::zero() : loadChunk(lane.meanSquares + i, whole, mask);
        __m256 peak;
        const __m256 level =
            levelsOfGroup<kMode>(loadChunk(lane.magnitudes + i, whole, mask), meanSquares, floorDb, peak);
        storeLevels(peakDb + i, levelDb + i, whole, mask, peak, level);
    }
}

/// modeLevelsWide of every lane (count >= 1) when they share kMode and n is a positive multiple
/// of eight: one loop over every lane's groups, which moves to the next lane's arrays where a
/// lane ends, so that the constants are set up once for all lanes and no group needs a mask.
template <int kMode>
void sharedModeLevelsWide(const BlendedLane* lanes, int count, int start, int n) noexcept
{
    const __m256 floorDb = Wide::splat(VrelDetectorWrapper::kFloorDb);
    const BlendedLane* lane = lanes;
    const BlendedLane* const end = lanes + count;
    const float* magnitudes = lane->magnitudes;
    const float* meanSquares = lane->meanSquares;
    float* peakDb = lane->peakDb + start;
    float* levelDb = lane->level + start;
    int i = 0;
    for (;;)
    {
        __m256 peak;
        // RMS-free modes never read the mean squares.
        const __m256 ms = kMode == 0 ? Wide::zero() : Wide::load(meanSquares + i);
        const __m256 level = levelsOfGroup<kMode>(Wide::load(magnitudes + i), ms, floorDb, peak);
        Wide::store(peakDb + i, peak);
        Wide::store(levelDb + i, level);
        i += 8;
        if (i == n)
        {
            if (++lane == end)
                return;
            magnitudes = lane->magnitudes;
            meanSquares = lane->meanSquares;
            peakDb = lane->peakDb + start;
            levelDb = lane->level + start;
            i = 0;
        }
    }
}

/// The levels of the n samples of a chunk starting at sample `start` of every lane, each in its
/// detector's mode (0 Peak, 1 RMS, 2 Blend), with the approximated conversion (modeLevelsWide);
/// sharedMode: the mode of every lane, or -1 when they differ.
void fusedLevelsWide(const BlendedLane* lanes, int count, int sharedMode, int start, int n) noexcept
{
    if (count > 0 && n > 0 && n % 8 == 0)
    {
        switch (sharedMode)
        {
        case 2:
            sharedModeLevelsWide<2>(lanes, count, start, n);
            return;
        case 1:
            sharedModeLevelsWide<1>(lanes, count, start, n);
            return;
        case 0:
            sharedModeLevelsWide<0>(lanes, count, start, n);
            return;
        default:
            break;
        }
    }
    for (int r = 0; r < count; ++r)
    {
        const BlendedLane& lane = lanes[r];
        if (lane.mode == 2)
            modeLevelsWide<2>(lane, start, n);
        else if (lane.mode == 1)
            modeLevelsWide<1>(lane, start, n);
        else
            modeLevelsWide<0>(lane, start, n);
    }
}

/// The blend of n samples of every row.
void blendLevelsWide(const BlendRow* rows, int count, int n) noexcept
{
    for (int r = 0; r < count; ++r)
    {
        const BlendRow& row = rows[r];
        const int i = wide::blendLevelsLanes<Wide>(row.peakDb, row.rmsDb, row.level, n);
        if (i < n)
        {
            const __m256i mask = wideTailMask(n - i);
            _mm256_maskstore_ps(row.level + i, mask,
                                wide::blendOf<Wide>(_mm256_maskload_ps(row.peakDb + i, mask),
                                                    _mm256_maskload_ps(row.rmsDb + i, mask)));
        }
    }
}
} // namespace
KBC_WIDE_VECTOR_REGION_END

namespace
{
/// The parts of the mean-square step that do not depend on the running value, for samples
/// start..start + n - 1 of every lane: |x| to its magnitudes and (1 - k) squareOf(x) to its
/// meanSquares (as the step computes them).
void weighSquares(const MeanSquareLane* lanes, int count, int start, int n) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
    {
        weighSquaresWide(lanes, count, start, n);
        return;
    }
    for (int r = 0; r < count; ++r)
    {
        const MeanSquareLane& lane = lanes[r];
        const float* samples = lane.samples + start;
        const float gain = 1.0f - lane.coefficient;
        int i = weighSquaresLanes<tarvesh::dsp::VectorLanes4>(samples, gain, lane.magnitudes, lane.meanSquares, n);
        for (; i < n; ++i)
        {
            lane.magnitudes[i] = std::fabs(samples[i]);
            lane.meanSquares[i] = gain * squareOf(samples[i]);
        }
    }
}

/// rootsInPlace of n values of every row.
void roots(float* const* rows, int count, int n) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
    {
        rootsWide(rows, count, n);
        return;
    }
    for (int r = 0; r < count; ++r)
        rootsInPlace(rows[r], n);
}

/// The blends of n samples of every row (levelsOf in Blend mode, one call for them all).
void blendLevels(const BlendRow* rows, int count, int n) noexcept
{
    if (tarvesh::dsp::wideVectorsAvailable())
    {
        blendLevelsWide(rows, count, n);
        return;
    }
    for (int r = 0; r < count; ++r)
        VrelDetectorWrapper::levelsOf(2, rows[r].peakDb, rows[r].rmsDb, rows[r].level, n);
}

/// One mean-square step of a lane: the weighted square w plus k times the running value, 0
/// when that is not finite or below the smallest mean square (NaN, negatives and -0 included:
/// positive floats order as their bits, so one unsigned comparison decides).
[[gnu::always_inline]] inline float nextMeanSquare(float w, float k, float ms) noexcept
{
    const float next = w + k * ms;
    return std::bit_cast<std::uint32_t>(next) - kSmallestMeanSquareBits > kUsableMeanSquareSpan ? 0.0f : next;
}

/// advanceMeanSquares for the lanes of the index sequence, written out lane by lane so that the
/// running values, coefficients and arrays stay in registers for the whole chunk.
template <std::size_t... kLane>
[[gnu::always_inline]] inline void advanceMeanSquaresIn(MeanSquareLane* lanes, int count,
                                                        std::index_sequence<kLane...>) noexcept
{
    float ms[] = { *lanes[kLane].meanSquare... };
    const float k[] = { lanes[kLane].coefficient... };
    float* const values[] = { lanes[kLane].meanSquares... };
    for (int i = 0; i < count; ++i)
        // Each lane's value goes to its array, whose root is taken later, off the recursion.
        ((values[kLane][i] = ms[kLane] = nextMeanSquare(values[kLane][i], k[kLane], ms[kLane])), ...);
    ((*lanes[kLane].meanSquare = ms[kLane]), ...);
}

/// Advances kLanes mean squares over a chunk whose weighted squares weighSquares left in each
/// lane's meanSquares (replaced by the running values), side by side so that their latencies
/// overlap; each lane performs the same operations as on its own.
template <int kLanes>
void advanceMeanSquares(MeanSquareLane* lanes, int count) noexcept
{
    advanceMeanSquaresIn(lanes, count, std::make_index_sequence<kLanes>{});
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

namespace
{
using KeptBatch = VrelDetectorWrapper::KeptBatch;

/// Gathers into batch the lanes of at most kMaxJobs jobs for measureGathered, where each job is
/// its own detector's, prepared, in a known mode with the approximated conversion, and gives all
/// its lanes with their level and peak arrays, on a processor with AVX2. Returns false (batch
/// then of no use) for any other call.
bool gatherFused(const VrelDetectorWrapper::LevelsJob* jobs, int jobCount, KeptBatch& batch) noexcept
{
    if (!tarvesh::dsp::wideVectorsAvailable())
        return false;
    std::size_t rows = 0;
    int sharedMode = -1;
    for (int j = 0; j < jobCount; ++j)
    {
        const VrelDetectorWrapper::LevelsJob& job = jobs[j];
        VrelDetectorWrapper* d = job.detector;
        if (d == nullptr || !d->prepared || d->current.mode > 2 || d->exactLevels || job.channels == nullptr ||
            job.levelsDb == nullptr || job.peakLevelsDb == nullptr || job.channelCount != d->channelCount)
            return false;
        for (int k = 0; k < j; ++k)
            if (jobs[k].detector == d)
                return false;
        for (int c = 0; c < d->channelCount; ++c)
        {
            if (job.channels[c] == nullptr || job.levelsDb[c] == nullptr || job.peakLevelsDb[c] == nullptr)
                return false;
            VrelDetectorWrapper::Channel& state = d->channelState[static_cast<std::size_t>(c)];
            batch.lanes[rows] = { job.channels[c], state.rmsCoefficient, &state.meanSquare,
                                  batch.magnitudes[rows].data(), batch.meanSquares[rows].data() };
            batch.blended[rows] = { batch.magnitudes[rows].data(), batch.meanSquares[rows].data(),
                                    job.peakLevelsDb[c], job.levelsDb[c], d->current.mode };
            ++rows;
        }
        if (j == 0 || d->current.mode != sharedMode)
            sharedMode = j == 0 ? d->current.mode : -1;
        batch.detectors[static_cast<std::size_t>(j)] = d;
        batch.stamps[static_cast<std::size_t>(j)] = d->stateStamp;
    }
    batch.jobs = jobs;
    batch.jobCount = jobCount;
    batch.rows = static_cast<int>(rows);
    batch.sharedMode = sharedMode;
    return true;
}

/// True when batch holds what gatherFused of the jobs would gather: the same jobs, whose
/// detectors have not been prepared, reset or set since, and still approximate.
bool stillGathered(const KeptBatch& batch, const VrelDetectorWrapper::LevelsJob* jobs, int jobCount) noexcept
{
    if (batch.jobs != jobs || batch.jobCount != jobCount)
        return false;
    for (int j = 0; j < jobCount; ++j)
    {
        const VrelDetectorWrapper* d = jobs[j].detector;
        if (d != batch.detectors[static_cast<std::size_t>(j)] ||
            d->stateStamp != batch.stamps[static_cast<std::size_t>(j)] || d->exactLevels)
            return false;
    }
    return true;
}

/// The levels of the gathered lanes: the passes of measure with no plan to make, every lane's
/// running mean square advanced in its detector.
void measureGathered(KeptBatch& batch, int n) noexcept
{
    constexpr int kMaxLanes = KeptBatch::kMaxRows;
    const int rowCount = batch.rows;
    if (rowCount == 0)
        return;
    for (int start = 0; start < n; start += VrelDetectorWrapper::kChunk)
    {
        const int count = std::min(VrelDetectorWrapper::kChunk, n - start);
        weighSquaresWide(batch.lanes.data(), rowCount, start, count);
        advanceMeanSquaresOf<kMaxLanes>(batch.lanes.data(), rowCount, count);
        fusedLevelsWide(batch.blended.data(), rowCount, batch.sharedMode, start, count);
    }
}

/// processLevelsTogether of at most kMaxJobs jobs that suit gatherFused, through
/// measureGathered. Returns false, having done nothing, for any other call.
bool measureFused(const VrelDetectorWrapper::LevelsJob* jobs, int jobCount, int n) noexcept
{
    KeptBatch batch;
    if (!gatherFused(jobs, jobCount, batch))
        return false;
    measureGathered(batch, n);
    return true;
}
} // namespace

void VrelDetectorWrapper::processLevelsTogether(const LevelsJob* jobs, int jobCount, int numSamples,
                                                KeptBatch& kept) noexcept
{
    if (numSamples <= 0 || jobs == nullptr)
        return;
    if (jobCount <= kMaxJobs && (stillGathered(kept, jobs, jobCount) || gatherFused(jobs, jobCount, kept)))
    {
        measureGathered(kept, numSamples);
        return;
    }
    kept.jobs = nullptr;
    processLevelsTogether(jobs, jobCount, numSamples);
}

void VrelDetectorWrapper::processLevelsTogether(const LevelsJob* jobs, int jobCount, int numSamples) noexcept
{
    if (numSamples <= 0 || jobs == nullptr)
        return;
    if (jobCount <= kMaxJobs && measureFused(jobs, jobCount, numSamples))
        return;
    // measure writes the levels of lanes with an array straight into it.
    const auto levelsWritten = [](int, int, const float*, int) {};
    // The usual call: at most kMaxJobs different detectors, each job with level arrays.
    bool oneBatch = jobCount <= kMaxJobs;
    for (int j = 0; oneBatch && j < jobCount; ++j)
    {
        oneBatch = jobs[j].detector != nullptr && jobs[j].levelsDb != nullptr;
        for (int k = 0; oneBatch && k < j; ++k)
            oneBatch = jobs[k].detector != jobs[j].detector;
    }
    if (oneBatch)
    {
        measure(jobs, jobCount, numSamples, levelsWritten);
        return;
    }
    // Batches of different detectors: a detector met again starts a new batch, so that it
    // continues from the state its earlier job left.
    std::array<LevelsJob, kMaxJobs> batch{};
    int count = 0;
    const auto runBatch = [&]
    {
        measure(batch.data(), count, numSamples, levelsWritten);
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
        if (!usable || lanes < given)
            for (float* const* rows : { job.levelsDb, job.peakLevelsDb })
                if (rows != nullptr)
                    for (int c = usable ? lanes : 0; c < given; ++c)
                        if (rows[c] != nullptr)
                            std::fill(rows[c], rows[c] + numSamples, kFloorDb);
        measuredLanes[static_cast<std::size_t>(j)] = usable ? lanes : 0;
    }

    // Scratch rows, one per measured lane of every job (written before they are read); the
    // mean square runs in every mode so a switch to RMS or Blend continues from the running
    // value. Each row's plan: its lane, mode, conversion and the job's arrays for it.
    struct RowPlan
    {
        float* peakOut;  ///< the job's peak levels of the lane, or null
        float* levelOut; ///< the job's levels of the lane, or null
        int lane;
        int mode;
        bool exact;
    };
    std::array<std::array<float, kChunk>, kMaxLanes> peakDb;
    std::array<std::array<float, kChunk>, kMaxLanes> rmsDb;
    std::array<MeanSquareLane, kMaxLanes> meanSquares; // rows 0 .. rows - 1 written below
    std::array<RowPlan, kMaxLanes> plans;
    int rows = 0;
    for (int j = 0; j < count; ++j)
    {
        const LevelsJob& job = jobs[j];
        VrelDetectorWrapper& d = *job.detector;
        for (int c = 0; c < measuredLanes[static_cast<std::size_t>(j)]; ++c)
        {
            const auto row = static_cast<std::size_t>(rows++);
            Channel& state = d.channelState[static_cast<std::size_t>(c)];
            meanSquares[row] = { job.channels[c], state.rmsCoefficient, &state.meanSquare, peakDb[row].data(),
                                 rmsDb[row].data() };
            plans[row] = { job.peakLevelsDb != nullptr ? job.peakLevelsDb[c] : nullptr,
                           job.levelsDb != nullptr ? job.levelsDb[c] : nullptr, c, d.current.mode, d.exactLevels };
        }
    }
    if (rows == 0)
        return;
    // Per chunk, each pass runs once for every lane of every job, so that its set-up is paid
    // once: the weighted squares, the mean squares side by side (recursions), their roots, the
    // dB conversions (the approximation's in one call), then the levels. The lanes' peak levels
    // and levels go straight to the jobs' arrays where they have them; separate lanes and jobs
    // write separate arrays, so the order of the passes changes no value.
    std::array<float*, kMaxLanes> rootRows;
    std::array<const float*, 2 * kMaxLanes> fastFrom;
    std::array<float*, 2 * kMaxLanes> fastTo;
    std::array<const float*, 2 * kMaxLanes> exactFrom;
    std::array<float*, 2 * kMaxLanes> exactTo;
    std::array<BlendRow, kMaxLanes> blends;
    std::array<BlendRow, kMaxLanes> levelRows; // every lane's level arrays, for the sink
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int n = std::min(kChunk, numSamples - start);
        weighSquares(meanSquares.data(), rows, start, n);
        advanceMeanSquaresOf<kMaxLanes>(meanSquares.data(), rows, n);
        int rooted = 0;
        int fast = 0;
        int exact = 0;
        int blendCount = 0;
        for (int r = 0; r < rows; ++r)
        {
            const RowPlan& plan = plans[static_cast<std::size_t>(r)];
            const auto toDb = [&](float* from, float* to)
            {
                const auto at = static_cast<std::size_t>(plan.exact ? exact++ : fast++);
                (plan.exact ? exactFrom : fastFrom)[at] = from;
                (plan.exact ? exactTo : fastTo)[at] = to;
            };
            float* peak = peakDb[static_cast<std::size_t>(r)].data();
            float* rms = rmsDb[static_cast<std::size_t>(r)].data();
            if (plan.mode == 1 || plan.mode == 2)
            {
                rootRows[static_cast<std::size_t>(rooted++)] = rms;
                toDb(rms, rms);
            }
            if (plan.peakOut != nullptr)
            {
                toDb(peak, plan.peakOut + start);
                peak = plan.peakOut + start;
            }
            else if (plan.mode != 1)
            {
                toDb(peak, peak);
            }
            else
            {
                std::fill(peak, peak + n, kFloorDb);
            }
            // Without a level array the levels take the place of the RMS levels.
            BlendRow& levels = levelRows[static_cast<std::size_t>(r)];
            levels = { peak, rms, plan.levelOut != nullptr ? plan.levelOut + start : rms };
            if (plan.mode == 2)
                blends[static_cast<std::size_t>(blendCount++)] = levels;
        }
        roots(rootRows.data(), rooted, n);
        VrelFastMath::magnitudesToDecibelsRows(fastFrom.data(), fastTo.data(), fast, n, kSilentMagnitude, kFloorDb);
        for (std::size_t e = 0; e < static_cast<std::size_t>(exact); ++e)
            VrelExactMath::magnitudesToDecibelsBlock(exactFrom[e], exactTo[e], n, kSilentMagnitude, kFloorDb);
        blendLevels(blends.data(), blendCount, n);
        for (int r = 0; r < rows; ++r)
        {
            const RowPlan& plan = plans[static_cast<std::size_t>(r)];
            const BlendRow& levels = levelRows[static_cast<std::size_t>(r)];
            if (plan.mode != 2)
                levelsOf(plan.mode, levels.peakDb, levels.rmsDb, levels.level, n);
            sink(plan.lane, start, levels.level, n);
        }
    }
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
        if (tarvesh::dsp::wideVectorsAvailable())
        {
            const BlendRow row{ peakDb, rmsDb, level };
            blendLevelsWide(&row, 1, n);
            break;
        }
        int i = blendLevelsLanes<tarvesh::dsp::VectorLanes4>(peakDb, rmsDb, level, n);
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
