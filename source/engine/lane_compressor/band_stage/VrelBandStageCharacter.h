#pragma once

#include "engine/lane_compressor/band_stage/VrelBandStagePlan.h"
#include "engine/maths/VrelLaneCompressorMath.h"

#include <algorithm>
#include <cmath>

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// The band stage's character adjustment of a gain reduction (dB, 0 or negative), sample by
/// sample, for the settings of a block's plan. Stateless; audio thread.
class VrelBandStageCharacter
{
public:
    /// The adjustment of release code 0: a finite reduction below 0 deepens by the plan's ratio
    /// class; any other value passes.
    static float adjustForShortRelease(float v, const VrelBandStagePlan& p) noexcept
    {
        using M = VrelLaneCompressorMath;
        if (!(std::isfinite(v) && v < 0.0f))
            return v;
        if (p.highRatio)
            return std::max(1.93f * v, -14.7f);
        if (!p.lowRatio)
        {
            const float t = M::clamp01((-v - 0.25f) / 0.75f);
            return v + t * (0.41f * v - 0.68f);
        }
        const float t = M::clamp01((-v - 0.02f) / 0.2f);
        const float knee = 2.0f * (-v - 0.5f);
        const float c = knee < 0.0f ? 1.323f : (knee > 1.0f ? 1.176f : 1.323f - 0.147f * knee);
        return v - c * t;
    }

    /// adjustForShortRelease of n values from in to out (may be the same array), four at a time
    /// with the same float operations per value.
    static void adjustForShortReleaseBlock(const float* in, float* out, int n, const VrelBandStagePlan& p) noexcept;

    /// One row of adjustForShortReleaseRows: n values from in to out (may be the same array) for
    /// the plan's ratio class.
    struct ShortReleaseRow
    {
        const float* in = nullptr;
        float* out = nullptr;
        const VrelBandStagePlan* plan = nullptr;
    };

    /// adjustForShortReleaseBlock of `count` rows of n values, one after the other, with one
    /// choice of vector width for all of them (a block's bands and lanes in one call).
    static void adjustForShortReleaseRows(const ShortReleaseRow* rows, int count, int n) noexcept;

    /// The adjustment of attack 10 ms with Auto release: a shallow reduction moves by the plan's
    /// ratio class.
    static float adjustForAuto10(float v, const VrelBandStagePlan& p) noexcept
    {
        if (v < 0.0f)
        {
            if (p.lowRatio && v > -0.5f)
                return v - 0.95f * (1.0f + 2.0f * v);
            if (p.about4 && v > -1.0f)
                return std::min(0.0f, v + 0.2f * (1.0f + v));
        }
        return v;
    }
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
