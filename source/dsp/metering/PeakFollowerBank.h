#pragma once

#include "dsp/metering/LevelAndGainReductionMeterCore.h"

#include <array>

namespace tarvesh::metering
{
/// Runs the peak followers of several meter cores side by side, four (with AVX2 eight) per vector
/// instruction, instead of one core after the other: each follower performs exactly the float
/// and double operations of the core's own block ingest (non-finite samples read as silence, the
/// envelope step and its flush, the sum of squares in reading order), so envelopes, sums and clip
/// flags are bit-identical. Stateless; audio thread.
class PeakFollowerBank
{
public:
    static constexpr int kMaxFollowers = 12;

    /// One follower: a block of one channel, or of two channels read as interleaved frames
    /// (first, then second), and the envelope it moves. A plain aggregate (Follower{} is all
    /// null) so that run's working copies cost nothing to declare.
    struct Follower
    {
        const float* first;
        const float* second; ///< null for one channel
        LevelAndGainReductionMeterCore::BallisticEnvelope* envelope;
    };

    /// What one follower measured over the block.
    using Outcome = LevelAndGainReductionMeterCore::LevelBlock;
    using Envelope = LevelAndGainReductionMeterCore::BallisticEnvelope;

    /// Followers kept in the kernel's own layout between blocks, lane f holding follower f: a
    /// caller that runs the same followers every block sets what changes (channels, envelopes)
    /// and keeps the rest (coefficients). A lane no follower uses holds null channels, envelope 0
    /// and zero coefficients, as a fresh Lanes does, and so reads silence.
    struct Lanes
    {
        static constexpr int kCount = 16; ///< kMaxFollowers in whole eight-lane groups
        alignas(32) std::array<float, kCount> envelope{};
        alignas(32) std::array<float, kCount> attack{};
        alignas(32) std::array<float, kCount> release{};
        std::array<const float*, kCount> first{};
        std::array<const float*, kCount> second{}; ///< null for one channel
    };

    /// What runLanes found, in the lanes' own layout (the envelopes reached stay in
    /// Lanes::envelope): lane f's sum of finite squares, and its clip finding as a mask (all bits
    /// set where a finite sample exceeded the clip threshold, else +0).
    struct LaneFindings
    {
        alignas(32) std::array<double, Lanes::kCount> sumSquares;
        alignas(32) std::array<float, Lanes::kCount> clipMask;
    };

    /// Moves lanes 0..count-1 (count 1..kMaxFollowers) over frameCount frames (1..65536), each
    /// as run moves a follower, envelopes in place, and writes their outcomes to outcomes (room
    /// for Lanes::kCount). The other lanes of the vector groups in use move too, from whatever
    /// they hold, and get outcomes: each must hold a follower of this block or a free lane's
    /// silence. No twins: the caller knows which of its followers share. Audio thread.
    static void runLanes(Lanes& lanes, int count, int frameCount, Outcome* outcomes) noexcept;

    /// runLanes with the findings left in the lanes' layout, for a caller that reads them lane
    /// by lane or in vectors: no outcome is assembled per lane. Every lane of the vector groups
    /// in use (eight lanes to a group with AVX2, else four) gets its findings; after a silent
    /// block on resting envelopes, every lane of findings (sums +0, no clip), and then returns
    /// true: every level of the block is silence. Audio thread.
    static bool runLanes(Lanes& lanes, int count, int frameCount, LaneFindings& findings) noexcept;

    /// Moves the envelopes of count followers (at most 12, with non-null pointers) over
    /// frameCount frames (1..65536) and writes each follower's envelope, sum of finite squares
    /// and clip finding to outcomes. When sameAs is given, sameAs[f] is the first follower whose
    /// outcome follower f took over because it read the same channels from the same state (f
    /// itself when it was measured on its own). Every earlier follower is a possible twin, unless
    /// candidates is given: then candidates[f] names the one earlier follower (or -1 for none)
    /// whose measurement f may take over, for a caller that knows which followers can share.
    /// Audio thread.
    static void run(const Follower* followers, int count, int frameCount, Outcome* outcomes,
                    int* sameAs = nullptr, const int* candidates = nullptr) noexcept;

};
} // namespace tarvesh::metering
