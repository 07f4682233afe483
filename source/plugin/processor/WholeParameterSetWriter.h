#pragma once

#include "plugin/WholeParameterSetSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace Steinberg
{
class FUnknown;
}

namespace tarvesh::dunmeresaucebuscomp
{
/// Writes whole parameter sets (a program, a loaded state) the way the processor's format
/// wrapper takes them: through the wrapper's WholeParameterSetSink when one of the processor's
/// listeners offers it (our CLAP wrapper) or is JUCE's VST3 edit controller, else value by
/// value with host notification (no wrapper, as in the processor's own tests).
///
/// Threads: listenerAdded and listenerRemoved where the processor's listeners change (non-audio
/// threads); write on any non-audio thread, one set at a time. The short lock around the list
/// is never held while writing.
class WholeParameterSetWriter
{
public:
    WholeParameterSetWriter() = default;

    WholeParameterSetWriter(const WholeParameterSetWriter&) = delete;
    WholeParameterSetWriter& operator=(const WholeParameterSetWriter&) = delete;

    /// Remembers the host's component handler that JUCE's VST3 wrapper offers just before its
    /// edit controller becomes a listener (may be null).
    void hostComponentHandlerOffered(Steinberg::FUnknown* handler);
    /// Remembers the listener's sink, when it offers or is one, and returns what the processor
    /// registers among its listeners for it: the listener itself, or the sink's stand-in.
    juce::AudioProcessorListener* listenerAdded(juce::AudioProcessorListener* listener);
    /// What listenerAdded had the processor register for the listener.
    juce::AudioProcessorListener* registeredFor(juce::AudioProcessorListener* listener);
    /// Forgets the listener's sink (once the processor no longer calls what it registered).
    void listenerRemoved(juce::AudioProcessorListener* listener);

    /// Writes every value, in order, through the newest sink, or with host notification.
    void write(std::span<const ParameterWrite> writes);

private:
    struct Entry
    {
        juce::AudioProcessorListener* listener;
        juce::AudioProcessorListener* registered;
        std::shared_ptr<WholeParameterSetSink> sink; ///< shared so that a write outlives a removal
    };

    std::mutex mutex;
    std::vector<Entry> entries;
    Steinberg::FUnknown* offeredHandler = nullptr; ///< valid only during the wrapper's hand-over
};
} // namespace tarvesh::dunmeresaucebuscomp
