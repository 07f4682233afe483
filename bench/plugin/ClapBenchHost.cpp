#include "plugin/ClapBenchHost.h"

#include <clap/ext/state.h>
#include <clap/plugin-factory.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <stdexcept>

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

ClapBenchHost::ClapBenchHost(const std::string& modulePath)
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "KBC bench host";
    host.vendor = "Tarvesh";
    host.url = "";
    host.version = "1.0";
    host.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
    host.request_restart = [](const clap_host_t*) {};
    host.request_process = [](const clap_host_t*) {};
    host.request_callback = [](const clap_host_t*) {};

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
    call.in_events = &noEvents;
    call.out_events = &anyEvents;
    steadyTime += frames;
    return plugin->process(plugin, &call);
}
} // namespace tarvesh::dunmeresaucebuscomp::bench
