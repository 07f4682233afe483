#pragma once

#include "plugin/ThreadMark.h"

#include <juce_core/juce_core.h>

namespace tarvesh::dunmeresaucebuscomp
{
/// The threads of a VST3 host as the plug-in meets them. The host calls the edit controller on
/// its UI thread and processes on its audio thread; the framework's message thread is the host's
/// UI thread only while a host run loop drives it (an editor is open), and a thread of the
/// plug-in's own otherwise.
class Vst3HostThreads
{
public:
    /// `processing` marks the thread inside the processor's block.
    explicit Vst3HostThreads(const ThreadMark& processing) noexcept : block(processing) {}

    /// Whether the calling thread is one the plug-in started itself: the framework's own message
    /// thread, its timer thread. The framework knows each of them as one of its thread objects;
    /// a host's threads never are.
    static bool onPluginOwnedThread() { return juce::Thread::getCurrentThread() != nullptr; }

    /// Whether the calling thread is the host's UI thread (or one it calls the plug-in from as it
    /// would from that one): neither the plug-in's own nor inside a block.
    bool onUiThread() const { return !onPluginOwnedThread() && !block.onThisThread(); }

private:
    const ThreadMark& block;
};
} // namespace tarvesh::dunmeresaucebuscomp
