#include "plugin/Vst3EditControllerSink.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
juce::String titleOf(const Steinberg::Vst::ParameterInfo& info)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.title)));
}

/// True when the parameter holds `normalised` as far as it can represent it.
bool holds(const juce::AudioProcessorParameter& parameter, float normalised)
{
    if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*>(&parameter))
        return parameter.getValue() == ranged->convertTo0to1(ranged->convertFrom0to1(normalised));
    return parameter.getValue() == normalised;
}
} // namespace

std::unique_ptr<Vst3EditControllerSink> Vst3EditControllerSink::forListener(juce::AudioProcessorListener* listener,
                                                                            juce::AudioProcessor& processor)
{
    auto* controller = dynamic_cast<Steinberg::Vst::IEditController*>(listener);
    if (controller == nullptr)
        return nullptr;
    return std::unique_ptr<Vst3EditControllerSink>(new Vst3EditControllerSink(*controller, processor));
}

Vst3EditControllerSink::Vst3EditControllerSink(Steinberg::Vst::IEditController& controllerToUse,
                                               juce::AudioProcessor& processorToUse)
    : controller(controllerToUse), processor(processorToUse)
{
}

void Vst3EditControllerSink::writeWholeParameterSet(std::span<const ParameterWrite> writes)
{
    for (const auto& write : writes)
    {
        if (write.parameter == nullptr)
            continue;
        auto& parameter = *write.parameter;
        if (const auto id = controllerIdOf(parameter.getParameterIndex()))
        {
            // Automation reaches the processor without the controller: first show the controller
            // what the processor holds, so that the new value is a change it passes on.
            const double held = parameter.getValue();
            if (controller.getParamNormalized(*id) != held)
                controller.setParamNormalized(*id, held);
            controller.setParamNormalized(*id, write.normalisedValue);
        }
        if (!holds(parameter, write.normalisedValue))
            parameter.setValueNotifyingHost(write.normalisedValue);
    }
    // JUCE's controller answers a component state by reading every value back from the
    // processor and telling the host that all values changed; given no stream, that is all.
    controller.setComponentState(nullptr);
}

std::optional<std::uint32_t> Vst3EditControllerSink::controllerIdOf(int index)
{
    const auto& parameters = processor.getParameters();
    if (controllerIds.empty())
    {
        // JUCE's controller lists the processor's parameters first, in the processor's order;
        // it starts listening before it lists them, so they may not be there yet.
        if (controller.getParameterCount() < parameters.size())
            return std::nullopt;
        controllerIds.resize(static_cast<std::size_t>(parameters.size()));
        for (int i = 0; i < parameters.size(); ++i)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller.getParameterInfo(i, info) == Steinberg::kResultOk &&
                titleOf(info) == parameters[i]->getName(128))
                controllerIds[static_cast<std::size_t>(i)] = info.id;
        }
    }
    if (index < 0 || static_cast<std::size_t>(index) >= controllerIds.size())
        return std::nullopt;
    return controllerIds[static_cast<std::size_t>(index)];
}
} // namespace tarvesh::dunmeresaucebuscomp
