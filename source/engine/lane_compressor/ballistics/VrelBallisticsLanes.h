#pragma once

#include "engine/lane_compressor/ballistics/VrelBallisticsWrapper.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <xmmintrin.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// Advances the first lane of several ballistics stages side by side, four stages per vector
/// instruction (eight where the machine has AVX2 and more than four stages come, built for
/// AVX-512 where it has that too), so that their long per-sample chains share instructions
/// instead of each waiting on its own latency. Each stage may have its own codes and rate.
/// Every lane performs exactly the float operations of VrelBallisticsWrapper::processBlock, so
/// outputs, traces and lane state are bit-identical to advancing the stages one after the
/// other, at any width and target; rare per-lane events (a new exp for a changed time, the
/// onset crest window) run the stage's own scalar code.
/// Stateless; audio thread.
class VrelBallisticsLanes
{
public:
    static constexpr int kMaxSignals = 8;

    /// One stage and its one-lane block: the arrays of processBlock's InputBlock and
    /// OutputBlock for lane 0, n samples each; a null optional array is absent.
    struct Signal
    {
        VrelBallisticsWrapper* stage = nullptr;
        const float* staticGainDb = nullptr;
        const float* detectorLevelDb = nullptr;
        const float* referenceLevelDb = nullptr;
        const float* peakLevelDb = nullptr;
        const float* peakGainDb = nullptr;
        float* gainDb = nullptr;
        float* attackTraceMs = nullptr;
        float* releaseTraceS = nullptr;
    };

    /// A batch's vectors kept from one block to the next by a caller that advances the same
    /// stages block after block: while the batch's stages and their constants
    /// (VrelBallisticsWrapper::constantsId) stay the same, a block finds the constants laid out
    /// lane by lane already, and the lane state too while no stage's state changed outside the
    /// batch (the stages' states are written after every block all the same). Plain value; one
    /// per series of batches, used on one thread at a time.
    struct ConstantsCache
    {
        static constexpr std::size_t kBytes = 8192;
        alignas(64) unsigned char vectors[kBytes];
        int tier = -1; ///< the build that laid the vectors out; -1 while they hold nothing
        int signals = 0;
        std::array<const VrelBallisticsWrapper*, kMaxSignals> stages{};
        std::array<std::uint64_t, kMaxSignals> constantsIds{};
        /// The last block's signals when the batch took every one of them as they came (their
        /// count; 0 otherwise): the same signals again need no second look, but for the block size.
        int wholeSignals = 0;
        std::array<Signal, kMaxSignals> lastSignals{};
        /// Where the signals were last found to be lastSignals, and their writer's stamp then
        /// (0: none).
        const Signal* stampedFrom = nullptr;
        std::uint64_t stamp = 0;
    };

    /// Does what processBlock(one-lane block of each signal, n, Advance) does for each of
    /// `count` signals (0..kMaxSignals) in turn. A signal the batch cannot take (a stage
    /// unprepared or listed twice, a missing array, n outside the stage's block size) goes
    /// through processBlock itself. With a cache, the batch's constants and lane state come from
    /// it when it holds them and go into it otherwise; the results are the same either way.
    /// signalsStamp: 0, or a number that the signals' writer gives them afresh whenever it
    /// writes them, never the same for other signals: the same array of signals with the stamp
    /// they had when last compared needs no second look. Audio thread.
    static void advance(const Signal* signals, int count, int n, ConstantsCache* cache = nullptr,
                        std::uint64_t signalsStamp = 0) noexcept;

    /// VrelBallisticsWrapper::alphaFromSeconds of the four lanes, bit for bit (seconds in s, rate
    /// in Hz). Any thread.
    static __m128 alphaFromSeconds4(__m128 seconds, __m128 rate) noexcept;

private:
    /// advance after a look at each signal: signals other than the cache's last ones, or
    /// signals the batch cannot take now (kept out of advance, whose usual way needs none of
    /// its room).
    [[gnu::noinline]] static void advanceEach(const Signal* signals, int count, int n, ConstantsCache* cache,
                                              std::uint64_t signalsStamp) noexcept;

    /// advance for signals the batch takes, each stage once.
    /// sameSignals: the batch is the cache's lastSignals.
    static void advanceTogether(const Signal* batch, int batched, int n, ConstantsCache* cache,
                                bool sameSignals) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp
