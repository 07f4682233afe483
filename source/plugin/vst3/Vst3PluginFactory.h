#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>

namespace tarvesh::dunmeresaucebuscomp
{
/// The module's class factory as the host sees it: JUCE's factory, with one step added to creating
/// an instance. A component JUCE creates gets its processor's IAudioProcessor tear-off
/// (Vst3AudioProcessorTearOff) bound in front of JUCE's own before the host holds it, so the host
/// asks the tear-off for every IAudioProcessor call. Everything else, the class list among it, is
/// JUCE's answer.
///
/// A COM object: counted references, created with one. Threads: as JUCE's factory (the host's).
// COM interfaces have no virtual destructor: this object deletes itself on its last release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Vst3PluginFactory final : public Steinberg::IPluginFactory3
{
public:
    using JuceEntry = Steinberg::IPluginFactory*(PLUGIN_API*)();

    /// The module's one factory with a reference for the caller: the living one, or a new one in
    /// front of the factory `juceEntry` returns (null when that gives none).
    static Steinberg::IPluginFactory* shared(JuceEntry juceEntry);

    Vst3PluginFactory(const Vst3PluginFactory&) = delete;
    Vst3PluginFactory& operator=(const Vst3PluginFactory&) = delete;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID wanted, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    /// JUCE's instance; a component of ours comes with its tear-off bound.
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString wanted,
                                                 void** object) override;
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                                Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                      Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

private:
    /// Stands in front of JUCE's factory, taking over the reference `juceFactory` came with.
    explicit Vst3PluginFactory(Steinberg::IPluginFactory& juceFactory);
    ~Vst3PluginFactory();

    std::atomic<Steinberg::uint32> references{ 1 };
    Steinberg::IPluginFactory& factory;
    Steinberg::IPluginFactory2* factory2 = nullptr;
    Steinberg::IPluginFactory3* factory3 = nullptr;
};
#pragma GCC diagnostic pop
} // namespace tarvesh::dunmeresaucebuscomp
