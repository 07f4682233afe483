#pragma once

#include "ui_pro/controls/footer/FooterTile.h"

namespace tarvesh::ui_pro::controls
{

/// The footer tile showing the processing latency: "LATENCY" over the milliseconds with one
/// decimal ("10.7 ms"). Display only. Message thread only.
class LatencyControl : public FooterTile
{
public:
    /// 86 x 44, showing 0.0 ms.
    LatencyControl();

    /// A non-finite value or one at or below zero gives 0; above 999.9 gives 999.9.
    static float sanitizeLatencyMilliseconds(float milliseconds) noexcept;
    /// The sanitized value with one decimal, then " ms".
    static juce::String valueTextFor(float milliseconds);

    /// Sanitizes and stores the latency; repaints only when the stored value changed.
    void setLatencyMilliseconds(float milliseconds);
    float getLatencyMilliseconds() const { return latencyMs; }

    juce::String getLabelText() const override;
    juce::String getValueText() const override;

private:
    float latencyMs = 0.0f;
};

} // namespace tarvesh::ui_pro::controls
