#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro
{

/// The text and button colours shared by the gain-reduction intelligence panel, its profile
/// overlays and its profile menu.
struct GainReductionIntelligencePalette
{
    static inline const juce::Colour primaryText { 0xfff2f4f6 };   ///< values, titles, menu rows
    static inline const juce::Colour secondaryText { 0xffa5a8ad }; ///< labels and guidance
    static inline const juce::Colour inactiveText { 0xff6e747b };  ///< missing values, units, disabled rows
    static inline const juce::Colour buttonOutline { 0xff23262a }; ///< idle buttons and CANCEL
};

} // namespace tarvesh::ui_pro
