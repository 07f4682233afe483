#pragma once

#include "ui_pro/controls/footer/FooterTile.h"

namespace tarvesh::ui_pro::controls
{

/// The footer tile showing the host's sample rate: "SR" over the rate in kHz with one decimal
/// ("44.1 kHz"). Display only. Message thread only.
class SampleRateControl : public FooterTile
{
public:
    /// 82 x 44, showing 48.0 kHz.
    SampleRateControl();

    /// A non-finite rate or one of 0 or less gives 48000; otherwise limited to 1000..384000.
    static double sanitizeSampleRateHz(double sampleRateHz) noexcept;
    /// The sanitized rate in kHz with one decimal, then " kHz".
    static juce::String valueTextFor(double sampleRateHz);

    /// Sanitizes and stores the rate; repaints only when the stored value changed.
    void setSampleRateHz(double sampleRateHz);
    double getSampleRateHz() const { return sampleRate; }

    juce::String getLabelText() const override;
    juce::String getValueText() const override;

private:
    double sampleRate = 48000.0;
};

} // namespace tarvesh::ui_pro::controls
