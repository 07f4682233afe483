#pragma once

#include <bit>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// What keys the output voicing's chain for a block: the mid band's codes and settings of the
/// lane, and the lane's programme flags. Plain value.
struct VrelVoicingKeys
{
    int attack = 5;
    int release = 6;
    float ratio = 4.0f;
    float thresholdDb = 0.0f;
    float makeupDb = 0.0f;
    bool analysed = false;
    bool mediumCrest = false;
    bool highCrest = false;
    bool lowCrest = false;

    /// True when every field equals other's bit for bit (a NaN matches the same NaN, -0 not +0),
    /// so whatever is worked out from one set holds for the other.
    bool sameBitsAs(const VrelVoicingKeys& other) const noexcept
    {
        const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
        return attack == other.attack && release == other.release && bits(ratio) == bits(other.ratio) &&
               bits(thresholdDb) == bits(other.thresholdDb) && bits(makeupDb) == bits(other.makeupDb) &&
               analysed == other.analysed && mediumCrest == other.mediumCrest && highCrest == other.highCrest &&
               lowCrest == other.lowCrest;
    }
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
