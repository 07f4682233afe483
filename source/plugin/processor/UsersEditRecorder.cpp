/*
 * Records one user edit in two halves. begin snapshots every parameter's value and clears a
 * per-index written flag. The listener then sets the flag for each index the marked thread writes.
 * end keeps only the flagged parameters whose value moved from the snapshot.
 */
#include "plugin/processor/UsersEditRecorder.h"

namespace tarvesh::dunmeresaucebuscomp
{
void UsersEditRecorder::begin(const juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    valuesBefore.clear();
    for (const auto* parameter : parameters)
        valuesBefore.push_back(parameter->getValue());
    // Sized to the parameter count at begin; the listener ignores indices outside it.
    written.assign(static_cast<std::size_t>(parameters.size()), 0);
    changed.clear();
    // The scope marks only this thread until end resets it, so writes from other threads (host
    // automation) never set a flag.
    editingScope.emplace(editing);
}

std::span<const ParameterWrite> UsersEditRecorder::end(const juce::AudioProcessor& processor)
{
    editingScope.reset();
    const auto& parameters = processor.getParameters();
    // Bounded by both sizes in case the processor's parameter list differs from the one seen at
    // begin.
    for (std::size_t index = 0; index < written.size() && index < static_cast<std::size_t>(parameters.size()); ++index)
    {
        auto* parameter = parameters[static_cast<int>(index)];
        const float now = parameter->getValue();
        // A parameter written 0.5 to 0.7 and back to 0.5 is flagged but left out, since its value
        // equals the snapshot.
        if (written[index] != 0 && now != valuesBefore[index])
            changed.push_back({ parameter, now });
    }
    return changed;
}

void UsersEditRecorder::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float)
{
    if (editing.onThisThread() && index >= 0 && static_cast<std::size_t>(index) < written.size())
        written[static_cast<std::size_t>(index)] = 1;
}
} // namespace tarvesh::dunmeresaucebuscomp
