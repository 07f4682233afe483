#include "plugin/processor/WholeParameterSetWriter.h"

#include "plugin/vst3/Vst3EditControllerSink.h"

#include <algorithm>

namespace tarvesh::dunmeresaucebuscomp
{
void WholeParameterSetWriter::hostComponentHandlerOffered(Steinberg::FUnknown* handler)
{
    const std::lock_guard lock(mutex);
    offeredHandler = handler;
}

juce::AudioProcessorListener* WholeParameterSetWriter::listenerAdded(juce::AudioProcessorListener* listener)
{
    std::shared_ptr<WholeParameterSetSink> sink;
    juce::AudioProcessorListener* registered = listener;
    if (auto* offered = dynamic_cast<WholeParameterSetSink*>(listener))
    {
        sink = std::shared_ptr<WholeParameterSetSink>(std::shared_ptr<void>(), offered); // the wrapper owns it
    }
    else
    {
        Steinberg::FUnknown* handler = nullptr;
        {
            const std::lock_guard lock(mutex);
            handler = offeredHandler;
        }
        if (auto vst3 = Vst3EditControllerSink::forListener(listener, handler))
        {
            registered = &vst3->listenerToRegister();
            sink = std::move(vst3);
            const std::lock_guard lock(mutex);
            offeredHandler = nullptr; // taken by this controller
        }
    }
    if (sink == nullptr)
        return registered;
    const std::lock_guard lock(mutex);
    entries.push_back({ listener, registered, std::move(sink) });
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
    std::shared_ptr<WholeParameterSetSink> removed; // destroyed after the lock is released
    const std::lock_guard lock(mutex);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [listener](const Entry& entry) { return entry.listener == listener; });
    if (found == entries.end())
        return;
    removed = std::move(found->sink);
    entries.erase(found);
}

void WholeParameterSetWriter::write(std::span<const ParameterWrite> writes)
{
    std::shared_ptr<WholeParameterSetSink> sink;
    {
        const std::lock_guard lock(mutex);
        if (!entries.empty())
            sink = entries.back().sink;
    }
    if (sink != nullptr)
    {
        sink->writeWholeParameterSet(writes);
        return;
    }
    for (const auto& write : writes)
        if (write.parameter != nullptr)
            write.parameter->setValueNotifyingHost(write.normalisedValue);
}
} // namespace tarvesh::dunmeresaucebuscomp
