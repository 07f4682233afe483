#pragma once

#include "engine/lane_compressor/band_stage/VrelConsoleVcaShaper.h"

namespace tarvesh::dunmeresaucebuscomp::dsp
{
/// Everything the band stage decides once per block for one band and lane: the settings' codes
/// and ratio classes, the lane's programme flags, the ballistics stage's crest flags, and the
/// choices they make for the per-sample chain (character, slow smoothing, edge detail, tone
/// filter case, level offset, ceiling, pump, output smoothing, VCA region). Plain value.
struct VrelBandStagePlan
{
    /// The settings and flags a plan is made of.
    struct Inputs
    {
        int attack = 5;
        int release = 6;
        float ratio = 4.0f;
        float thresholdDb = 0.0f;
        float makeupOffsetDb = 0.0f;
        bool laneAnalysed = false;
        bool laneMediumCrest = false;
        bool laneHighCrest = false;
        bool laneLowCrest = false;
        bool lowCrestSignal = false;
        bool lowCrestProgram = false;
        bool mediumCrestProgram = false;
        bool highCrestProgram = false;
    };

    /// The rate-derived poles the edge detail chooses from.
    struct EdgePoles
    {
        float pole20kHz = 0.0f;
        float pole30kHz = 0.0f;
        float pole40kHz = 0.0f;
    };

    /// The plan for the inputs.
    static VrelBandStagePlan of(const Inputs& inputs, const EdgePoles& poles) noexcept;

    /// The conditioning factor of a ratio: 0.65 for exactly 2, 0.9 for exactly 20, else 1.
    static float conditionFactorOf(float ratio) noexcept;

    Inputs keys{};
    bool auto10 = false;     ///< attack code 4 with Auto release
    bool fastMedium = false; ///< release code 3 with attack code below 3
    bool fastLong = false;   ///< release code 5 with attack code below 2
    bool fastPair = false;
    bool about4 = false;    ///< 3.5 < ratio < 4.5
    bool lowRatio = false;  ///< ratio <= 2.1
    bool highRatio = false; ///< ratio >= 19
    float conditionFactor = 1.0f;

    bool slow = false;           ///< the character's reductions glide over 1 s
    bool slowAttack10 = false;   ///< slow with attack code 4
    bool levelDetailR0 = false;  ///< the level detail of release code 0, attack code 4, low ratio
    float edgePole = 0.0f;       ///< pole of the edge one-pole
    float edgeBlend = 0.0f;      ///< its fixed blend
    bool edgeDeepBlend = false;  ///< the blend grows with deep reduction instead (0.75 D while g < 0)
    double toneCutoffHz = 0.0;   ///< tone filter case: cutoff (0 = none)
    int toneSections = 0;        ///< its section count
    bool toneActive = false;     ///< a case applies this block
    bool toneForced = false;     ///< the tone blend is 1 throughout
    float toneTarget = 0.0f;     ///< target of the tone blend
    float offsetTargetDb = 0.0f; ///< target of the level offset
    bool ceilingOn = false;
    bool pumpOn = false;
    bool smoothedOutput = false; ///< the band leaves through its smoothing low-pass
    VrelConsoleVcaShaper::Region region = VrelConsoleVcaShaper::Region::Plain;
};
} // namespace tarvesh::dunmeresaucebuscomp::dsp
