#pragma once

#include "ui_pro/controls/header/MenuItem.h"

#include <juce_core/juce_core.h>

namespace tarvesh::ui_pro::controls
{

/// The standard contextual-help entry: toggle "help", "Help (F1)", checked when on, with a
/// description that says what the click will do. Any thread.
MenuItem makeHelpMenuItem(bool on);

/// The standard licence entry: link "eula", "EULA", opening the given address. Any thread.
MenuItem makeEulaMenuItem(juce::String url);

/// Opens the address in the default browser from a detached background thread and returns at
/// once, ignoring the result; an empty address does nothing. Any thread.
void launchUrlWithoutBlocking(const juce::String& url);

} // namespace tarvesh::ui_pro::controls
