#pragma once

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/StyleSheet.h"

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::effect_editor_master
{

// The one look of the shell's empty-slot captions ("CHART(S) SLOT", "CONTROL SLOT"), so both
// slots read alike while their content is missing. Message thread.

/// The secondary text colour, faded to alpha 0.34.
inline juce::Colour placeholderTextColour()
{
    return style::colors().textSecondary.withAlpha(0.34f);
}

/// Bold at 13 px times the platform font scale.
inline juce::Font placeholderFont()
{
    return style::makeFont(style::platformFontScale() * 13.0f, juce::Font::bold);
}

} // namespace tarvesh::ui_pro::effect_editor_master
