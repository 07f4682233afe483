/*
 * Keeps the user's gain-reduction profiles as child trees of one root tree stored as XML. Each
 * public operation resolves the file with usableProfilesFile and reads it with loadRoot. loadRoot
 * turns a missing or blank file into an empty root and refuses any file it cannot read or
 * recognise. Saves and deletes then change the tree and write it back whole with saveRoot.
 * profileToValueTree and profileFromValueTree convert between specs and trees, while
 * withCleanTexts and isStorable decide what may be written and what loading hands back. New ids
 * are a slug of the name plus a millisecond time, raised until no given or stored id has it.
 */
#include "ui_pro/intelligence/GainReductionProfileLibrary.h"

#include "ui_pro/intelligence/BoundedXmlParsing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace tarvesh::ui_pro
{
namespace
{

// These names are the file format. Renaming one makes existing files unrecognised, or makes their
// values read as fallbacks.
const juce::Identifier kRootType { "tarveshGrProfiles" };
const juce::Identifier kProfileType { "grProfile" };
const juce::Identifier kVersion { "version" };
const juce::Identifier kId { "id" };
const juce::Identifier kName { "name" };
const juce::Identifier kRmsMinDb { "rmsMinDb" };
const juce::Identifier kRmsMaxDb { "rmsMaxDb" };
const juce::Identifier kSoftPeakCeilingDb { "softPeakCeilingDb" };
const juce::Identifier kCrestMinDb { "crestMinDb" };
const juce::Identifier kCrestMaxDb { "crestMaxDb" };
const juce::Identifier kDefaultTargetDb { "defaultTargetDb" };
const juce::Identifier kTargetLabel { "targetLabel" };
const juce::Identifier kUserEditable { "userEditable" };
const juce::Identifier kScope { "scope" };
constexpr const char* kFolderName = "Tarvesh";
constexpr const char* kFileName = "GR Intelligence Profiles.xml";

/// The profile as the file stores it: the texts without control characters.
GainReductionProfileSpec withCleanTexts(GainReductionProfileSpec profile)
{
    using Library = GainReductionProfileLibrary;
    profile.name = Library::withoutControlCharacters(profile.name);
    profile.targetLabel = Library::withoutControlCharacters(profile.targetLabel);
    profile.scope = Library::withoutControlCharacters(profile.scope);
    return profile;
}

/// What the file accepts and hands back: a usable user profile whose default target is finite.
bool isStorable(const GainReductionProfileSpec& profile)
{
    // Beyond isUsableProfile, the target must be finite and the id must begin with "user_".
    // Entries in the file that fail this are skipped on load.
    return isUsableProfile(profile) && std::isfinite(profile.defaultTargetDb) &&
           GainReductionProfileLibrary::isUserProfileId(profile.id);
}

juce::ValueTree emptyRoot()
{
    // A new root has no version property until the first save sets it.
    return juce::ValueTree(kRootType);
}

/// The file's text, or nothing when the file is larger than the cap, cannot be opened, or is no
/// UTF-8 text (a NUL byte would silently cut the text short). A UTF-8 byte-order mark is dropped.
std::optional<juce::String> readCappedText(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (in.failedToOpen())
        return std::nullopt;
    juce::MemoryBlock bytes;
    // Reading at most the cap plus one byte detects an oversized file without reading all of it. A
    // 5 MB file yields kMaxFileBytes + 1 bytes and is refused.
    in.readIntoMemoryBlock(bytes, static_cast<ssize_t>(GainReductionProfileLibrary::kMaxFileBytes + 1));
    if (static_cast<juce::int64>(bytes.getSize()) > GainReductionProfileLibrary::kMaxFileBytes)
        return std::nullopt;

    const auto* data = static_cast<const char*>(bytes.getData());
    auto size = bytes.getSize();
    if (size >= 3 && std::memcmp(data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }
    // A file holding only the byte-order mark gives an empty text, which loadRoot treats as blank.
    if (size == 0)
        return juce::String();
    // The size fits in an int here, because the cap check above bounds it.
    if (std::memchr(data, 0, size) != nullptr || ! juce::CharPointer_UTF8::isValidString(data, static_cast<int>(size)))
        return std::nullopt;
    return juce::String(juce::CharPointer_UTF8(data), juce::CharPointer_UTF8(data + size));
}

/// The file's root tree: a new empty one when the file is missing, empty or blank; nothing when
/// it is there but cannot be read, parsed or recognised, so that nobody replaces it.
std::optional<juce::ValueTree> loadRoot(const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::status(file.getFullPathName().toStdString(), error);
    // Not found is tested before the error code, so a missing file always counts as an empty root.
    if (status.type() == std::filesystem::file_type::not_found)
        return emptyRoot();
    // A folder, a pipe or a device in its place is no profile file (and a pipe would block).
    if (error || status.type() != std::filesystem::file_type::regular)
        return std::nullopt;

    const auto text = readCappedText(file);
    if (! text.has_value())
        return std::nullopt;
    if (! text->containsNonWhitespaceChars())
        return emptyRoot();

    const auto xml = parseBoundedXml(*text, GainReductionProfileLibrary::kMaxElementDepth);
    // The tag is checked on the parsed XML before conversion, and the resulting tree is checked
    // again because fromXml can yield an invalid tree.
    if (xml == nullptr || xml->getTagName() != kRootType.toString())
        return std::nullopt;
    auto root = juce::ValueTree::fromXml(*xml);
    if (! root.isValid() || root.getType() != kRootType)
        return std::nullopt;
    return root;
}

/// Writes the root to the file through a temporary sibling renamed over it; creates the folder.
bool saveRoot(const juce::ValueTree& root, const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    // createDirectory is only attempted when the folder is missing, and a failure stops the save
    // before any XML is built.
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return false;
    const auto xml = root.createXml();
    if (xml == nullptr)
        return false;
    return xml->writeTo(file);
}

/// The profile file, when the application-data directory is a usable place for it.
std::optional<juce::File> usableProfilesFile()
{
    const auto base = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    // Only a path starting with '/' other than the filesystem root is accepted. Otherwise every
    // public operation fails or returns empty.
    if (! base.getFullPathName().startsWithChar('/') || base.isRoot())
        return std::nullopt;
    return base.getChildFile(kFolderName).getChildFile(kFileName);
}

/// Removes every child whose id is the given one, last first; returns how many went.
int removeEntries(juce::ValueTree& root, const juce::String& id)
{
    int removed = 0;
    // Going backwards keeps the unvisited indices valid after each removal. Duplicates at indices
    // 1 and 3 are removed as 3, then 1.
    for (int i = root.getNumChildren(); --i >= 0;)
        if (root.getChild(i).getProperty(kId).toString() == id)
        {
            root.removeChild(i, nullptr);
            ++removed;
        }
    return removed;
}

float floatProperty(const juce::ValueTree& tree, const juce::Identifier& name, float fallback)
{
    if (! tree.hasProperty(name))
        return fallback;
    // Read as a double first: a number beyond the float range must not become a float directly.
    const double value = tree.getProperty(name);
    // A stored 1e40 is finite as a double but overflows a float, so it gives the fallback instead
    // of infinity.
    if (! std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max())
        return fallback;
    return static_cast<float>(value);
}

} // namespace

bool GainReductionProfileLibrary::isUserProfileId(const juce::String& id)
{
    // Case-sensitive, so "User_x" is no user id and can be neither stored nor deleted.
    return id.startsWith("user_");
}

juce::String GainReductionProfileLibrary::createUserProfileId(const juce::String& name)
{
    return createUserProfileId(name, juce::Time::currentTimeMillis());
}

juce::String GainReductionProfileLibrary::createUserProfileId(const juce::String& name, juce::int64 timeMs)
{
    std::string slug;
    const auto lowered = name.trim().toLowerCase();
    // Only ASCII letters and digits survive; other letters are dropped, so "Ümlaut" becomes
    // "mlaut".
    for (auto p = lowered.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            slug.push_back(static_cast<char>(c));
        else if (c == ' ' || c == '-' || c == '_')
            slug.push_back('_');
    }
    // Runs of separators become one, and none is left at either end.
    slug.erase(std::unique(slug.begin(), slug.end(), [](char a, char b) { return a == '_' && b == '_'; }),
               slug.end());
    const auto first = slug.find_first_not_of('_');
    // When a first non-underscore exists, a last one does too, so the substring length is never
    // taken from npos.
    slug = first == std::string::npos ? std::string() : slug.substr(first, slug.find_last_not_of('_') - first + 1);
    if (slug.empty())
        slug = "profile";
    return "user_" + juce::String(slug) + "_" + juce::String(timeMs);
}

juce::String GainReductionProfileLibrary::createUnusedUserProfileId(const juce::String& name,
                                                                    const std::vector<juce::String>& idsInUse)
{
    return createUnusedUserProfileId(name, idsInUse, juce::Time::currentTimeMillis());
}

juce::String GainReductionProfileLibrary::createUnusedUserProfileId(const juce::String& name,
                                                                    const std::vector<juce::String>& idsInUse,
                                                                    juce::int64 timeMs)
{
    auto taken = idsInUse;
    // Every stored id counts, even those of entries that loading would skip. An unreadable file
    // adds nothing, so only the given ids are avoided.
    if (const auto file = usableProfilesFile())
        if (const auto root = loadRoot(*file))
            for (const auto& entry : *root)
                taken.push_back(entry.getProperty(kId).toString());

    // Each step gives a different id, so this ends after at most one step per taken id.
    for (auto time = timeMs;; ++time)
    {
        auto id = createUserProfileId(name, time);
        if (std::find(taken.begin(), taken.end(), id) == taken.end())
            return id;
    }
}

juce::ValueTree GainReductionProfileLibrary::profileToValueTree(const GainReductionProfileSpec& profile)
{
    const auto clean = withCleanTexts(profile);
    juce::ValueTree tree(kProfileType);
    tree.setProperty(kId, clean.id, nullptr);
    tree.setProperty(kName, clean.name, nullptr);
    tree.setProperty(kRmsMinDb, static_cast<double>(clean.rmsMinDb), nullptr);
    tree.setProperty(kRmsMaxDb, static_cast<double>(clean.rmsMaxDb), nullptr);
    tree.setProperty(kSoftPeakCeilingDb, static_cast<double>(clean.softPeakCeilingDb), nullptr);
    tree.setProperty(kCrestMinDb, static_cast<double>(clean.crestMinDb), nullptr);
    tree.setProperty(kCrestMaxDb, static_cast<double>(clean.crestMaxDb), nullptr);
    tree.setProperty(kDefaultTargetDb, static_cast<double>(clean.defaultTargetDb), nullptr);
    tree.setProperty(kTargetLabel, clean.targetLabel, nullptr);
    // userEditable is written as given, not forced to true.
    tree.setProperty(kUserEditable, clean.userEditable, nullptr);
    tree.setProperty(kScope, clean.scope, nullptr);
    return tree;
}

GainReductionProfileSpec GainReductionProfileLibrary::profileFromValueTree(const juce::ValueTree& tree,
                                                                           const GainReductionProfileSpec& fallback)
{
    // Every field starts from the fallback, so a tree of the wrong type returns it unchanged.
    auto profile = fallback;
    if (! tree.isValid() || tree.getType() != kProfileType)
        return profile;

    profile.id = tree.getProperty(kId, fallback.id).toString();
    profile.name = tree.getProperty(kName, fallback.name).toString();
    profile.rmsMinDb = floatProperty(tree, kRmsMinDb, fallback.rmsMinDb);
    profile.rmsMaxDb = floatProperty(tree, kRmsMaxDb, fallback.rmsMaxDb);
    profile.softPeakCeilingDb = floatProperty(tree, kSoftPeakCeilingDb, fallback.softPeakCeilingDb);
    profile.crestMinDb = floatProperty(tree, kCrestMinDb, fallback.crestMinDb);
    profile.crestMaxDb = floatProperty(tree, kCrestMaxDb, fallback.crestMaxDb);
    profile.defaultTargetDb = floatProperty(tree, kDefaultTargetDb, fallback.defaultTargetDb);
    profile.targetLabel = tree.getProperty(kTargetLabel, fallback.targetLabel).toString();
    // A present userEditable property is converted through the property's bool conversion; only an
    // absent one takes the fallback's value.
    profile.userEditable = tree.hasProperty(kUserEditable) ? static_cast<bool>(tree.getProperty(kUserEditable))
                                                           : fallback.userEditable;
    profile.scope = tree.getProperty(kScope, fallback.scope).toString();
    if (profile.scope.isEmpty())
        profile.scope = "shared";
    return profile;
}

juce::File GainReductionProfileLibrary::getUserProfilesFile()
{
    return usableProfilesFile().value_or(juce::File());
}

bool GainReductionProfileLibrary::saveUserProfile(const GainReductionProfileSpec& profile)
{
    // The cleaned copy is checked, so a name made only of control characters cleans to empty and
    // is refused.
    if (! isStorable(withCleanTexts(profile)))
        return false;
    const auto file = usableProfilesFile();
    if (! file.has_value())
        return false;
    auto root = loadRoot(*file);
    if (! root.has_value())
        return false;

    // The version is set on every save, so a file created by this save carries it from the start.
    root->setProperty(kVersion, 1, nullptr);
    // Old entries go first and the profile is appended, so an edited profile moves to the end of
    // the file. The order does not matter to loading, which sorts by name.
    removeEntries(*root, profile.id);
    root->appendChild(profileToValueTree(profile), nullptr);
    return saveRoot(*root, *file);
}

bool GainReductionProfileLibrary::deleteUserProfile(const juce::String& id)
{
    if (! isUserProfileId(id))
        return false;
    const auto file = usableProfilesFile();
    if (! file.has_value())
        return false;
    auto root = loadRoot(*file);
    // An id that no entry carries returns false without writing the file.
    if (! root.has_value() || removeEntries(*root, id) == 0)
        return false;
    return saveRoot(*root, *file);
}

std::vector<GainReductionProfileSpec> GainReductionProfileLibrary::loadUserProfiles()
{
    const auto file = usableProfilesFile();
    const auto root = file.has_value() ? loadRoot(*file) : std::nullopt;
    if (! root.has_value())
        return {};

    std::vector<GainReductionProfileSpec> stored;
    stored.reserve(static_cast<size_t>(root->getNumChildren()));
    for (const auto& entry : *root)
    {
        // Against a default spec, an entry lacking an id or name fails isStorable. Missing numbers
        // take the spec defaults: 1, 3, 6, 2, 6 and 3.
        auto profile = profileFromValueTree(entry, {});
        if (isStorable(profile))
            stored.push_back(std::move(profile));
    }
    // The stable sort keeps file order among names equal when case is ignored.
    std::stable_sort(stored.begin(), stored.end(),
              [](const auto& a, const auto& b) { return a.name.compareIgnoreCase(b.name) < 0; });
    return stored;
}

juce::String GainReductionProfileLibrary::withoutControlCharacters(const juce::String& text)
{
    juce::String kept;
    kept.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Removes C0 codes (tab and newline included), DEL and the C1 range; all other characters
        // are kept.
        const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
        if (! control)
            kept += juce::String::charToString(c);
    }
    return kept;
}

} // namespace tarvesh::ui_pro
