#pragma once

#include "ui_pro/intelligence/GainReductionProfileSpec.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tarvesh::ui_pro
{

/// The user's gain-reduction profiles in one XML file, "GR Intelligence Profiles.xml" in a
/// "Tarvesh" folder under the user's application-data directory, shared by every instance. Static
/// operations only: every save or delete reads the whole file, changes it and writes it whole
/// again, through a temporary sibling that replaces the file, so the file is never half written.
/// A file that is there but cannot be read, parsed or recognised is never replaced: saves and
/// deletes refuse it. Saves from several host processes at once are not coordinated. Message
/// thread.
class GainReductionProfileLibrary
{
public:
    GainReductionProfileLibrary() = delete;

    /// Larger profile files count as unreadable.
    static constexpr juce::int64 kMaxFileBytes = 4 * 1024 * 1024;
    /// Files whose elements nest deeper count as malformed.
    static constexpr int kMaxElementDepth = 32;

    /// True when the id begins with "user_" (case-sensitive). Any thread.
    static bool isUserProfileId(const juce::String& id);

    /// "user_" + the name's slug (lower-case letters a-z, digits and single underscores; "profile"
    /// when nothing is left) + "_" + the current time in milliseconds.
    static juce::String createUserProfileId(const juce::String& name);
    /// The same with the given time in milliseconds. Any thread.
    static juce::String createUserProfileId(const juce::String& name, juce::int64 timeMs);

    /// A new user id for the name that neither the given ids nor the file's entries carry: the
    /// id of the current time, its time raised by 1 for as long as it is taken.
    static juce::String createUnusedUserProfileId(const juce::String& name,
                                                  const std::vector<juce::String>& idsInUse);
    /// The same starting from the given time in milliseconds.
    static juce::String createUnusedUserProfileId(const juce::String& name,
                                                  const std::vector<juce::String>& idsInUse, juce::int64 timeMs);

    /// A "grProfile" tree of the profile's eleven fields in declaration order; control characters
    /// are left out of the name, label and scope. Any thread.
    static juce::ValueTree profileToValueTree(const GainReductionProfileSpec& profile);

    /// The profile a "grProfile" tree holds, the fallback's value for each field it lacks (or
    /// whose number is not finite); an empty scope reads "shared". Any other tree gives the
    /// fallback. Any thread.
    static GainReductionProfileSpec profileFromValueTree(const juce::ValueTree& tree,
                                                         const GainReductionProfileSpec& fallback);

    /// The profile file, resolved anew on every call; an empty File when the application-data
    /// directory is not an absolute path below the root.
    static juce::File getUserProfilesFile();

    /// Writes the profile as the file's last entry, replacing every entry with its id. False
    /// without touching anything when the profile is not storable (an id beginning with "user_",
    /// a name, six finite values, neither range inverted) or the file is unreadable; false when
    /// the folder or the file cannot be written.
    static bool saveUserProfile(const GainReductionProfileSpec& profile);

    /// Removes every entry with the user id and writes the file. False without writing when the
    /// id is no user id, no entry has it or the file is unreadable; false when the write fails.
    static bool deleteUserProfile(const juce::String& id);

    /// The file's storable profiles sorted by name (case ignored); none when the file is
    /// missing or unreadable.
    static std::vector<GainReductionProfileSpec> loadUserProfiles();

    /// The text without control characters (U+0000..U+001F, U+007F..U+009F). Any thread.
    static juce::String withoutControlCharacters(const juce::String& text);
};

} // namespace tarvesh::ui_pro
