#include "ClapTestProcessor.h"

#include "plugin/clap/ClapModuleHooks.h"

#include <clap/plugin-features.h>

// The test module's identity: a plug-in of its own id, so it can never be taken for the product.
namespace tarvesh::dunmeresaucebuscomp::clap
{
namespace
{
const char* const kFeatures[]{ CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_UTILITY, nullptr };

const clap_plugin_descriptor_t kDescriptor{
    CLAP_VERSION_INIT,
    "com.tarvesh.kbc-clap-test",
    "KBC CLAP Test",
    "Tarvesh",
    "",
    "",
    "",
    "0.0.1",
    "Exercises the CLAP wrapper",
    const_cast<const char**>(kFeatures),
};
} // namespace

const clap_plugin_descriptor_t& moduleDescriptor() noexcept
{
    return kDescriptor;
}

bool isLoadableStateChunk(std::span<const std::byte> chunk)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(chunk.data(), static_cast<int>(chunk.size()));
    return xml != nullptr && testing::ClapTestProcessor::isState(*xml);
}
} // namespace tarvesh::dunmeresaucebuscomp::clap

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tarvesh::dunmeresaucebuscomp::clap::testing::ClapTestProcessor();
}
