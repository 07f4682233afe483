#include "plugin/vst3/Vst3DeferredComponentHandler.h"

#include "plugin/ScopedThreadMark.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace tarvesh::dunmeresaucebuscomp
{
using namespace Steinberg;

namespace
{
struct ReportingTag;
/// Marks the calling thread as making a report while it lives.
using ReportingOnThisThread = ScopedThreadMark<ReportingTag>;
} // namespace

Vst3DeferredComponentHandler* Vst3DeferredComponentHandler::create(Vst::IEditController& controller,
                                                                   Vst::IComponentHandler* host)
{
    return new Vst3DeferredComponentHandler(controller, host);
}

Vst3DeferredComponentHandler::Vst3DeferredComponentHandler(Vst::IEditController& controllerToReport,
                                                           Vst::IComponentHandler* hostHandler)
    : controller(controllerToReport), host(hostHandler)
{
    if (hostHandler != nullptr)
        hostHandler->addRef();
}

bool Vst3DeferredComponentHandler::reportingOnThisThread() noexcept
{
    return ReportingOnThisThread::onThisThread();
}

void Vst3DeferredComponentHandler::requestWholeSetReport()
{
    wholeSetPending.store(true);
    post();
}

void Vst3DeferredComponentHandler::detach()
{
    detached.store(true);
    if (auto* previous = host.exchange(nullptr))
        previous->release();
}

void Vst3DeferredComponentHandler::post()
{
    if (posted.exchange(true))
        return;
    // The handler and the controller stay alive while the message waits, and are let go
    // whether it is delivered or dropped with the message queue.
    struct Hold
    {
        explicit Hold(Vst3DeferredComponentHandler& handlerToHold) : handler(handlerToHold)
        {
            handler.addRef();
            handler.controller.addRef();
        }
        ~Hold()
        {
            handler.controller.release();
            handler.release();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Vst3DeferredComponentHandler& handler;
    };
    auto hold = std::make_shared<Hold>(*this);
    if (!juce::MessageManager::callAsync([hold] { hold->handler.deliver(); }))
        posted.store(false);
}

void Vst3DeferredComponentHandler::deliver()
{
    posted.store(false);
    if (detached.load())
        return;
    if (wholeSetPending.exchange(false))
    {
        // JUCE's controller answers a component state by reading every value back from the
        // processor and asking for kParamValuesChanged (through this handler, or the host's when
        // it had none); given no stream, that is all it does.
        const ReportingOnThisThread reporting;
        controller.setComponentState(nullptr);
    }
    const int32 flags = pendingFlags.exchange(0);
    if (flags == 0)
        return;
    if (auto* handler = host.load())
        handler->restartComponent(flags);
}

tresult PLUGIN_API Vst3DeferredComponentHandler::beginEdit(Vst::ParamID id)
{
    auto* handler = host.load();
    return handler != nullptr ? handler->beginEdit(id) : kResultFalse;
}

tresult PLUGIN_API Vst3DeferredComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    auto* handler = host.load();
    return handler != nullptr ? handler->performEdit(id, value) : kResultFalse;
}

tresult PLUGIN_API Vst3DeferredComponentHandler::endEdit(Vst::ParamID id)
{
    auto* handler = host.load();
    return handler != nullptr ? handler->endEdit(id) : kResultFalse;
}

tresult PLUGIN_API Vst3DeferredComponentHandler::restartComponent(int32 flags)
{
    pendingFlags.fetch_or(flags);
    // The report being made on this thread takes the flags with it.
    if (!reportingOnThisThread())
        post();
    return kResultOk;
}

tresult PLUGIN_API Vst3DeferredComponentHandler::queryInterface(const TUID wanted, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(wanted, FUnknown_iid) || FUnknownPrivate::iidEqual(wanted, Vst::IComponentHandler_iid))
    {
        addRef();
        *object = static_cast<Vst::IComponentHandler*>(this);
        return kResultOk;
    }
    if (auto* handler = host.load())
        return handler->queryInterface(wanted, object);
    *object = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API Vst3DeferredComponentHandler::addRef()
{
    return references.fetch_add(1) + 1;
}

uint32 PLUGIN_API Vst3DeferredComponentHandler::release()
{
    const uint32 left = references.fetch_sub(1) - 1;
    if (left == 0)
    {
        if (auto* handler = host.exchange(nullptr))
            handler->release();
        delete this;
    }
    return left;
}
} // namespace tarvesh::dunmeresaucebuscomp
