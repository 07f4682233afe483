#include "plugin/ClapBenchHost.h"

#include "plugin/clap/ClapPosixFdSupport.h"

#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarvesh::dunmeresaucebuscomp::bench
{
namespace
{
/// The module's plug-in factory; the module stays loaded for the process.
const clap_plugin_factory_t& factoryOf(const std::string& path)
{
    static std::map<std::string, const clap_plugin_factory_t*> loaded;
    if (const auto found = loaded.find(path); found != loaded.end())
        return *found->second;

    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error("cannot load " + path);
    const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
    if (entry == nullptr || ! entry->init(path.c_str()))
        throw std::runtime_error("no usable clap_entry in " + path);
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr || factory->get_plugin_count(factory) == 0)
        throw std::runtime_error("no plug-in in " + path);
    return *loaded.emplace(path, factory).first->second;
}

/// Reads a state chunk out of memory in one piece or several.
struct ChunkReader
{
    const std::string* chunk = nullptr;
    std::size_t position = 0;
};
} // namespace

ClapBenchHost::ClapBenchHost(const std::string& modulePath, LoopServices services)
    : loopServices(services)
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "KBC bench host";
    host.vendor = "Tarvesh";
    host.url = "";
    host.version = "1.0";
    host.get_extension = &ClapBenchHost::extensionFor;
    host.request_restart = [](const clap_host_t*) {};
    host.request_process = [](const clap_host_t*) {};
    host.request_callback = [](const clap_host_t* h) { from(h).callbackRequested.store(true); };

    const clap_plugin_factory_t& factory = factoryOf(modulePath);
    const clap_plugin_descriptor_t* descriptor = factory.get_plugin_descriptor(&factory, 0);
    plugin = factory.create_plugin(&factory, &host, descriptor->id);
    if (plugin == nullptr || ! plugin->init(plugin))
        throw std::runtime_error("the plug-in of " + modulePath + " does not start");

    noEvents.ctx = nullptr;
    noEvents.size = [](const clap_input_events_t*) -> std::uint32_t { return 0; };
    noEvents.get = [](const clap_input_events_t*, std::uint32_t) -> const clap_event_header_t* { return nullptr; };
    anyEvents.ctx = nullptr;
    anyEvents.try_push = [](const clap_output_events_t*, const clap_event_header_t*) { return true; };
}

ClapBenchHost::~ClapBenchHost()
{
    if (active)
    {
        plugin->stop_processing(plugin);
        plugin->deactivate(plugin);
    }
    plugin->destroy(plugin);
}

void ClapBenchHost::loadState(const std::string& chunk)
{
    const auto* state = static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
    ChunkReader reader{ &chunk, 0 };
    clap_istream_t stream{};
    stream.ctx = &reader;
    stream.read = [](const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t
    {
        auto& r = *static_cast<ChunkReader*>(s->ctx);
        const std::size_t count = std::min<std::size_t>(size, r.chunk->size() - r.position);
        std::memcpy(buffer, r.chunk->data() + r.position, count);
        r.position += count;
        return static_cast<std::int64_t>(count);
    };
    if (state == nullptr || ! state->load(plugin, &stream))
        throw std::runtime_error("the plug-in refuses the state chunk");
}

void ClapBenchHost::activate(double sampleRate, std::uint32_t frames)
{
    if (! plugin->activate(plugin, sampleRate, 1, frames) || ! plugin->start_processing(plugin))
        throw std::runtime_error("the plug-in does not activate");
    active = true;
}

clap_process_status ClapBenchHost::process(const float* const* input, float* const* output,
                                           std::uint32_t frames) noexcept
{
    return process(input, output, frames, &noEvents);
}

clap_process_status ClapBenchHost::process(const float* const* input, float* const* output,
                                           std::uint32_t frames, const clap_input_events_t* events) noexcept
{
    for (std::size_t c = 0; c < 2; ++c)
    {
        inputChannels[c] = const_cast<float*>(input[c]);
        outputChannels[c] = output[c];
    }
    inputBuffer.data32 = inputChannels.data();
    inputBuffer.channel_count = 2;
    outputBuffer.data32 = outputChannels.data();
    outputBuffer.channel_count = 2;

    clap_process_t call{};
    call.steady_time = steadyTime;
    call.frames_count = frames;
    call.audio_inputs = &inputBuffer;
    call.audio_inputs_count = 1;
    call.audio_outputs = &outputBuffer;
    call.audio_outputs_count = 1;
    call.in_events = events != nullptr ? events : &noEvents;
    call.out_events = &anyEvents;
    steadyTime += frames;
    return plugin->process(plugin, &call);
}

void ClapBenchHost::runMainLoopOnce(std::chrono::milliseconds wait)
{
    if (callbackRequested.exchange(false))
        plugin->on_main_thread(plugin);

    std::vector<pollfd> ready;
    for (const auto& [fd, flags] : watchedFds)
        ready.push_back({ fd, POLLIN, 0 });
    if (ready.empty())
        std::this_thread::sleep_for(wait);
    else if (::poll(ready.data(), static_cast<nfds_t>(ready.size()), static_cast<int>(wait.count())) > 0)
    {
        const auto* fdExtension = static_cast<const clap::ClapPluginPosixFdSupport*>(
            plugin->get_extension(plugin, clap::kPosixFdSupportExtensionId));
        for (const pollfd& descriptor : ready)
            if (descriptor.revents != 0 && watchedFds.contains(descriptor.fd) && fdExtension != nullptr)
                fdExtension->onFd(plugin, descriptor.fd, clap::kPosixFdRead);
    }

    const auto now = std::chrono::steady_clock::now();
    const auto* timerExtension = static_cast<const clap_plugin_timer_support_t*>(
        plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    std::vector<clap_id> dueTimers;
    for (auto& [id, timer] : timers)
    {
        if (now < timer.due)
            continue;
        timer.due = now + std::chrono::milliseconds(timer.periodMs);
        dueTimers.push_back(id);
    }
    for (const clap_id id : dueTimers)
        if (timerExtension != nullptr && timers.contains(id))
            timerExtension->on_timer(plugin, id);
}

ClapBenchHost& ClapBenchHost::from(const clap_host_t* h) noexcept
{
    return *static_cast<ClapBenchHost*>(h->host_data);
}

const void* ClapBenchHost::extensionFor(const clap_host_t* h, const char* id) noexcept
{
    static const clap::ClapHostPosixFdSupport fds{
        [](const clap_host_t* self, int fd, std::uint32_t flags) {
            return from(self).watchedFds.emplace(fd, flags).second;
        },
        [](const clap_host_t* self, int fd, std::uint32_t flags) {
            const auto found = from(self).watchedFds.find(fd);
            if (found == from(self).watchedFds.end())
                return false;
            found->second = flags;
            return true;
        },
        [](const clap_host_t* self, int fd) { return from(self).watchedFds.erase(fd) == 1; },
    };
    static const clap_host_timer_support_t timerSupport{
        [](const clap_host_t* self, std::uint32_t periodMs, clap_id* timerId) {
            auto& bench = from(self);
            *timerId = bench.nextTimerId++;
            bench.timers[*timerId] = { periodMs, std::chrono::steady_clock::now() };
            return true;
        },
        [](const clap_host_t* self, clap_id timerId) { return from(self).timers.erase(timerId) == 1; },
    };

    if (from(h).loopServices != LoopServices::FdsAndTimers)
        return nullptr;
    if (std::strcmp(id, clap::kPosixFdSupportExtensionId) == 0)
        return &fds;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerSupport;
    return nullptr;
}
} // namespace tarvesh::dunmeresaucebuscomp::bench
