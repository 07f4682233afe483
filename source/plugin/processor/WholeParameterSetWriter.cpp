/*
 * Keeps a mutex-guarded list of entries, each pairing a listener with what the processor registers
 * for it and its whole-set sink. Writes and user edits go to the last entry's sink, or without one
 * to notifying writes. A host application pointer offered before JUCE's VST3 controller joins is
 * used up by the first VST3 sink built with it. The VST3-only calls use the last entry that has a
 * VST3 sink.
 */
#include "plugin/processor/WholeParameterSetWriter.h"

#include "plugin/vst3/Vst3EditControllerSink.h"

#include <algorithm>
#include <utility>

namespace tarvesh::dunmeresaucebuscomp
{
void WholeParameterSetWriter::hostApplicationOffered(Steinberg::FUnknown* hostApplication)
{
    const std::lock_guard lock(mutex);
    offeredHostApplication = hostApplication;
}

juce::AudioProcessorListener* WholeParameterSetWriter::listenerAdded(juce::AudioProcessorListener* listener)
{
    std::shared_ptr<WholeParameterSetSink> sink;
    std::shared_ptr<Vst3EditControllerSink> vst3Sink;
    juce::AudioProcessorListener* registered = listener;
    if (auto* offered = dynamic_cast<WholeParameterSetSink*>(listener))
    {
        // An aliasing pointer with no control block owns nothing, so dropping the entry never
        // deletes the wrapper's sink.
        sink = std::shared_ptr<WholeParameterSetSink>(std::shared_ptr<void>(), offered); // the wrapper owns it
    }
    else
    {
        // Copied under the lock, but the sink is built outside it so no host or framework code
        // runs with the mutex held.
        Steinberg::FUnknown* hostApplication = nullptr;
        {
            const std::lock_guard lock(mutex);
            hostApplication = offeredHostApplication;
        }
        if (auto vst3 = Vst3EditControllerSink::forListener(listener, hostApplication, vst3Outputs, processingBlock))
        {
            registered = &vst3->listenerToRegister();
            vst3Sink = std::move(vst3);
            sink = vst3Sink;
            const std::lock_guard lock(mutex);
            // Cleared so a later controller cannot pick up a context meant for this one.
            offeredHostApplication = nullptr; // taken by this controller
        }
    }
    // A listener that neither offers a sink nor is a VST3 controller gets no entry and is
    // registered as itself.
    if (sink == nullptr)
        return registered;
    const std::lock_guard lock(mutex);
    entries.push_back({ listener, registered, std::move(sink), std::move(vst3Sink) });
    return registered;
}

juce::AudioProcessorListener* WholeParameterSetWriter::registeredFor(juce::AudioProcessorListener* listener)
{
    const std::lock_guard lock(mutex);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [listener](const Entry& entry) { return entry.listener == listener; });
    return found == entries.end() ? listener : found->registered;
}

void WholeParameterSetWriter::listenerRemoved(juce::AudioProcessorListener* listener)
{
    Entry removed; // destroyed after the lock is released
    const std::lock_guard lock(mutex);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [listener](const Entry& entry) { return entry.listener == listener; });
    if (found == entries.end())
        return;
    removed = std::move(*found);
    entries.erase(found);
}

std::shared_ptr<WholeParameterSetSink> WholeParameterSetWriter::newestSink()
{
    const std::lock_guard lock(mutex);
    return entries.empty() ? nullptr : entries.back().sink;
}

void WholeParameterSetWriter::write(std::span<const ParameterWrite> writes)
{
    // The copied pointer keeps the sink alive even if its listener is removed while the write runs
    // outside the lock.
    if (auto sink = newestSink())
    {
        sink->writeWholeParameterSet(writes);
        return;
    }
    writeNotifyingListeners(writes);
}

void WholeParameterSetWriter::beginUsersEdit(juce::AudioProcessor& processor)
{
    // Only the outermost call works: depth 0 to 1 begins, 1 to 2 returns at once.
    if (usersEditDepth++ > 0)
        return;
    // Captured at begin so the end reaches the same sink even if a newer listener joins meanwhile.
    usersEditSink = newestSink();
    usersEdit.begin(processor);
    if (usersEditSink != nullptr)
        usersEditSink->beginUsersEdit();
}

void WholeParameterSetWriter::endUsersEdit(juce::AudioProcessor& processor)
{
    // An end without a begin (depth 0) is ignored; at depth 2 it drops to 1 and returns, at depth
    // 1 it finishes.
    if (usersEditDepth == 0 || --usersEditDepth > 0)
        return;
    const auto changed = usersEdit.end(processor);
    // Cleared before the call, so the sink is not kept past this edit.
    if (auto sink = std::exchange(usersEditSink, nullptr))
        sink->endUsersEdit(processor, changed);
}

std::shared_ptr<Vst3EditControllerSink> WholeParameterSetWriter::vst3Sink()
{
    std::shared_ptr<Vst3EditControllerSink> sink; // JUCE's VST3 wrapper has one controller
    const std::lock_guard lock(mutex);
    // The loop keeps overwriting, so the last VST3 entry wins.
    for (const auto& entry : entries)
        if (entry.vst3 != nullptr)
            sink = entry.vst3;
    return sink;
}

void WholeParameterSetWriter::hostCallReachedTheProcessor()
{
    // Returning before vst3Sink keeps the audio thread from ever taking the mutex.
    if (processingBlock.onThisThread())
        return; // no lock inside a block
    if (auto sink = vst3Sink())
        sink->standInForHostHandler();
}

void WholeParameterSetWriter::deliverKeptHostReports()
{
    if (auto sink = vst3Sink())
        sink->deliverKeptReports();
}
} // namespace tarvesh::dunmeresaucebuscomp
