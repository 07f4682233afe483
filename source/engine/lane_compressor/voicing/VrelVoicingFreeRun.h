#pragma once

#include "engine/lane_compressor/voicing/VrelLaneOutputVoicing.h"
#include "engine/lane_compressor/voicing/VrelVoicingBankImage.h"
#include "engine/lane_compressor/voicing/VrelVoicingFreeRunImage.h"
#include "engine/lane_compressor/voicing/VrelVoicingFreeRunState.h"

#include <array>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The output voicing's filters-only run, for samples the chain leaves unchanged: every section
/// of both lanes advances as the full chain would advance it. The sixteen four-slot steps of the
/// bank's filters-only layout go two by two into eight eight-slot steps, each one 256-bit vector
/// where the machine has AVX2 and two 128-bit vectors otherwise. Every slot performs the float
/// operations of its section stepped alone, without the non-finite guard (the run checks the
/// state words), so both widths give the same bits. Stateless; audio thread.
class VrelVoicingFreeRun
{
public:
    /// Below this magnitude a filter output or sample minus another is finite, so a blend by a
    /// zero weight adds a zero.
    static constexpr float kPlainMagnitude = 1.0e30f;

    using Image = VrelVoicingFreeRunImage;
    static constexpr int kPairCount = Image::kPairCount;
    static_assert(VrelVoicingFreeRunWords::kPairCount == kPairCount &&
                  VrelVoicingFreeRunWords::kPairSlots == Image::kPairSlots);

    /// Lays out a filters-only image of the section bank in the run's steps.
    static void buildImage(const VrelVoicingBankImage& freeRunLayout, Image& image) noexcept;

    /// What a run found: whether the warm low-pass output (V3) of both lanes stayed below
    /// kPlainMagnitude throughout, and whether every state word stayed finite (a no also for
    /// finite words near the edge of the float range: the caller then runs the stages).
    struct Outcome
    {
        bool plain = false;
        bool finite = false;
    };

    /// Runs samples from..to of both lanes through the image's sections with the lanes' state
    /// words, zeroing the sections a silence reset clears at the sample where it happened. Only
    /// when the outcome is plain and finite are the state words written back into lanes; lanes
    /// stay untouched otherwise. wide: use the 256-bit vectors (the caller asks
    /// wideVectorsAvailable once per block; their AVX-512 build runs where
    /// wideMaskVectorsAvailable says yes). With kept, the state words come from it where it holds
    /// them (they must be the lanes' own) and go into it with the lanes'. Audio thread.
    static Outcome run(const std::array<VrelLaneOutputVoicing::LaneBlock, VrelLaneOutputVoicing::kLanes>& block,
                       const Image& image, std::array<VrelLaneOutputVoicing::LaneState, VrelLaneOutputVoicing::kLanes>& lanes,
                       int from, int to, bool wide, VrelVoicingFreeRunState* kept = nullptr) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
