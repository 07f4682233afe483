#include "plugin/clap/ClapModuleHooks.h"

#include "parameters/VrelProductId.h"
#include "parameters/VrelStateMetadata.h"
#include "parameters/VrelStateSerializer.h"
#include "parameters/VrelVendorUrl.h"

#include <clap/plugin-features.h>

#include <string>

// The product's CLAP module: the descriptor of KestovaBusComp and the state test, which asks
// the same state reader the processor loads with.
namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
// The descriptor holds C strings: these copies of the product's constants end in a zero.
const std::string kId{ kVrelProductId };
const std::string kUrl{ kVrelVendorUrl };
const std::string kVersion{ kVrelProductVersion };

const char* const kFeatures[]{ CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR, nullptr };

const clap_plugin_descriptor_t kDescriptor{
    CLAP_VERSION_INIT,
    kId.c_str(),
    "KestovaBusComp",
    "Tarvesh",
    kUrl.c_str(),
    "",
    "",
    kVersion.c_str(),
    "KestovaBusComp",
    const_cast<const char**>(kFeatures),
};
} // namespace

const clap_plugin_descriptor_t& moduleDescriptor() noexcept
{
    return kDescriptor;
}

bool isLoadableStateChunk(std::span<const std::byte> chunk)
{
    const std::string text(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    auto payload = VrelStateSerializer::makeDefaultPayload();
    payload.entries.clear();
    payload.presetId.clear();
    return VrelStateSerializer::deserialize(text, payload).ok;
}
} // namespace tarvesh::dunmeresaucebuscomp::clap
