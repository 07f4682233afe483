#pragma once

#include "dsp/KeptRecord.h"

#include <array>
#include <cstddef>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The lanes' state words in the vectors of the output voicing's filters-only run
/// (VrelVoicingFreeRun), as its last run that wrote them back left them.
struct VrelVoicingFreeRunWords
{
    static constexpr int kPairCount = 8; ///< eight-slot steps
    static constexpr int kPairSlots = 8; ///< slots of a step

    /// Per step: the slots' second state words, then their first ones, the other order than
    /// the run's, so no two copies between them join into a block copy (which the AVX-512 build
    /// would make of 512-bit moves).
    static constexpr std::size_t kSecondWords = 0;
    static constexpr std::size_t kFirstWords = 1;
    alignas(32) std::array<std::array<std::array<float, kPairSlots>, 2>, kPairCount> words;
};

/// Those words while held, so the next run need not gather them from the lanes again: whatever
/// else writes the lanes' state words lets go of them.
using VrelVoicingFreeRunState = tarvesh::dsp::KeptRecord<VrelVoicingFreeRunWords>;
} // namespace tarvesh::dunmeresaucebuscomp::dsp
