#pragma once

#include "engine/lane_compressor/voicing/VrelVoicingBankImage.h"

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The output voicing's filters-only layout in the eight-slot steps of its filters-only run
/// (VrelVoicingFreeRun), worked out once per filter design from a
/// VrelVoicingSectionBank::buildFreeRun image: every step's coefficients, the slots a silence
/// reset of each lane zeroes, and whether every low-pass slot's b2 equals its b0 bit for bit
/// (b0 x then serves for b2 x). The lane and section each slot holds are fixed by that layout,
/// so the run fetches the state words at fixed places. Plain value.
struct VrelVoicingFreeRunImage
{
    static constexpr int kPairCount = 8; ///< eight-slot steps
    static constexpr int kPairSlots = 8; ///< slots of a step
    static constexpr int kPairWords = 5; ///< b0, b1, b2, a1, a2

    /// A slot a silence reset zeroes.
    struct Cleared
    {
        int pair = 0;
        int slot = 0;
    };

    alignas(32) std::array<std::array<std::array<float, kPairSlots>, kPairWords>, kPairCount> steps{};
    std::array<std::array<Cleared, VrelVoicingBankImage::kSections>, VrelVoicingBankImage::kLanes> cleared{};
    std::array<int, VrelVoicingBankImage::kLanes> clearedCount{};
    bool shared = false;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
