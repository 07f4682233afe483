/*
 * Supplies the editor's product texts: compiled defaults overlaid with the non-empty values in the
 * embedded manifest JSON. manifestStrings parses the embedded bytes once into a function-local
 * static, and manifestStringsFromJson reads each field through the key-path walk of
 * manifestStringValue.
 */
#include "plugin/editor/VrelManifest.h"

#include "parameters/VrelVendorUrl.h"
#include "plugin/JuceText.h"

#include <VrelData.h>

namespace tarvesh::dunmeresaucebuscomp
{
ManifestStrings defaultManifestStrings()
{
    const auto site = detail::toJuceString(kVrelVendorUrl);
    return { "KestovaBusComp",
             "Three-band bus compressor with guidance",
             "1.0.0",
             site,
             site + "/kestova-bus-compressor/quick-start",
             site + "/kestova-bus-compressor/manual" };
}

ManifestStrings manifestStringsFromJson(const juce::String& jsonText)
{
    auto strings = defaultManifestStrings();
    // JSON::parse gives a void var for text it cannot parse, so every lookup comes back empty and
    // all defaults stay.
    const auto root = juce::JSON::parse(jsonText);
    const auto take = [&root](juce::String& field, std::initializer_list<const char*> path) {
        // Only a non-empty value replaces a default: a missing key, or a value that is blank after
        // trimming, keeps it.
        if (auto value = manifestStringValue(root, path); value.isNotEmpty())
            field = value;
    };
    take(strings.name, { "plugin", "name" });
    take(strings.tagline, { "plugin", "tagline" });
    take(strings.version, { "plugin", "version" });
    take(strings.websiteUrl, { "resources", "websiteUrl" });
    take(strings.quickStartUrl, { "resources", "quickStartUrl" });
    take(strings.userManualUrl, { "resources", "userManualUrl" });
    return strings;
}

const ManifestStrings& manifestStrings()
{
    static const ManifestStrings strings =
        manifestStringsFromJson(juce::String::fromUTF8(VrelData::manifest_json, VrelData::manifest_jsonSize));
    return strings;
}

juce::String manifestStringValue(const juce::var& root, std::initializer_list<const char*> path)
{
    juce::var value = root;
    for (const char* key : path)
    {
        auto* object = value.getDynamicObject();
        if (! value.isObject() || object == nullptr)
            return {};
        value = object->getProperty(juce::Identifier(key));
    }
    // A number or bool leaf becomes its text, so a numeric version 2 gives "2".
    return value.toString().trim();
}
} // namespace tarvesh::dunmeresaucebuscomp
