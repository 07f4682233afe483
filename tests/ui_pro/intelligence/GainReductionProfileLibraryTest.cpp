/*
 * Tests the library that stores user gain-reduction profiles. It covers user-id checks and id
 * building, conversion between profiles and "grProfile" value trees, and the save, delete and load
 * cycle against the profile file under the home that each fixture's ScopedProfileHome provides.
 * Helpers build a profile with distinct values, hand-written file text, raw bytes, and the stored
 * ids in file order, so tests can check content and ordering. The file tests check several
 * guarantees: a save replaces the file through a rename and leaves no other file; unknown content
 * survives a rewrite; refused or unreadable input leaves the file byte for byte as it was and
 * creates no folder.
 */
#include "support/NonFiniteFloats.h"
#include "ui_pro/intelligence/GainReductionProfileLibrary.h"

#include "ScopedProfileHome.h"
#include "ui_pro/support/JucePrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

using Library = GainReductionProfileLibrary;

/// A storable user profile with distinct values in every field.
GainReductionProfileSpec userProfile(const juce::String& id, const juce::String& name)
{
    // Every number differs from the others and from the values that entry() writes, so a field
    // stored under the wrong attribute shows up as a mismatch. Each minimum stays below its
    // maximum, because a save refuses inverted ranges.
    GainReductionProfileSpec profile;
    profile.id = id;
    profile.name = name;
    profile.rmsMinDb = 1.5f;
    profile.rmsMaxDb = 4.25f;
    profile.softPeakCeilingDb = 7.3f;
    profile.crestMinDb = 2.2f;
    profile.crestMaxDb = 6.6f;
    profile.defaultTargetDb = 3.7f;
    profile.targetLabel = name + " label";
    profile.userEditable = true;
    return profile;
}

/// A stored file with the given entries ("grProfile" elements as written out by hand).
juce::String profileFile(const juce::String& entries)
{
    // Wraps hand-written entries in a version 1 root, with the XML declaration that a save also
    // writes.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tarveshGrProfiles version=\"1\">\n" + entries +
           "</tarveshGrProfiles>\n";
}

// Extra text goes inside the tag just before "/>", so it must begin with a space to form further
// attributes, as in " colour=\"red\"".
juce::String entry(const juce::String& id, const juce::String& name, const juce::String& extra = {})
{
    // Every entry carries the same valid numbers (zone 1 to 3, crest 2 to 6), so only the id, the
    // name and any edited attribute set entries apart.
    return "  <grProfile id=\"" + id + "\" name=\"" + name +
           "\" rmsMinDb=\"1\" rmsMaxDb=\"3\" softPeakCeilingDb=\"6\" crestMinDb=\"2\" crestMaxDb=\"6\""
           " defaultTargetDb=\"3\" targetLabel=\"\" userEditable=\"1\" scope=\"shared\"" +
           extra + "/>\n";
}

/// The ids of the stored file's entries, in file order.
std::vector<juce::String> storedIds(const profiletest::ScopedProfileHome& home)
{
    // Text that does not parse gives an empty list instead of a failure, so a test that expects
    // ids still reports a plain mismatch.
    std::vector<juce::String> ids;
    if (const auto xml = juce::parseXML(home.fileText()))
        for (auto* child : xml->getChildIterator())
            ids.push_back(child->getStringAttribute("id"));
    return ids;
}

// Takes the UTF-8 bytes without a terminating NUL, so a file written from this block can be
// compared byte for byte with what is read back.
juce::MemoryBlock bytesOf(const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Tests that touch the profile file use this fixture so each gets its own home; TEST cases without
// it only call pure functions.
struct GainReductionProfileLibraryTest : ::testing::Test
{
    profiletest::ScopedProfileHome home;
};

// The check is a case-sensitive prefix test with no trimming. "user_" alone passes, while "User_x"
// and " user_x" fail.
TEST(GainReductionProfileLibraryIds, UserIdsBeginWithUserAndAnUnderscore)
{
    struct Case
    {
        const char* id;
        bool isUser;
    };
    // The empty id is listed to show that it is not taken as a user id.
    const Case cases[] { { "user_drum_bus_1", true }, { "user_", true },    { "User_x", false },
                         { "custom", false },         { " user_x", false }, { "", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Library::isUserProfileId(c.id), c.isUser);
    }
}

// Fixing the time at 1234 makes the suffix predictable. Trace "Vocal -- Lead!!": it is
// lower-cased, the run of space, dashes and space becomes one underscore, "!!" is dropped, giving
// "user_vocal_lead_1234". A name with nothing left, such as "!!!" or "", falls back to "profile".
TEST(GainReductionProfileLibraryIds, SlugKeepsLowerCaseLettersDigitsAndSingleUnderscores)
{
    struct Case
    {
        juce::String name;
        const char* id;
    };
    // A tab is dropped without leaving an underscore ("Mix\tBus 2" gives "mixbus_2"). Non-ASCII
    // letters are dropped. Dots and slashes vanish, so "../../etc/passwd" keeps only "etcpasswd".
    const Case cases[] {
        { "  Drum Bus Custom  ", "user_drum_bus_custom_1234" },
        { "Vocal -- Lead!!", "user_vocal_lead_1234" },
        { "!!!", "user_profile_1234" },
        { "", "user_profile_1234" },
        { "__a__b__", "user_a_b_1234" },
        { "A_B-C D", "user_a_b_c_d_1234" },
        { "Mix\tBus 2", "user_mixbus_2_1234" },
        { juce::String(juce::CharPointer_UTF8("\xc3\x84rger \xc3\xbc" "ber Kick")), "user_rger_ber_kick_1234" },
        { "../../etc/passwd", "user_etcpasswd_1234" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Library::createUserProfileId(c.name, 1234), juce::String(c.id));
    }
}

// Reading the clock before and after the call brackets the stamp, so the test holds however long
// the call takes.
TEST(GainReductionProfileLibraryIds, IdCarriesTheCurrentTimeInMilliseconds)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto id = Library::createUserProfileId("Kick");
    const auto after = juce::Time::currentTimeMillis();
    ASSERT_TRUE(id.startsWith("user_kick_"));
    // The stamp is whatever follows the last underscore, read as a 64-bit number, since
    // milliseconds overflow an int.
    const auto stamp = id.fromLastOccurrenceOf("_", false, false).getLargeIntValue();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

// The stamp starts at the given time and steps upward past ids in both the given list and the
// stored file. For Kick, 1000 and 1002 are in the list and 1001 and 1003 are in the file, so the
// first free id is 1004. Snare never clashes with the Kick ids and keeps 1000.
TEST_F(GainReductionProfileLibraryTest, UnusedIdsStepPastTheIdsOfTheListAndOfTheFile)
{
    EXPECT_EQ(Library::createUnusedUserProfileId("Kick", {}, 1000), juce::String("user_kick_1000"));

    home.writeFile(profileFile(entry("user_kick_1001", "Kick") + entry("user_kick_1003", "Kick")));
    EXPECT_EQ(Library::createUnusedUserProfileId("Kick", { "user_kick_1000", "user_kick_1002" }, 1000),
              juce::String("user_kick_1004"));
    EXPECT_EQ(Library::createUnusedUserProfileId("Snare", { "user_kick_1000" }, 1000),
              juce::String("user_snare_1000"));
}

// Exactly eleven properties, in a fixed order. Numbers are stored as doubles and the editable flag
// as a bool, so a tree read back does not depend on parsing text.
TEST(GainReductionProfileLibraryTrees, ProfileToValueTreeWritesTheElevenFieldsInOrder)
{
    auto profile = userProfile("user_a_1", "A");
    // Set to false so the bool check below sees a value other than the helper's default.
    profile.userEditable = false;
    profile.scope = "shared";
    const auto tree = Library::profileToValueTree(profile);

    EXPECT_EQ(tree.getType().toString(), juce::String("grProfile"));
    const char* const names[] { "id",         "name",       "rmsMinDb",        "rmsMaxDb",    "softPeakCeilingDb",
                                "crestMinDb", "crestMaxDb", "defaultTargetDb", "targetLabel", "userEditable",
                                "scope" };
    ASSERT_EQ(tree.getNumProperties(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(tree.getPropertyName(i).toString(), juce::String(names[i]));
    EXPECT_TRUE(tree.getProperty("rmsMinDb").isDouble());
    // The expected value is 7.3f widened to double, so the tree holds the float's exact value
    // rather than the decimal 7.3.
    EXPECT_EQ(static_cast<double>(tree.getProperty("softPeakCeilingDb")), static_cast<double>(7.3f));
    EXPECT_TRUE(tree.getProperty("userEditable").isBool());
    EXPECT_FALSE(static_cast<bool>(tree.getProperty("userEditable")));
    EXPECT_EQ(tree.getProperty("name").toString(), juce::String("A"));
}

// Each field is read on its own. A missing property takes the fallback's value. An empty scope
// becomes "shared" rather than the fallback's scope. Text that is not a number reads as 0.
// Infinity, or a number too large for a float, takes the fallback. The text "0" reads as false.
TEST(GainReductionProfileLibraryTrees, ProfileFromValueTreeFallsBackFieldByField)
{
    auto fallback = userProfile("user_fallback_1", "Fallback");
    // A scope that differs from "shared" tells a fallback apart from the default that an empty
    // scope gets.
    fallback.scope = "fallback scope";

    struct Case
    {
        const char* name;
        std::function<void(juce::ValueTree&)> change;
        std::function<void(GainReductionProfileSpec&)> expect;
    };
    const std::vector<Case> cases {
        { "complete tree", [](auto&) {}, [](auto&) {} },
        { "missing zone minimum", [](auto& t) { t.removeProperty("rmsMinDb", nullptr); },
          [&](auto& p) { p.rmsMinDb = fallback.rmsMinDb; } },
        { "missing name", [](auto& t) { t.removeProperty("name", nullptr); }, [&](auto& p) { p.name = fallback.name; } },
        { "empty scope", [](auto& t) { t.setProperty("scope", "", nullptr); }, [](auto& p) { p.scope = "shared"; } },
        { "missing scope", [](auto& t) { t.removeProperty("scope", nullptr); },
          [&](auto& p) { p.scope = fallback.scope; } },
        { "text that is not a number", [](auto& t) { t.setProperty("crestMaxDb", "loud", nullptr); },
          [](auto& p) { p.crestMaxDb = 0.0f; } },
        { "infinite number", [](auto& t) { t.setProperty("crestMinDb", "inf", nullptr); },
          [&](auto& p) { p.crestMinDb = fallback.crestMinDb; } },
        { "number beyond a float", [](auto& t) { t.setProperty("rmsMaxDb", "1e300", nullptr); },
          [&](auto& p) { p.rmsMaxDb = fallback.rmsMaxDb; } },
        { "editable as text", [](auto& t) { t.setProperty("userEditable", "0", nullptr); },
          [](auto& p) { p.userEditable = false; } },
        { "missing editable", [](auto& t) { t.removeProperty("userEditable", nullptr); },
          [&](auto& p) { p.userEditable = fallback.userEditable; } },
    };
    // The stored profile differs from the fallback in id, name and label, so every case shows
    // which one each field came from.
    const auto stored = userProfile("user_stored_2", "Stored");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Through XML text, as the file hands the values back.
        auto tree = juce::ValueTree::fromXml(Library::profileToValueTree(stored).toXmlString());
        c.change(tree);
        auto expected = stored;
        c.expect(expected);
        const auto read = Library::profileFromValueTree(tree, fallback);
        EXPECT_EQ(read.id, expected.id);
        EXPECT_EQ(read.name, expected.name);
        EXPECT_EQ(read.rmsMinDb, expected.rmsMinDb);
        EXPECT_EQ(read.rmsMaxDb, expected.rmsMaxDb);
        EXPECT_EQ(read.softPeakCeilingDb, expected.softPeakCeilingDb);
        EXPECT_EQ(read.crestMinDb, expected.crestMinDb);
        EXPECT_EQ(read.crestMaxDb, expected.crestMaxDb);
        EXPECT_EQ(read.defaultTargetDb, expected.defaultTargetDb);
        EXPECT_EQ(read.targetLabel, expected.targetLabel);
        EXPECT_EQ(read.userEditable, expected.userEditable);
        EXPECT_EQ(read.scope, expected.scope);
    }

    // A tree of another type, or an invalid tree, gives the whole fallback; its id stands for that
    // here.
    EXPECT_EQ(Library::profileFromValueTree(juce::ValueTree("other"), fallback).id, fallback.id);
    EXPECT_EQ(Library::profileFromValueTree({}, fallback).id, fallback.id);
}

// The first save must create the missing folder. It writes a declaration, a root with only version
// 1, and one entry whose eleven attributes follow the same order as the value tree.
TEST_F(GainReductionProfileLibraryTest, FirstSaveCreatesTheFolderAndTheFile)
{
    ASSERT_FALSE(home.home().getChildFile(".config").exists());
    const auto profile = userProfile("user_a_1", "A");
    ASSERT_TRUE(Library::saveUserProfile(profile));

    EXPECT_TRUE(home.fileText().startsWith("<?xml"));
    const auto xml = juce::parseXML(home.fileText());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), juce::String("tarveshGrProfiles"));
    ASSERT_EQ(xml->getNumAttributes(), 1);
    EXPECT_EQ(xml->getAttributeName(0), juce::String("version"));
    EXPECT_EQ(xml->getIntAttribute("version"), 1);
    ASSERT_EQ(xml->getNumChildElements(), 1);

    const auto* stored = xml->getChildElement(0);
    EXPECT_EQ(stored->getTagName(), juce::String("grProfile"));
    const char* const order[] { "id",         "name",       "rmsMinDb",        "rmsMaxDb",    "softPeakCeilingDb",
                                "crestMinDb", "crestMaxDb", "defaultTargetDb", "targetLabel", "userEditable",
                                "scope" };
    ASSERT_EQ(stored->getNumAttributes(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(stored->getAttributeName(i), juce::String(order[i]));
    EXPECT_EQ(stored->getStringAttribute("id"), profile.id);
    EXPECT_EQ(stored->getStringAttribute("name"), profile.name);
    EXPECT_EQ(stored->getDoubleAttribute("rmsMinDb"), static_cast<double>(profile.rmsMinDb));
    EXPECT_EQ(stored->getDoubleAttribute("rmsMaxDb"), static_cast<double>(profile.rmsMaxDb));
    EXPECT_EQ(stored->getDoubleAttribute("softPeakCeilingDb"), static_cast<double>(profile.softPeakCeilingDb));
    EXPECT_EQ(stored->getDoubleAttribute("crestMinDb"), static_cast<double>(profile.crestMinDb));
    EXPECT_EQ(stored->getDoubleAttribute("crestMaxDb"), static_cast<double>(profile.crestMaxDb));
    EXPECT_EQ(stored->getDoubleAttribute("defaultTargetDb"), static_cast<double>(profile.defaultTargetDb));
    EXPECT_EQ(stored->getStringAttribute("targetLabel"), profile.targetLabel);
    // The default of -1 makes a missing attribute fail here instead of reading as 0.
    EXPECT_EQ(stored->getIntAttribute("userEditable", -1), 1);
    EXPECT_EQ(stored->getStringAttribute("scope"), juce::String("shared"));
}

// Every entry with the saved id is removed, including duplicates, and one new entry goes at the
// end; other entries keep their place. "B" sorts before "New A", so the order loaded agrees with
// the order in the file.
TEST_F(GainReductionProfileLibraryTest, SaveReplacesEveryEntryOfItsIdByOneAtTheEnd)
{
    home.writeFile(profileFile(entry("user_a_1", "Old A") + entry("user_b_2", "B") + entry("user_a_1", "Older A")));
    ASSERT_TRUE(Library::saveUserProfile(userProfile("user_a_1", "New A")));

    EXPECT_EQ(storedIds(home), std::vector<juce::String>({ "user_b_2", "user_a_1" }));
    const auto stored = Library::loadUserProfiles();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, juce::String("B"));
    EXPECT_EQ(stored[1].name, juce::String("New A"));
}

// The test compares POSIX inode numbers before and after a second save to tell a rename from an
// in-place overwrite.
TEST_F(GainReductionProfileLibraryTest, SaveReplacesTheFileThroughARenameAndLeavesNothingElse)
{
    ASSERT_TRUE(Library::saveUserProfile(userProfile("user_a_1", "A")));
    const auto file = home.expectedProfileFile();
    struct stat before {};
    ASSERT_EQ(::stat(file.getFullPathName().toRawUTF8(), &before), 0);

    ASSERT_TRUE(Library::saveUserProfile(userProfile("user_b_2", "B")));
    struct stat after {};
    ASSERT_EQ(::stat(file.getFullPathName().toRawUTF8(), &after), 0);
    // A new file took the old one's name: the old content was never overwritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    // One child in the folder means no temporary file was left beside the profile file.
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ(storedIds(home), std::vector<juce::String>({ "user_a_1", "user_b_2" }));
}

// The root says version 7 to show that a delete writes back the version as read instead of its
// own. Both entries for user_a_1 are removed.
TEST_F(GainReductionProfileLibraryTest, DeleteRemovesEveryEntryOfTheIdAndKeepsTheVersionAsLoaded)
{
    home.writeFile("<tarveshGrProfiles version=\"7\">" + entry("user_a_1", "A") + entry("user_b_2", "B") +
                   entry("user_a_1", "A again") + "</tarveshGrProfiles>");
    ASSERT_TRUE(Library::deleteUserProfile("user_a_1"));
    EXPECT_EQ(storedIds(home), std::vector<juce::String>({ "user_b_2" }));
    EXPECT_EQ(juce::parseXML(home.fileText())->getIntAttribute("version"), 7);
}

// A delete with no match returns false before any write. Without a file it does not even create
// the folder.
TEST_F(GainReductionProfileLibraryTest, DeleteWithoutAMatchingEntryReturnsFalseWithoutWriting)
{
    EXPECT_FALSE(Library::deleteUserProfile("user_missing_1"));
    EXPECT_FALSE(home.home().getChildFile(".config").exists()); // not even the folder

    // Written by hand, so any rewrite would change the bytes.
    const auto handWritten = "<tarveshGrProfiles   version='1'>\n\n" + entry("user_a_1", "A") + "</tarveshGrProfiles>";
    home.writeFile(handWritten);
    // Factory ids such as "drum_bus" and "custom" are not user ids, and "User_a_1" differs from
    // the stored id only in case; none of them matches.
    for (const char* id : { "user_missing_1", "drum_bus", "custom", "User_a_1" })
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Library::deleteUserProfile(id));
        EXPECT_EQ(home.fileText(), handWritten);
    }
}

// Each case spoils one field of a valid profile. The save must refuse it before the folder exists,
// so a refused save leaves no trace on disk.
TEST_F(GainReductionProfileLibraryTest, SaveRefusesProfilesTheFileMustNotHold)
{
    struct Case
    {
        const char* name;
        std::function<void(GainReductionProfileSpec&)> spoil;
    };
    const std::vector<Case> cases {
        { "factory id", [](auto& p) { p.id = "custom"; } },
        { "id in other case", [](auto& p) { p.id = "User_a_1"; } },
        { "empty id", [](auto& p) { p.id = ""; } },
        { "empty name", [](auto& p) { p.name = ""; } },
        { "name of control characters only", [](auto& p) { p.name = "\t\n"; } },
        { "NaN zone minimum", [](auto& p) { p.rmsMinDb = kNaN; } },
        { "infinite zone maximum", [](auto& p) { p.rmsMaxDb = kInf; } },
        { "NaN ceiling", [](auto& p) { p.softPeakCeilingDb = kNaN; } },
        { "infinite crest minimum", [](auto& p) { p.crestMinDb = -kInf; } },
        { "NaN crest maximum", [](auto& p) { p.crestMaxDb = kNaN; } },
        { "NaN default target", [](auto& p) { p.defaultTargetDb = kNaN; } },
        { "inverted zone", [](auto& p) { p.rmsMinDb = 5.0f; p.rmsMaxDb = 4.0f; } },
        { "inverted crest", [](auto& p) { p.crestMinDb = 7.0f; p.crestMaxDb = 6.0f; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto profile = userProfile("user_a_1", "A");
        c.spoil(profile);
        EXPECT_FALSE(Library::saveUserProfile(profile));
        EXPECT_FALSE(home.home().getChildFile(".config").exists());
    }
}

// For each unreadable file, a save or a delete returns false and a load gives nothing. The bytes
// on disk stay exactly as written, and nothing else appears in the folder.
TEST_F(GainReductionProfileLibraryTest, UnreadableFilesAreRefusedAndLeftUntouched)
{
    const auto valid = profileFile(entry("user_a_1", "A") + entry("user_b_2", "B"));
    const auto other = home.home().getChildFile("other.xml");
    ASSERT_TRUE(other.replaceWithText(profileFile(entry("user_other_3", "Other"))));

    // The padding alone equals kMaxFileBytes and sits inside an XML comment, so the file is still
    // well-formed and only its size makes it unreadable.
    auto oversized = bytesOf(profileFile(entry("user_a_1", "A") + "<!-- "));
    oversized.append(juce::String::repeatedString("x", static_cast<int>(Library::kMaxFileBytes)).toRawUTF8(),
                     static_cast<size_t>(Library::kMaxFileBytes));
    oversized.append(" -->", 4);
    auto withNul = bytesOf(valid);
    // Offset 20 falls inside the XML declaration, so the NUL is the only flaw in otherwise valid
    // text.
    withNul[20] = 0;
    // The byte 0xFF can never appear in valid UTF-8, and here it stands inside an attribute value.
    const char notUtf8[] { '<', 'r', ' ', 'a', '=', '"', '\xff', '"', '/', '>' };

    struct Case
    {
        const char* name;
        std::optional<juce::MemoryBlock> bytes; ///< none: a folder in the file's place
    };
    // The doctype case names a file that exists and holds a valid profile, so accepting the file
    // would mean reading a second file's content. The "text that a rewrite would lose" case puts
    // loose text in the root, which a rewrite would drop.
    const Case cases[] {
        { "truncated", bytesOf(valid.substring(0, valid.length() / 2)) },
        { "foreign root", bytesOf("<presets version=\"1\">" + entry("user_a_1", "A") + "</presets>") },
        { "doctype naming a readable file",
          bytesOf("<?xml version=\"1.0\"?>\n<!DOCTYPE tarveshGrProfiles SYSTEM \"" + other.getFullPathName() +
                  "\">\n<tarveshGrProfiles version=\"1\">" + entry("user_a_1", "A") + "</tarveshGrProfiles>") },
        { "deep nesting", bytesOf("<tarveshGrProfiles>" + juce::String::repeatedString("<x>", 100000) +
                                  juce::String::repeatedString("</x>", 100000) + "</tarveshGrProfiles>") },
        { "oversized", oversized },
        { "NUL byte", withNul },
        { "not UTF-8", juce::MemoryBlock(notUtf8, sizeof(notUtf8)) },
        { "text that a rewrite would lose", bytesOf(profileFile(entry("user_a_1", "A") + "notes")) },
        { "a folder in its place", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = home.expectedProfileFile();
        // Clears the previous case's file or folder, so each case starts from its own bytes alone.
        file.deleteRecursively();
        if (c.bytes.has_value())
            home.writeBytes(*c.bytes);
        else
            ASSERT_TRUE(file.createDirectory().wasOk());

        // All three operations are tried on the same file to show that none of them reads past the
        // flaw.
        EXPECT_FALSE(Library::saveUserProfile(userProfile("user_new_9", "New")));
        EXPECT_FALSE(Library::deleteUserProfile("user_a_1"));
        EXPECT_TRUE(Library::loadUserProfiles().empty());
        if (c.bytes.has_value())
        {
            juce::MemoryBlock after;
            ASSERT_TRUE(file.loadFileAsData(after));
            EXPECT_TRUE(after == *c.bytes);
        }
        else
        {
            EXPECT_TRUE(file.isDirectory());
        }
        // Nothing was left beside it either (no temporary file of a write that was never made).
        EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    }
}

// An empty or whitespace-only file counts as holding no profiles rather than as unreadable, so a
// save may write over it.
TEST_F(GainReductionProfileLibraryTest, EmptyOrBlankFilesHoldNoProfilesAndSaveOverThem)
{
    for (const char* text : { "", " \n\t\r\n" })
    {
        SCOPED_TRACE(juce::String(text).quoted());
        home.writeFile(text);
        EXPECT_TRUE(Library::loadUserProfiles().empty());
        EXPECT_FALSE(Library::deleteUserProfile("user_a_1"));
        ASSERT_TRUE(Library::saveUserProfile(userProfile("user_a_1", "A")));
        EXPECT_EQ(storedIds(home), std::vector<juce::String>({ "user_a_1" }));
    }
}

// Unknown attributes on the root and on entries, and unknown elements with their children, are
// kept through a save. The new entry is added as the third child.
TEST_F(GainReductionProfileLibraryTest, UnknownAttributesAndElementsSurviveARewrite)
{
    home.writeFile("<?xml version=\"1.0\"?>\n<tarveshGrProfiles version=\"1\" origin=\"elsewhere\">" +
                   entry("user_a_1", "A", " colour=\"red\"") + "<note text=\"keep me\"><inner/></note>" +
                   "</tarveshGrProfiles>");
    ASSERT_TRUE(Library::saveUserProfile(userProfile("user_b_2", "B")));

    const auto xml = juce::parseXML(home.fileText());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("origin"), juce::String("elsewhere"));
    ASSERT_EQ(xml->getNumChildElements(), 3);
    EXPECT_EQ(xml->getChildElement(0)->getStringAttribute("colour"), juce::String("red"));
    EXPECT_EQ(xml->getChildElement(1)->getTagName(), juce::String("note"));
    EXPECT_EQ(xml->getChildElement(1)->getStringAttribute("text"), juce::String("keep me"));
    EXPECT_NE(xml->getChildElement(1)->getChildByName("inner"), nullptr);
    EXPECT_EQ(xml->getChildElement(2)->getStringAttribute("id"), juce::String("user_b_2"));
}

// The names hold markup, quotes, text that looks like entities, and non-ASCII characters. Each
// must come back exactly, which shows that escaping on save and unescaping on load match.
TEST_F(GainReductionProfileLibraryTest, NamesWithMarkupAndQuotesRoundTrip)
{
    const juce::String names[] {
        "<b>\"Bob's\" & Co</b>",
        "]]> --> <!-- <?x?>",
        "&amp; &#65; &unknown;",
        juce::String(juce::CharPointer_UTF8("Caf\xc3\xa9 \xe2\x80\x98quoted\xe2\x80\x99 \xe2\x9c\x93")),
    };
    // Each name gets its own id, so every save adds an entry, and the count at the end equals the
    // number of names.
    int number = 0;
    for (const auto& name : names)
    {
        SCOPED_TRACE(name);
        auto profile = userProfile("user_n_" + juce::String(++number), name);
        ASSERT_TRUE(Library::saveUserProfile(profile));
        const auto stored = Library::loadUserProfiles();
        const auto found = std::find_if(stored.begin(), stored.end(), [&](auto& p) { return p.id == profile.id; });
        ASSERT_NE(found, stored.end());
        EXPECT_EQ(found->name, name);
        EXPECT_EQ(found->targetLabel, profile.targetLabel);
    }
    EXPECT_EQ(storedIds(home).size(), std::size(names));
}

// Tab, newline, carriage return, 0x01 and DEL are dropped from the name and the label before
// writing. They are not escaped, so the file holds no character references.
TEST_F(GainReductionProfileLibraryTest, ControlCharactersNeverReachTheFile)
{
    auto profile = userProfile("user_a_1", "A\tB\nC\x01" "D\x7f");
    profile.targetLabel = "L\r\nabel";
    ASSERT_TRUE(Library::saveUserProfile(profile));
    const auto stored = Library::loadUserProfiles();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, juce::String("ABCD"));
    EXPECT_EQ(stored[0].targetLabel, juce::String("Label"));
    EXPECT_FALSE(home.fileText().contains("&#"));
}

// Loading sorts by name. It skips a factory id, an empty name, an inverted zone, and any element
// other than grProfile.
TEST_F(GainReductionProfileLibraryTest, LoadUserProfilesSortsByNameAndSkipsWhatCannotBeUsed)
{
    home.writeFile(profileFile(entry("user_c_1", "charlie") + entry("user_a_2", "Alpha") +
                               entry("kick", "Factory id") + entry("user_x_3", "", "") +
                               entry("user_y_4", "Inverted", "") .replace("rmsMinDb=\"1\"", "rmsMinDb=\"5\"") +
                               entry("user_b_5", "bravo") + "<other id=\"user_o_6\" name=\"Other\"/>"));
    const auto stored = Library::loadUserProfiles();
    std::vector<juce::String> names;
    for (const auto& p : stored)
        names.push_back(p.name);
    EXPECT_EQ(names, std::vector<juce::String>({ "Alpha", "bravo", "charlie" }));
}

// A config home at the root would put the profile folder at the root; the library refuses it and
// returns an empty file.
TEST_F(GainReductionProfileLibraryTest, ApplicationDataDirectoryAtTheRootIsRefused)
{
    // JUCE takes the application-data directory from this file when it names an existing folder.
    const auto userDirs = home.home().getChildFile(".config").getChildFile("user-dirs.dirs");
    ASSERT_TRUE(userDirs.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(userDirs.replaceWithText("XDG_CONFIG_HOME=\"/\"\n"));
    // Recording whether the folder existed first keeps the last check independent of the machine's
    // state.
    const bool existedBefore = juce::File("/Tarvesh").exists();

    EXPECT_EQ(Library::getUserProfilesFile(), juce::File());
    EXPECT_FALSE(Library::saveUserProfile(userProfile("user_a_1", "A")));
    EXPECT_FALSE(Library::deleteUserProfile("user_a_1"));
    EXPECT_TRUE(Library::loadUserProfiles().empty());
    // The folder's existence must be unchanged, so none of the calls above created it at the root.
    EXPECT_EQ(juce::File("/Tarvesh").exists(), existedBefore);
}

} // namespace
} // namespace tarvesh::ui_pro
