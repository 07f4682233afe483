#pragma once

#include "plugin/WholeParameterSetSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Steinberg::Vst
{
class IEditController;
}

namespace tarvesh::dunmeresaucebuscomp
{
/// Whole parameter sets for JUCE's VST3 wrapper, whose edit controller listens to the processor.
/// A value the processor sets with host notification reaches the host as one edit per parameter
/// (performEdit on the framework's message thread, else an output parameter change of the next
/// block), and hosts hand those back to the processor later, over a state loaded or values
/// edited since. This sink writes each value the way the host itself does, through the edit
/// controller, which updates its own copy and the processor's parameter (its listeners run)
/// without reporting an edit; then the controller reads every value back and tells the host
/// that all values changed (restartComponent with kParamValuesChanged). While the host plays,
/// the controller leaves the processor's parameters to the host's blocks; such a value is then
/// written with host notification after all.
///
/// Threads: the thread the host uses for the edit controller (or the editor's), one set at a
/// time; the processor serialises its whole-set writes.
class Vst3EditControllerSink final : public WholeParameterSetSink
{
public:
    /// A sink for `listener` when it is JUCE's VST3 edit controller of `processor`, else null.
    static std::unique_ptr<Vst3EditControllerSink> forListener(juce::AudioProcessorListener* listener,
                                                               juce::AudioProcessor& processor);

    void writeWholeParameterSet(std::span<const ParameterWrite> writes) override;

private:
    Vst3EditControllerSink(Steinberg::Vst::IEditController& controllerToUse, juce::AudioProcessor& processorToUse);

    /// The controller's id of the processor's parameter at `index`, when the controller lists it
    /// at the same place under the same name.
    std::optional<std::uint32_t> controllerIdOf(int index);

    Steinberg::Vst::IEditController& controller;
    juce::AudioProcessor& processor;
    /// Controller ids by processor parameter index, read once the controller lists them.
    std::vector<std::optional<std::uint32_t>> controllerIds;
};
} // namespace tarvesh::dunmeresaucebuscomp
