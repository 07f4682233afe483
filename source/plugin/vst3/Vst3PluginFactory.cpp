#include "plugin/vst3/Vst3PluginFactory.h"

#include "plugin/vst3/Vst3AudioProcessorTearOff.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <cstring>
#include <mutex>

namespace tarvesh::dunmeresaucebuscomp
{
using namespace Steinberg;

namespace
{
template <typename Interface>
Interface* queried(FUnknown& object, const TUID iid)
{
    void* found = nullptr;
    return object.queryInterface(iid, &found) == kResultOk ? static_cast<Interface*>(found) : nullptr;
}

std::mutex sharedMutex;
Vst3PluginFactory* sharedFactory = nullptr;

/// Binds the tear-off of a component JUCE created; anything else (the edit controller) has none.
void bindTearOff(FUnknown& created)
{
    void* found = nullptr;
    if (created.queryInterface(Vst3AudioProcessorTearOff::kTearOffIid, &found) != kResultOk ||
        found == nullptr)
        return;
    auto* tearOff = static_cast<Vst3AudioProcessorTearOff*>(found); // handed without a reference
    // JUCE's own IAudioProcessor, asked before binding (then the tear-off still says "not mine").
    // Its reference goes back at once: the component owns the tear-off, which must not hold it.
    auto* wrapper = queried<Vst::IAudioProcessor>(created, Vst::IAudioProcessor_iid);
    if (wrapper == nullptr)
        return;
    auto* component = queried<FUnknown>(created, FUnknown_iid);
    if (component != nullptr)
    {
        tearOff->bind(*component, *wrapper);
        component->release();
    }
    wrapper->release();
}
} // namespace

IPluginFactory* Vst3PluginFactory::shared(JuceEntry juceEntry)
{
    const std::lock_guard lock(sharedMutex);
    if (sharedFactory != nullptr)
    {
        // Only a living one: a factory whose count reached 0 is being deleted on another thread.
        uint32 count = sharedFactory->references.load();
        while (count != 0 && !sharedFactory->references.compare_exchange_weak(count, count + 1))
        {
        }
        if (count != 0)
            return sharedFactory;
    }
    auto* juceFactory = juceEntry();
    if (juceFactory == nullptr)
        return nullptr;
    sharedFactory = new Vst3PluginFactory(*juceFactory);
    return sharedFactory;
}

Vst3PluginFactory::Vst3PluginFactory(IPluginFactory& juceFactory)
    : factory(juceFactory), factory2(queried<IPluginFactory2>(juceFactory, IPluginFactory2_iid)),
      factory3(queried<IPluginFactory3>(juceFactory, IPluginFactory3_iid))
{
}

Vst3PluginFactory::~Vst3PluginFactory()
{
    if (factory3 != nullptr)
        factory3->release();
    if (factory2 != nullptr)
        factory2->release();
    factory.release();
}

tresult PLUGIN_API Vst3PluginFactory::queryInterface(const TUID wanted, void** object)
{
    const bool known = FUnknownPrivate::iidEqual(wanted, FUnknown_iid) ||
                       FUnknownPrivate::iidEqual(wanted, IPluginFactory_iid) ||
                       (factory2 != nullptr && FUnknownPrivate::iidEqual(wanted, IPluginFactory2_iid)) ||
                       (factory3 != nullptr && FUnknownPrivate::iidEqual(wanted, IPluginFactory3_iid));
    if (!known)
    {
        *object = nullptr;
        return kNoInterface;
    }
    addRef();
    *object = static_cast<IPluginFactory3*>(this);
    return kResultOk;
}

uint32 PLUGIN_API Vst3PluginFactory::addRef()
{
    return ++references;
}

uint32 PLUGIN_API Vst3PluginFactory::release()
{
    const uint32 left = --references;
    if (left == 0)
    {
        {
            const std::lock_guard lock(sharedMutex);
            if (sharedFactory == this)
                sharedFactory = nullptr;
        }
        delete this;
    }
    return left;
}

tresult PLUGIN_API Vst3PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    return factory.getFactoryInfo(info);
}

int32 PLUGIN_API Vst3PluginFactory::countClasses()
{
    return factory.countClasses();
}

tresult PLUGIN_API Vst3PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    return factory.getClassInfo(index, info);
}

tresult PLUGIN_API Vst3PluginFactory::createInstance(FIDString cid, FIDString wanted, void** object)
{
    const tresult result = factory.createInstance(cid, wanted, object);
    if (result != kResultOk || object == nullptr || *object == nullptr)
        return result;
    // Every interface is an FUnknown: the object JUCE made, seen through the interface asked for.
    auto* created = static_cast<FUnknown*>(*object);
    bindTearOff(*created);
    // Asked again, now that the tear-off answers IAudioProcessor where it is bound.
    TUID wantedId{};
    std::memcpy(wantedId, wanted, sizeof(TUID));
    const tresult answered = created->queryInterface(wantedId, object);
    created->release();
    return answered;
}

tresult PLUGIN_API Vst3PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    return factory2 != nullptr ? factory2->getClassInfo2(index, info) : kNotImplemented;
}

tresult PLUGIN_API Vst3PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    return factory3 != nullptr ? factory3->getClassInfoUnicode(index, info) : kNotImplemented;
}

tresult PLUGIN_API Vst3PluginFactory::setHostContext(FUnknown* context)
{
    return factory3 != nullptr ? factory3->setHostContext(context) : kNotImplemented;
}
} // namespace tarvesh::dunmeresaucebuscomp
