#pragma once

namespace tarvesh::ui_pro::uitest
{

/// Replaces Xlib's default error handler, which ends the process, by one that reports the error
/// on stderr and carries on. JUCE installs such a handler only for stand-alone applications; a
/// test process is not one, and a bare virtual X server without a window manager answers some of
/// JUCE's window requests (focus, pop-up windows) with errors. Call once before JUCE starts.
void tolerateXErrors();

} // namespace tarvesh::ui_pro::uitest
