#pragma once

// Names shared by the transfer-curve chart's model, layout and painting tests.

#include "ui_pro/controls/chart/CompressorChartComponent.h"

#include <array>

namespace tarvesh::ui_pro::controls::charttest
{

using TransferCurve = CompressorChartComponent::TransferCurve;
using TransferScale = CompressorChartComponent::TransferScale;
using BandTransferCurve = CompressorChartComponent::BandTransferCurve;
using MeterValues = CompressorChartComponent::MeterValues;
using Layout = CompressorChartComponent::Layout;
using HistoryPoint = CompressorChartComponent::HistoryPoint;

/// The scale the product editor gives its charts: -40..+20 dB on both axes.
inline constexpr TransferScale kEditorScale { -40.0f, 20.0f, -40.0f, 20.0f };

/// Three visible band curves in the given accents, none showing its target.
inline std::array<BandTransferCurve, 3> threeVisibleBands(juce::Colour low, juce::Colour mid, juce::Colour high)
{
    std::array<BandTransferCurve, 3> bands {};
    const std::array<juce::Colour, 3> accents { low, mid, high };
    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        bands[i].accent = accents[i];
        bands[i].visible = true;
    }
    return bands;
}

} // namespace tarvesh::ui_pro::controls::charttest
