#pragma once

#include <juce_core/juce_core.h>

namespace tarvesh::ui_pro::plugin
{

/// Name of the component property that holds the host parameter index a control is bound to
/// ("tarveshHostParameterIndex"); created once on first use. Message thread.
const juce::Identifier& hostParameterIndexProperty();

} // namespace tarvesh::ui_pro::plugin
