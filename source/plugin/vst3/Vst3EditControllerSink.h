#pragma once

#include "plugin/vst3/Vst3ControllerListenerGate.h"
#include "plugin/WholeParameterSetSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Steinberg
{
class FUnknown;
}

namespace tarvesh::dunmeresaucebuscomp
{
class Vst3DeferredComponentHandler;

/// Whole parameter sets for JUCE's VST3 wrapper, whose edit controller listens to the processor.
/// The processor's values are written where the host's call arrives (every parameter listener of
/// the processor runs), but the controller does not hear of them there: it stands behind a
/// Vst3ControllerListenerGate among the processor's listeners, since it would report each value
/// to the host as an edit, from inside the host's own call (performEdit) or as an output
/// parameter change of a later block, which hosts hand back to the processor over newer values.
/// The host learns of the set afterwards, on the framework's message thread: the controller
/// reads every value back from the processor and the host hears once that all values changed
/// (restartComponent with kParamValuesChanged, see Vst3DeferredComponentHandler).
///
/// When the host's component handler is known, the controller is given a
/// Vst3DeferredComponentHandler in its place, so its own restart requests (after the host
/// loads a component state into it, say) also wait until the host's call has returned.
///
/// Threads: created and destroyed on the thread that connects and terminates the controller;
/// sets are written on any non-audio thread, one at a time (the processor serialises them).
class Vst3EditControllerSink final : public WholeParameterSetSink
{
public:
    /// A sink for `listener` when it is JUCE's VST3 edit controller, else null. `hostHandler` is
    /// the host's component handler as the wrapper offered it (may be null).
    static std::unique_ptr<Vst3EditControllerSink> forListener(juce::AudioProcessorListener* listener,
                                                               Steinberg::FUnknown* hostHandler);
    ~Vst3EditControllerSink() override;

    Vst3EditControllerSink(const Vst3EditControllerSink&) = delete;
    Vst3EditControllerSink& operator=(const Vst3EditControllerSink&) = delete;

    /// What the processor registers among its listeners in place of the controller.
    juce::AudioProcessorListener& listenerToRegister() noexcept { return gate; }

    void writeWholeParameterSet(std::span<const ParameterWrite> writes) override;

private:
    Vst3EditControllerSink(juce::AudioProcessorListener& controllerListener, Vst3DeferredComponentHandler& handler);

    Vst3ControllerListenerGate gate;
    Vst3DeferredComponentHandler& reporter; ///< one reference held
};
} // namespace tarvesh::dunmeresaucebuscomp
