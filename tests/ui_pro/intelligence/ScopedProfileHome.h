#pragma once

// Keeps the tests away from the real user's profile file.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace tarvesh::ui_pro::profiletest
{

/// Points HOME at a new empty temporary folder for its lifetime, so that the user
/// application-data directory (HOME/.config on Linux) and the profile file lie inside it; the
/// old HOME comes back and the folder is removed afterwards. Every test that may touch the
/// profile file holds one before anything resolves the file's path. Message thread.
class ScopedProfileHome
{
public:
    ScopedProfileHome();
    ~ScopedProfileHome();

    ScopedProfileHome(const ScopedProfileHome&) = delete;
    ScopedProfileHome& operator=(const ScopedProfileHome&) = delete;

    /// The temporary home folder.
    const juce::File& home() const { return homeFolder; }
    /// Where the profile file must lie: HOME/.config/Tarvesh/GR Intelligence Profiles.xml.
    juce::File expectedProfileFile() const;

    /// The profile file's bytes as text; empty when it is missing.
    juce::String fileText() const;
    /// Writes the text as the profile file, creating its folder.
    void writeFile(const juce::String& text) const;
    /// Writes the bytes as the profile file, creating its folder.
    void writeBytes(const juce::MemoryBlock& bytes) const;

private:
    std::optional<std::string> previousHome;
    juce::File homeFolder;
};

} // namespace tarvesh::ui_pro::profiletest
