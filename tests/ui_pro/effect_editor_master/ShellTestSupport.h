#pragma once

// Shells as the tests build them: the default one and one configured like a product that shows
// the band with the chart active bar (band 30, trim 15, routing row with channel listen).

#include "ui_pro/effect_editor_master/EffectEditorMaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::effect_editor_master
{

/// A product-style configuration: texts of a bus compressor, a 30 px band under a chart trimmed
/// by 15 px, and the routing row with the channel-listen control; no right bar.
inline EffectEditorMaster::Config bandedConfig()
{
    EffectEditorMaster::Config config;
    config.productInfo.title = "Bus Compressor";
    config.productInfo.subtitle = "Three-band glue for busses";
    config.productInfo.version = "1.0.0";
    config.controlsHeaderBandHeight = 30;
    config.chartHeightTrim = 15;
    config.routingRowVisible = true;
    config.channelListenVisible = true;
    return config;
}

/// The shell's width at the editor's fixed window aspect (a window 1440 x 710 holds 1929 x 951).
inline constexpr int kWindowAspectShellWidth = 1929;

} // namespace tarvesh::ui_pro::effect_editor_master
