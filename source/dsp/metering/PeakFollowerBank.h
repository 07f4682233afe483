#pragma once

#include "dsp/metering/LevelAndGainReductionMeterCore.h"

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
