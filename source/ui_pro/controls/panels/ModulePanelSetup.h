#pragma once

#include "ui_pro/controls/panels/EffectInsetModulePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvesh::ui_pro::controls
{

/// Gives an inset module panel the look every framed module of the editor shell shares: title
/// inset 23, title top offset 5, title height 30, title font height 12, divider and body drawn,
/// content padding 18, and the accent. Message thread.
inline void configureModulePanel(EffectInsetModulePanel& panel, juce::Colour accent)
{
    panel.setTitleInset(23);
    panel.setTitleTopOffset(5);
    panel.setTitleHeight(30);
    panel.setTitleFontHeight(12.0f);
    panel.setDrawTitleDivider(true);
    panel.setDrawPanelBody(true);
    panel.setContentPadding(18);
    panel.setAccentColour(accent);
}

} // namespace tarvesh::ui_pro::controls
