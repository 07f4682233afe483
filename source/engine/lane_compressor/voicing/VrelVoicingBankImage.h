#pragma once

#include "dsp/filters/BiquadLanes.h"

#include <array>
#include <cstdint>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// One layout of the output voicing's section bank (see VrelVoicingSectionBank) without the
/// sections' state: every vector step's coefficients, the section each slot holds and the slots
/// a silence reset of each lane zeroes. Worked out once per filter design, so a block only
/// fetches the state words. Plain value.
struct VrelVoicingBankImage
{
    static constexpr int kSteps = 20;    ///< the vector steps of the widest layout
    static constexpr int kSections = 33; ///< the filter bank's sections per lane
    static constexpr int kLanes = 2;

    /// The lane and section a slot holds; lane -1 for an empty slot.
    struct Source
    {
        std::int8_t lane = -1;
        std::int8_t section = 0;
    };

    /// The (step, slot) pairs a silence reset of one lane zeroes.
    struct ResetList
    {
        std::array<std::pair<int, int>, kSections> slots{};
        int count = 0;
    };

    std::array<tarvesh::filters::BiquadLanes, kSteps> groups{};
    std::array<std::array<Source, 4>, kSteps> source{};
    std::array<ResetList, kLanes> resets{};
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
