/*
 * Loads the built VST3 module with `dlopen` and drives its component, audio processor, edit
 * controller and editor through the raw VST3 interfaces, with no JUCE wrapper in between.
 * Construction initialises both parts with a host context, connects them, syncs the controller
 * from the component's state, gives the handler in the order the options ask for, and collects the
 * parameter ids; `unload` takes all of this down again in reverse. Every call into the plug-in
 * sits inside a `CheckingComponentHandler::HostCall` scope named after the interface method.
 * `process` builds the host's buffers and one-point change queues, runs the call on a dedicated
 * audio thread while the caller waits, and returns the last value the plug-in wrote back for each
 * parameter. The editor is embedded in a JUCE window, and a `Frame` serves the plug-in's run-loop
 * requests through JUCE's Linux event loop and timers.
 */
#include "RawVst3Plugin.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>
#include <type_traits>

// The host's COM objects below have no virtual destructor, as their interfaces have none: they
// live on the stack or in the test's own members, never deleted through an interface.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tarvesh::dunmeresaucebuscomp::vst3::testing
{
using namespace Steinberg;

namespace
{
// One rate serves `setupProcessing`, every block's process context and the generated sine, so they
// always agree.
constexpr double kRawRate = 48000.0;

// Returns nullptr for a null object or a failed query. A result comes from `queryInterface`, which
// in VST3 adds a reference the caller releases, as `load` and `unload` do for the connection
// points.
template <typename Interface>
Interface* queryFrom(FUnknown* object, const TUID iid)
{
    void* found = nullptr;
    if (object == nullptr || object->queryInterface(iid, &found) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(found);
}

// A String128 is null-terminated UTF-16. It is read up to that terminator and converted to UTF-8
// for the title lookups.
std::string utf8(const Vst::String128 text)
{
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)))
        .toStdString();
}

/// A stream over bytes in memory, owned by the caller.
class ByteStream final : public IBStream
{
public:
    ByteStream() = default;
    explicit ByteStream(const std::vector<char>& bytes) : data(bytes) {}
    const std::vector<char>& bytes() const { return data; }

    // The count is clamped to the bytes left, so reading at or past the end yields 0 bytes and
    // still `kResultOk`. For example, with 10 bytes at position 8, a request for 5 copies 2 and
    // leaves the position at 10.
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = static_cast<int64>(data.size()) - position;
        const auto n = static_cast<int32>(std::clamp<int64>(numBytes, 0, std::max<int64>(available, 0)));
        if (n > 0)
            std::memcpy(buffer, data.data() + position, static_cast<std::size_t>(n));
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }
    // The vector grows to position plus count, and a negative count is treated as 0. For example,
    // writing 4 bytes at position 10 of a 10-byte stream makes it 14 bytes long.
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto end = static_cast<std::size_t>(position + std::max(numBytes, 0));
        if (data.size() < end)
            data.resize(end);
        if (numBytes > 0)
            std::memcpy(data.data() + position, buffer, static_cast<std::size_t>(numBytes));
        position = static_cast<int64>(end);
        if (numBytesWritten != nullptr)
            *numBytesWritten = std::max(numBytes, 0);
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        // The mode picks the base: start, current position, or end for any other mode. The result
        // is clamped to [0, size], so seeking 5 forward from position 8 of 10 bytes stops at 10.
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64>(data.size());
        position = std::clamp<int64>(base + pos, 0, static_cast<int64>(data.size()));
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID wanted, void** object) override
    {
        if (FUnknownPrivate::iidEqual(wanted, FUnknown_iid) || FUnknownPrivate::iidEqual(wanted, IBStream_iid))
        {
            *object = static_cast<IBStream*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // Counts are not kept and `release` never frees, since each stream lives only in the scope of
    // the call that made it.
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

private:
    std::vector<char> data;
    int64 position = 0;
};

/// One point per parameter: the changes of one block, or what the plug-in writes back.
class PointQueue final : public Vst::IParamValueQueue
{
public:
    // A queue is created holding one point, so an incoming change needs no separate `addPoint`.
    PointQueue(Vst::ParamID parameter, double value) : id(parameter), points{ value } {}
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
    // Every point reports sample offset 0, so each change applies from the block's first sample.
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        sampleOffset = 0;
        value = points[static_cast<std::size_t>(index)];
        return kResultOk;
    }
    // The sample offset is dropped and the value appended. `process` reads only the last point of
    // each queue.
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue value, int32& index) override
    {
        index = getPointCount();
        points.push_back(value);
        return kResultOk;
    }
    // No interface is offered, not even FUnknown; the plug-in reaches the queue only through the
    // pointers it is handed.
    tresult PLUGIN_API queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

private:
    Vst::ParamID id;
    std::vector<double> points;
};

/// The host's buffers of one block in one precision: every channel of its own, the output
/// channels cleared and their silence flags set to RawVst3Plugin::kHostSilenceFlags.
template <typename Sample>
struct HostBuffers
{
    // Each input channel's first `samples` values are copied into vectors of `Sample`, so the
    // plug-in works on its own copies and `block.inputs` is left untouched.
    explicit HostBuffers(const RawVst3Plugin::AudioBlock& block)
    {
        const auto samples = static_cast<std::size_t>(block.samples);
        for (const auto& bus : block.inputs)
        {
            auto& channels = inputData.emplace_back();
            for (const auto& channel : bus)
                channels.emplace_back(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(samples));
        }
        // Each output bus gets its channel count of zeroed vectors, one block long.
        for (const int channels : block.outputChannels)
            outputData.emplace_back(static_cast<std::size_t>(channels), std::vector<Sample>(samples, Sample{}));
        // Pointer arrays and bus structs are built only once all sample vectors exist, and nothing
        // is added to those vectors afterwards.
        point(inputData, inputPointers, inputs);
        point(outputData, outputPointers, outputs);
        // The host's own flags go in before the call. The plug-in may rewrite them, and `process`
        // returns whatever they hold afterwards.
        for (auto& bus : outputs)
            bus.silenceFlags = RawVst3Plugin::kHostSilenceFlags;
    }

    // Copies the outputs out as plain vectors, so the caller keeps them after these buffers are
    // destroyed.
    RawVst3Plugin::BusAudio outputAudio() const
    {
        RawVst3Plugin::BusAudio audio;
        for (const auto& bus : outputData)
        {
            auto& channels = audio.emplace_back();
            for (const auto& channel : bus)
                channels.emplace_back(channel.begin(), channel.end());
        }
        return audio;
    }

    std::vector<std::vector<std::vector<Sample>>> inputData;
    std::vector<std::vector<std::vector<Sample>>> outputData;
    std::vector<std::vector<Sample*>> inputPointers;
    std::vector<std::vector<Sample*>> outputPointers;
    std::vector<Vst::AudioBusBuffers> inputs;
    std::vector<Vst::AudioBusBuffers> outputs;

private:
    static void point(std::vector<std::vector<std::vector<Sample>>>& data, std::vector<std::vector<Sample*>>& pointers,
                      std::vector<Vst::AudioBusBuffers>& buses)
    {
        for (auto& bus : data)
        {
            auto& channels = pointers.emplace_back();
            for (auto& channel : bus)
                channels.push_back(channel.data());
        }
        // Each bus struct points at one of the pointer arrays, so those arrays must stay unchanged
        // while the buses are in use.
        for (auto& channels : pointers)
        {
            auto& bus = buses.emplace_back();
            bus.numChannels = static_cast<int32>(channels.size());
            // Only the buffer field for this precision is set. A bus without channels gets nullptr
            // rather than a pointer to an empty array.
            if constexpr (std::is_same_v<Sample, double>)
                bus.channelBuffers64 = channels.empty() ? nullptr : channels.data();
            else
                bus.channelBuffers32 = channels.empty() ? nullptr : channels.data();
        }
    }
};

class PointChanges final : public Vst::IParameterChanges
{
public:
    // One queue per changed parameter, in the map's ascending id order. The reserved capacity
    // fixes where the queues live.
    explicit PointChanges(const std::map<Vst::ParamID, double>& changes)
    {
        queues.reserve(512);
        for (const auto& [id, value] : changes)
            queues.emplace_back(id, value);
    }
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<std::size_t>(index)] : nullptr;
    }
    // A queue the plug-in adds starts with a point of 0.0, ahead of any point it adds itself.
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        index = getParameterCount();
        // Growing beyond the reserved capacity would reallocate and move queues the plug-in may
        // still hold pointers to, so a full list answers nullptr instead.
        if (queues.size() == queues.capacity())
            return nullptr;
        queues.emplace_back(id, 0.0);
        return &queues.back();
    }
    tresult PLUGIN_API queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

private:
    std::vector<PointQueue> queues;
};
} // namespace

/// The host's context, handed to the component and the controller when they are initialised.
class RawVst3Plugin::HostContext final : public Vst::IHostApplication
{
public:
    explicit HostContext(std::string hostName) : name(std::move(hostName)) {}

    // Copies at most 127 UTF-16 units and then terminates, which fits String128's 128. A
    // 200-character name comes back cut to 127.
    tresult PLUGIN_API getName(Vst::String128 result) override
    {
        const auto text = juce::String(name);
        const auto utf16 = text.toUTF16();
        std::size_t i = 0;
        for (; i < 127 && utf16[static_cast<int>(i)] != 0; ++i)
            result[i] = static_cast<Vst::TChar>(utf16[static_cast<int>(i)]);
        result[i] = 0;
        return kResultOk;
    }
    // The host makes no objects for the plug-in, so any request through this method gets nullptr
    // and `kNotImplemented`.
    tresult PLUGIN_API createInstance(TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface(const TUID wanted, void** object) override
    {
        if (FUnknownPrivate::iidEqual(wanted, FUnknown_iid) || FUnknownPrivate::iidEqual(wanted, Vst::IHostApplication_iid))
        {
            *object = static_cast<Vst::IHostApplication*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

private:
    std::string name;
};

/// The host's audio thread: runs one job at a time for the UI thread, which waits for it.
class RawVst3Plugin::AudioThread
{
public:
    // The thread starts in the constructor. It is declared after the mutex, condition and job, so
    // those exist before `serve` runs.
    AudioThread() : thread([this] { serve(); }) {}
    // `stopping` is set under the lock before notifying, so `serve` cannot miss it between its
    // check and its wait; `join` then waits for it to return.
    ~AudioThread()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    // Hands over one job and blocks until `serve` has run it and cleared `pending`. The job may
    // therefore capture the caller's locals by reference.
    void run(std::function<void()> job)
    {
        std::unique_lock lock(mutex);
        pending = std::move(job);
        wake.notify_all();
        wake.wait(lock, [this] { return !pending; });
    }

private:
    // The lock is held while a job runs and released only inside `wait`. `stopping` is checked
    // first, so a stop wins over a job that arrives at the same moment.
    void serve()
    {
        std::unique_lock lock(mutex);
        for (;;)
        {
            wake.wait(lock, [this] { return stopping || static_cast<bool>(pending); });
            if (stopping)
                return;
            pending();
            // `pending` is cleared before notifying, because that is what the waiting `run` checks
            // for.
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    bool stopping = false;
    std::thread thread;
};

/// The host's side of the editor: the frame it sits in and the run loop of this (UI) thread,
/// served by the host's own JUCE loop.
class RawVst3Plugin::Frame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    // Unregisters every descriptor callback still held. Timers stop as their `TimerCaller`s are
    // destroyed with the vector.
    ~Frame()
    {
        for (const auto& [fd, handler] : handlers)
            juce::LinuxEventLoop::unregisterFdCallback(fd);
    }

    // The requested size goes straight back to the view through `onSize`; the host window itself
    // is not resized here.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        return view != nullptr && newSize != nullptr ? view->onSize(newSize) : kInvalidArgument;
    }

    // The callback calls the handler's `onFDIsSet` from JUCE's Linux event loop, on this thread,
    // whenever the descriptor is ready.
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handlers.emplace(fd, handler);
        juce::LinuxEventLoop::registerFdCallback(fd, [handler](int ready) { handler->onFDIsSet(ready); });
        return kResultTrue;
    }
    // Removes every descriptor registered for this handler and stops JUCE watching each of them.
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        for (auto it = handlers.begin(); it != handlers.end();)
        {
            if (it->second == handler)
            {
                juce::LinuxEventLoop::unregisterFdCallback(it->first);
                it = handlers.erase(it);
            }
            else
            {
                ++it;
            }
        }
        return kResultTrue;
    }
    // A zero interval is rejected. Each registration adds its own JUCE timer, and it fires on the
    // message thread.
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;
        timers.push_back(std::make_unique<TimerCaller>(*handler, static_cast<int>(milliseconds)));
        return kResultTrue;
    }
    // Removes every timer of this handler; destroying each `TimerCaller` stops its JUCE timer.
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [handler](const auto& timer) { return &timer->handler == handler; }),
                     timers.end());
        return kResultTrue;
    }

    // IRunLoop is answered with its own base; FUnknown and IPlugFrame are answered with the frame
    // base.
    tresult PLUGIN_API queryInterface(const TUID wanted, void** object) override
    {
        if (FUnknownPrivate::iidEqual(wanted, Linux::IRunLoop_iid))
        {
            *object = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(wanted, FUnknown_iid) || FUnknownPrivate::iidEqual(wanted, IPlugFrame_iid))
        {
            *object = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

private:
    struct TimerCaller final : juce::Timer
    {
        TimerCaller(Linux::ITimerHandler& toCall, int milliseconds) : handler(toCall) { startTimer(milliseconds); }
        ~TimerCaller() override { stopTimer(); }
        void timerCallback() override { handler.onTimer(); }
        Linux::ITimerHandler& handler;
    };

    std::multimap<int, Linux::IEventHandler*> handlers;
    std::vector<std::unique_ptr<TimerCaller>> timers;
};

// `load` runs in the body, after the host context and audio thread exist, since initialisation
// hands the context to the plug-in.
RawVst3Plugin::RawVst3Plugin(CheckingComponentHandler& handler, const Options& options)
    : hostContext(std::make_unique<HostContext>(options.hostName)), audioThread(std::make_unique<AudioThread>())
{
    load(handler, options.order);
}

RawVst3Plugin::RawVst3Plugin(CheckingComponentHandler& handler) : RawVst3Plugin(handler, Options{})
{
}

// A failed ASSERT returns from `load` early and leaves some pointers null. `unload` checks each
// one, so a partly loaded plug-in can still be taken down.
void RawVst3Plugin::load(CheckingComponentHandler& handler, HandlerOrder order)
{
    const auto path =
        juce::File(KBC_VST3_BUNDLE).getChildFile("Contents/x86_64-linux/KestovaBusComp.so").getFullPathName();
    // RTLD_NOW resolves every symbol at load time, so a missing one fails here. RTLD_LOCAL keeps
    // the module's symbols out of later lookups by other libraries.
    library = dlopen(path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using ModuleEntry = bool (*)(void*);
    using GetFactory = IPluginFactory*(PLUGIN_API*)();
    auto* entry = reinterpret_cast<ModuleEntry>(dlsym(library, "ModuleEntry"));
    auto* getFactory = reinterpret_cast<GetFactory>(dlsym(library, "GetPluginFactory"));
    ASSERT_TRUE(entry != nullptr && getFactory != nullptr);
    // `ModuleEntry` gets the handle from `dlopen`; the factory is only asked for after it
    // succeeds.
    ASSERT_TRUE(entry(library));
    factory = getFactory();
    ASSERT_NE(factory, nullptr);

    // Takes the first audio effect class that yields an IComponent; the loop ends once the
    // component is set.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        void* created = nullptr;
        if (factory->createInstance(info.cid, reinterpret_cast<FIDString>(Vst::IComponent_iid), &created) == kResultOk)
            component = static_cast<Vst::IComponent*>(created);
    }
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->initialize(hostContext.get()), kResultOk);
    // The processor is queried from the component and holds its own reference, which `unload`
    // releases separately.
    processor = queryFrom<Vst::IAudioProcessor>(component, Vst::IAudioProcessor_iid);
    ASSERT_NE(processor, nullptr);

    TUID controllerClass{};
    ASSERT_EQ(component->getControllerClassId(controllerClass), kResultOk);
    void* created = nullptr;
    ASSERT_EQ(factory->createInstance(controllerClass, reinterpret_cast<FIDString>(Vst::IEditController_iid), &created),
              kResultOk);
    controller = static_cast<Vst::IEditController*>(created);
    ASSERT_EQ(controller->initialize(hostContext.get()), kResultOk);
    // The handler goes to the controller either before connecting or after the state sync, as
    // `order` asks.
    const auto giveHandler = [&] { setComponentHandler(&handler); };
    if (order == HandlerOrder::beforeConnecting)
        giveHandler();

    auto* componentPoint = queryFrom<Vst::IConnectionPoint>(component, Vst::IConnectionPoint_iid);
    auto* controllerPoint = queryFrom<Vst::IConnectionPoint>(controller, Vst::IConnectionPoint_iid);
    ASSERT_TRUE(componentPoint != nullptr && controllerPoint != nullptr);
    {
        // Both directions are connected inside one HostCall scope.
        const CheckingComponentHandler::HostCall call("IConnectionPoint::connect");
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
    }
    // These release only the references taken by `queryFrom`; `unload` queries the points again to
    // disconnect.
    componentPoint->release();
    controllerPoint->release();

    // Feeds the component's current state to the controller, so both start from the same values.
    setComponentState(getState());
    if (order == HandlerOrder::afterConnecting)
        giveHandler();

    // The program-change parameter is kept apart: its step count plus one gives the number of
    // programs (19 steps means 20). Every other parameter is recorded by id, by UTF-8 title and by
    // its automate flag.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk)
            continue;
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            programId = info.id;
            programs = info.stepCount + 1;
            continue;
        }
        ids.push_back(info.id);
        idsByTitle[utf8(info.title)] = info.id;
        automatableById[info.id] = (info.flags & Vst::ParameterInfo::kCanAutomate) != 0;
    }
}

RawVst3Plugin::~RawVst3Plugin()
{
    unload();
}

// Teardown runs in reverse of loading: editor, handler, processing, connection and controller,
// processor, component, factory, and finally `ModuleExit` with `dlclose`.
void RawVst3Plugin::unload()
{
    if (view != nullptr)
        closeEditor();
    // The handler is removed first, so nothing during teardown reports back through it.
    if (controller != nullptr)
        setComponentHandler(nullptr);
    if (processing)
        stopProcessing();
    if (controller != nullptr)
    {
        const CheckingComponentHandler::HostCall call("IEditController::terminate");
        auto* componentPoint = queryFrom<Vst::IConnectionPoint>(component, Vst::IConnectionPoint_iid);
        auto* controllerPoint = queryFrom<Vst::IConnectionPoint>(controller, Vst::IConnectionPoint_iid);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect(controllerPoint);
            controllerPoint->disconnect(componentPoint);
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
        controller->terminate();
        controller->release();
        controller = nullptr;
    }
    if (processor != nullptr)
    {
        processor->release();
        processor = nullptr;
    }
    if (component != nullptr)
    {
        const CheckingComponentHandler::HostCall call("IComponent::terminate");
        component->terminate();
        component->release();
        component = nullptr;
    }
    if (factory != nullptr)
    {
        factory->release();
        factory = nullptr;
    }
    if (library != nullptr)
    {
        using ModuleExit = bool (*)();
        // `ModuleExit` is called only if the module exports it, and always before the library is
        // closed.
        if (auto* exit = reinterpret_cast<ModuleExit>(dlsym(library, "ModuleExit")))
            exit();
        dlclose(library);
        library = nullptr;
    }
}

// An unknown title records a non-fatal failure and returns `kNoParamId`, so the test goes on and
// reports the name.
Vst::ParamID RawVst3Plugin::parameterId(const std::string& title) const
{
    const auto found = idsByTitle.find(title);
    if (found == idsByTitle.end())
    {
        ADD_FAILURE() << "no parameter " << title;
        return Vst::kNoParamId;
    }
    return found->second;
}

// Ids never recorded, the program parameter among them, count as not automatable.
bool RawVst3Plugin::automatable(Vst::ParamID id) const
{
    const auto found = automatableById.find(id);
    return found != automatableById.end() && found->second;
}

void RawVst3Plugin::setComponentHandler(Vst::IComponentHandler* handler)
{
    const CheckingComponentHandler::HostCall call("IEditController::setComponentHandler");
    controller->setComponentHandler(handler);
}

void RawVst3Plugin::setParamNormalized(Vst::ParamID id, double value)
{
    const CheckingComponentHandler::HostCall call("IEditController::setParamNormalized");
    controller->setParamNormalized(id, value);
}

double RawVst3Plugin::getParamNormalized(Vst::ParamID id)
{
    const CheckingComponentHandler::HostCall call("IEditController::getParamNormalized");
    return controller->getParamNormalized(id);
}

// The stream lives only inside this call; the bytes are copied out before it goes.
std::vector<char> RawVst3Plugin::getState()
{
    ByteStream stream;
    const CheckingComponentHandler::HostCall call("IComponent::getState");
    EXPECT_EQ(component->getState(&stream), kResultOk);
    return stream.bytes();
}

void RawVst3Plugin::setComponentState(const std::vector<char>& state)
{
    ByteStream stream(state);
    const CheckingComponentHandler::HostCall call("IEditController::setComponentState");
    controller->setComponentState(&stream);
}

// Restores as a host does: the component first, then the controller with the same bytes. The
// component's stream is closed before the controller is called.
void RawVst3Plugin::setState(const std::vector<char>& state)
{
    {
        ByteStream stream(state);
        const CheckingComponentHandler::HostCall call("IComponent::setState");
        EXPECT_EQ(component->setState(&stream), kResultOk);
    }
    setComponentState(state);
}

// Spreads programs evenly over 0 to 1: with 20 programs, program 5 is 5 / 19 ≈ 0.263. The `max`
// keeps the divisor at 1 when no program parameter was found.
double RawVst3Plugin::programValue(int program) const
{
    return static_cast<double>(program) / static_cast<double>(std::max(programs - 1, 1));
}

void RawVst3Plugin::selectProgram(int program)
{
    setParamNormalized(programId, programValue(program));
}

// The arrangements are copied because the API takes non-const pointers. Only `kResultTrue` counts
// as accepted.
bool RawVst3Plugin::setBusArrangements(const std::vector<Vst::SpeakerArrangement>& inputs,
                                       const std::vector<Vst::SpeakerArrangement>& outputs)
{
    auto ins = inputs;
    auto outs = outputs;
    const CheckingComponentHandler::HostCall call("IAudioProcessor::setBusArrangements");
    return processor->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                         static_cast<int32>(outs.size())) == kResultTrue;
}

Vst::SpeakerArrangement RawVst3Plugin::busArrangement(Vst::BusDirection direction, int index)
{
    Vst::SpeakerArrangement arrangement = Vst::SpeakerArr::kEmpty;
    const CheckingComponentHandler::HostCall call("IAudioProcessor::getBusArrangement");
    EXPECT_EQ(processor->getBusArrangement(direction, index, arrangement), kResultTrue);
    return arrangement;
}

void RawVst3Plugin::activateBus(Vst::BusDirection direction, int index, bool active)
{
    const CheckingComponentHandler::HostCall call("IComponent::activateBus");
    EXPECT_EQ(component->activateBus(Vst::kAudio, direction, index, active), kResultTrue);
}

// Stores the block size and precision that `process` relies on, then sets up, activates and starts
// processing, in that order.
void RawVst3Plugin::startProcessing(int block, bool doublePrecision)
{
    blockSize = block;
    processingDoubles = doublePrecision;
    Vst::ProcessSetup setup{ Vst::kRealtime, doublePrecision ? Vst::kSample64 : Vst::kSample32, blockSize, kRawRate };
    const CheckingComponentHandler::HostCall call("IAudioProcessor::setupProcessing");
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(component->setActive(true), kResultOk);
    EXPECT_EQ(processor->setProcessing(true), kResultOk);
    processing = true;
}

// Undoes `startProcessing` in reverse: processing stops before the component is deactivated.
void RawVst3Plugin::stopProcessing()
{
    const CheckingComponentHandler::HostCall call("IAudioProcessor::setProcessing");
    processor->setProcessing(false);
    component->setActive(false);
    processing = false;
}

// Builds a stereo 997 Hz sine at 0.25, continuing from `samplesPlayed` so blocks join without a
// jump. A silent stereo sidechain and one stereo output bus go with it.
std::map<Vst::ParamID, double> RawVst3Plugin::process(const std::map<Vst::ParamID, double>& changes)
{
    AudioBlock block;
    block.samples = blockSize;
    block.changes = changes;
    std::vector<float> sine(static_cast<std::size_t>(blockSize));
    for (int i = 0; i < blockSize; ++i)
        sine[static_cast<std::size_t>(i)] = static_cast<float>(
            0.25 * std::sin(2.0 * std::numbers::pi * 997.0 * static_cast<double>(samplesPlayed + i) / kRawRate));
    const std::vector<float> silence(sine.size(), 0.0f);
    block.inputs = { { sine, sine }, { silence, silence } };
    block.outputChannels = { 2 };
    return process(block);
}

// Runs one block with `block.changes` as the incoming queues. It fills `block`'s outputs and
// silence flags and returns the plug-in's reported values by id.
std::map<Vst::ParamID, double> RawVst3Plugin::process(AudioBlock& block)
{
    PointChanges in(block.changes);
    PointChanges out({});
    Vst::ProcessContext context{};
    // The context carries only the playing flag, the rate and the sample position; every other
    // field stays zero.
    context.state = transportPlaying ? Vst::ProcessContext::kPlaying : 0;
    context.sampleRate = kRawRate;
    context.projectTimeSamples = samplesPlayed;

    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = processingDoubles ? Vst::kSample64 : Vst::kSample32;
    data.numSamples = block.samples;
    data.inputParameterChanges = &in;
    data.outputParameterChanges = &out;
    data.processContext = &context;
    const auto run = [&](auto& buffers) {
        data.numInputs = static_cast<int32>(buffers.inputs.size());
        data.inputs = buffers.inputs.empty() ? nullptr : buffers.inputs.data();
        data.numOutputs = static_cast<int32>(buffers.outputs.size());
        data.outputs = buffers.outputs.empty() ? nullptr : buffers.outputs.data();
        // The call runs on the audio thread while this thread waits, so the references captured
        // here stay valid.
        audioThread->run([&] {
            const CheckingComponentHandler::HostCall call("IAudioProcessor::process");
            EXPECT_EQ(processor->process(data), kResultOk);
        });
        // Outputs are copied out before `buffers` is destroyed at the end of its branch.
        block.outputs = buffers.outputAudio();
        block.outputSilenceFlags.clear();
        for (const auto& bus : buffers.outputs)
            block.outputSilenceFlags.push_back(bus.silenceFlags);
    };
    // The buffer type follows the precision chosen in `startProcessing`, matching the
    // `symbolicSampleSize` set above.
    if (processingDoubles)
    {
        HostBuffers<double> buffers(block);
        run(buffers);
    }
    else
    {
        HostBuffers<float> buffers(block);
        run(buffers);
    }
    // Advances the project position, which the next block's sine and process context both start
    // from.
    samplesPlayed += block.samples;

    // Keeps only the last point of each queue the plug-in filled, so later points in the same
    // block win.
    std::map<Vst::ParamID, double> reported;
    for (int32 i = 0; i < out.getParameterCount(); ++i)
    {
        auto* queue = out.getParameterData(i);
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (queue != nullptr && queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
            reported[queue->getParameterId()] = value;
    }
    return reported;
}

void RawVst3Plugin::openEditor()
{
    {
        const CheckingComponentHandler::HostCall call("IEditController::createView");
        view = controller->createView(Vst::ViewType::kEditor);
    }
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    window = std::make_unique<juce::Component>();
    // The window gets a fixed size before the view is attached to it.
    window->setSize(1440, 710);
    window->addToDesktop(0);
    window->setVisible(true);
    frame = std::make_unique<Frame>();
    const CheckingComponentHandler::HostCall call("IPlugView::attached");
    // The frame is set before `attached`, so the plug-in can reach the run loop while it attaches.
    view->setFrame(frame.get());
    EXPECT_EQ(view->attached(window->getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
}

// `checkSizeConstraint` may change the requested size. The window and `onSize` both use the
// adjusted size.
void RawVst3Plugin::resizeEditor(int width, int height)
{
    ViewRect size{ 0, 0, width, height };
    {
        const CheckingComponentHandler::HostCall call("IPlugView::checkSizeConstraint");
        view->checkSizeConstraint(&size);
    }
    window->setSize(size.getWidth(), size.getHeight());
    const CheckingComponentHandler::HostCall call("IPlugView::onSize");
    EXPECT_EQ(view->onSize(&size), kResultOk);
}

unsigned long RawVst3Plugin::hostWindow() const
{
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window->getWindowHandle()));
}

// Returns 0 while no editor window exists. The X11 input helper is made on first use and reused
// afterwards.
unsigned long RawVst3Plugin::editorWindow()
{
    if (window == nullptr)
        return 0;
    if (input == nullptr)
        input = std::make_unique<test_support::X11EditorInput>();
    return input->editorWindowIn(hostWindow());
}

bool RawVst3Plugin::clickEditor(int x, int y)
{
    const auto editor = editorWindow();
    if (editor == 0)
        return false;
    input->click(editor, x, y);
    return true;
}

bool RawVst3Plugin::clickEditorFocusingHost(int x, int y)
{
    const auto editor = editorWindow();
    if (editor == 0)
        return false;
    input->clickFocusingTopLevel(hostWindow(), editor, x, y);
    return true;
}

bool RawVst3Plugin::editorHoldsKeyboardFocus()
{
    const auto editor = editorWindow();
    return editor != 0 && input->focusedWindow() == editor;
}

bool RawVst3Plugin::typeAtFocus(const char* text)
{
    if (editorWindow() == 0)
        return false;
    input->typeAtFocus(text);
    return true;
}

bool RawVst3Plugin::pressControlKeyInEditor(char letter, bool shift)
{
    const auto editor = editorWindow();
    if (editor == 0)
        return false;
    input->pressControlKey(editor, letter, shift);
    return true;
}

// The view is removed and released before the frame and the window are destroyed, so it never
// refers to either after they are gone.
void RawVst3Plugin::closeEditor()
{
    {
        const CheckingComponentHandler::HostCall call("IPlugView::removed");
        view->removed();
        view->setFrame(nullptr);
        view->release();
    }
    view = nullptr;
    frame.reset();
    window.reset();
}
} // namespace tarvesh::dunmeresaucebuscomp::vst3::testing
