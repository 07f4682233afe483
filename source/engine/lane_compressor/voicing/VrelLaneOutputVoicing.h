#pragma once

#include "engine/maths/VrelLaneCompressorMath.h"
#include "engine/lane_compressor/voicing/VrelVoicingBankImage.h"
#include "engine/lane_compressor/voicing/VrelVoicingBlockPlan.h"
#include "engine/lane_compressor/voicing/VrelVoicingFreeRunImage.h"
#include "engine/lane_compressor/voicing/VrelVoicingFreeRunState.h"
#include "engine/lane_compressor/voicing/VrelVoicingKeys.h"

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The output voicing of the lane compressor: after a lane's bands are summed, every sample passes
/// a chain of fixed shelves, low-passes and peaks (the voicing filter bank V1 to V19), blends,
/// gains, cubic shapers and ceilings keyed by the lane's mid-band settings and programme class.
/// Outside the keyed cases the chain passes the sum unchanged. The filter bank is shared by both
/// lanes; each lane keeps its own state. Plain value; prepare off the audio thread.
class VrelLaneOutputVoicing
{
public:
    static constexpr int kLanes = 2;

    /// The filter bank's sections in chain order (the Butterworth cascades take several).
    enum Section : int
    {
        V1 = 0,
        V2,
        V3a,
        V3b,
        V3c,
        V4,
        V5,
        V6,
        V7,
        V8,
        V9,
        V10,
        V11,
        V12,
        V13,
        V14a,
        V14e = V14a + 4,
        V15a,
        V15e = V15a + 4,
        V16a,
        V16e = V16a + 4,
        V17,
        V18,
        V19,
        kSectionCount
    };

    /// What keys the chain for a block (see VrelVoicingKeys).
    using Keys = VrelVoicingKeys;

    /// Per lane state: every section's state words and the three 20 ms smoothers.
    struct LaneState
    {
        std::array<VrelLaneCompressorMath::SectionState, kSectionCount> sections{};
        float blendA = 0.0f;
        float blendB = 0.0f;
        float lowGainDb = 0.0f;
    };

    /// Designs the filter bank and the time windows for rate (Hz) and clears every lane.
    void prepare(double rate) noexcept;

    /// Clears the state of both lanes.
    void reset() noexcept;

    /// One lane's block: its samples (processed in place), its keys, its active time after each
    /// sample, the samples where its programme analysis was reset (the clearing takes effect at
    /// that sample) and whether any is marked.
    struct LaneBlock
    {
        float* samples = nullptr;
        Keys keys{};
        const int* activeTime = nullptr;
        const std::uint8_t* silenceReset = nullptr;
        bool anyReset = false;
    };

    /// Runs the chain over n samples of both lanes in place. Audio thread.
    void process(std::array<LaneBlock, kLanes>& block, int n) noexcept;

    std::array<VrelLaneCompressorMath::Coefficients, kSectionCount> bank{};
    std::array<LaneState, kLanes> lanes{};

    /// The plan of the last block and the keys it was worked out for: a block whose keys match
    /// them bit for bit reuses it (the plan is a pure function of the keys).
    VrelVoicingBlockPlan blockPlan{};
    std::array<Keys, kLanes> planKeys{};

    /// The row of the cubic-character table that applies to a lane: y = (y + cubic y^3) x gain,
    /// or a V5 or V6 section times gain, then an optional clamp.
    struct CubicRow
    {
        enum class Kind
        {
            None,
            Polynomial,
            FilterV5,
            FilterV6,
        };
        Kind kind = Kind::None;
        float cubic = 0.0f;
        float gain = 1.0f;
        bool clamped = false;
        float limit = 0.0f;
    };

    /// Worked out with the plan, from its keys alone: whether each lane's chain (or its lead
    /// stages) leaves the samples unchanged once the lane's smoothers rest at +0, and each lane's
    /// cubic-character row.
    std::array<bool, kLanes> planLeavesUnchanged{};
    std::array<bool, kLanes> planLeadsUnchanged{};
    std::array<CubicRow, kLanes> cubicRows{};
    bool planDerivedKnown = false;

    /// The section bank's layouts of `bank` (the stages with lead 0, 3 and 5, then filters
    /// only), valid while bankImaged: prepare clears it, and so must code that writes `bank`
    /// directly (bankWritten()), so that the next block lays them out again.
    std::array<VrelVoicingBankImage, 4> bankImages{};
    /// The filters-only layout (bankImages[3]) in the filters-only run's own steps.
    VrelVoicingFreeRunImage freeRunImage{};
    bool bankImaged = false;
    void bankWritten() noexcept { bankImaged = false; }

    /// The lanes' section state words in the filters-only run's vectors, which the next block
    /// takes instead of gathering them from `lanes` again. Code that writes a state word of
    /// `lanes` directly calls laneStateWritten() afterwards, as the voicing's own roads do.
    VrelVoicingFreeRunState freeRunState{};
    void laneStateWritten() noexcept { freeRunState.held = false; }

    // Rate-derived constants.
    float smoothingCoefficient = 1.0f;                            ///< 20 ms one-pole
    int onsetFadeStart = 6240;                                    ///< T1 of ramp130 (130 ms)
    int onsetFadeEnd = 7200;                                      ///< T2 of ramp130 (150 ms)
    int shortFadeStart = 960;                                     ///< T1 of ramp20 (20 ms)
    int shortFadeEnd = 1440;                                      ///< T2 of ramp20 (30 ms)
    std::array<int, 4> activityWindow{ 960, 1440, 24000, 48000 }; ///< R1..R4 of the bright paths
    int bandLimitWindow = 2880;                                   ///< T of the band-limit paths (60 ms)
    std::array<int, 4> shortAttackWindow{ 9600, 48000, 9600, 0 }; ///< T of the short-attack paths
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
