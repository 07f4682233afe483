#pragma once

#include <optional>

namespace tarvesh::ui_pro::plugin
{
/// Whether an X11 window is viewable: mapped, with every window above it mapped too. A host that
/// hides its plug-in window (Ardour unmaps the window it embedded the editor in) leaves the
/// editor's own window mapped, and JUCE still reports the editor as showing; only the X server
/// knows that none of it can be seen. Empty when that cannot be told (no X server, no window, a
/// window the server does not know): the caller decides what a doubt means. Asks the server
/// through a connection of its own (errors come back with the answer and reach no process-wide
/// handler). Message thread.
std::optional<bool> askX11WindowViewable(unsigned long window);
} // namespace tarvesh::ui_pro::plugin
