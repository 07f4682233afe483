#pragma once

#include <cstring>
#include <type_traits>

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
    /// The fields fill the struct without padding, so their bytes compare as one run (three
    /// word compares instead of nine).
    bool sameBitsAs(const VrelVoicingKeys& other) const noexcept
    {
        return std::memcmp(this, &other, sizeof(VrelVoicingKeys)) == 0;
    }
};
static_assert(std::is_trivially_copyable_v<VrelVoicingKeys> &&
                  sizeof(VrelVoicingKeys) == 2 * sizeof(int) + 3 * sizeof(float) + 4 * sizeof(bool),
              "no padding among the keys' fields");
} // namespace tarvesh::dunmeresaucebuscomp::dsp
