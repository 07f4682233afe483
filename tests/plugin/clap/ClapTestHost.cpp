/*
 * Implements the test host: loading CLAP modules with dlopen, building event lists and audio
 * buffers for process calls, streaming state in short pieces and playing the host's main loop.
 * Every host callback is a captureless lambda that finds its ClapTestHost through host_data, so
 * clapHost must keep its address while the plug-in lives. Requests from the plug-in only bump
 * counters or fill watchedFds, timers and callbackPending; runLoopOnce later serves them on the
 * test's thread. A test calls create, optionally activate, then process or the state and parameter
 * helpers, and destroy or the destructor undoes these in reverse order.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <clap/ext/thread-check.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <stdexcept>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp::clap::testing
{
std::vector<std::vector<float>> constantChannels(std::size_t channels, std::size_t frames, float value)
{
    return std::vector<std::vector<float>>(channels, std::vector<float>(frames, value));
}

// Sample i sits at phase 2π·hz·(start + 1 + i)/rate. The +1 keeps the first sample off zero: at
// 1000 Hz and 48000 Hz it is amplitude·sin(2π/48), about 0.13·amplitude.
std::vector<std::vector<float>> sineChannels(std::size_t channels, std::size_t frames, double hz, double rate,
                                             double amplitude, long start)
{
    std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
    for (auto& channel : out)
        for (std::size_t i = 0; i < frames; ++i)
            channel[i] = static_cast<float>(
                amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(start + 1 + static_cast<long>(i)) / rate));
    return out;
}

double rms(const std::vector<float>& channel)
{
    double sum = 0.0;
    for (const float sample : channel)
        sum += static_cast<double>(sample) * sample;
    // An empty channel gives 0 instead of dividing by zero.
    return channel.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(channel.size()));
}

ClapModule* ClapModule::load(const std::string& path)
{
    // Caches modules by path for the whole process. Only successes are stored, so a later call
    // with a path that failed tries dlopen again.
    static std::map<std::string, std::unique_ptr<ClapModule>> loaded;
    if (auto found = loaded.find(path); found != loaded.end())
        return found->second.get();

    // RTLD_NOW resolves every symbol at once, so a module with a missing symbol fails here rather
    // than midway through a test.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
        return nullptr;
    }
    auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
    // init runs once per path, since later calls return from the cache above.
    if (entry == nullptr || ! entry->init(path.c_str()))
    {
        ADD_FAILURE() << "no usable clap_entry in " << path;
        return nullptr;
    }
    auto module = std::make_unique<ClapModule>();
    module->entryPoint = entry;
    module->pluginFactory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (module->pluginFactory == nullptr)
    {
        ADD_FAILURE() << "no plug-in factory in " << path;
        return nullptr;
    }
    return loaded.emplace(path, std::move(module)).first->second.get();
}

ClapModule& ClapModule::require(const std::string& path)
{
    // Turns load's null into an exception, so a fixture stops before using a plug-in that was
    // never created.
    auto* module = load(path);
    if (module == nullptr)
        throw std::runtime_error("CLAP module not loadable: " + path);
    return *module;
}

void InputEvents::addValue(clap_id id, double value, std::uint32_t time)
{
    clap_event_param_value_t event{};
    // time is the event's sample offset within the block; flags stay 0.
    event.header = { sizeof(event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    // -1 in note_id, port_index, channel and key is CLAP's wildcard, so the value applies to the
    // parameter as a whole.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    values.push_back(event);
}

std::uint32_t InputEvents::size(const clap_input_events_t* list)
{
    return static_cast<std::uint32_t>(static_cast<const InputEvents*>(list->ctx)->values.size());
}

const clap_event_header_t* InputEvents::get(const clap_input_events_t* list, std::uint32_t index)
{
    const auto& values = static_cast<const InputEvents*>(list->ctx)->values;
    // An index at or past the end gives null rather than reading beyond the vector.
    return index < values.size() ? &values[index].header : nullptr;
}

bool OutputEvents::tryPush(const clap_output_events_t* list, const clap_event_header_t* event)
{
    auto& self = *static_cast<OutputEvents*>(list->ctx);
    // Refuses once `capacity` events are held and refuses events outside the core space; the
    // plug-in sees false from try_push.
    if (self.received.size() >= self.capacity || event->space_id != CLAP_CORE_EVENT_SPACE_ID)
        return false;
    RecordedEvent recorded;
    recorded.type = event->type;
    // Only value and gesture events carry a parameter id; any other core event is recorded with
    // its type, CLAP_INVALID_ID and value 0.
    if (event->type == CLAP_EVENT_PARAM_VALUE)
    {
        const auto& value = *reinterpret_cast<const clap_event_param_value_t*>(event);
        recorded.paramId = value.param_id;
        recorded.value = value.value;
    }
    else if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END)
    {
        recorded.paramId = reinterpret_cast<const clap_event_param_gesture_t*>(event)->param_id;
    }
    self.received.push_back(recorded);
    return true;
}

ClapTestHost::ClapTestHost(HostServices servicesToOffer)
    : services(servicesToOffer)
{
    clapHost.clap_version = CLAP_VERSION;
    // from() casts host_data back to this object, so every callback below reaches the right host
    // even while several hosts exist.
    clapHost.host_data = this;
    clapHost.name = "KBC test host";
    clapHost.vendor = "Tarvesh";
    clapHost.url = "";
    clapHost.version = "1.0";
    clapHost.get_extension = &ClapTestHost::getExtension;
    clapHost.request_restart = [](const clap_host_t* h) { ++from(h).restartRequests; };
    clapHost.request_process = [](const clap_host_t* h) { ++from(h).processRequests; };
    // Marks the request pending; runLoopOnce calls on_main_thread on its next pass.
    clapHost.request_callback = [](const clap_host_t* h) {
        ++from(h).callbackRequests;
        from(h).callbackPending = true;
    };
}

ClapTestHost::~ClapTestHost()
{
    // Deactivates and destroys any plug-in still alive, so a test may end without tearing down.
    destroy();
}

ClapTestHost& ClapTestHost::from(const clap_host_t* host)
{
    return *static_cast<ClapTestHost*>(host->host_data);
}

const void* ClapTestHost::getExtension(const clap_host_t* host, const char* id)
{
    // The tables are static and shared by every host; each callback finds its own host through
    // from(h).
    static const clap_host_params_t params{
        [](const clap_host_t* h, clap_param_rescan_flags flags) {
            // Only rescans that include values are counted, and those made while loadState runs
            // are counted a second time in rescansInsideLoad.
            if ((flags & CLAP_PARAM_RESCAN_VALUES) != 0)
            {
                ++from(h).valueRescans;
                if (from(h).insideLoad)
                    ++from(h).rescansInsideLoad;
            }
        },
        [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [](const clap_host_t* h) { ++from(h).flushRequests; },
    };
    static const clap_host_state_t state{ [](const clap_host_t* h) { ++from(h).dirtyMarks; } };
    static const clap_host_latency_t latency{ [](const clap_host_t* h) { ++from(h).latencyChanges; } };
    static const clap_host_gui_t gui{
        [](const clap_host_t*) {},
        [](const clap_host_t* h, std::uint32_t width, std::uint32_t height) {
            // Packs both sizes into one atomic so a test reads them together: 1000 by 500 becomes
            // (1000 << 32) | 500.
            from(h).lastResizeRequest = (static_cast<std::uint64_t>(width) << 32) | height;
            ++from(h).resizeRequestCount;
            return true;
        },
        [](const clap_host_t*) { return true; },
        [](const clap_host_t*) { return true; },
        [](const clap_host_t*, bool) {},
    };
    static const ClapHostPosixFdSupport fds{
        [](const clap_host_t* h, int fd, std::uint32_t flags) {
            ++from(h).fdRegistrationsEver;
            // emplace leaves an existing entry alone, so registering an fd twice returns false and
            // keeps the first flags.
            return from(h).watchedFds.emplace(fd, flags).second;
        },
        [](const clap_host_t* h, int fd, std::uint32_t flags) {
            // Modifying an fd that was never registered fails instead of adding it.
            auto found = from(h).watchedFds.find(fd);
            if (found == from(h).watchedFds.end())
                return false;
            found->second = flags;
            return true;
        },
        [](const clap_host_t* h, int fd) { return from(h).watchedFds.erase(fd) == 1; },
    };
    static const clap_host_timer_support_t timer{
        [](const clap_host_t* h, std::uint32_t periodMs, clap_id* timerId) {
            auto& self = from(h);
            *timerId = self.nextTimerId++;
            self.timers.emplace(*timerId, periodMs);
            ++self.timerRegistrationsEver;
            return true;
        },
        [](const clap_host_t* h, clap_id timerId) { return from(h).timers.erase(timerId) == 1; },
    };

    const ClapTestHost& self = from(host);
    // Params, latency, state and gui are offered to every plug-in; fd and timer support only when
    // the HostServices given to the constructor allow them.
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
        return &params;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0)
        return &latency;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0)
        return &state;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0)
        return &gui;
    if (std::strcmp(id, kPosixFdSupportExtensionId) == 0 && self.services.fdSupport)
        return &fds;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 && self.services.timerSupport)
        return &timer;
    return nullptr;
}

bool ClapTestHost::create(const ClapModule& module)
{
    // Always creates the factory's first descriptor.
    instance = module.factory().create_plugin(&module.factory(), &clapHost, module.descriptor().id);
    if (instance == nullptr)
        return false;
    // A failed init destroys the half-made plug-in and clears instance, so destroy and the
    // destructor have nothing left to free.
    if (! instance->init(instance))
    {
        instance->destroy(instance);
        instance = nullptr;
        return false;
    }
    return true;
}

void ClapTestHost::destroy()
{
    if (instance == nullptr)
        return;
    // CLAP requires deactivation before destroy; deactivate returns at once when the plug-in was
    // never activated.
    deactivate();
    instance->destroy(instance);
    instance = nullptr;
}

bool ClapTestHost::activate(double sampleRate, std::uint32_t maxFrames)
{
    // Minimum frame count 1, maximum maxFrames.
    if (! instance->activate(instance, sampleRate, 1, maxFrames))
        return false;
    // active is set before start_processing, so deactivate still runs even when start_processing
    // fails.
    active = true;
    return instance->start_processing(instance);
}

void ClapTestHost::deactivate()
{
    if (! active)
        return;
    instance->stop_processing(instance);
    instance->deactivate(instance);
    active = false;
}

clap_process_status ClapTestHost::process(AudioBlock& block, const InputEvents& in, OutputEvents& out, bool inPlace)
{
    // Frames are taken from the first input channel; every other channel is assumed to be as long.
    const auto frames = static_cast<std::uint32_t>(block.input.empty() ? 0 : block.input[0].size());
    std::vector<float*> inputPointers;
    for (auto& channel : block.input)
        inputPointers.push_back(channel.data());
    std::vector<float*> sidechainPointers;
    for (auto& channel : block.sidechain)
        sidechainPointers.push_back(channel.data());
    if (! inPlace)
        block.output.assign(block.input.size(), std::vector<float>(frames, -99.0f));
    std::vector<float*> outputPointers;
    // In place, the output pointers are the input pointers, so the plug-in overwrites the input.
    for (auto& channel : inPlace ? block.input : block.output)
        outputPointers.push_back(channel.data());

    clap_audio_buffer_t inputs[2]{};
    inputs[0].data32 = inputPointers.data();
    inputs[0].channel_count = static_cast<std::uint32_t>(inputPointers.size());
    inputs[1].data32 = sidechainPointers.data();
    inputs[1].channel_count = static_cast<std::uint32_t>(sidechainPointers.size());
    clap_audio_buffer_t output{};
    output.data32 = outputPointers.data();
    output.channel_count = static_cast<std::uint32_t>(outputPointers.size());

    clap_process_t call{};
    call.steady_time = -1;
    call.frames_count = frames;
    call.audio_inputs = inputs;
    // The sidechain port is passed only when a sidechain buffer exists; otherwise the plug-in sees
    // one input port.
    call.audio_inputs_count = block.sidechain.empty() ? 1 : 2;
    call.audio_outputs = &output;
    call.audio_outputs_count = 1;
    // The pointer vectors and buffer arrays are locals that outlive the process call.
    call.in_events = in.list();
    call.out_events = out.list();
    const auto status = instance->process(instance, &call);
    if (inPlace)
        block.output = block.input;
    return status;
}

clap_process_status ClapTestHost::process64(std::vector<std::vector<double>>& inOut, const InputEvents& in,
                                            OutputEvents& out)
{
    std::vector<double*> pointers;
    for (auto& channel : inOut)
        pointers.push_back(channel.data());
    clap_audio_buffer_t buffer{};
    buffer.data64 = pointers.data();
    buffer.channel_count = static_cast<std::uint32_t>(pointers.size());
    clap_process_t call{};
    call.steady_time = -1;
    call.frames_count = static_cast<std::uint32_t>(inOut.empty() ? 0 : inOut[0].size());
    call.audio_inputs = &buffer;
    call.audio_inputs_count = 1;
    // The single buffer serves as both input and output, so this path always runs in place.
    call.audio_outputs = &buffer;
    call.audio_outputs_count = 1;
    call.in_events = in.list();
    call.out_events = out.list();
    return instance->process(instance, &call);
}

clap_id ClapTestHost::parameterId(const std::string& name) const
{
    const auto& p = params();
    // Searches by display name, linearly, and returns the first match.
    for (std::uint32_t i = 0; i < p.count(instance); ++i)
    {
        clap_param_info_t info{};
        if (p.get_info(instance, i, &info) && name == info.name)
            return info.id;
    }
    return CLAP_INVALID_ID;
}

double ClapTestHost::parameterValue(clap_id id) const
{
    // The sentinel is returned when get_value fails, beside the failed expectation.
    double value = -1.0e9;
    EXPECT_TRUE(params().get_value(instance, id, &value));
    return value;
}

std::vector<std::byte> ClapTestHost::saveState(std::size_t bytesPerCall) const
{
    struct Sink
    {
        std::vector<std::byte> bytes;
        std::size_t bytesPerCall;
    } sink{ {}, bytesPerCall };
    clap_ostream_t stream{ &sink, [](const clap_ostream_t* s, const void* buffer, std::uint64_t size) -> std::int64_t {
                              auto& target = *static_cast<Sink*>(s->ctx);
                              // Takes at most bytesPerCall per write, so the plug-in must loop;
                              // with the default 7, a 100-byte state needs 15 writes.
                              const auto n = std::min<std::uint64_t>(size, target.bytesPerCall);
                              const auto* bytes = static_cast<const std::byte*>(buffer);
                              target.bytes.insert(target.bytes.end(), bytes, bytes + n);
                              return static_cast<std::int64_t>(n);
                          } };
    EXPECT_TRUE(state().save(instance, &stream));
    return sink.bytes;
}

bool ClapTestHost::loadState(const std::vector<std::byte>& chunk, std::size_t bytesPerCall) const
{
    struct Source
    {
        const std::vector<std::byte>& bytes;
        std::size_t position;
        std::size_t bytesPerCall;
    } source{ chunk, 0, bytesPerCall };
    clap_istream_t stream{ &source, [](const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
                              auto& from = *static_cast<Source*>(s->ctx);
                              // Gives the least of the request, bytesPerCall and what is left, so
                              // the last read returns 0 at the end of the chunk.
                              const auto n = std::min<std::uint64_t>(
                                  { size, from.bytesPerCall, from.bytes.size() - from.position });
                              std::memcpy(buffer, from.bytes.data() + from.position, n);
                              from.position += n;
                              return static_cast<std::int64_t>(n);
                          } };
    // The flag brackets the load so a value rescan asked from inside it lands in
    // rescansInsideLoad.
    insideLoad = true;
    const bool loaded = state().load(instance, &stream);
    insideLoad = false;
    return loaded;
}

void ClapTestHost::runLoopOnce()
{
    // exchange clears the flag atomically, so a request that arrives after it waits for the next
    // pass instead of being lost.
    if (callbackPending.exchange(false) && instance != nullptr)
        instance->on_main_thread(instance);

    if (! watchedFds.empty() && instance != nullptr)
    {
        std::vector<pollfd> ready;
        for (const auto& [fd, flags] : watchedFds)
            ready.push_back({ fd, POLLIN, 0 });
        ::poll(ready.data(), static_cast<nfds_t>(ready.size()), 5);
        const auto* fdExtension = extension<ClapPluginPosixFdSupport>(kPosixFdSupportExtensionId);
        for (const auto& descriptor : ready)
            if (descriptor.revents != 0 && watchedFds.contains(descriptor.fd))
                fdExtension->onFd(instance, descriptor.fd, kPosixFdRead);
    }
    else
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    const auto now = std::chrono::steady_clock::now();
    // Timers fire at most every 10 ms whatever their period; lastTimerTick starts at the clock's
    // epoch, so the first due check fires at once.
    if (! timers.empty() && instance != nullptr && now - lastTimerTick >= std::chrono::milliseconds(10))
    {
        lastTimerTick = now;
        const auto* timerExtension = extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        // Iterates a copy so on_timer may register or unregister timers without invalidating the
        // loop.
        const auto ids = timers;
        for (const auto& [id, period] : ids)
            timerExtension->on_timer(instance, id);
    }
}

void ClapTestHost::runLoopFor(std::chrono::milliseconds duration)
{
    // The predicate never holds, so the loop runs the full duration.
    runLoopUntil([] { return false; }, duration);
}

bool ClapTestHost::runLoopUntilQuiet(std::chrono::milliseconds guard)
{
    return runLoopUntil(
        [this] {
            std::vector<pollfd> descriptors;
            for (const auto& [fd, flags] : watchedFds)
                descriptors.push_back({ fd, POLLIN, 0 });
            // With no watched descriptors the poll of an empty set returns 0, so quiet then
            // depends only on callbackPending.
            return ! callbackPending && ::poll(descriptors.data(), static_cast<nfds_t>(descriptors.size()), 0) == 0;
        },
        guard);
}
} // namespace tarvesh::dunmeresaucebuscomp::clap::testing
