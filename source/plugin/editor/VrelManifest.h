#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

namespace tarvesh::dunmeresaucebuscomp
{
/// The texts the editor takes from the product manifest embedded in the plug-in.
struct ManifestStrings
{
    juce::String name;
    juce::String tagline;
    juce::String version;
    juce::String websiteUrl;
    juce::String quickStartUrl;
    juce::String userManualUrl;
};

/// The compiled defaults, equal to the embedded manifest's own values.
ManifestStrings defaultManifestStrings();

/// The defaults with every value the JSON text holds (not empty) put in their place.
ManifestStrings manifestStringsFromJson(const juce::String& jsonText);

/// The manifest's texts, read from the embedded manifest once on first use (thread-safe).
const ManifestStrings& manifestStrings();

/// The value at the key path below `root` as a trimmed string; empty when a step of the path is
/// not a JSON object or the key is missing.
juce::String manifestStringValue(const juce::var& root, std::initializer_list<const char*> path);
} // namespace tarvesh::dunmeresaucebuscomp
