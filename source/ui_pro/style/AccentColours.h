#pragma once

#include "ui_pro/style/AccentColorRole.h"
#include "ui_pro/style/SignalBandRole.h"
#include "ui_pro/style/SignalLaneRole.h"

#include <juce_graphics/juce_graphics.h>

namespace tarvesh::ui_pro::style
{

/// Colour of an accent role from the sheet's accent scale; a role outside 0..30 gives entry 0.
/// Message thread.
juce::Colour accentColor(AccentColorRole role);

/// Base accent of a lane (its mid-band colour); a lane outside 1..4 gives the stereo colour.
/// Message thread.
juce::Colour laneBaseAccentColour(SignalLaneRole lane);

/// Accent of one band of a lane: Low and High pick those colours, every other band value the mid
/// colour. Message thread.
juce::Colour laneBandAccentColour(SignalLaneRole lane, SignalBandRole band);

/// Accent of one band of a lane with a clamped band number: 0 or below low, 1 mid, 2 or above
/// high. Message thread.
juce::Colour laneBandAccentColour(SignalLaneRole lane, int band);

} // namespace tarvesh::ui_pro::style
