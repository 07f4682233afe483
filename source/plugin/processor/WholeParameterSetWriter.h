#pragma once

#include "plugin/ThreadMark.h"
#include "plugin/WholeParameterSetSink.h"
#include "plugin/processor/UsersEditRecorder.h"
#include "plugin/vst3/Vst3OutputParameterReports.h"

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
class Vst3EditControllerSink;

/// Writes whole parameter sets (a program, a loaded state) the way the processor's format
/// wrapper takes them: through the wrapper's WholeParameterSetSink when one of the processor's
/// listeners offers it (our CLAP wrapper) or is JUCE's VST3 edit controller, else value by
/// value with host notification (no wrapper, as in the processor's own tests).
///
/// It also runs the user's changes in the editor through the same sink (they reach the host as
/// the user's edits), and carries what JUCE's VST3 wrapper needs from the processor's own
/// threads: the output parameter changes of each block, and the restarts kept until the host's
/// run loop turns.
///
/// Threads: listenerAdded and listenerRemoved where the processor's listeners change (non-audio
/// threads); write on any non-audio thread, one set at a time. The short lock around the list
/// is never held while writing or calling the host; flushOutputReports never takes it.
class WholeParameterSetWriter
{
public:
    /// `processing` marks the thread inside the processor's block.
    explicit WholeParameterSetWriter(const ThreadMark& processing) noexcept : processingBlock(processing) {}

    WholeParameterSetWriter(const WholeParameterSetWriter&) = delete;
    WholeParameterSetWriter& operator=(const WholeParameterSetWriter&) = delete;

    /// Remembers the host's context that JUCE's VST3 wrapper offers just before its edit
    /// controller becomes a listener (may be null).
    void hostApplicationOffered(Steinberg::FUnknown* hostApplication);
    /// Remembers the listener's sink, when it offers or is one, and returns what the processor
    /// registers among its listeners for it: the listener itself, or the sink's stand-in.
    juce::AudioProcessorListener* listenerAdded(juce::AudioProcessorListener* listener);
    /// What listenerAdded had the processor register for the listener.
    juce::AudioProcessorListener* registeredFor(juce::AudioProcessorListener* listener);
    /// Forgets the listener's sink (once the processor no longer calls what it registered).
    void listenerRemoved(juce::AudioProcessorListener* listener);

    /// Writes every value, in order, through the newest sink, or with host notification.
    void write(std::span<const ParameterWrite> writes);

    /// The user's change in the editor (see PluginProcessor::performUsersEdit): from begin to
    /// end, what the calling thread writes reaches the host only at the end, each changed value
    /// as the user's edit, through the newest sink (without one, every write has notified the
    /// host already). Nested calls join the outermost. The editor's thread.
    void beginUsersEdit(juce::AudioProcessor& processor);
    void endUsersEdit(juce::AudioProcessor& processor);
    /// Whether the calling thread is inside the user's change. Any thread.
    bool usersEditOnThisThread() const noexcept { return usersEdit.recordingOnThisThread(); }
    /// Listens to the processor for the user's changes; the processor registers it for its life.
    juce::AudioProcessorListener& usersEditListener() noexcept { return usersEdit; }

    /// A host call into JUCE's VST3 edit controller has reached the processor (the controller
    /// asks for the program before it calls the host's handler, as in setComponentState): the
    /// stand-in is put in front of a handler the host handed over since, so that the call the
    /// controller makes next follows the plug-in's rules. The host's UI thread; elsewhere nothing.
    void hostCallReachedTheProcessor();

    /// Hands the values waiting to be reported to a VST3 host to the wrapper. The audio thread, at
    /// the end of each block; no lock, no allocation.
    void flushOutputReports(juce::AudioProcessor& processor) noexcept { vst3Outputs.flush(processor); }
    /// Asks VST3 hosts for the restarts kept for their run loop, when called from it.
    void deliverKeptHostReports();

private:
    struct Entry
    {
        juce::AudioProcessorListener* listener = nullptr;
        juce::AudioProcessorListener* registered = nullptr;
        std::shared_ptr<WholeParameterSetSink> sink; ///< shared so that a write outlives a removal
        std::shared_ptr<Vst3EditControllerSink> vst3; ///< the same sink, when it is JUCE's VST3 one
    };

    /// The sink of the listener registered last, if any.
    std::shared_ptr<WholeParameterSetSink> newestSink();
    /// The VST3 sink, if one is registered.
    std::shared_ptr<Vst3EditControllerSink> vst3Sink();

    std::mutex mutex;
    std::vector<Entry> entries;
    UsersEditRecorder usersEdit;
    int usersEditDepth = 0;                               ///< the editor's thread only
    std::shared_ptr<WholeParameterSetSink> usersEditSink; ///< the sink of the user's change, if any
    Steinberg::FUnknown* offeredHostApplication = nullptr; ///< valid only during the wrapper's hand-over
    Vst3OutputParameterReports vst3Outputs;
    const ThreadMark& processingBlock;
};
} // namespace tarvesh::dunmeresaucebuscomp
