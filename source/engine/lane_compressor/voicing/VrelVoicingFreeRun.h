#pragma once

#include "engine/lane_compressor/voicing/VrelLaneOutputVoicing.h"
#include "engine/lane_compressor/voicing/VrelVoicingSectionBank.h"

#include <array>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The output voicing's filters-only run, for samples the chain leaves unchanged: every section
/// of both lanes advances as the full chain would advance it. The sixteen four-slot steps of the
/// bank's filters-only layout go two by two into eight eight-slot steps, each one 256-bit vector
/// where the machine has AVX2 and two 128-bit vectors otherwise. Every slot performs the float
/// operations of its section stepped alone, without the non-finite guard (the caller checks the
/// state words), so both widths give the same bits. Stateless; audio thread.
class VrelVoicingFreeRun
{
public:
    /// Below this magnitude a filter output or sample minus another is finite, so a blend by a
    /// zero weight adds a zero.
    static constexpr float kPlainMagnitude = 1.0e30f;

    /// Runs samples from..to of both lanes through bank (loaded from a SectionBank::buildFreeRun image), zeroing the
    /// sections a silence reset clears at the sample where it happened, and writes the state
    /// words back into bank. shared: every low-pass slot's b2 equals its b0 bit for bit
    /// (sharesFeedForward), so b0 x serves for b2 x. wide: use the 256-bit vectors (the caller
    /// asks wideVectorsAvailable once per block; their AVX-512 build runs where
    /// wideMaskVectorsAvailable says yes). Returns whether the warm low-pass output (V3)
    /// of both lanes stayed below kPlainMagnitude throughout. Audio thread.
    static bool run(const std::array<VrelLaneOutputVoicing::LaneBlock, VrelLaneOutputVoicing::kLanes>& block,
                    VrelVoicingSectionBank& bank, int from, int to, bool shared, bool wide) noexcept;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
