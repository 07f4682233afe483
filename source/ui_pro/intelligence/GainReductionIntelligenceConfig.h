#pragma once

namespace tarvesh::ui_pro
{

/// How a gain-reduction intelligence panel presents itself. The defaults are a new panel's own
/// configuration. A plain record.
struct GainReductionIntelligenceConfig
{
    int layout = 1;                  ///< 0 full, 2 meter only, any other value compact
    float displayMinDb = 0.0f;       ///< gain reduction at the meter's left end
    float displayMaxDb = 12.0f;      ///< gain reduction at the meter's right end
    bool showProfileSelector = true; ///< the selector and, through it, the profile menu
    bool showAutoThreshold = false;  ///< the AUTO button
    bool showGuidance = true;        ///< the guidance sentence
    bool allowTargetEdit = true;     ///< dragging and typing the target

    bool operator==(const GainReductionIntelligenceConfig&) const = default;
};

} // namespace tarvesh::ui_pro
