#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tarvesh::ui_pro::controls
{

/// What the copy/paste control asks of its owner. Passed by value and moved into the control; any
/// member may be empty. Called on the message thread.
struct CopyPasteActions
{
    /// Whether copying is possible now; empty counts as true.
    std::function<bool()> canCopy;
    /// Whether pasting is possible now; empty counts as true.
    std::function<bool()> canPaste;
    /// Performs the copy; empty disables the Copy button.
    std::function<void()> copy;
    /// Performs the paste; empty disables the Paste button.
    std::function<void()> paste;
    /// Names the copy action; empty gives "Copy".
    std::function<juce::String()> copyLabel;
    /// Names the paste action; empty gives "Paste".
    std::function<juce::String()> pasteLabel;
};

} // namespace tarvesh::ui_pro::controls
