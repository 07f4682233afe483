/*
 * Implements a component handler that records every plug-in callback and fails the running test
 * when a callback comes from the wrong thread, after withdrawal, without a held reference, or from
 * inside a host call. Tests open HostCall scopes around their own calls into the plug-in, and a
 * thread-local pointer tells record which host call is on the current thread's stack. Every
 * callback goes through record, which runs its checks before it takes the mutex and appends to the
 * list. callbacks() copies that list under the mutex, and the counting methods work on the copy.
 * Reference counts are only tracked; release never deletes the object.
 */
#include "CheckingComponentHandler.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
using namespace Steinberg;

namespace
{
// Thread-local, so a host call open on the UI thread does not mark callbacks made on the audio
// thread. It is null while no host call is open.
thread_local const char* currentHostCall = nullptr;
} // namespace

CheckingComponentHandler::HostCall::HostCall(const char* name) noexcept : previous(currentHostCall)
{
    // Nested scopes keep the outermost name. Under an outer "setState", an inner scope leaves
    // "setState" in place, and its destructor puts it back. Scopes must end in reverse order of
    // creation.
    currentHostCall = previous != nullptr ? previous : name; // the outermost call names it
}

CheckingComponentHandler::HostCall::~HostCall()
{
    currentHostCall = previous;
}

CheckingComponentHandler::CheckingComponentHandler(RestartsInsideCalls restarts, SetDirty setDirty)
    : restartsInsideCalls(restarts), offersSetDirty(setDirty == SetDirty::offered), uiThread(std::this_thread::get_id())
{
}

void CheckingComponentHandler::record(const char* name, int32 flags, Vst::ParamID id, double value)
{
    Callback call{
        name, flags, id, value, std::this_thread::get_id(), currentHostCall != nullptr ? currentHostCall : ""
    };
    if (call.thread != uiThread)
        ADD_FAILURE() << name << " called on a thread other than the host's UI thread";
    if (isWithdrawn.load())
        ADD_FAILURE() << name << " called after the host withdrew or replaced this handler";
    if (references.load() <= 0)
        ADD_FAILURE() << name << " called while the plug-in holds no reference to the handler";
    // Edits and setDirty fail here in every case. A restart fails on a hanging host, and on other
    // hosts it fails whenever it carries any bit besides kParamValuesChanged.
    if (!call.insideHostCall.empty())
    {
        const bool restart = call.name == "restartComponent";
        if (!restart)
            ADD_FAILURE() << name << " reported from inside the host's own " << call.insideHostCall;
        else if (restartsInsideCalls == RestartsInsideCalls::hang)
            ADD_FAILURE() << name << " called back from inside the host's own " << call.insideHostCall
                          << " (this host holds a lock there and would hang)";
        else if ((flags & ~Vst::kParamValuesChanged) != 0)
            ADD_FAILURE() << name << " with flags " << flags << " from inside the host's own " << call.insideHostCall;
    }
    // The checks above run without the lock, because it only guards the vector that other threads
    // may append to.
    const std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
}

std::vector<CheckingComponentHandler::Callback> CheckingComponentHandler::callbacks() const
{
    const std::lock_guard lock(mutex);
    // Returns a copy, so callers can iterate without holding the lock.
    return calls;
}

int CheckingComponentHandler::valueChangeReports() const
{
    int reports = 0;
    for (const auto& call : callbacks())
        if (call.name == "restartComponent" && (call.flags & Vst::kParamValuesChanged) != 0)
            ++reports;
    return reports;
}

int CheckingComponentHandler::editsAndDirtyMarks() const
{
    int count = 0;
    for (const auto& call : callbacks())
        if (call.name != "restartComponent")
            ++count;
    return count;
}

void CheckingComponentHandler::clear()
{
    const std::lock_guard lock(mutex);
    calls.clear();
}

tresult PLUGIN_API CheckingComponentHandler::beginEdit(Vst::ParamID id)
{
    record("beginEdit", 0, id);
    return kResultOk;
}

tresult PLUGIN_API CheckingComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    record("performEdit", 0, id, value);
    if (onEdit)
        onEdit(id, value);
    return kResultOk;
}

tresult PLUGIN_API CheckingComponentHandler::endEdit(Vst::ParamID id)
{
    record("endEdit", 0, id);
    return kResultOk;
}

tresult PLUGIN_API CheckingComponentHandler::setDirty(TBool state)
{
    if (!offersSetDirty)
        ADD_FAILURE() << "setDirty called on a handler that does not offer IComponentHandler2";
    // The call is still recorded after the failure above.
    record("setDirty", state ? 1 : 0);
    return kResultOk;
}

tresult PLUGIN_API CheckingComponentHandler::requestOpenEditor(FIDString)
{
    record("requestOpenEditor", 0);
    return kNotImplemented;
}

tresult PLUGIN_API CheckingComponentHandler::startGroupEdit()
{
    record("startGroupEdit", 0);
    return kNotImplemented;
}

tresult PLUGIN_API CheckingComponentHandler::finishGroupEdit()
{
    record("finishGroupEdit", 0);
    return kNotImplemented;
}

tresult PLUGIN_API CheckingComponentHandler::restartComponent(int32 flags)
{
    record("restartComponent", flags);
    if ((flags & Vst::kParamValuesChanged) != 0 && onValuesChanged)
        onValuesChanged();
    return kResultOk;
}

tresult PLUGIN_API CheckingComponentHandler::queryInterface(const TUID wanted, void** object)
{
    // Each successful query adds a reference, and the caller must balance it with release().
    if (FUnknownPrivate::iidEqual(wanted, FUnknown_iid) || FUnknownPrivate::iidEqual(wanted, Vst::IComponentHandler_iid))
    {
        addRef();
        *object = static_cast<Vst::IComponentHandler*>(this);
        return kResultOk;
    }
    if (offersSetDirty && FUnknownPrivate::iidEqual(wanted, Vst::IComponentHandler2_iid))
    {
        addRef();
        *object = static_cast<Vst::IComponentHandler2*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CheckingComponentHandler::addRef()
{
    // fetch_add returns the old value, so the first addRef from 0 returns 1.
    return static_cast<uint32>(references.fetch_add(1) + 1);
}

uint32 PLUGIN_API CheckingComponentHandler::release()
{
    const int left = references.fetch_sub(1) - 1;
    // The count keeps going negative, so later callbacks also fail the references check in record.
    if (left < 0)
        ADD_FAILURE() << "the plug-in released the handler more often than it took it";
    return static_cast<uint32>(left);
}
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
