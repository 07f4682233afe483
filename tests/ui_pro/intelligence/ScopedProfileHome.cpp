/*
 * Redirects HOME to a fresh temporary folder for the object's lifetime so that the profile library
 * resolves its user file inside that folder. The constructor saves the old HOME, creates the
 * folder, sets HOME and checks the library's resolved path against expectedProfileFile before any
 * test uses it. The destructor restores or unsets HOME and removes the folder. fileText, writeFile
 * and writeBytes all go through expectedProfileFile, so they read and write exactly where the
 * constructor confirmed the library looks.
 */
#include "ScopedProfileHome.h"

#include "ui_pro/intelligence/GainReductionProfileLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarvesh::ui_pro::profiletest
{

ScopedProfileHome::ScopedProfileHome()
{
    // getenv gives null when HOME is unset; the optional then stays empty, so the destructor
    // unsets HOME instead of setting it to an empty value.
    if (const char* home = std::getenv("HOME"))
        previousHome = home;
    homeFolder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("kbc-profile-home", {}, false);
    EXPECT_TRUE(homeFolder.createDirectory().wasOk());
    ::setenv("HOME", homeFolder.getFullPathName().toRawUTF8(), 1);

    // Fail loudly, and early, should the library ever look anywhere else.
    EXPECT_EQ(GainReductionProfileLibrary::getUserProfilesFile(), expectedProfileFile());
    EXPECT_TRUE(GainReductionProfileLibrary::getUserProfilesFile().isAChildOf(homeFolder));
}

ScopedProfileHome::~ScopedProfileHome()
{
    if (previousHome.has_value())
        ::setenv("HOME", previousHome->c_str(), 1);
    else
        ::unsetenv("HOME");
    // HOME is restored before the folder goes, so nothing resolving the path afterwards points
    // into a deleted folder.
    homeFolder.deleteRecursively();
}

juce::File ScopedProfileHome::expectedProfileFile() const
{
    return homeFolder.getChildFile(".config").getChildFile("Tarvesh").getChildFile("GR Intelligence Profiles.xml");
}

juce::String ScopedProfileHome::fileText() const
{
    return expectedProfileFile().loadFileAsString();
}

void ScopedProfileHome::writeFile(const juce::String& text) const
{
    writeBytes(juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

void ScopedProfileHome::writeBytes(const juce::MemoryBlock& bytes) const
{
    const auto file = expectedProfileFile();
    EXPECT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    // An empty payload must still leave a zero-length file on disk, so the old file is removed and
    // an empty one is created in its place.
    if (bytes.isEmpty())
        EXPECT_TRUE(file.deleteFile() && file.create().wasOk()); // replaceWithData would delete it
    else
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
}

} // namespace tarvesh::ui_pro::profiletest
