// The profile menu of GainReductionIntelligenceControl and the two overlays it opens: the profile
// editor that creates or edits a user profile, and the confirmation that deletes one. Saved and
// deleted profiles go to the user profile file first; the panel changes only when that worked.
#include "ui_pro/intelligence/GainReductionIntelligenceControl.h"

#include "ui_pro/controls/KeyboardFocusKeeper.h"
#include "ui_pro/intelligence/GainReductionIntelligencePalette.h"
#include "ui_pro/intelligence/GainReductionProfileLibrary.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PlatformScale.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvesh::ui_pro
{
namespace
{

using Palette = GainReductionIntelligencePalette;

// Runs the profile menu and its two overlays. showProfileMenu lists the profiles plus save, edit
// and delete actions, and the menu's result comes back asynchronously to handleProfileMenuResult.
// Save and edit open the editor through beginProfileEditor, which fills the text fields from a
// copy of a profile. commitProfileEditor reads and limits the fields, gives new profiles an unused
// id, writes the profile through GainReductionProfileLibrary, and only then updates profiles,
// activeProfileId and the callbacks. Opening either overlay cancels the other and first ends any
// target drag or typed target edit.
constexpr int kMinimumMenuWidth = 220;
constexpr int kMenuItemHeight = 25;
constexpr float kMaxProfileDb = 12.0f; ///< the editor's limit, whatever the display range
const juce::Colour kFieldBackground { 0xff05090d };
const juce::Colour kFieldOutline { 0xff3c4650 };

/// A field's number: the trimmed text read as a number (0 when it is none), or nothing when the
/// reading is not finite.
std::optional<double> readFieldNumber(const juce::TextEditor& field)
{
    const double value = field.getText().trim().getDoubleValue();
    if (! std::isfinite(value))
        return std::nullopt;
    return value;
}

/// A typed value limited to lowest..12 dB; an unreadable one keeps the previous value, which
/// is then held to the same limits so that the profile's ranges stay in order.
float limitedFieldValue(const juce::TextEditor& field, float previous, float lowest)
{
    // Empty text reads as 0 and is raised to lowest: an empty RMS maximum beside an RMS minimum of
    // 4 becomes 4, and "15" becomes 12. lowest is 0 or a value already limited to 12, which keeps
    // std::clamp's bounds in order.
    const double wanted = readFieldNumber(field).value_or(static_cast<double>(previous));
    if (! std::isfinite(wanted))
        return previous; // a non-finite previous value; the save refuses it
    // + 0 turns a typed "-0" into 0, which is stored and shown without a sign.
    return static_cast<float>(std::clamp(wanted, static_cast<double>(lowest), static_cast<double>(kMaxProfileDb))) +
           0.0f;
}

} // namespace

bool GainReductionIntelligenceControl::isEditableUserProfile(const GainReductionProfileSpec& profile) const
{
    // Both checks must pass: the profile must be marked editable and carry a user-profile id.
    return profile.userEditable && GainReductionProfileLibrary::isUserProfileId(profile.id);
}

void GainReductionIntelligenceControl::showProfileMenu()
{
    // Nothing opens while the panel is read-only, the selector is hidden or there are no profiles.
    if (readOnly || getProfileSelectorBounds().isEmpty() || profiles.empty())
        return;

    auto built = buildProfileMenu();
    const auto selector = getProfileSelectorBounds();
    // The menu drops from the selector's screen area, at least 220 pixels wide or as wide as the
    // selector, and withDeletionCheck ties it to this component's lifetime.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(this)
                             .withTargetScreenArea(localAreaToGlobal(selector))
                             .withMinimumWidth(std::max(kMinimumMenuWidth, selector.getWidth()))
                             .withStandardItemHeight(kMenuItemHeight)
                             .withDeletionCheck(*this);

    // The result reaches the panel only while it exists, and names the profiles the user saw.
    built.menu.showMenuAsync(options,
                             [safeThis = juce::Component::SafePointer<GainReductionIntelligenceControl>(this),
                              ids = std::move(built.profileIds)](int result)
                             {
                                 if (safeThis != nullptr)
                                     safeThis->handleProfileMenuResult(result, ids);
                             });
}

GainReductionIntelligenceControl::ProfileMenu GainReductionIntelligenceControl::buildProfileMenu()
{
    ProfileMenu built;
    built.menu.setLookAndFeel(&profileMenuLookAndFeel);
    for (size_t i = 0; i < profiles.size(); ++i)
    {
        const auto& profile = profiles[i];
        // A separator goes before the first user profile that directly follows a non-user one.
        // Item ids are the index plus one, so 0 stays free for a dismissed menu, and the active
        // profile is ticked.
        const bool startsUserProfiles = i > 0 && ! GainReductionProfileLibrary::isUserProfileId(profiles[i - 1].id) &&
                                        GainReductionProfileLibrary::isUserProfileId(profile.id);
        if (startsUserProfiles)
            built.menu.addSeparator();
        built.menu.addItem(static_cast<int>(i) + 1, profile.name, true, profile.id == activeProfileId);
        built.profileIds.push_back(profile.id);
    }

    // Edit and delete are listed but disabled unless the active profile is an editable user
    // profile.
    const bool activeIsEditable = isEditableUserProfile(getActiveProfileSpec());
    built.menu.addSeparator();
    built.menu.addItem(kSaveProfileItemId, "Save Current as Custom Profile...", true, false);
    built.menu.addItem(kEditProfileItemId, "Edit Custom Profile...", activeIsEditable, false);
    built.menu.addItem(kDeleteProfileItemId, "Delete Custom Profile", activeIsEditable, false);
    return built;
}

void GainReductionIntelligenceControl::handleProfileMenuResult(int result,
                                                               const std::vector<juce::String>& profileIdsWhenBuilt)
{
    // The panel may have become read-only while the menu was open.
    if (readOnly || result <= 0)
        return;
    // The action ids are tested before the profile indexes, so a profile whose index plus one
    // equalled an action id would be read as that action.
    if (result == kSaveProfileItemId)
        saveCurrentAsProfile();
    else if (result == kEditProfileItemId)
        editCurrentProfile();
    else if (result == kDeleteProfileItemId)
        deleteCurrentProfile();
    else if (static_cast<size_t>(result) <= profileIdsWhenBuilt.size())
        triggerProfileSelection(profileIdsWhenBuilt[static_cast<size_t>(result) - 1]);
}

void GainReductionIntelligenceControl::saveCurrentAsProfile()
{
    auto profile = getActiveProfileSpec();
    // The copy is named after its source, so "Vocals" becomes "Vocals Custom"; an unnamed source
    // gives "Custom GR Profile".
    profile.name = profile.name.isEmpty() ? juce::String("Custom GR Profile") : profile.name + " Custom";
    beginProfileEditor(profileWithUserEdits(profile, true), true);
}

void GainReductionIntelligenceControl::editCurrentProfile()
{
    const auto profile = getActiveProfileSpec();
    if (isEditableUserProfile(profile))
        beginProfileEditor(profileWithUserEdits(profile, false), false);
}

void GainReductionIntelligenceControl::deleteCurrentProfile()
{
    const auto profile = getActiveProfileSpec();
    if (isEditableUserProfile(profile))
        beginProfileDeleteConfirmation(profile);
}

GainReductionProfileSpec GainReductionIntelligenceControl::profileWithUserEdits(const GainReductionProfileSpec& profile,
                                                                                bool createNew) const
{
    auto edited = profile;
    // The id is replaced when creating or when the source is not a user profile. Either way the
    // copy takes the current target as its default and the shared scope.
    if (createNew || ! GainReductionProfileLibrary::isUserProfileId(edited.id))
        edited.id = GainReductionProfileLibrary::createUserProfileId(edited.name);
    edited.userEditable = true;
    edited.defaultTargetDb = targetGainReductionDb;
    edited.scope = "shared";
    return edited;
}

void GainReductionIntelligenceControl::prepareForOverlay()
{
    // Both overlays call this first, so no typed target value or drag stays active beneath them.
    cancelTargetValueEdit();
    endTargetDrag();
}

void GainReductionIntelligenceControl::beginProfileEditor(const GainReductionProfileSpec& profile, bool createNew)
{
    cancelProfileDeleteConfirmation();
    prepareForOverlay();
    profileBeingEdited = profile;
    profileEditorCreatesNew = createNew;

    // Field 0 holds the name and fields 1 to 6 the values in the order of values[], each with one
    // decimal; commitProfileEditor reads them back in the same order.
    profileEditorFields[kProfileNameField].setText(profile.name, juce::dontSendNotification);
    const float values[] { profile.rmsMinDb,   profile.rmsMaxDb,   profile.softPeakCeilingDb,
                           profile.crestMinDb, profile.crestMaxDb, profile.defaultTargetDb };
    for (int k = 0; k < kProfileValueFieldCount; ++k)
        profileEditorFields[static_cast<size_t>(k) + 1].setText(juce::String(values[k], 1), juce::dontSendNotification);

    // The fields are shown before they are sized, because resizedProfileEditor does nothing while
    // the editor is hidden.
    setProfileEditorVisible(true);
    resizedProfileEditor();
    auto& nameField = profileEditorFields[kProfileNameField];
    // Keyboard focus is given only when the name field is showing or the panel is on the desktop;
    // the text is selected either way.
    if (nameField.isShowing() || isOnDesktop())
        controls::giveKeyboardFocus(nameField);
    nameField.selectAll();
    repaint();
}

void GainReductionIntelligenceControl::setProfileEditorVisible(bool shouldBeVisible)
{
    profileEditorVisible = shouldBeVisible;
    for (auto& field : profileEditorFields)
    {
        field.setVisible(shouldBeVisible);
        // Hiding the editor also clears every field's text.
        if (! shouldBeVisible)
            field.clear();
    }
}

void GainReductionIntelligenceControl::resizedProfileEditor()
{
    if (! profileEditorVisible)
        return;
    profileEditorFields[kProfileNameField].setBounds(profileEditorNameEditorBounds());
    for (int k = 0; k < kProfileValueFieldCount; ++k)
        profileEditorFields[static_cast<size_t>(k) + 1].setBounds(profileEditorNumericEditorBounds(k));
}

void GainReductionIntelligenceControl::commitProfileEditor()
{
    if (! profileEditorVisible)
        return;

    auto profile = profileBeingEdited;
    // Control characters are stripped and the name is trimmed; a name that ends up empty becomes
    // "Custom GR Profile".
    profile.name = GainReductionProfileLibrary::withoutControlCharacters(
        profileEditorFields[kProfileNameField].getText()).trim();
    if (profile.name.isEmpty())
        profile.name = "Custom GR Profile";

    const auto field = [this](int k) -> const juce::TextEditor& { return profileEditorFields[static_cast<size_t>(k) + 1]; };
    // Order matters: each maximum is limited using the minimum just stored, so every range keeps
    // its minimum at or below its maximum.
    profile.rmsMinDb = limitedFieldValue(field(0), profile.rmsMinDb, 0.0f);
    profile.rmsMaxDb = limitedFieldValue(field(1), profile.rmsMaxDb, profile.rmsMinDb);
    profile.softPeakCeilingDb = limitedFieldValue(field(2), profile.softPeakCeilingDb, 0.0f);
    profile.crestMinDb = limitedFieldValue(field(3), profile.crestMinDb, 0.0f);
    profile.crestMaxDb = limitedFieldValue(field(4), profile.crestMaxDb, profile.crestMinDb);
    profile.defaultTargetDb = limitedFieldValue(field(5), profile.defaultTargetDb, 0.0f);
    profile.userEditable = true;
    profile.scope = "shared";

    // The same test as profileWithUserEdits, but this id is checked against every listed id by
    // createUnusedUserProfileId.
    if (profileEditorCreatesNew || ! GainReductionProfileLibrary::isUserProfileId(profile.id))
    {
        // A new id that no listed or stored profile has: two creates within one millisecond
        // would otherwise share an id, and the second would replace the first.
        std::vector<juce::String> listedIds;
        for (const auto& listed : profiles)
            listedIds.push_back(listed.id);
        profile.id = GainReductionProfileLibrary::createUnusedUserProfileId(profile.name, listedIds);
    }

    // A failed write changes nothing: the editor stays open with the user's text.
    if (! GainReductionProfileLibrary::saveUserProfile(profile))
        return;

    // Every listed entry with the saved id is replaced; a profile not yet listed is appended.
    bool listed = false;
    for (auto& entry : profiles)
        if (entry.id == profile.id)
        {
            entry = profile;
            listed = true;
        }
    if (! listed)
        profiles.push_back(profile);
    activeProfileId = profile.id;
    // The editor closes before the callbacks, so a callback sees it hidden.
    setProfileEditorVisible(false);

    // The owner may react to the callbacks in any way, even by deleting the panel.
    const juce::Component::SafePointer<GainReductionIntelligenceControl> safeThis(this);
    if (onUserProfileSaved)
        onUserProfileSaved(profile);
    if (safeThis != nullptr && onProfileChanged)
        onProfileChanged(profile.id);
    if (safeThis == nullptr)
        return;
    // The target moves to the saved profile's default only if the panel outlived both callbacks.
    setTargetGainReduction(profile.defaultTargetDb);
    repaint();
}

void GainReductionIntelligenceControl::cancelProfileEditor()
{
    if (! profileEditorVisible)
        return;
    setProfileEditorVisible(false);
    repaint();
}

void GainReductionIntelligenceControl::beginProfileDeleteConfirmation(const GainReductionProfileSpec& profile)
{
    cancelProfileEditor();
    prepareForOverlay();
    profilePendingDeletion = profile;
    profileDeleteConfirmationVisible = true;
    repaint();
}

void GainReductionIntelligenceControl::confirmProfileDelete()
{
    if (! profileDeleteConfirmationVisible)
        return;
    const auto id = profilePendingDeletion.id;
    // The profile is removed from the file first; if that fails, the confirmation stays open and
    // the list is untouched.
    if (! GainReductionProfileLibrary::deleteUserProfile(id))
        return;

    profiles.erase(std::remove_if(profiles.begin(), profiles.end(), [&id](const auto& p) { return p.id == id; }),
                   profiles.end());
    // After a delete the panel falls back to the "drum_bus" profile and reports that id, with the
    // same SafePointer checks as a save.
    activeProfileId = "drum_bus";
    profileDeleteConfirmationVisible = false;
    profilePendingDeletion = {};

    const juce::Component::SafePointer<GainReductionIntelligenceControl> safeThis(this);
    if (onUserProfileDeleted)
        onUserProfileDeleted(id);
    if (safeThis != nullptr && onProfileChanged)
        onProfileChanged("drum_bus");
    if (safeThis != nullptr)
        repaint();
}

void GainReductionIntelligenceControl::cancelProfileDeleteConfirmation()
{
    if (! profileDeleteConfirmationVisible)
        return;
    profileDeleteConfirmationVisible = false;
    profilePendingDeletion = {};
    repaint();
}

void GainReductionIntelligenceControl::setUpProfileEditorFields()
{
    // Every field is single-line and selects all its text on focus, and Escape cancels the editor.
    // addChildComponent adds each field hidden until the editor opens.
    const auto font = style::makeFont(11.5f * style::platformFontScale());
    for (size_t i = 0; i < profileEditorFields.size(); ++i)
    {
        auto& field = profileEditorFields[i];
        field.setMultiLine(false);
        field.setReturnKeyStartsNewLine(false);
        field.setSelectAllWhenFocused(true);
        field.setJustification(juce::Justification::centredLeft);
        field.setFont(font);
        field.setIndents(7, 1);
        field.setColour(juce::TextEditor::backgroundColourId, kFieldBackground.withAlpha(0.98f));
        field.setColour(juce::TextEditor::outlineColourId, kFieldOutline);
        field.setColour(juce::TextEditor::textColourId, Palette::primaryText);
        field.setColour(juce::TextEditor::highlightedTextColourId, Palette::primaryText);
        if (i != kProfileNameField)
            field.setInputRestrictions(0, "0123456789.-");
        field.onEscapeKey = [this] { cancelProfileEditor(); };
        addChildComponent(field);
    }
    // The accent-based colours are set in a separate step; recolourProfileEditorFields reads
    // accentColour when it is called, so it has to run again after the accent changes.
    recolourProfileEditorFields();
}

void GainReductionIntelligenceControl::recolourProfileEditorFields()
{
    const auto accent = accentColour;
    for (auto& field : profileEditorFields)
    {
        field.setColour(juce::TextEditor::focusedOutlineColourId, accent);
        field.setColour(juce::TextEditor::highlightColourId, accent.withAlpha(0.32f));
        field.setColour(juce::CaretComponent::caretColourId, accent);
    }
}

} // namespace tarvesh::ui_pro
