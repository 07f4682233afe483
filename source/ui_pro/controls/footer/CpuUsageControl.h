#pragma once

#include "ui_pro/controls/footer/FooterTile.h"

namespace tarvesh::ui_pro::controls
{

/// The footer tile showing the processing load: "CPU:" over the percentage with one decimal
/// ("12.5%"). Display only. Message thread only.
class CpuUsageControl : public FooterTile
{
public:
    /// 72 x 44, showing 0.0%.
    CpuUsageControl();

    /// A non-finite value or one at or below zero gives 0; above 999.9 gives 999.9.
    static float sanitizeCpuPercent(float percent) noexcept;
    /// The sanitized value with one decimal and "%" without a blank ("0.0%").
    static juce::String valueTextFor(float percent);

    /// Sanitizes and stores the load; repaints only when the stored value changed.
    void setCpuPercent(float percent);
    float getCpuPercent() const { return cpuPercent; }

    juce::String getLabelText() const override;
    juce::String getValueText() const override;

private:
    float cpuPercent = 0.0f;
};

} // namespace tarvesh::ui_pro::controls
