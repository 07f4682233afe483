#include "engine/lane_compressor/ballistics/VrelBallisticsLanes.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VectorWidth.h"
#include "dsp/WideVectorRegion.h"
#include "engine/maths/VrelExactMath.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

// The law is compiled three times from one source (VrelBallisticsLanesLaw.inl): four lanes in
// SSE2 registers, which every x86-64 runs, and eight lanes (VrelBallisticsLanesEight.inl) in
// AVX2 registers and again for AVX-512 (32 registers, masks, three-way logic), chosen per call
// where the machine has them. Every header is included above, before the wide regions, so that
// no inline function of a header is compiled for a wider target.

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
using Signal = VrelBallisticsLanes::Signal;
using Stage = VrelBallisticsWrapper;

/// The source of the groups' stamps (see VrelBallisticsWrapper::laneStateStamp): kMaxSignals
/// numbers at a time, never 0 and never given twice in the process.
std::atomic<std::uint64_t> nextStateStamps{ VrelBallisticsLanes::kMaxSignals };

std::uint64_t newStateStamps() noexcept
{
    return nextStateStamps.fetch_add(VrelBallisticsLanes::kMaxSignals, std::memory_order_relaxed);
}

namespace narrow
{
/// Four lanes in SSE2 registers.
struct Vector4
{
    using Float = tarvesh::dsp::VectorWidth<4>::Float;
    using Mask = tarvesh::dsp::VectorWidth<4>::Mask;
    static constexpr int kWidth = 4;

    static Float splat(float v) noexcept
    {
        return Float{ v, v, v, v };
    }

    static Mask splatInt(int v) noexcept
    {
        return Mask{ v, v, v, v };
    }

    static int bitsOf(Mask m) noexcept
    {
        return _mm_movemask_ps(std::bit_cast<__m128>(m));
    }

    /// std::min(a, b): minps(x, y) is x < y ? x : y.
    static Float minOf(Float a, Float b) noexcept
    {
        return std::bit_cast<Float>(_mm_min_ps(std::bit_cast<__m128>(b), std::bit_cast<__m128>(a)));
    }

    /// std::max(a, b): maxps(x, y) is x > y ? x : y.
    static Float maxOf(Float a, Float b) noexcept
    {
        return std::bit_cast<Float>(_mm_max_ps(std::bit_cast<__m128>(b), std::bit_cast<__m128>(a)));
    }

    static Float expFloat(Float x) noexcept
    {
        return std::bit_cast<Float>(VrelExactMath::expFloat4(std::bit_cast<__m128>(x)));
    }

    static Float loadRow(const float* p) noexcept
    {
        return std::bit_cast<Float>(_mm_loadu_ps(p));
    }

    static void storeRow(float* p, Float v) noexcept
    {
        _mm_storeu_ps(p, std::bit_cast<__m128>(v));
    }

    /// columns[j][k] = rows[k][j] for the four rows.
    static void transpose(const Float* rows, Float* columns) noexcept
    {
        __m128 r0 = std::bit_cast<__m128>(rows[0]);
        __m128 r1 = std::bit_cast<__m128>(rows[1]);
        __m128 r2 = std::bit_cast<__m128>(rows[2]);
        __m128 r3 = std::bit_cast<__m128>(rows[3]);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        columns[0] = std::bit_cast<Float>(r0);
        columns[1] = std::bit_cast<Float>(r1);
        columns[2] = std::bit_cast<Float>(r2);
        columns[3] = std::bit_cast<Float>(r3);
    }
};

#include "engine/lane_compressor/ballistics/VrelBallisticsLanesLaw.inl"

using Law = VrelBallisticsLanesLaw<Vector4>;
} // namespace narrow
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

KBC_WIDE_VECTOR_REGION_BEGIN

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// Eight lanes in AVX2 registers.
namespace wide
{
#include "engine/lane_compressor/ballistics/VrelBallisticsLanesEight.inl"
} // namespace wide
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

KBC_WIDE_VECTOR_REGION_END

KBC_WIDE_MASK_VECTOR_REGION_BEGIN

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// The same eight lanes built for AVX-512 (still 256-bit vectors).
namespace wide512
{
#include "engine/lane_compressor/ballistics/VrelBallisticsLanesEight.inl"
} // namespace wide512
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp

KBC_WIDE_MASK_VECTOR_REGION_END

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// True when processBlock would advance this signal's one-lane block.
bool batchable(const Signal& s, int n) noexcept
{
    return s.stage != nullptr && s.stage->isPrepared() && n >= 1 && n <= s.stage->maxBlockSize() &&
           s.staticGainDb != nullptr && s.detectorLevelDb != nullptr && s.referenceLevelDb != nullptr &&
           s.peakLevelDb != nullptr && s.peakGainDb != nullptr && s.gainDb != nullptr && s.attackTraceMs != nullptr &&
           s.releaseTraceS != nullptr;
}

/// The build that advances `batched` signals: eight lanes pay off where they save a second
/// group of four, in the AVX-512 build where the machine has it (2, 1 for AVX2, 0 for four lanes).
int tierFor(int batched) noexcept
{
    return batched > narrow::Vector4::kWidth ? tarvesh::dsp::detail::vectorTierNow() : 0;
}

/// advanceBatch of the build `tier`.
void runBatch(int tier, const Signal* batch, int batched, int n, unsigned char* storage, bool fresh,
              bool arraysHeld) noexcept
{
    if (tier == 2)
        wide512::advanceBatch(batch, batched, n, storage, fresh, arraysHeld);
    else if (tier == 1)
        wide::advanceBatch(batch, batched, n, storage, fresh, arraysHeld);
    else
        narrow::Law::advanceBatch(batch, batched, n, storage, fresh, arraysHeld);
}

void advanceAlone(const Signal& s, int n) noexcept
{
    if (s.stage == nullptr)
        return;
    const float* staticIn[1] = { s.staticGainDb };
    const float* detectorIn[1] = { s.detectorLevelDb };
    const float* referenceIn[1] = { s.referenceLevelDb };
    const float* peakLevelIn[1] = { s.peakLevelDb };
    const float* peakGainIn[1] = { s.peakGainDb };
    float* gainOut[1] = { s.gainDb };
    float* attackOut[1] = { s.attackTraceMs };
    float* releaseOut[1] = { s.releaseTraceS };
    // A missing optional array is absent from the block, as processBlock's callers give it.
    s.stage->processBlock({ staticIn, detectorIn, referenceIn, 1, s.peakLevelDb != nullptr ? peakLevelIn : nullptr,
                            s.peakGainDb != nullptr ? peakGainIn : nullptr },
                          { gainOut, s.attackTraceMs != nullptr ? attackOut : nullptr,
                            s.releaseTraceS != nullptr ? releaseOut : nullptr, 1 },
                          n, Stage::AdvancePolicy::Advance);
}

/// True when the cache holds the groups the same build left there for the same stages with the
/// same constants.
bool cacheHolds(const VrelBallisticsLanes::ConstantsCache& cache, int tier, const VrelBallisticsLanes::Signal* signals,
                int count) noexcept
{
    bool same = cache.tier == tier && cache.signals == count;
    for (int k = 0; k < count && same; ++k)
    {
        const auto at = static_cast<std::size_t>(k);
        same = cache.stages[at] == signals[k].stage && cache.constantsIds[at] == signals[k].stage->constantsId();
    }
    return same;
}

/// What a block of the cache's last signals finds, looked at in one pass over the signals.
enum class Kept
{
    otherSignals, ///< other signals, or a stage the batch cannot take now: the full look
    otherGroups,  ///< the same signals, but the groups must be laid out again
    groups        ///< the same signals, and the cache holds their groups
};

/// Compares `signals` with the cache's lastSignals (count of them, each stage of which was
/// distinct and prepared when they were kept), unless their stamp says they are those, and their
/// stages with what the cache's groups were laid out for; tier: the build for count signals.
Kept keptFor(VrelBallisticsLanes::ConstantsCache& cache, int tier, const Signal* signals, int count, int n,
             std::uint64_t stamp) noexcept
{
    if (stamp == 0 || stamp != cache.stamp || signals != cache.stampedFrom) [[unlikely]]
    {
        if (std::memcmp(signals, cache.lastSignals.data(), static_cast<std::size_t>(count) * sizeof(Signal)) != 0)
            return Kept::otherSignals;
        cache.stampedFrom = signals;
        cache.stamp = stamp;
    }
    // Every stage is there (the kept signals' stages are): both answers in one pass, without a
    // branch per stage. The last batch of the cache's last signals was theirs, so the cache's
    // stages are theirs: only the build and the constants can have changed.
    bool usable = n >= 1;
    bool held = cache.tier == tier;
    for (int k = 0; k < count; ++k)
    {
        const auto at = static_cast<std::size_t>(k);
        const Stage& stage = *signals[k].stage;
        usable &= stage.isPrepared();
        usable &= n <= stage.maxBlockSize();
        held &= cache.constantsIds[at] == stage.constantsId();
    }
    if (!usable)
        return Kept::otherSignals;
    return held ? Kept::groups : Kept::otherGroups;
}
} // namespace

__m128 VrelBallisticsLanes::alphaFromSeconds4(__m128 seconds, __m128 rate) noexcept
{
    using Law = narrow::Law;
    return std::bit_cast<__m128>(
        Law::alphaFromSeconds(Law::splatInt(-1), std::bit_cast<Law::Float>(seconds), std::bit_cast<Law::Float>(rate)));
}

void VrelBallisticsLanes::advance(const Signal* signals, int count, int n, ConstantsCache* cache,
                                  std::uint64_t signalsStamp) noexcept
{
    count = std::clamp(count, 0, kMaxSignals);
    if (signals == nullptr || count == 0)
        return;

    // Usually the batch takes every signal as it comes, and the same signals as the block before;
    // prepare may have changed their stages since. The cache mostly holds their groups too
    // (same build, same constants): one pass over the signals and their stages tells.
    if (cache != nullptr && cache->wholeSignals == count)
    {
        const int tier = tierFor(count);
        const Kept kept = keptFor(*cache, tier, signals, count, n, signalsStamp);
        if (kept == Kept::groups)
        {
            runBatch(tier, signals, count, n, cache->vectors, true, true);
            return;
        }
        if (kept == Kept::otherGroups)
        {
            advanceTogether(signals, count, n, cache, true);
            return;
        }
    }
    advanceEach(signals, count, n, cache, signalsStamp);
}

void VrelBallisticsLanes::advanceEach(const Signal* signals, int count, int n, ConstantsCache* cache,
                                      std::uint64_t signalsStamp) noexcept
{
    const std::size_t signalBytes = static_cast<std::size_t>(count) * sizeof(Signal);
    bool whole = true;
    for (int k = 0; k < count && whole; ++k)
    {
        whole = batchable(signals[k], n);
        for (int j = 0; j < k && whole; ++j)
            whole = signals[j].stage != signals[k].stage;
    }
    if (cache != nullptr)
    {
        cache->wholeSignals = whole ? count : 0;
        if (whole)
            std::memcpy(cache->lastSignals.data(), signals, signalBytes);
        cache->stampedFrom = signals;
        cache->stamp = whole ? signalsStamp : 0;
    }
    if (whole)
    {
        advanceTogether(signals, count, n, cache, false);
        return;
    }

    // Stages the batch takes; the others (and every stage listed twice) go alone, in order.
    std::array<Signal, kMaxSignals> batch;
    int batched = 0;
    for (int k = 0; k < count; ++k)
    {
        bool listedTwice = false;
        for (int j = 0; j < count; ++j)
            listedTwice = listedTwice || (j != k && signals[j].stage == signals[k].stage);
        if (!listedTwice && batchable(signals[k], n))
            batch[static_cast<std::size_t>(batched++)] = signals[k];
        else
            advanceAlone(signals[k], n);
    }
    if (batched > 0)
        advanceTogether(batch.data(), batched, n, cache, false);
}

void VrelBallisticsLanes::advanceTogether(const Signal* batch, int batched, int n, ConstantsCache* cache,
                                          bool sameSignals) noexcept
{
    const int tier = tierFor(batched);
    unsigned char* storage = nullptr;
    bool fresh = false;
    if (cache != nullptr)
    {
        const bool same = cacheHolds(*cache, tier, batch, batched);
        if (!same)
        {
            cache->tier = tier;
            cache->signals = batched;
            for (int k = 0; k < batched; ++k)
            {
                const auto at = static_cast<std::size_t>(k);
                cache->stages[at] = batch[k].stage;
                cache->constantsIds[at] = batch[k].stage->constantsId();
            }
        }
        storage = cache->vectors;
        fresh = same;
    }
    // Groups kept for the same signals hold their arrays already.
    runBatch(tier, batch, batched, n, storage, fresh, fresh && sameSignals);
}
} // namespace tarvesh::dunmeresaucebuscomp
