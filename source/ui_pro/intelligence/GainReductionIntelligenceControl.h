#pragma once

#include "ui_pro/controls/panels/EffectInsetModulePanel.h"
#include "ui_pro/intelligence/GainReductionIntelligenceConfig.h"
#include "ui_pro/intelligence/GainReductionProfileSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace tarvesh::ui_pro
{

/// A titled panel that shows the measured gain reduction of one compressor band on a horizontal
/// meter against the target zone of the active gain-reduction profile, lets the user set a target
/// gain reduction (drag the marker, click the meter, or double-click the readout and type), shows
/// average, peak and crest, one guidance sentence, an AUTO switch and a profile selector. The
/// owner feeds it through setters, which fire no callback (except setReadOnly ending a drag), and
/// hears the user through the callback members. Message thread.
class GainReductionIntelligenceControl : public controls::EffectInsetModulePanel
{
public:
    /// The dark look of the profile menu: a gradient body, rounded highlight rows with an accent
    /// bar and a drawn tick, all in the panel's accent. Message thread.
    class PopupLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        /// The menu colours with the accent 0xfff67f2d.
        PopupLookAndFeel();

        /// Highlighted rows, their text, bar and outline, and the tick follow the accent.
        void setAccentColour(juce::Colour newAccent);
        juce::Colour getAccentColour() const noexcept { return accent; }

        /// Paints the menu window's background over width x height pixels.
        void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
        /// Paints one row or separator; shortcut, icon, sub-menu arrow and text colour are not shown.
        void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                               const juce::String& text, const juce::String& shortcutKeyText,
                               const juce::Drawable* icon, const juce::Colour* textColour) override;
        /// Plain font of 12 x the platform font scale.
        juce::Font getPopupMenuFont() override;
        /// 0: rows start at the window edge.
        int getPopupMenuBorderSize() override;

    private:
        juce::Colour accent { 0xfff67f2d };
    };

    /// The profile menu as built, with the profile ids its items 1..N stood for at that moment.
    struct ProfileMenu
    {
        juce::PopupMenu menu;
        std::vector<juce::String> profileIds;
    };

    /// Menu item ids of the three profile actions; items 1..N are the profiles in list order.
    static constexpr int kSaveProfileItemId = 10001;
    static constexpr int kEditProfileItemId = 10002;
    static constexpr int kDeleteProfileItemId = 10003;
    /// The seven profile editor fields: the name, then the six values in profile order.
    static constexpr int kProfileNameField = 0;
    static constexpr int kProfileValueFieldCount = 6;

    /// Layout 1, 0..12 dB, the eight factory profiles with "drum_bus" active, target 3 dB,
    /// 520 x 210 pixels.
    GainReductionIntelligenceControl();
    ~GainReductionIntelligenceControl() override;

    GainReductionIntelligenceControl(const GainReductionIntelligenceControl&) = delete;
    GainReductionIntelligenceControl& operator=(const GainReductionIntelligenceControl&) = delete;

    // Profiles and guidance (pure computation on the held state).

    /// The eight factory profiles in menu order.
    static std::vector<GainReductionProfileSpec> makeDefaultProfiles();
    /// True for every finite value (false for infinities and NaN). Any thread.
    static bool isFinite(float value) noexcept;
    /// The profile whose id is the active id, else the first in the list, else a default record.
    GainReductionProfileSpec getActiveProfileSpec() const;
    /// Peak minus average gain reduction in dB, never below 0.
    float getCrestGainReductionDb() const;
    /// Zone class of the measurement as 0 (none), 1 (below), 2 (within) or 3 (above).
    int classifyBase() const;
    /// The sentence of the zone class.
    juce::String primaryGuidanceText() const;
    /// The first remark that applies to peak and crest, or empty.
    juce::String qualifierGuidanceText() const;
    /// The whole sentence the panel shows.
    juce::String getGuidanceText() const;

    // Setters: none fires a callback except setReadOnly, which ends a running target drag.

    /// Uses the configuration (an unusable range becomes 0..12 dB); nothing when it is the current one.
    void setConfig(const GainReductionIntelligenceConfig& newConfig);
    /// Makes the profile with this id active; nothing for an unknown id. The target stays.
    void setProfile(juce::String id);
    /// Replaces the list by its valid entries; an empty or wholly invalid list changes nothing.
    void setProfiles(std::vector<GainReductionProfileSpec> newProfiles);
    /// Average and held peak gain reduction in dB; a non-finite argument invalidates the
    /// measurement. Repaints only on a change at 0.1 dB resolution or of validity.
    void setMeasuredGainReduction(float valueDb, float peakDb);
    /// Marks the measurement valid or not; repaints on change.
    void setTelemetryValid(bool isValid);
    /// Target in dB limited to the display range (not stepped); moves an open value editor along.
    void setTargetGainReduction(float targetDb);
    /// Shows AUTO on or off; repaints on change.
    void setAutoThresholdEnabled(bool isEnabled);
    /// Read-only blocks every gesture; turning it on closes the value editor and ends a drag.
    void setReadOnly(bool isReadOnly);
    /// Accent of the title, zone, bar, marker and value editor; always repaints.
    void setAccentColour(juce::Colour newAccent);
    /// The natural size of the current layout at 0, 0: 520 x 252, 520 x 92 (meter only) or 520 x 210.
    juce::Rectangle<int> getCanonicalBounds() const;

    // User gestures (the owner may call them too).

    /// Sets AUTO and fires onAutoThresholdEnabledChanged; false without effect when read-only or unchanged.
    bool triggerSetAutoThresholdEnabled(bool isEnabled);
    /// Like setProfile, and fires onProfileChanged when the active profile changed.
    void triggerProfileSelection(juce::String id);
    /// Opens the profile menu under the selector (asynchronously); nothing while read-only, with
    /// the selector hidden or without profiles.
    void showProfileMenu();
    /// The profile menu of the current list: the profiles (the active one ticked, user profiles
    /// after a separator), a separator and the three actions.
    ProfileMenu buildProfileMenu();
    /// Acts on a chosen menu item: a profile item selects the profile whose id the item stood
    /// for when the menu was built, the action items run their action. Nothing while read-only
    /// or for 0 and unknown results.
    void handleProfileMenuResult(int result, const std::vector<juce::String>& profileIdsWhenBuilt);

    // Profile editor and delete confirmation.

    /// Opens the editor in create mode on a copy of the active profile named "<name> Custom".
    void saveCurrentAsProfile();
    /// Opens the editor in edit mode on the active profile when it is an editable user profile.
    void editCurrentProfile();
    /// Asks to delete the active profile when it is an editable user profile.
    void deleteCurrentProfile();
    /// A copy prepared for the editor: a new user id unless it keeps its user id in edit mode,
    /// editable, shared, with the panel's current target as its default target.
    GainReductionProfileSpec profileWithUserEdits(const GainReductionProfileSpec& profile, bool createNew) const;
    /// Shows the editor with the profile's fields, the name focused and selected; closes the
    /// confirmation and the target value editor and ends a drag first.
    void beginProfileEditor(const GainReductionProfileSpec& profile, bool createNew);
    /// Shows or hides the seven fields; hiding empties them.
    void setProfileEditorVisible(bool shouldBeVisible);
    /// Places the fields while the editor is shown.
    void resizedProfileEditor();
    /// Reads the fields (values limited to 0..12 dB), writes the profile to the file and, when
    /// that worked, puts it in the list, makes it active, closes the editor and reports it.
    void commitProfileEditor();
    /// Closes the editor without saving.
    void cancelProfileEditor();
    /// Shows the delete confirmation for the profile; closes the editor and the target value
    /// editor and ends a drag first.
    void beginProfileDeleteConfirmation(const GainReductionProfileSpec& profile);
    /// Deletes the pending profile from the file and, when that worked, from the list; "drum_bus"
    /// becomes active.
    void confirmProfileDelete();
    /// Closes the confirmation without deleting.
    void cancelProfileDeleteConfirmation();
    /// Opens the value editor on the target readout with the target, all text selected; nothing
    /// while the target cannot be edited or an overlay is open.
    void beginTargetValueEdit();
    /// Applies the typed number (0.1 dB steps, display range) as one gesture when it changed.
    void commitTargetValueEdit();
    /// Closes the value editor; the target stays.
    void cancelTargetValueEdit();

    // Geometry in local pixels; negative sizes come out as 0.

    /// The local bounds less 18 pixels on every side.
    juce::Rectangle<int> contentBounds() const;
    /// The meter bar of the current layout.
    juce::Rectangle<int> getMeterBounds() const;
    /// The row of the three statistics.
    juce::Rectangle<int> statsBounds() const;
    /// The marker handle, 12 pixels wide, centred on the target's x.
    juce::Rectangle<int> getTargetMarkerBounds() const;
    /// The target readout under the marker, kept 8 pixels inside the panel.
    juce::Rectangle<int> getTargetReadoutBounds() const;
    /// The profile selector; empty when hidden or in the meter-only layout.
    juce::Rectangle<int> getProfileSelectorBounds() const;
    /// The AUTO button; empty when hidden or in the meter-only layout.
    juce::Rectangle<int> getAutoThresholdBounds() const;
    /// The guidance sentence's area: the content below the target readout.
    juce::Rectangle<int> guidanceBounds() const;
    /// The card of the profile editor and of the delete confirmation.
    juce::Rectangle<int> profileEditorOverlayBounds() const;
    /// The name field of the profile editor.
    juce::Rectangle<int> profileEditorNameEditorBounds() const;
    /// Value field 0..5 of the profile editor: two columns of three rows.
    juce::Rectangle<int> profileEditorNumericEditorBounds(int fieldIndex) const;
    /// The editor's SAVE or CREATE button.
    juce::Rectangle<int> profileEditorSaveBounds() const;
    /// The editor's CANCEL button.
    juce::Rectangle<int> profileEditorCancelBounds() const;
    /// The confirmation's DELETE button.
    juce::Rectangle<int> profileDeleteConfirmBounds() const;
    /// The confirmation's CANCEL button.
    juce::Rectangle<int> profileDeleteCancelBounds() const;

    // Value mapping.

    /// The value limited to the display range; a non-finite value gives its minimum.
    float clampDisplayDb(float db) const;
    /// The gain reduction at an x position on the meter, in 0.1 dB steps.
    float xToTargetDb(float x) const;
    /// The x position of a gain reduction on the meter.
    float targetDbToX(float db) const;
    /// True when the target may be dragged or typed.
    bool canEditTarget() const;
    /// The value to the nearest 0.1 dB, halves away from zero; a value too large to carry a tenth
    /// comes back unchanged. Any thread.
    static float roundToTenthDb(float db) noexcept;
    /// The display-range step a gesture lands on: NaN and -inf give the minimum, +inf the
    /// maximum, anything else is taken to 0.1 dB and then limited to the range.
    float stepAndClampTargetDb(double db) const;
    /// The scale's values: minDb + 2k up to maxDb (+ 0.01), at most kMaxScaleLabels of them
    /// spread over the whole range. Empty unless both ends are finite and minDb < maxDb.
    static std::vector<double> meterScaleValues(float minDb, float maxDb);

    // Mouse, painting and layout.

    /// Starts a target drag on the meter or near the marker.
    void mouseDown(const juce::MouseEvent& e) override;
    /// Moves the target while a drag runs.
    void mouseDrag(const juce::MouseEvent& e) override;
    /// Ends a drag, or clicks the selector or AUTO.
    void mouseUp(const juce::MouseEvent& e) override;
    /// Opens the value editor on a double-click on the target readout.
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    /// Frame and title, header buttons, statistics, meter, guidance and an open overlay.
    void paint(juce::Graphics& g) override;
    /// Keeps an open value editor on the target readout and the profile fields on their places.
    void resized() override;
    /// The profile editor overlay over the panel.
    void drawProfileEditor(juce::Graphics& g) const;
    /// The delete confirmation overlay over the panel.
    void drawProfileDeleteConfirmation(juce::Graphics& g) const;

    // Callbacks, fired by user gestures only.

    std::function<void(juce::String)> onProfileChanged;                    ///< the active profile id
    std::function<void(const GainReductionProfileSpec&)> onUserProfileSaved; ///< a user profile was written
    std::function<void(juce::String)> onUserProfileDeleted;                ///< a user profile was removed
    std::function<void()> onTargetGestureBegin;                            ///< a drag or typed change starts
    std::function<void(float)> onTargetGainReductionChanged;               ///< the new target in dB
    std::function<void()> onTargetGestureEnd;                              ///< the drag or typed change ended
    std::function<void(bool)> onAutoThresholdEnabledChanged;               ///< the user switched AUTO

    /// At most this many scale labels are drawn, however wide the display range.
    static constexpr int kMaxScaleLabels = 256;

    // State.

    GainReductionIntelligenceConfig config;
    std::vector<GainReductionProfileSpec> profiles;
    juce::String activeProfileId { "drum_bus" };
    float measuredGainReductionDb = 0.0f; ///< smoothed average, dB
    float peakGainReductionDb = 0.0f;     ///< held peak, dB
    bool telemetryValid = false;
    float targetGainReductionDb = 3.0f;
    bool autoThresholdEnabled = false;
    bool readOnly = false;
    bool targetDragActive = false;
    float dragStartX = 0.0f;             ///< mouse x at the start of a drag, local pixels
    float dragStartTargetDb = 3.0f;      ///< target at the start of a drag
    bool suppressTargetEditorFocusLoss = false; ///< true only while the panel hides the editor itself
    bool profileEditorVisible = false;             ///< the profile editor overlay
    bool profileEditorCreatesNew = false;          ///< opened by "Save Current as Custom Profile..."
    GainReductionProfileSpec profileBeingEdited;
    std::array<juce::TextEditor, 1 + kProfileValueFieldCount> profileEditorFields; ///< name, then the values
    bool profileDeleteConfirmationVisible = false; ///< the delete confirmation overlay
    GainReductionProfileSpec profilePendingDeletion;
    juce::TextEditor targetValueEditor;
    PopupLookAndFeel profileMenuLookAndFeel;

private:
    bool isFullLayout() const noexcept { return config.layout == 0; }
    bool isMeterOnlyLayout() const noexcept { return config.layout == 2; }
    bool isOverlayShown() const noexcept { return profileEditorVisible || profileDeleteConfirmationVisible; }
    bool hasProfile(const juce::String& id) const;
    int headerButtonHeight() const;
    void beginTargetDrag(float mouseX);
    void updateTargetFromMouse(float mouseX, bool fine);
    void endTargetDrag();
    void hideTargetValueEditor();
    void recolourTargetValueEditor();
    void recolourProfileEditorFields();
    void setUpProfileEditorFields();
    bool isEditableUserProfile(const GainReductionProfileSpec& profile) const;
    /// Closes the value editor and ends a running drag, as opening either overlay does.
    void prepareForOverlay();

    // Painting (GainReductionIntelligenceControlPainting.cpp).
    static juce::Font boldFont(float points);
    static juce::Font regularFont(float points);
    static void drawButtonStyle(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour outline);
    static void drawTextLine(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                             juce::Justification justification);
    void paintAutoButton(juce::Graphics& g) const;
    void paintProfileSelector(juce::Graphics& g) const;
    void paintStatistics(juce::Graphics& g) const;
    void paintScale(juce::Graphics& g, juce::Rectangle<float> meter) const;
    void paintMeterWell(juce::Graphics& g, juce::Rectangle<float> meter) const;
    void paintTargetZone(juce::Graphics& g, juce::Rectangle<float> meter) const;
    void paintGainReduction(juce::Graphics& g, juce::Rectangle<float> meter) const;
    void paintTargetMarker(juce::Graphics& g, juce::Rectangle<float> meter) const;
    void paintTargetReadout(juce::Graphics& g) const;
    void paintGuidance(juce::Graphics& g) const;
    // Overlays (GainReductionIntelligenceControlProfileEditorPainting.cpp).
    void paintOverlayCard(juce::Graphics& g, juce::Colour top, juce::Colour middle, float middleStop,
                          const juce::String& cardTitle) const;
    void paintOverlayButtons(juce::Graphics& g, juce::Rectangle<int> cancel, juce::Rectangle<int> action,
                             const juce::String& actionText) const;
};

} // namespace tarvesh::ui_pro
