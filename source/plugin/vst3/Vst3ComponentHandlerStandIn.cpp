/*
 * Stands between JUCE's edit controller and the host's component handler. standFor swaps a
 * referenced host pointer under a mutex. Each outgoing call goes through onHost, which takes its
 * own reference through heldHost and drops it afterwards. Restart flags that must not reach the
 * host now are OR-ed into keptFlags and sent later by deliverKept, or together with the next
 * immediate restart. The count starts at one for the creator: dropping to one detaches the host,
 * and dropping to zero also deletes the object.
 */
#include "plugin/vst3/Vst3ComponentHandlerStandIn.h"

#include "plugin/vst3/Vst3HostThreads.h"

namespace tarvesh::dunmeresaucebuscomp
{
using namespace Steinberg;

Vst3ComponentHandlerStandIn* Vst3ComponentHandlerStandIn::create(bool hostTakesRestartsInsideItsCalls)
{
    return new Vst3ComponentHandlerStandIn(hostTakesRestartsInsideItsCalls);
}

Vst3ComponentHandlerStandIn::Vst3ComponentHandlerStandIn(bool hostTakesRestartsInsideItsCalls) noexcept
    : restartsInsideHostCalls(hostTakesRestartsInsideItsCalls)
{
}

void Vst3ComponentHandlerStandIn::standFor(Vst::IComponentHandler* newHost)
{
    // The new handler is referenced before the lock and the old one released after it, so no host
    // code runs under the mutex, and passing the same handler again never frees it.
    if (newHost != nullptr)
        newHost->addRef();
    Vst::IComponentHandler* previous = nullptr;
    {
        const std::lock_guard lock(hostMutex);
        previous = host;
        host = newHost;
    }
    if (previous != nullptr)
        previous->release();
}

void Vst3ComponentHandlerStandIn::detach()
{
    standFor(nullptr);
}

Vst::IComponentHandler* Vst3ComponentHandlerStandIn::heldHost()
{
    // Null here makes onHost return kResultFalse without touching the host.
    if (Vst3HostThreads::onPluginOwnedThread())
        return nullptr;
    const std::lock_guard lock(hostMutex);
    if (host != nullptr)
        host->addRef();
    return host;
}

void Vst3ComponentHandlerStandIn::restartHost(int32 flags)
{
    // Zero is skipped, so deliverKept with nothing kept makes no host call.
    if (flags != 0)
        onHost([flags](Vst::IComponentHandler& handler) { return handler.restartComponent(flags); });
}

void Vst3ComponentHandlerStandIn::keepForLater(int32 flags) noexcept
{
    // OR merges requests: two kept requests with different flags leave both set.
    keptFlags.fetch_or(flags);
}

void Vst3ComponentHandlerStandIn::deliverKept()
{
    if (Vst3HostThreads::onPluginOwnedThread())
        return;
    // exchange takes and clears the flags in one step, so a flag kept concurrently waits for the
    // next delivery instead of being lost.
    restartHost(keptFlags.exchange(0));
}

void Vst3ComponentHandlerStandIn::markSessionChanged()
{
    onHost([](Vst::IComponentHandler& handler) -> tresult {
        void* found = nullptr;
        // The reference from the query is released once setDirty returns.
        if (handler.queryInterface(Vst::IComponentHandler2_iid, &found) != kResultOk || found == nullptr)
            return kNotImplemented;
        auto* dirtyable = static_cast<Vst::IComponentHandler2*>(found);
        const auto result = dirtyable->setDirty(true);
        dirtyable->release();
        return result;
    });
}

tresult PLUGIN_API Vst3ComponentHandlerStandIn::restartComponent(int32 flags)
{
    if (Vst3HostThreads::onPluginOwnedThread())
    {
        keepForLater(flags);
        return kResultOk;
    }
    if (!restartsInsideHostCalls)
    {
        // kParamValuesChanged is dropped rather than kept; the other flags wait for deliverKept.
        keepForLater(flags & ~Vst::kParamValuesChanged);
        return kResultOk;
    }
    // Flags kept earlier ride along with this request, and the store is cleared.
    restartHost(flags | keptFlags.exchange(0));
    return kResultOk;
}

template <typename Call>
tresult Vst3ComponentHandlerStandIn::onHost(Call&& call)
{
    auto* handler = heldHost();
    if (handler == nullptr)
        return kResultFalse;
    const auto result = call(*handler);
    handler->release();
    return result;
}

tresult PLUGIN_API Vst3ComponentHandlerStandIn::beginEdit(Vst::ParamID id)
{
    return onHost([id](Vst::IComponentHandler& handler) { return handler.beginEdit(id); });
}

tresult PLUGIN_API Vst3ComponentHandlerStandIn::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    return onHost([id, value](Vst::IComponentHandler& handler) { return handler.performEdit(id, value); });
}

tresult PLUGIN_API Vst3ComponentHandlerStandIn::endEdit(Vst::ParamID id)
{
    return onHost([id](Vst::IComponentHandler& handler) { return handler.endEdit(id); });
}

tresult PLUGIN_API Vst3ComponentHandlerStandIn::queryInterface(const TUID wanted, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(wanted, FUnknown_iid) || FUnknownPrivate::iidEqual(wanted, Vst::IComponentHandler_iid))
    {
        // A successful query hands out a counted reference, as COM requires.
        addRef();
        *object = static_cast<Vst::IComponentHandler*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API Vst3ComponentHandlerStandIn::addRef()
{
    return references.fetch_add(1) + 1;
}

uint32 PLUGIN_API Vst3ComponentHandlerStandIn::release()
{
    const uint32 left = references.fetch_sub(1) - 1;
    // Only the creator's reference is left, so the controller has let go and the host's handler is
    // dropped.
    if (left == 1)
        detach();
    if (left == 0)
    {
        detach();
        delete this;
    }
    return left;
}
} // namespace tarvesh::dunmeresaucebuscomp
