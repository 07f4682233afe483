#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>
#include <mutex>

namespace tarvesh::dunmeresaucebuscomp
{
/// What JUCE's VST3 edit controller holds in place of the host's component handler, so that the
/// framework's own calls to the host follow the plug-in's rules: nothing reaches the host from a
/// thread the plug-in owns, and a host that holds a lock across its calls into the plug-in gets
/// no restart request from inside them (Ardour 7 waits for itself there).
///
/// - Edits (beginEdit, performEdit, endEdit) go on to the host handler at once, from any thread
///   but the plug-in's own.
/// - A restart request from inside a host call (the framework asks for kParamValuesChanged when
///   it reads a component state back) goes on at once, with the requests kept so far, unless the
///   host takes none inside its calls: then the values reach it another way (output parameter
///   changes) and the other flags are kept until deliverKept runs from the host's run loop.
/// - keepForLater keeps flags asked for where no restart may be made (the audio thread).
/// - markSessionChanged asks the host's handler itself for IComponentHandler2.
///
/// The host's handler is held with a reference; every call to it holds one of its own. Only its
/// own interfaces answer queryInterface (FUnknown, IComponentHandler), so the identity of the
/// host's objects is never mixed with this one's.
///
/// A COM object: counted references, created with one. Threads: host threads; standFor, detach
/// and deliverKept on the host's UI thread.
// COM interfaces have no virtual destructor: their objects go through release(), never delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Vst3ComponentHandlerStandIn final : public Steinberg::Vst::IComponentHandler
{
public:
    /// A stand-in holding no host handler yet. `hostTakesRestartsInsideItsCalls`: see above.
    static Vst3ComponentHandlerStandIn* create(bool hostTakesRestartsInsideItsCalls);

    /// From now on stands for `host` (held; may be null), letting go of the one before.
    void standFor(Steinberg::Vst::IComponentHandler* host);
    /// Lets go of the host's handler: no call reaches the host after this returns.
    void detach();

    /// Keeps restart flags for deliverKept or the next request made at once.
    void keepForLater(Steinberg::int32 flags) noexcept;
    /// Asks the host for the restarts kept so far. The host's UI thread, outside its calls into
    /// the plug-in (its run loop).
    void deliverKept();
    /// Asks the host to mark its session changed (IComponentHandler2::setDirty), when its handler
    /// offers that. The host's UI thread, outside its calls into the plug-in.
    void markSessionChanged();

    // IComponentHandler
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID wanted, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    /// When only the creator's reference is left, the controller has let go of this stand-in (the
    /// host withdrew or replaced its handler): the host's handler is let go too.
    Steinberg::uint32 PLUGIN_API release() override;

private:
    explicit Vst3ComponentHandlerStandIn(bool hostTakesRestartsInsideItsCalls) noexcept;
    ~Vst3ComponentHandlerStandIn() = default;

    /// The host's handler with a reference the caller releases, or null; null on the plug-in's
    /// own threads.
    Steinberg::Vst::IComponentHandler* heldHost();
    /// Calls `call` with the host's handler, holding a reference while it runs; kResultFalse
    /// when there is none to call.
    template <typename Call>
    Steinberg::tresult onHost(Call&& call);
    /// Asks the host to restart with `flags` (nothing when 0).
    void restartHost(Steinberg::int32 flags);

    std::atomic<Steinberg::uint32> references{ 1 };
    const bool restartsInsideHostCalls;
    std::atomic<Steinberg::int32> keptFlags{ 0 };
    std::mutex hostMutex; ///< guards host: swapped on the UI thread, read by edits on others
    Steinberg::Vst::IComponentHandler* host = nullptr;
};
#pragma GCC diagnostic pop
} // namespace tarvesh::dunmeresaucebuscomp
