#include "plugin/vst3/Vst3EditControllerSink.h"

#include "plugin/vst3/Vst3DeferredComponentHandler.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// The host's component handler behind `offered`, with a reference the caller owns; null when
/// there is none.
Steinberg::Vst::IComponentHandler* componentHandlerOf(Steinberg::FUnknown* offered)
{
    void* handler = nullptr;
    if (offered == nullptr ||
        offered->queryInterface(Steinberg::Vst::IComponentHandler_iid, &handler) != Steinberg::kResultOk)
        return nullptr;
    return static_cast<Steinberg::Vst::IComponentHandler*>(handler);
}
} // namespace

std::unique_ptr<Vst3EditControllerSink> Vst3EditControllerSink::forListener(juce::AudioProcessorListener* listener,
                                                                            Steinberg::FUnknown* hostHandler)
{
    auto* controller = dynamic_cast<Steinberg::Vst::IEditController*>(listener);
    if (controller == nullptr)
        return nullptr;
    auto* host = componentHandlerOf(hostHandler);
    auto* handler = Vst3DeferredComponentHandler::create(*controller, host);
    if (host != nullptr)
    {
        host->release(); // the deferred handler holds its own reference
        controller->setComponentHandler(handler);
    }
    return std::unique_ptr<Vst3EditControllerSink>(new Vst3EditControllerSink(*listener, *handler));
}

Vst3EditControllerSink::Vst3EditControllerSink(juce::AudioProcessorListener& controllerListener,
                                               Vst3DeferredComponentHandler& handler)
    : gate(controllerListener), reporter(handler)
{
}

Vst3EditControllerSink::~Vst3EditControllerSink()
{
    reporter.detach();
    reporter.release();
}

void Vst3EditControllerSink::writeWholeParameterSet(std::span<const ParameterWrite> writes)
{
    {
        const Vst3ControllerListenerGate::ClosedOnThisThread closed;
        for (const auto& write : writes)
            if (write.parameter != nullptr)
                write.parameter->setValueNotifyingHost(write.normalisedValue);
    }
    reporter.requestWholeSetReport();
}
} // namespace tarvesh::dunmeresaucebuscomp
