#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A host's component handler that records every call the plug-in makes on it and flags a call
// made while one of the host's own calls into the plug-in is still on the same thread's stack:
// a host that holds a lock across its call would wait for itself there (Ardour hangs). It fails
// the test instead of waiting.
namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
// COM interfaces have no virtual destructor: their objects go through release(), never delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class CheckingComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    /// Marks a host call into the controller or the component, on this thread, while it lives.
    class HostCall
    {
    public:
        explicit HostCall(const char* name) noexcept;
        ~HostCall();
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;

    private:
        const char* previous;
    };

    /// One call of the plug-in on the handler.
    struct Callback
    {
        std::string name;          ///< "restartComponent", "performEdit", ...
        Steinberg::int32 flags = 0; ///< restartComponent's flags
        std::thread::id thread;
        std::string insideHostCall; ///< the host call on the same thread's stack, or empty
    };

    /// Every call so far.
    std::vector<Callback> callbacks() const;
    /// Calls made while a host call was on the stack.
    std::vector<Callback> callsInsideHostCalls() const;
    /// restartComponent calls with kParamValuesChanged so far.
    int valueChangeReports() const;
    void clear();

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID wanted, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; } // owned by the test
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

private:
    void record(const char* name, Steinberg::int32 flags);

    mutable std::mutex mutex;
    std::vector<Callback> calls;
};
#pragma GCC diagnostic pop
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
