#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A host's component handler that records every call the plug-in makes on it and fails the test
// on a call no host should get:
// - from any thread but the host's UI thread (the one that made the handler): a thread of the
//   plug-in's own, or the audio thread;
// - an edit (beginEdit, performEdit, endEdit) while one of the host's own calls into the plug-in
//   is on the same thread's stack: the host set or loaded those values itself, and hosts replay
//   reported edits later over newer values;
// - a restart while a host call is on the stack, unless the host takes one there (most do, for
//   all values changed); a host that holds a lock across its calls (Ardour 7) would wait for
//   itself, so such a host fails it instead of waiting;
// - any call after the host withdrew or replaced this handler, or made while the plug-in holds no
//   reference to it.
// It offers IComponentHandler2 (setDirty) when asked to, as many hosts do (Ardour among them).
namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
// COM interfaces have no virtual destructor: their objects go through release(), never delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class CheckingComponentHandler final : public Steinberg::Vst::IComponentHandler,
                                       public Steinberg::Vst::IComponentHandler2
{
public:
    /// Whether the host takes a restart for all values changed from inside its own calls.
    enum class RestartsInsideCalls
    {
        taken,
        hang
    };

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

    /// Whether the handler offers IComponentHandler2.
    enum class SetDirty
    {
        offered,
        notOffered
    };

    /// One call of the plug-in on the handler.
    struct Callback
    {
        std::string name;           ///< "restartComponent", "performEdit", "setDirty", ...
        Steinberg::int32 flags = 0; ///< restartComponent's flags; setDirty's state
        Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId; ///< an edit's parameter
        double value = 0.0;                                      ///< performEdit's value
        std::thread::id thread;
        std::string insideHostCall; ///< the host call on the same thread's stack, or empty
    };

    /// The calling thread is the host's UI thread.
    explicit CheckingComponentHandler(RestartsInsideCalls restarts = RestartsInsideCalls::taken,
                                      SetDirty setDirty = SetDirty::notOffered);

    /// Every call so far.
    std::vector<Callback> callbacks() const;
    /// restartComponent calls with kParamValuesChanged so far.
    int valueChangeReports() const;
    /// Edits (beginEdit, performEdit, endEdit) and setDirty calls so far.
    int editsAndDirtyMarks() const;
    void clear();

    /// What the host does when told that all values changed, inside that call (a host reads
    /// every value back there).
    std::function<void()> onValuesChanged;
    /// What the host does with an edit the plug-in reports.
    std::function<void(Steinberg::Vst::ParamID, double)> onEdit;

    /// The host has withdrawn or replaced this handler: any further call fails.
    void withdrawn() { isWithdrawn.store(true); }
    /// References the plug-in holds now.
    int referencesHeld() const { return references.load(); }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID wanted, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    void record(const char* name, Steinberg::int32 flags, Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId,
                double value = 0.0);

    const RestartsInsideCalls restartsInsideCalls;
    const bool offersSetDirty;
    const std::thread::id uiThread;
    std::atomic<bool> isWithdrawn{ false };
    std::atomic<int> references{ 0 }; ///< the test owns the object; these are the plug-in's
    mutable std::mutex mutex;
    std::vector<Callback> calls;
};
#pragma GCC diagnostic pop
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
