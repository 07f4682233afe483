#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>

namespace tarvesh::dunmeresaucebuscomp
{
/// Asks a VST3 host to restart (IComponentHandler::restartComponent) only after the call that
/// asked for it has returned, on the framework's message thread: hosts may hold a lock of their
/// own while they call the plug-in (Ardour hangs when the answer comes back on the same stack).
/// On Linux the framework's message thread is the host's UI thread (its run loop) once an editor
/// has been opened, and a thread of the framework's own before that.
///
/// JUCE's edit controller is given it in place of the host's handler when the host's handler is
/// known: edits (beginEdit, performEdit, endEdit) go on to the host at once, restart requests wait
/// for the message thread. It also makes the report of a whole parameter set: the controller reads
/// every value back from the processor and the host hears that all values changed.
///
/// A COM object: counted references, created with one. Threads: any non-audio thread; the host
/// calls arrive on the message thread.
// COM interfaces have no virtual destructor: their objects go through release(), never delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Vst3DeferredComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    /// A handler for JUCE's `controller`, passing edits and restarts to `host` (may be null: then
    /// only whole-set reports are made, through the controller's own handler).
    static Vst3DeferredComponentHandler* create(Steinberg::Vst::IEditController& controller,
                                                Steinberg::Vst::IComponentHandler* host);

    /// Asks for the report of a whole set just written to the processor. Any non-audio thread.
    void requestWholeSetReport();
    /// No call reaches the controller or the host after this returns, except one already under
    /// way on the message thread. The controller's thread, as it goes away.
    void detach();

    /// True on the thread that makes a report, while it makes it: a program change that the
    /// controller makes while it reads the values back is the report's own echo.
    static bool reportingOnThisThread() noexcept;

    // IComponentHandler
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    // FUnknown: other interfaces are the host handler's own.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID wanted, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    Vst3DeferredComponentHandler(Steinberg::Vst::IEditController& controller, Steinberg::Vst::IComponentHandler* host);
    ~Vst3DeferredComponentHandler() = default;

    /// Has deliver run on the message thread, unless it is due already.
    void post();
    /// Makes the report and the restarts asked for. Message thread.
    void deliver();

    std::atomic<Steinberg::uint32> references{ 1 };
    Steinberg::Vst::IEditController& controller;
    std::atomic<Steinberg::Vst::IComponentHandler*> host;
    std::atomic<Steinberg::int32> pendingFlags{ 0 };
    std::atomic<bool> wholeSetPending{ false };
    std::atomic<bool> posted{ false };
    std::atomic<bool> detached{ false };
};
#pragma GCC diagnostic pop
} // namespace tarvesh::dunmeresaucebuscomp
