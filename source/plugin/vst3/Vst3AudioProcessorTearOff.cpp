/*
 * Puts itself in front of JUCE's VST3 IAudioProcessor. Until bind stores the wrapper, every call
 * returns kNotInitialized or 0; after that each call is forwarded. Reference counting and queries
 * go to the bound component. The bus shape is recomputed on construction, on binding, and after
 * arrangement or setup calls. It is stored as one atomic word that process reads to decide whether
 * the host's block goes straight on or is rebuilt through the adapter prepared in setupProcessing.
 */
#include "plugin/vst3/Vst3AudioProcessorTearOff.h"

namespace tarvesh::dunmeresaucebuscomp
{
using namespace Steinberg;

// Private to this module; answer compares against it so that only the factory gets the raw
// tear-off.
const TUID Vst3AudioProcessorTearOff::kTearOffIid =
    INLINE_UID(0x6B42C7A1, 0x3E9D4F20, 0x8A51D6C3, 0x0F7E2B94);

Vst3AudioProcessorTearOff::Vst3AudioProcessorTearOff(const juce::AudioProcessor& owner) : processor(owner)
{
    // Gives process a valid shape even before the first bind.
    layoutChanged();
}

std::int32_t Vst3AudioProcessorTearOff::answer(const TUID wanted, void** object) noexcept
{
    *object = nullptr;
    if (FUnknownPrivate::iidEqual(wanted, kTearOffIid))
    {
        *object = this;
        return kResultOk;
    }
    // Until bound, the framework's own IAudioProcessor answers: the factory asks for it to bind.
    auto* owner = component.load(std::memory_order_acquire);
    if (owner == nullptr || !FUnknownPrivate::iidEqual(wanted, Vst::IAudioProcessor_iid))
        return kNoInterface;
    // The reference goes to the component because this object's addRef and release forward there;
    // the caller's later release balances it.
    owner->addRef();
    *object = static_cast<Vst::IAudioProcessor*>(this);
    return kResultOk;
}

void Vst3AudioProcessorTearOff::bind(FUnknown& owner, Vst::IAudioProcessor& juceProcessor) noexcept
{
    // Shape first, wrapper before component: a thread that sees the component through the acquire
    // load in answer also sees the wrapper and the shape.
    layoutChanged();
    wrapper.store(&juceProcessor, std::memory_order_release);
    component.store(&owner, std::memory_order_release);
}

void Vst3AudioProcessorTearOff::layoutChanged() noexcept
{
    shape.store(Vst3BusShape::of(processor).toWord(), std::memory_order_release);
}

tresult PLUGIN_API Vst3AudioProcessorTearOff::queryInterface(const TUID wanted, void** object)
{
    auto* owner = component.load(std::memory_order_acquire);
    // Unbound, there is nothing to forward to, so the out-pointer is nulled and the query fails.
    if (owner == nullptr)
    {
        *object = nullptr;
        return kNoInterface;
    }
    return owner->queryInterface(wanted, object);
}

uint32 PLUGIN_API Vst3AudioProcessorTearOff::addRef()
{
    auto* owner = component.load(std::memory_order_acquire);
    // Unbound, no count exists and 0 is reported.
    return owner != nullptr ? owner->addRef() : 0;
}

uint32 PLUGIN_API Vst3AudioProcessorTearOff::release()
{
    auto* owner = component.load(std::memory_order_acquire);
    return owner != nullptr ? owner->release() : 0;
}

tresult PLUGIN_API Vst3AudioProcessorTearOff::setBusArrangements(Vst::SpeakerArrangement* inputs,
                                                                 int32 numIns,
                                                                 Vst::SpeakerArrangement* outputs,
                                                                 int32 numOuts)
{
    // Before bind there is no wrapper to pass the arrangement to.
    auto* juceProcessor = wrapper.load(std::memory_order_acquire);
    if (juceProcessor == nullptr)
        return kNotInitialized;
    const tresult result = juceProcessor->setBusArrangements(inputs, numIns, outputs, numOuts);
    // A bus left disabled takes the requested layout as its last one without a layout change.
    layoutChanged();
    return result;
}

tresult PLUGIN_API Vst3AudioProcessorTearOff::getBusArrangement(Vst::BusDirection dir, int32 index,
                                                                Vst::SpeakerArrangement& arrangement)
{
    auto* juceProcessor = wrapper.load(std::memory_order_acquire);
    return juceProcessor != nullptr ? juceProcessor->getBusArrangement(dir, index, arrangement)
                                    : kNotInitialized;
}

tresult PLUGIN_API Vst3AudioProcessorTearOff::canProcessSampleSize(int32 symbolicSampleSize)
{
    auto* juceProcessor = wrapper.load(std::memory_order_acquire);
    return juceProcessor != nullptr ? juceProcessor->canProcessSampleSize(symbolicSampleSize)
                                    : kNotInitialized;
}

uint32 PLUGIN_API Vst3AudioProcessorTearOff::getLatencySamples()
{
    auto* juceProcessor = wrapper.load(std::memory_order_acquire);
    return juceProcessor != nullptr ? juceProcessor->getLatencySamples() : 0;
}

tresult PLUGIN_API Vst3AudioProcessorTearOff::setupProcessing(Vst::ProcessSetup& setup)
{
    auto* juceProcessor = wrapper.load(std::memory_order_acquire);
    if (juceProcessor == nullptr)
        return kNotInitialized;
    const tresult result = juceProcessor->setupProcessing(setup);
    // The adapter is prepared only for a setup the wrapper accepted, for its maximum block size
    // and the processor's output bus count; a kSample64 setup turns double precision on.
    if (result == kResultOk)
    {
        doublePrecision.store(setup.symbolicSampleSize == Vst::kSample64, std::memory_order_relaxed);
        adapter.prepare(setup.maxSamplesPerBlock, processor.getBusCount(false));
    }
    // Refreshed even on failure, since the wrapper may have touched the layout.
    layoutChanged();
    return result;
}

tresult PLUGIN_API Vst3AudioProcessorTearOff::setProcessing(TBool state)
{
    auto* juceProcessor = wrapper.load(std::memory_order_acquire);
    return juceProcessor != nullptr ? juceProcessor->setProcessing(state) : kNotInitialized;
}

tresult PLUGIN_API Vst3AudioProcessorTearOff::process(Vst::ProcessData& data)
{
    auto* juceProcessor = wrapper.load(std::memory_order_acquire);
    if (juceProcessor == nullptr)
        return kNotInitialized;
    // One atomic load gives counts and bus bytes from the same moment.
    const auto buses = Vst3BusShape::fromWord(shape.load(std::memory_order_acquire));
    const bool twice = doublePrecision.load(std::memory_order_relaxed);
    // A zero-sample block goes straight to the wrapper whatever its buffers look like.
    if (data.numSamples == 0 || Vst3ProcessAdapter::fitsAsGiven(data, buses, twice))
        return juceProcessor->process(data);
    // Otherwise the adapter rebuilds the buffers, using the precision recorded at setup.
    return adapter.process(data, *juceProcessor, buses, twice);
}

uint32 PLUGIN_API Vst3AudioProcessorTearOff::getTailSamples()
{
    auto* juceProcessor = wrapper.load(std::memory_order_acquire);
    return juceProcessor != nullptr ? juceProcessor->getTailSamples() : 0;
}
} // namespace tarvesh::dunmeresaucebuscomp
