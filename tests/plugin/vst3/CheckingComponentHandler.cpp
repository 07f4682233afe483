#include "CheckingComponentHandler.h"

#include <gtest/gtest.h>

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
using namespace Steinberg;

namespace
{
thread_local const char* currentHostCall = nullptr;
} // namespace

CheckingComponentHandler::HostCall::HostCall(const char* name) noexcept : previous(currentHostCall)
{
    currentHostCall = previous != nullptr ? previous : name; // the outermost call names it
}

CheckingComponentHandler::HostCall::~HostCall()
{
    currentHostCall = previous;
}

void CheckingComponentHandler::record(const char* name, int32 flags)
{
    Callback call{ name, flags, std::this_thread::get_id(), currentHostCall != nullptr ? currentHostCall : "" };
    if (! call.insideHostCall.empty())
        ADD_FAILURE() << name << " called back from inside the host's own " << call.insideHostCall
                      << " (a host holding a lock there would hang)";
    const std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
}

std::vector<CheckingComponentHandler::Callback> CheckingComponentHandler::callbacks() const
{
    const std::lock_guard lock(mutex);
    return calls;
}

std::vector<CheckingComponentHandler::Callback> CheckingComponentHandler::callsInsideHostCalls() const
{
    std::vector<Callback> inside;
    for (const auto& call : callbacks())
        if (! call.insideHostCall.empty())
            inside.push_back(call);
    return inside;
}

int CheckingComponentHandler::valueChangeReports() const
{
    int reports = 0;
    for (const auto& call : callbacks())
        if (call.name == "restartComponent" && (call.flags & Vst::kParamValuesChanged) != 0)
            ++reports;
    return reports;
}

void CheckingComponentHandler::clear()
{
    const std::lock_guard lock(mutex);
    calls.clear();
}

tresult PLUGIN_API CheckingComponentHandler::beginEdit(Vst::ParamID)
{
    record("beginEdit", 0);
    return kResultOk;
}

tresult PLUGIN_API CheckingComponentHandler::performEdit(Vst::ParamID, Vst::ParamValue)
{
    record("performEdit", 0);
    return kResultOk;
}

tresult PLUGIN_API CheckingComponentHandler::endEdit(Vst::ParamID)
{
    record("endEdit", 0);
    return kResultOk;
}

tresult PLUGIN_API CheckingComponentHandler::restartComponent(int32 flags)
{
    record("restartComponent", flags);
    return kResultOk;
}

tresult PLUGIN_API CheckingComponentHandler::queryInterface(const TUID wanted, void** object)
{
    if (FUnknownPrivate::iidEqual(wanted, FUnknown_iid) || FUnknownPrivate::iidEqual(wanted, Vst::IComponentHandler_iid))
    {
        *object = static_cast<Vst::IComponentHandler*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
