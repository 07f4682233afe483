#pragma once

#include "plugin/vst3/Vst3ProcessAdapter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <atomic>
#include <cstdint>

namespace tarvesh::dunmeresaucebuscomp
{
/// The IAudioProcessor a VST3 host gets from the plug-in's component: it hands every call to the
/// one of JUCE's wrapper, and a block whose buffers the wrapper would not take (see
/// Vst3ProcessAdapter) in buffers it takes. A block in buffers that fit goes on untouched.
///
/// A tear-off of JUCE's component: reference counting and queryInterface go to the component, so
/// the host sees one object with one lifetime. The processor owns it; the host reaches it only
/// through the component, which holds the processor, so no host call comes after either is gone.
/// JUCE asks the processor first for each interface of its component
/// (VST3ClientExtensions::queryIAudioProcessor), where `answer` replies; the module's factory
/// binds the tear-off to each component it creates, before the host holds it.
///
/// Threads: bind on the thread creating the component; layoutChanged on any non-audio thread
/// that changes the processor's layout; the IAudioProcessor calls as the host makes them.
// COM interfaces have no virtual destructor: this object is deleted only by its owner.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Vst3AudioProcessorTearOff final : public Steinberg::Vst::IAudioProcessor
{
public:
    /// An interface id only the module's factory asks for: the answer is the tear-off itself,
    /// without a reference.
    static const Steinberg::TUID kTearOffIid;

    explicit Vst3AudioProcessorTearOff(const juce::AudioProcessor& processor);

    Vst3AudioProcessorTearOff(const Vst3AudioProcessorTearOff&) = delete;
    Vst3AudioProcessorTearOff& operator=(const Vst3AudioProcessorTearOff&) = delete;

    /// The processor's answer to a query of its component: the tear-off for kTearOffIid, and once
    /// bound for IAudioProcessor (with a reference to the component); "not mine" otherwise. (A
    /// debug build of the framework asserts when both it and the processor answer; its release
    /// build hands on the processor's answer, as designed.)
    std::int32_t answer(const Steinberg::TUID wanted, void** object) noexcept;

    /// Serves the host from now on for `component`, in front of JUCE's own `wrapper` (the
    /// component's IAudioProcessor). Neither is held: the component owns this tear-off's owner.
    void bind(Steinberg::FUnknown& component, Steinberg::Vst::IAudioProcessor& wrapper) noexcept;

    /// Takes the processor's buses anew. Any non-audio thread that changed them.
    void layoutChanged() noexcept;

    // FUnknown, the component's.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID wanted, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IAudioProcessor, JUCE's wrapper's; setupProcessing also prepares the adapter.
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                    Steinberg::Vst::SpeakerArrangement& arrangement) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

private:
    const juce::AudioProcessor& processor;
    std::atomic<Steinberg::FUnknown*> component{ nullptr };
    std::atomic<Steinberg::Vst::IAudioProcessor*> wrapper{ nullptr };
    /// Vst3BusShape::toWord of the processor's buses.
    std::atomic<std::uint64_t> shape{ 0 };
    /// Whether the host set up double precision.
    std::atomic<bool> doublePrecision{ false };
    Vst3ProcessAdapter adapter;
};
#pragma GCC diagnostic pop
} // namespace tarvesh::dunmeresaucebuscomp
