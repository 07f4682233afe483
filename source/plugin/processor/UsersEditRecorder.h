#pragma once

#include "plugin/ThreadMark.h"
#include "plugin/WholeParameterSetSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <span>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp
{
/// What one of the user's changes in the editor changed: every parameter's value when it began,
/// and which parameters the editing thread wrote since. A value the host's automation moved
/// meanwhile on another thread is not the user's and is left out. It listens to the processor
/// for as long as the processor lives.
///
/// Threads: begin and end on the editing thread, one change at a time; the listener on any thread.
class UsersEditRecorder final : public juce::AudioProcessorListener
{
public:
    /// Notes every parameter's value and starts recording what the calling thread writes.
    void begin(const juce::AudioProcessor& processor);
    /// Stops recording and returns, in the processor's order, each parameter written since begin
    /// whose value now differs from then, with its value now. Valid until the next begin.
    std::span<const ParameterWrite> end(const juce::AudioProcessor& processor);
    /// Whether the calling thread is between begin and end.
    bool recordingOnThisThread() const noexcept { return editing.onThisThread(); }

    void audioProcessorParameterChanged(juce::AudioProcessor* processor, int index, float newValue) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    ThreadMark editing;
    std::optional<ThreadMark::Scope> editingScope;
    std::vector<float> valuesBefore;
    std::vector<char> written; ///< by parameter index; the editing thread only
    std::vector<ParameterWrite> changed;
};
} // namespace tarvesh::dunmeresaucebuscomp
