/*
 * Exposes the CLAP entry point that the host loads. Module init and deinit do nothing. get_factory
 * hands out a factory only for CLAP_PLUGIN_FACTORY_ID. That factory lists the single descriptor
 * from moduleDescriptor and creates a ClapPluginInstance when asked for exactly that descriptor's
 * id.
 */
#include "plugin/clap/ClapModuleHooks.h"
#include "plugin/clap/ClapPluginInstance.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>
#include <new>

// The module's entry point and its factory of one plug-in.
namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// Fields follow clap_plugin_factory's order: plug-in count, descriptor by index, create. Every
// index other than 0 yields null.
const clap_plugin_factory_t kFactory{
    [](const clap_plugin_factory_t*) -> std::uint32_t { return 1; },
    [](const clap_plugin_factory_t*, std::uint32_t index) -> const clap_plugin_descriptor_t* {
        return index == 0 ? &moduleDescriptor() : nullptr;
    },
    [](const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) -> const clap_plugin_t* {
        // Returning null tells the host that creation failed: for a null host or id, an
        // incompatible CLAP version, or any id other than the module's.
        if (host == nullptr || pluginId == nullptr || ! clap_version_is_compatible(host->clap_version)
            || std::strcmp(pluginId, moduleDescriptor().id) != 0)
            return nullptr;
        // The nothrow form turns an allocation failure into a null result instead of an exception
        // crossing the C interface.
        auto* instance = new (std::nothrow) ClapPluginInstance(host);
        return instance != nullptr ? instance->clapPlugin() : nullptr;
    },
};
} // namespace
} // namespace tarvesh::dunmeresaucebuscomp::clap

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry{
    CLAP_VERSION_INIT,
    // Nothing to set up per module: JUCE starts with the first plug-in instance.
    [](const char*) { return true; },
    [] {},
    [](const char* factoryId) -> const void* {
        // A null or unknown factory id yields null, so the host sees that factory as not offered.
        if (factoryId != nullptr && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
            return &tarvesh::dunmeresaucebuscomp::clap::kFactory;
        return nullptr;
    },
};
