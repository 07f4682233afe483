#pragma once

#include "engine/lane_compressor/voicing/VrelVoicingBankImage.h"

#include <array>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The output voicing's filters-only layout in the eight-slot steps of its filters-only run
/// (VrelVoicingFreeRun), worked out once per filter design from a
/// VrelVoicingSectionBank::buildFreeRun image, so a block only fetches the state words: every
/// step's coefficients, the lane and section each slot holds, the slots a silence reset of each
/// lane zeroes, and whether every low-pass slot's b2 equals its b0 bit for bit (b0 x then serves
/// for b2 x). Plain value.
struct VrelVoicingFreeRunImage
{
    static constexpr int kPairCount = 8; ///< eight-slot steps
    static constexpr int kPairSlots = 8; ///< slots of a step
    static constexpr int kPairWords = 7; ///< b0, b1, b2, a1, a2, z1, z2
    static constexpr int kZ1Word = 5;

    /// A slot that holds a section: where its z1 lies in steps (in floats; its z2 lies
    /// kPairSlots further on), and the lane and section whose state words it takes.
    struct Held
    {
        std::uint16_t z1At = 0;
        std::int8_t lane = 0;
        std::int8_t section = 0;
    };

    /// A slot a silence reset zeroes.
    struct Cleared
    {
        int pair = 0;
        int slot = 0;
    };

    alignas(32) std::array<std::array<std::array<float, kPairSlots>, kPairWords>, kPairCount> steps{};
    std::array<Held, kPairCount * kPairSlots> held{};
    int heldCount = 0;
    std::array<std::array<Cleared, VrelVoicingBankImage::kSections>, VrelVoicingBankImage::kLanes> cleared{};
    std::array<int, VrelVoicingBankImage::kLanes> clearedCount{};
    bool shared = false;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
