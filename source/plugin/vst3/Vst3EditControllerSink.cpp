#include "plugin/vst3/Vst3EditControllerSink.h"

#include "plugin/vst3/Vst3ComponentHandlerStandIn.h"
#include "plugin/vst3/Vst3OutputParameterReports.h"

#include <juce_core/juce_core.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <algorithm>

namespace tarvesh::dunmeresaucebuscomp
{
namespace
{
/// The component handler JUCE's controller holds now: the controller is the SDK's EditController,
/// which keeps it. (That class's type information lives in the VST3 module alone, so no
/// dynamic_cast to it here; see CMakeLists.txt for UBSan's type checks.)
Steinberg::Vst::IComponentHandler* componentHandlerOf(Steinberg::Vst::IEditController& controller)
{
    return static_cast<Steinberg::Vst::EditController&>(controller).getComponentHandler();
}

/// Whether the host may be asked to restart from inside its own calls into the plug-in. Ardour 7
/// (7.3 in Debian 12) holds its plug-in's process lock while it loads a preset into it and takes
/// the same lock in restartComponent: a restart asked for inside that call never returns.
bool hostTakesRestartsInsideItsCalls(Steinberg::FUnknown* offered)
{
    void* found = nullptr;
    if (offered == nullptr ||
        offered->queryInterface(Steinberg::Vst::IHostApplication_iid, &found) != Steinberg::kResultOk)
        return true;
    auto* host = static_cast<Steinberg::Vst::IHostApplication*>(found);
    Steinberg::Vst::String128 name{};
    const bool named = host->getName(name) == Steinberg::kResultOk;
    host->release();
    if (!named)
        return true;
    name[127] = 0;
    const juce::String hostName(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(name)));
    return !hostName.containsIgnoreCase("Ardour");
}
} // namespace

std::unique_ptr<Vst3EditControllerSink> Vst3EditControllerSink::forListener(juce::AudioProcessorListener* listener,
                                                                            Steinberg::FUnknown* hostApplication,
                                                                            Vst3OutputParameterReports& outputs,
                                                                            const ThreadMark& processing)
{
    auto* controllerInterface = dynamic_cast<Steinberg::Vst::IEditController*>(listener);
    if (controllerInterface == nullptr)
        return nullptr;
    return std::unique_ptr<Vst3EditControllerSink>(new Vst3EditControllerSink(
        *listener, *controllerInterface, hostTakesRestartsInsideItsCalls(hostApplication), outputs, processing));
}

Vst3EditControllerSink::Vst3EditControllerSink(juce::AudioProcessorListener& controllerListener,
                                               Steinberg::Vst::IEditController& controller,
                                               bool hostTakesRestartsInsideItsCalls,
                                               Vst3OutputParameterReports& outputs, const ThreadMark& processing)
    : controllerAsListener(controllerListener), editController(controller),
      restartsInsideHostCalls(hostTakesRestartsInsideItsCalls), threads(processing), outputReports(outputs),
      standIn(*Vst3ComponentHandlerStandIn::create(hostTakesRestartsInsideItsCalls)),
      gate(controllerListener, writingSet, threads, outputs, standIn)
{
    outputReports.attach(controllerListener);
    standInForCurrentHandler(); // the handler the host gave before connecting, if any
}

Vst3EditControllerSink::~Vst3EditControllerSink()
{
    outputReports.detach();
    standIn.detach();
    standIn.release();
}

void Vst3EditControllerSink::standInForCurrentHandler()
{
    auto* current = componentHandlerOf(editController);
    if (current == &standIn)
        return;
    standIn.standFor(current);
    if (current != nullptr)
        editController.setComponentHandler(&standIn);
}

void Vst3EditControllerSink::writeWholeParameterSet(std::span<const ParameterWrite> writes)
{
    {
        const ThreadMark::Scope writing(writingSet);
        writeNotifyingListeners(writes);
    }
    if (usersEditing.onThisThread())
        return; // the user's change reports it

    const bool onUiThread = threads.onUiThread();
    if (onUiThread)
    {
        standInForCurrentHandler();
        // JUCE's controller answers a component state by reading every value back from the
        // processor and asking its handler for kParamValuesChanged; given no stream, that is all
        // it does.
        editController.setComponentState(nullptr);
    }
    if (!onUiThread || !restartsInsideHostCalls)
        for (const auto& write : writes)
            if (write.parameter != nullptr)
                outputReports.request(write.parameter->getParameterIndex());
}

void Vst3EditControllerSink::beginUsersEdit()
{
    usersEditScope.emplace(usersEditing);
    usersWritingScope.emplace(writingSet);
}

void Vst3EditControllerSink::endUsersEdit(juce::AudioProcessor& processor, std::span<const ParameterWrite> changed)
{
    usersWritingScope.reset();
    usersEditScope.reset();
    if (changed.empty())
        return;
    // The framework's controller reports an edit only from its message thread, which is the
    // host's UI thread while the host's run loop drives it.
    if (!threads.onUiThread() || !juce::MessageManager::existsAndIsCurrentThread())
    {
        for (const auto& value : changed)
            outputReports.request(value.parameter->getParameterIndex());
        return;
    }
    standInForCurrentHandler();
    for (const auto& value : changed)
    {
        const int index = value.parameter->getParameterIndex();
        controllerAsListener.audioProcessorParameterChangeGestureBegin(&processor, index);
        controllerAsListener.audioProcessorParameterChanged(&processor, index, value.normalisedValue);
        controllerAsListener.audioProcessorParameterChangeGestureEnd(&processor, index);
    }
    followProcessorsProgram(processor);
    standIn.markSessionChanged();
}

void Vst3EditControllerSink::followProcessorsProgram(juce::AudioProcessor& processor)
{
    if (!programParameter.has_value())
    {
        Steinberg::Vst::ParameterInfo info{};
        for (Steinberg::int32 i = 0; i < editController.getParameterCount(); ++i)
            if (editController.getParameterInfo(i, info) == Steinberg::kResultOk
                && (info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange) != 0)
                programParameter = info;
        if (!programParameter.has_value())
            return;
    }
    const auto steps = std::max<Steinberg::int32>(programParameter->stepCount, 1);
    const auto program = static_cast<double>(processor.getCurrentProgram()) / static_cast<double>(steps);
    if (editController.getParamNormalized(programParameter->id) != program)
        editController.setParamNormalized(programParameter->id, program);
}

void Vst3EditControllerSink::standInForHostHandler()
{
    if (threads.onUiThread())
        standInForCurrentHandler();
}

void Vst3EditControllerSink::deliverKeptReports()
{
    if (!threads.onUiThread())
        return;
    standInForCurrentHandler();
    standIn.deliverKept();
}
} // namespace tarvesh::dunmeresaucebuscomp
