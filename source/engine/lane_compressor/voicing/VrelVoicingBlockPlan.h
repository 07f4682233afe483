#pragma once

#include "engine/lane_compressor/voicing/VrelVoicingKeys.h"

#include <array>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// Everything the output voicing's keys decide for a block, worked out once before the sample
/// loop (and kept while the keys stay the same). Plain value; audio thread.
struct VrelVoicingBlockPlan
{
    static constexpr int kLanes = 2;
    using Keys = VrelVoicingKeys;

    /// True for a ratio of about 4:1 (3.5 to 4.5, exclusive).
    static bool ratioAbout4(float ratio) noexcept
    {
        return ratio > 3.5f && ratio < 4.5f;
    }

    /// What a lane's keys decide for a block.
    struct LaneKeys
    {
        LaneKeys() noexcept : LaneKeys(Keys{}) {}
        explicit LaneKeys(const Keys& k) noexcept;

        bool about4;
        bool lowRatio;
        bool highRatio;
        float thr;
        float a;
        float e;
        float f;
        bool an;
        bool mc;
        bool hc;
        bool lc;
        int am;
        int rm;
    };

    /// The bright paths' settings of one lane.
    struct Bright
    {
        bool k2;
        float weight;
        float trim;
        float limit;
    };

    /// The band-limit paths' settings of one lane.
    struct Limit
    {
        bool k3;
        float weight;
        float highGain;
        float highLimit;
        float lowGain;
        float lowLimit;
    };

    /// The short-attack paths' settings of one lane.
    struct Short
    {
        bool k4;
        int index;
        float hold;
        float plainGain;
    };

    /// The plan of two lanes with default keys.
    VrelVoicingBlockPlan() noexcept : VrelVoicingBlockPlan(Keys{}, Keys{}) {}

    /// The plan of a block whose lanes have keys first and second.
    VrelVoicingBlockPlan(const Keys& first, const Keys& second) noexcept;

    std::array<LaneKeys, kLanes> keys;
    std::array<bool, kLanes> vA{};
    std::array<float, kLanes> blendATarget{};
    std::array<float, kLanes> blendBTarget{};
    std::array<bool, kLanes> vC{};
    std::array<float, kLanes> airCut{};
    std::array<bool, kLanes> vE{};
    std::array<float, kLanes> lowGainTarget{};
    std::array<float, kLanes> darkLimit{};
    std::array<bool, kLanes> airCeiling{};
    std::array<float, kLanes> airLimit{};
    std::array<bool, kLanes> crestCeilings{};
    std::array<float, kLanes> lowLimit{};
    std::array<float, kLanes> mediumLimit{};
    std::array<float, kLanes> highLimit{};
    std::array<Bright, kLanes> bright{};
    std::array<Limit, kLanes> limit{};
    std::array<Short, kLanes> shortAttack{};
    float v12Gain = 0.0f;
    float v12Limit = 0.0f;
    float v13Gain = 0.0f;
    float v13Limit = 0.0f;
    float v19Limit = 0.0f;
    float firstLimit = 0.0f;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
