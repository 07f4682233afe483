/*
 * Drives the control's profile editor and delete confirmation through public actions, simulated
 * clicks and typed keys. It then checks the panel's list, active id, target, recorded events and
 * the user profile file. The fixture points the profile library at a temporary home, wraps the
 * panel in RecordingPanel so its callbacks show up as event strings, and clicks overlay buttons at
 * the centres of the bounds the panel reports. When writing or deleting in the file fails, the
 * overlay is expected to stay open with nothing else changed. New ids come from the name plus a
 * millisecond stamp and must not clash with any id in the list or the file.
 */
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "RecordingPanel.h"
#include "ScopedProfileHome.h"
#include "ui_pro/intelligence/GainReductionProfileLibrary.h"
#include "ui_pro/support/JucePrinters.h"
#include "ui_pro/support/KeyboardInput.h"
#include "ui_pro/support/MessageLoop.h"
#include "ui_pro/support/SimulatedMouse.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tarvesh::ui_pro
{
namespace
{

using intelligencetest::Events;
using intelligencetest::RecordingPanel;
using Panel = GainReductionIntelligenceControl;
using Library = GainReductionProfileLibrary;

/// The user's profile file in a temporary home, and a recording panel with AUTO and selector.
struct GainReductionProfileEditorTest : ::testing::Test
{
    // Created in the body, after the recorder's panel exists, so the mouse can target that panel.
    GainReductionProfileEditorTest() { mouse = std::make_unique<uitest::SimulatedMouse>(panel); }

    juce::TextEditor& nameField() { return panel.profileEditorFields[Panel::kProfileNameField]; }
    // Value fields follow the name field; k from 0 to 5 are rms min, rms max, soft peak ceiling,
    // crest min, crest max and target.
    juce::TextEditor& valueField(int k) { return panel.profileEditorFields[static_cast<size_t>(k) + 1]; }

    /// The seven field texts, name first.
    std::vector<juce::String> fieldTexts() const
    {
        std::vector<juce::String> texts;
        for (const auto& field : panel.profileEditorFields)
            texts.push_back(field.getText());
        return texts;
    }

    void clickSave() { mouse->click(panel.profileEditorSaveBounds().toFloat().getCentre()); }
    void clickEditorCancel() { mouse->click(panel.profileEditorCancelBounds().toFloat().getCentre()); }
    void clickDelete() { mouse->click(panel.profileDeleteConfirmBounds().toFloat().getCentre()); }
    void clickDeleteCancel() { mouse->click(panel.profileDeleteCancelBounds().toFloat().getCentre()); }

    /// "Save Current as Custom Profile..." with the given name, then CREATE; returns the new id.
    juce::String createProfile(const juce::String& name)
    {
        panel.saveCurrentAsProfile();
        nameField().setText(name);
        clickSave();
        // A successful save makes the new profile active, so its id is read back from the panel.
        return panel.activeProfileId;
    }

    /// The profile the panel's list holds under the id (a default record when none).
    GainReductionProfileSpec listed(const juce::String& id) const
    {
        for (const auto& p : panel.profiles)
            if (p.id == id)
                return p;
        return {};
    }

    // Declared before the recorder, so it is constructed before it and destroyed after it.
    profiletest::ScopedProfileHome home;
    RecordingPanel recorder;
    // References into the recorder, bound after it because members initialise in declaration
    // order.
    Panel& panel = recorder.panel;
    Events& events = recorder.events;
    std::unique_ptr<uitest::SimulatedMouse> mouse;
};

TEST_F(GainReductionProfileEditorTest, SaveAsFromDrumBusCreatesAnActiveUserProfile)
{
    panel.setTargetGainReduction(4.0f);
    panel.saveCurrentAsProfile();
    ASSERT_TRUE(panel.profileEditorVisible);
    EXPECT_TRUE(panel.profileEditorCreatesNew);
    // Drum bus is the starting profile: the fields take its values and the panel's 4.0 dB target,
    // and the name gets a Custom suffix.
    EXPECT_EQ(fieldTexts(), std::vector<juce::String>({ "Drum Bus Custom", "2.0", "5.0", "9.0", "3.0", "7.0", "4.0" }));
    for (const auto& field : panel.profileEditorFields)
        EXPECT_TRUE(field.isVisible());
    EXPECT_EQ(nameField().getBounds(), panel.profileEditorNameEditorBounds());
    EXPECT_EQ(valueField(5).getBounds(), panel.profileEditorNumericEditorBounds(5));
    // The whole 15-character name is selected, so typing replaces it.
    EXPECT_EQ(nameField().getHighlightedRegion(), juce::Range<int>(0, 15));

    // Times taken before and after the click bound the millisecond stamp that ends the new id.
    const auto before = juce::Time::currentTimeMillis();
    clickSave();
    const auto after = juce::Time::currentTimeMillis();

    const auto id = panel.activeProfileId;
    ASSERT_TRUE(id.startsWith("user_drum_bus_custom_")) << id;
    const auto stamp = id.fromLastOccurrenceOf("_", false, false).getLargeIntValue();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // The save is reported first, then the switch to the new profile.
    EXPECT_EQ(events, Events({ "saved " + id, "profile " + id }));
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 4.0f);
    EXPECT_FALSE(panel.profileEditorVisible);
    for (const auto& field : panel.profileEditorFields)
    {
        EXPECT_FALSE(field.isVisible());
        EXPECT_TRUE(field.isEmpty());
    }

    // Eight built-in profiles plus the new one, appended at the end.
    ASSERT_EQ(panel.profiles.size(), 9u);
    const auto& created = panel.profiles.back();
    EXPECT_EQ(created.id, id);
    EXPECT_EQ(created.name, juce::String("Drum Bus Custom"));
    EXPECT_EQ(created.rmsMinDb, 2.0f);
    EXPECT_EQ(created.rmsMaxDb, 5.0f);
    EXPECT_EQ(created.softPeakCeilingDb, 9.0f);
    EXPECT_EQ(created.crestMinDb, 3.0f);
    EXPECT_EQ(created.crestMaxDb, 7.0f);
    EXPECT_EQ(created.defaultTargetDb, 4.0f);
    // Label and scope are not among the editor fields; the test expects them as shown on the
    // created profile.
    EXPECT_EQ(created.targetLabel, juce::String("Drum Bus punch"));
    EXPECT_TRUE(created.userEditable);
    EXPECT_EQ(created.scope, juce::String("shared"));

    // Only user profiles reach the file, so it holds exactly one.
    const auto stored = Library::loadUserProfiles();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, id);
}

TEST_F(GainReductionProfileEditorTest, SavedTargetMovesTheMarkerWithoutTargetCallbacks)
{
    std::vector<float> savedTargets;
    // Records the target of every profile reported as saved.
    panel.onUserProfileSaved = [&savedTargets](const GainReductionProfileSpec& p)
    { savedTargets.push_back(p.defaultTargetDb); };
    panel.saveCurrentAsProfile();
    valueField(5).setText("6.0");
    clickSave();
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 6.0f);
    EXPECT_EQ(savedTargets, std::vector<float>({ 6.0f }));
    // A target moved by a save raises none of the begin, changed or end callbacks.
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const juce::String& e)
                             { return e == "begin" || e.startsWith("changed") || e == "end"; }));

    // The saved target lands inside the display range like any set target.
    panel.setConfig({ 1, 0.0f, 5.0f, true, true, true, true });
    panel.saveCurrentAsProfile();
    valueField(5).setText("11");
    clickSave();
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 5.0f);
    EXPECT_EQ(listed(panel.activeProfileId).defaultTargetDb, 11.0f);
}

TEST_F(GainReductionProfileEditorTest, FieldsAreLimitedToZeroToTwelveWithRangesKeptInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<juce::String> typed; ///< rms min, rms max, peak, crest min, crest max, target
        std::vector<float> saved;
    };
    const juce::String tooLong = juce::String::repeatedString("9", 400); // reads as infinity
    // Worked cases: rms 8 then 5 raises the maximum to 8, and crest 7 then 3 raises it to 7; in
    // the last case the kept rms maximum 5 rises to the typed minimum 6, and the kept crest
    // maximum 7 rises to 8.
    const std::vector<Case> cases {
        { "as typed", { "1.5", "4", "8", "2", "6.5", "3" }, { 1.5f, 4, 8, 2, 6.5f, 3 } },
        { "maximum below minimum", { "8", "5", "9", "7", "3", "3" }, { 8, 8, 9, 7, 7, 3 } },
        { "above twelve", { "15", "15", "15", "15", "15", "15" }, { 12, 12, 12, 12, 12, 12 } },
        { "below zero", { "-3", "-3", "-3", "-3", "-3", "-3" }, { 0, 0, 0, 0, 0, 0 } },
        { "no number", { "abc", "", " ", "-", ".", "x1" }, { 0, 0, 0, 0, 0, 0 } },
        { "trimmed", { " 2 ", "\t3", "4 ", "1", "2", "5" }, { 2, 3, 4, 1, 2, 5 } },
        { "not finite keeps the field's start value", { tooLong, tooLong, tooLong, tooLong, tooLong, tooLong },
          { 2, 5, 9, 3, 7, 4 } },
        { "a kept maximum still follows the minimum", { "6", tooLong, "9", "8", tooLong, "4" }, { 6, 6, 9, 8, 8, 4 } },
    };
    panel.setTargetGainReduction(4.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Resetting to drum bus gives every case the same start values 2, 5, 9, 3, 7 and target 4,
        // which the non-finite cases fall back to.
        panel.setProfile("drum_bus");
        panel.saveCurrentAsProfile();
        for (int k = 0; k < Panel::kProfileValueFieldCount; ++k)
            valueField(k).setText(c.typed[static_cast<size_t>(k)]);
        clickSave();
        ASSERT_FALSE(panel.profileEditorVisible);
        const auto saved = listed(panel.activeProfileId);
        const std::vector<float> values { saved.rmsMinDb,   saved.rmsMaxDb,   saved.softPeakCeilingDb,
                                          saved.crestMinDb, saved.crestMaxDb, saved.defaultTargetDb };
        EXPECT_EQ(values, c.saved);
        // A save moves the target, so it is put back to 4 for the next case.
        panel.setTargetGainReduction(4.0f);
    }
}

TEST_F(GainReductionProfileEditorTest, NameIsTrimmedCleanedAndNeverEmpty)
{
    struct Case
    {
        juce::String typed;
        const char* saved;
    };
    // Spaces are trimmed, tabs and control characters removed, and an empty result becomes Custom
    // GR Profile.
    const Case cases[] { { "  Padded  ", "Padded" },
                         { "", "Custom GR Profile" },
                         { "   ", "Custom GR Profile" },
                         { "Tab\there", "Tabhere" },
                         { "\x01\x02", "Custom GR Profile" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed.quoted());
        createProfile(c.typed);
        EXPECT_EQ(listed(panel.activeProfileId).name, juce::String(c.saved));
    }

    // An active profile without a name saves as "Custom GR Profile" too.
    GainReductionProfileSpec unnamed;
    unnamed.id = "unnamed";
    unnamed.name = "x";
    panel.setProfiles({ unnamed });
    panel.profiles[0].name = ""; // as a list could hold it
    panel.saveCurrentAsProfile();
    // The suggested name is the default alone, not a Custom suffix on an empty name.
    EXPECT_EQ(nameField().getText(), juce::String("Custom GR Profile"));
}

TEST_F(GainReductionProfileEditorTest, NumericFieldsTakeOnlyDigitsPointsAndMinus)
{
    panel.saveCurrentAsProfile();
    valueField(0).clear();
    // Letters, the e included, are dropped; digits, points and minus signs stay wherever they are
    // typed.
    uitest::typeText(valueField(0), "a1.5e-x9");
    EXPECT_EQ(valueField(0).getText(), juce::String("1.5-9"));
    nameField().clear();
    // The name field accepts any character.
    uitest::typeText(nameField(), "Kick 2!");
    EXPECT_EQ(nameField().getText(), juce::String("Kick 2!"));
}

TEST_F(GainReductionProfileEditorTest, EditKeepsTheIdAndThePlaceInTheListAndMovesTheEntryToTheFileEnd)
{
    const auto first = createProfile("First");
    const auto second = createProfile("Second");
    // Selects the first profile again and moves the target, so the editor shows 7.5 rather than
    // the stored target.
    panel.triggerProfileSelection(first);
    panel.setTargetGainReduction(7.5f);
    events.clear();

    panel.editCurrentProfile();
    ASSERT_TRUE(panel.profileEditorVisible);
    EXPECT_FALSE(panel.profileEditorCreatesNew);
    EXPECT_EQ(nameField().getText(), juce::String("First"));
    EXPECT_EQ(valueField(5).getText(), juce::String("7.5")); // the panel's target, not the stored one
    nameField().setText("First edited");
    clickSave();

    EXPECT_EQ(events, Events({ "saved " + first, "profile " + first }));
    ASSERT_EQ(panel.profiles.size(), 10u);
    // Indices 8 and 9 come after the eight built-in profiles; the edited profile keeps index 8.
    EXPECT_EQ(panel.profiles[8].id, first);
    EXPECT_EQ(panel.profiles[8].name, juce::String("First edited"));
    EXPECT_EQ(panel.profiles[9].id, second);
    EXPECT_EQ(panel.activeProfileId, first);

    const auto xml = juce::parseXML(home.fileText());
    ASSERT_NE(xml, nullptr);
    // In the file the edited entry is written last, after Second.
    ASSERT_EQ(xml->getNumChildElements(), 2);
    EXPECT_EQ(xml->getChildElement(0)->getStringAttribute("id"), second);
    EXPECT_EQ(xml->getChildElement(1)->getStringAttribute("id"), first);
}

TEST_F(GainReductionProfileEditorTest, SavingAsFromAUserProfileAlwaysAddsOne)
{
    const auto first = createProfile("Mine");
    panel.saveCurrentAsProfile();
    // Saving as from a user profile suggests its name plus Custom, and creates a new id even so.
    EXPECT_EQ(nameField().getText(), juce::String("Mine Custom"));
    clickSave();
    EXPECT_NE(panel.activeProfileId, first);
    EXPECT_EQ(panel.profiles.size(), 10u);
}

TEST_F(GainReductionProfileEditorTest, CreatesWithinOneMillisecondGetDistinctIds)
{
    // Every id the next 400 ms could give is taken, half in the list and half in the file.
    const auto now = juce::Time::currentTimeMillis();
    // Seeds 400 taken ids, one for each millisecond from now: the first 200 go into the panel's
    // list and the rest into the file.
    auto list = Panel::makeDefaultProfiles();
    juce::ValueTree root("tarveshGrProfiles");
    std::vector<juce::String> taken;
    for (juce::int64 t = now; t < now + 400; ++t)
    {
        auto profile = list.front();
        profile.id = Library::createUserProfileId("Drum Bus Custom", t);
        profile.name = "Seed";
        taken.push_back(profile.id);
        if (t < now + 200)
            list.push_back(profile);
        else
            root.appendChild(Library::profileToValueTree(profile), nullptr);
    }
    // Writes the seeded tree as the profile file, so the file-held ids count both for the clash
    // check and for the final count.
    home.writeFile(root.toXmlString());
    panel.setProfiles(list);
    panel.setProfile("drum_bus");

    std::vector<juce::String> created;
    for (int i = 0; i < 3; ++i)
    {
        // Each pass starts from drum bus, so every new name is Drum Bus Custom and its ids meet
        // the seeded ones.
        panel.setProfile("drum_bus");
        panel.saveCurrentAsProfile();
        clickSave();
        created.push_back(panel.activeProfileId);
    }
    for (const auto& id : created)
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(std::find(taken.begin(), taken.end(), id) == taken.end());
        EXPECT_EQ(std::count(created.begin(), created.end(), id), 1);
    }
    // The 200 seeds in the file plus the three created; the seeds held only in the list are never
    // written to the file.
    EXPECT_EQ(Library::loadUserProfiles().size(), 200u + 3u);
}

TEST_F(GainReductionProfileEditorTest, FailedSaveKeepsTheEditorItsTextAndTheList)
{
    // A directory at the file's path makes writing the file fail.
    ASSERT_TRUE(home.expectedProfileFile().createDirectory().wasOk()); // nothing can be written there
    panel.saveCurrentAsProfile();
    nameField().setText("Kept");
    valueField(2).setText("11.5");
    const auto typed = fieldTexts();
    clickSave();

    // After the failure the editor, its typed text, the list and the active profile stay as they
    // were, and no events fire.
    EXPECT_TRUE(panel.profileEditorVisible);
    EXPECT_EQ(fieldTexts(), typed);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(panel.profiles.size(), 8u);
    EXPECT_EQ(panel.activeProfileId, juce::String("drum_bus"));
}

TEST_F(GainReductionProfileEditorTest, CancelAndEscapeCloseTheEditorWithoutSaving)
{
    panel.saveCurrentAsProfile();
    // Cancel hides the editor and clears its fields.
    clickEditorCancel();
    EXPECT_FALSE(panel.profileEditorVisible);
    EXPECT_TRUE(nameField().isEmpty());

    panel.saveCurrentAsProfile();
    // Escape closes the editor through the message loop, so the test pumps messages until it is
    // hidden.
    uitest::pressKey(valueField(3), juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(uitest::pumpUntil([this] { return ! panel.profileEditorVisible; }));

    // Return in a field does nothing.
    panel.saveCurrentAsProfile();
    uitest::pressKey(nameField(), juce::KeyPress(juce::KeyPress::returnKey));
    // Messages are pumped so that a delayed close would show up.
    uitest::pumpMessages(30);
    EXPECT_TRUE(panel.profileEditorVisible);
    panel.cancelProfileEditor();

    EXPECT_TRUE(events.empty());
    // Nothing was saved, so the file was never created.
    EXPECT_FALSE(home.expectedProfileFile().exists());
    EXPECT_EQ(panel.profiles.size(), 8u);
}

TEST_F(GainReductionProfileEditorTest, DeletingTheActiveUserProfileFallsBackToDrumBus)
{
    const auto kept = createProfile("Kept");
    const auto doomed = createProfile("Doomed");
    // The 8 dB target must survive the fall back to drum bus.
    panel.setTargetGainReduction(8.0f);
    events.clear();

    panel.deleteCurrentProfile();
    ASSERT_TRUE(panel.profileDeleteConfirmationVisible);
    EXPECT_EQ(panel.profilePendingDeletion.id, doomed);
    clickDelete();

    EXPECT_FALSE(panel.profileDeleteConfirmationVisible);
    EXPECT_TRUE(panel.profilePendingDeletion.id.isEmpty());
    // The deletion is reported before the switch to drum bus.
    EXPECT_EQ(events, Events({ "deleted " + doomed, "profile drum_bus" }));
    EXPECT_EQ(panel.activeProfileId, juce::String("drum_bus"));
    EXPECT_FLOAT_EQ(panel.targetGainReductionDb, 8.0f);
    ASSERT_EQ(panel.profiles.size(), 9u);
    EXPECT_EQ(panel.profiles.back().id, kept);
    const auto stored = Library::loadUserProfiles();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, kept);
}

TEST_F(GainReductionProfileEditorTest, FailedOrCancelledDeleteKeepsTheProfile)
{
    const auto id = createProfile("Stays");
    events.clear();

    // Gone from the file already (another instance deleted it): the confirmation stays open.
    home.expectedProfileFile().deleteFile();
    panel.deleteCurrentProfile();
    clickDelete();
    // Deleting a profile that is missing from the file fails, so the confirmation and the list
    // stay.
    EXPECT_TRUE(panel.profileDeleteConfirmationVisible);
    EXPECT_EQ(panel.profiles.size(), 9u);

    // Cancel clears the pending profile and leaves the active one in place.
    clickDeleteCancel();
    EXPECT_FALSE(panel.profileDeleteConfirmationVisible);
    EXPECT_TRUE(panel.profilePendingDeletion.id.isEmpty());
    EXPECT_EQ(panel.activeProfileId, id);
    EXPECT_TRUE(events.empty());
}

TEST_F(GainReductionProfileEditorTest, FactoryProfilesCannotBeEditedOrDeleted)
{
    // Neither a built-in profile nor custom opens an overlay.
    for (const char* id : { "drum_bus", "custom" })
    {
        SCOPED_TRACE(id);
        panel.setProfile(id);
        panel.editCurrentProfile();
        panel.deleteCurrentProfile();
        EXPECT_FALSE(panel.profileEditorVisible);
        EXPECT_FALSE(panel.profileDeleteConfirmationVisible);
    }
}

TEST_F(GainReductionProfileEditorTest, OverlaysExcludeEachOtherAndEndGesturesInProgress)
{
    createProfile("Mine");
    events.clear();

    // Pressing halfway along the 0 to 12 dB meter starts a target drag at 6.0.
    mouse->press(recorder.meterAt(0.5f));
    ASSERT_TRUE(panel.targetDragActive);
    // Opening the editor ends the drag, so the release afterwards adds no events.
    panel.editCurrentProfile();
    EXPECT_FALSE(panel.targetDragActive);
    mouse->release();
    EXPECT_EQ(events, Events({ "begin", "changed 6.0", "end" }));

    // Opening the confirmation closes the editor and clears its fields; opening the editor again
    // closes the confirmation.
    panel.deleteCurrentProfile();
    EXPECT_FALSE(panel.profileEditorVisible);
    EXPECT_TRUE(nameField().isEmpty());
    EXPECT_TRUE(panel.profileDeleteConfirmationVisible);

    panel.editCurrentProfile();
    EXPECT_TRUE(panel.profileEditorVisible);
    EXPECT_FALSE(panel.profileDeleteConfirmationVisible);
    panel.cancelProfileEditor();

    // An open target value editor is closed by opening the confirmation.
    panel.beginTargetValueEdit();
    ASSERT_TRUE(panel.targetValueEditor.isVisible());
    panel.deleteCurrentProfile();
    EXPECT_FALSE(panel.targetValueEditor.isVisible());
}

TEST_F(GainReductionProfileEditorTest, OverlaysTakeClicksOnlyOnTheirButtons)
{
    panel.saveCurrentAsProfile();
    // Clicks on the meter, AUTO, the selector and one pixel below SAVE's corner must all be
    // swallowed while the editor is open.
    for (const auto place : { recorder.meterAt(0.25f), recorder.autoCentre(), recorder.selectorCentre(),
                              panel.profileEditorSaveBounds().toFloat().getBottomRight() + juce::Point<float>(0, 1) })
        mouse->click(place);
    EXPECT_TRUE(panel.profileEditorVisible);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(panel.autoThresholdEnabled);
    panel.cancelProfileEditor();

    createProfile("Mine");
    events.clear();
    panel.deleteCurrentProfile();
    // The confirmation swallows meter and AUTO clicks as well.
    mouse->click(recorder.meterAt(0.25f));
    mouse->click(recorder.autoCentre());
    EXPECT_TRUE(panel.profileDeleteConfirmationVisible);
    EXPECT_TRUE(events.empty());
}

TEST_F(GainReductionProfileEditorTest, ReadOnlyClosesBothOverlaysWithoutSavingOrDeleting)
{
    const auto id = createProfile("Mine");
    events.clear();

    panel.editCurrentProfile();
    nameField().setText("Unsaved");
    // Going read-only closes the editor and drops the unsaved name.
    panel.setReadOnly(true);
    EXPECT_FALSE(panel.profileEditorVisible);
    EXPECT_TRUE(nameField().isEmpty());
    panel.setReadOnly(false);

    panel.deleteCurrentProfile();
    panel.setReadOnly(true);
    EXPECT_FALSE(panel.profileDeleteConfirmationVisible);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(listed(id).name, juce::String("Mine"));
    EXPECT_EQ(Library::loadUserProfiles().size(), 1u);

    // Read-only, the menu actions open nothing.
    panel.handleProfileMenuResult(Panel::kSaveProfileItemId, {});
    EXPECT_FALSE(panel.profileEditorVisible);
}

TEST_F(GainReductionProfileEditorTest, FieldsAreSetUpAsSingleLineAccentedEditors)
{
    const juce::Colour accent { 0xfff67f2d };
    const juce::Colour cyan { 0xff20c7d8 };
    // The panel has eight children, and every profile field is among them.
    EXPECT_EQ(panel.getNumChildComponents(), 8);
    for (size_t i = 0; i < panel.profileEditorFields.size(); ++i)
    {
        SCOPED_TRACE(static_cast<int>(i));
        const auto& field = panel.profileEditorFields[i];
        EXPECT_EQ(field.getParentComponent(), &panel);
        EXPECT_FALSE(field.isVisible());
        EXPECT_TRUE(field.isEmpty());
        EXPECT_FALSE(field.isMultiLine());
        EXPECT_FALSE(field.getReturnKeyStartsNewLine());
        EXPECT_EQ(field.getJustificationType(), juce::Justification(juce::Justification::centredLeft));
        EXPECT_EQ(field.getLeftIndent(), 7);
        EXPECT_EQ(field.getTopIndent(), 1);
        // The field font is 11.5 times 1.5, which is 17.25 px.
        EXPECT_FLOAT_EQ(field.getFont().getHeight(), 11.5f * 1.5f);
        EXPECT_EQ(field.findColour(juce::TextEditor::backgroundColourId), juce::Colour(0xff05090d).withAlpha(0.98f));
        EXPECT_EQ(field.findColour(juce::TextEditor::outlineColourId), juce::Colour(0xff3c4650));
        EXPECT_EQ(field.findColour(juce::TextEditor::textColourId), juce::Colour(0xfff2f4f6));
        EXPECT_EQ(field.findColour(juce::TextEditor::highlightedTextColourId), juce::Colour(0xfff2f4f6));
        EXPECT_EQ(field.findColour(juce::TextEditor::focusedOutlineColourId), accent);
        EXPECT_EQ(field.findColour(juce::TextEditor::highlightColourId), accent.withAlpha(0.32f));
        EXPECT_EQ(field.findColour(juce::CaretComponent::caretColourId), accent);
    }

    // A new accent recolours the focus outline, selection and caret on every field, and the menu
    // look and feel too, but not the plain outline.
    panel.setAccentColour(cyan);
    for (const auto& field : panel.profileEditorFields)
    {
        EXPECT_EQ(field.findColour(juce::TextEditor::focusedOutlineColourId), cyan);
        EXPECT_EQ(field.findColour(juce::TextEditor::highlightColourId), cyan.withAlpha(0.32f));
        EXPECT_EQ(field.findColour(juce::CaretComponent::caretColourId), cyan);
        EXPECT_EQ(field.findColour(juce::TextEditor::outlineColourId), juce::Colour(0xff3c4650));
    }
    EXPECT_EQ(panel.profileMenuLookAndFeel.getAccentColour(), cyan);
    EXPECT_EQ(panel.profileMenuLookAndFeel.findColour(juce::PopupMenu::highlightedBackgroundColourId),
              cyan.withAlpha(0.2f));
    EXPECT_EQ(panel.profileMenuLookAndFeel.findColour(juce::PopupMenu::highlightedTextColourId), cyan);
}

TEST_F(GainReductionProfileEditorTest, ResizingMovesOpenFieldsOnly)
{
    panel.setSize(600, 260);
    // Hidden fields are not laid out, so their bounds stay empty.
    EXPECT_TRUE(nameField().getBounds().isEmpty());
    panel.saveCurrentAsProfile();
    // Resizing while the editor is open moves each field to the bounds the panel reports for it.
    panel.setSize(640, 280);
    EXPECT_EQ(nameField().getBounds(), panel.profileEditorNameEditorBounds());
    for (int k = 0; k < Panel::kProfileValueFieldCount; ++k)
        EXPECT_EQ(valueField(k).getBounds(), panel.profileEditorNumericEditorBounds(k));
}

} // namespace
} // namespace tarvesh::ui_pro
