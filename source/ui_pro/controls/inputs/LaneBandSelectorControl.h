#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarvesh::ui_pro::controls
{

/// Shows which signal view and which band the surrounding controls edit, as one summary line
/// ("ACTIVE:", view icon and name, a dot, band icon and name), and lets the user pick another view
/// or band from a list that opens over the whole window. It reads and changes the current view and
/// band only through the owner's Actions; the owner may also push the shown view, band and
/// accents. The list is a companion component (Popup) placed on the top-level component while
/// open. Message thread.
class LaneBandSelectorControl : public juce::Component
{
public:
    /// The signal view; values outside 0..6 are drawn as Stereo with all-open icon dots.
    enum class ViewMode : std::int32_t
    {
        Stereo = 0,
        Left = 1,
        Right = 2,
        LeftRight = 3,
        Mid = 4,
        Side = 5,
        MidSide = 6,
    };

    /// The band; values outside 0..2 are drawn as "Mid" with all-open icon dots.
    enum class BandMode : std::int32_t
    {
        Low = 0,
        Mid = 1,
        High = 2,
    };

    /// Which list is open; any non-zero kind behaves as Band.
    enum class PopupKind : std::int32_t
    {
        View = 0,
        Band = 1,
    };

    /// One line of a list.
    struct Row
    {
        juce::String icon; ///< icon name (carried, not drawn: the drawing uses the value)
        juce::String label;
        int value = 0; ///< the ViewMode or BandMode the row selects
    };

    /// The owner's callbacks, moved into the control.
    struct Actions
    {
        std::function<ViewMode()> currentView;    ///< the view the owner shows
        std::function<void(ViewMode)> selectView; ///< the user chose a view
        std::function<BandMode()> currentBand;    ///< the band the owner shows
        std::function<void(BandMode)> selectBand; ///< the user chose a band
        std::function<bool()> isSelectionEnabled; ///< whether choosing is allowed now; unset means yes
    };

    class Popup;

    /// View Stereo, band Mid, prefix and band section shown, default accents 0xfff67f2d, sized to
    /// the canonical bounds (340 x 32).
    LaneBandSelectorControl();
    /// Closes an open list, then releases the actions.
    ~LaneBandSelectorControl() override;

    LaneBandSelectorControl(const LaneBandSelectorControl&) = delete;
    LaneBandSelectorControl& operator=(const LaneBandSelectorControl&) = delete;

    // Setters: none calls selectView or selectBand.

    /// Takes the owner's callbacks and refreshes the shown state from them.
    void setActions(Actions newActions);
    /// Drops all callbacks, allows selection again and refreshes.
    void clearActions();
    /// Shows the view (no check); always repaints the control.
    void setViewMode(ViewMode newMode);
    /// Shows the band (no check); always repaints the control.
    void setBandMode(BandMode newMode);
    /// Sets both accents when it differs from either; repaints the control and an open list.
    void setAccentColour(juce::Colour newColour);
    /// Colour of the view label and icon; repaints the control and an open list on change.
    void setViewAccentColour(juce::Colour newColour);
    /// Colour of the band label and icon; repaints the control and an open list on change.
    void setBandAccentColour(juce::Colour newColour);
    /// Shows or hides "ACTIVE:" (and picks the column widths); repaints on change.
    void setActivePrefixVisible(bool shouldBeVisible);
    /// Shows or hides the band half; hiding it closes an open band list. Repaints on change.
    void setBandSectionVisible(bool shouldBeVisible);
    /// Display only; turning it on closes any open list. Repaints on change.
    void setReadOnly(bool shouldBeReadOnly);
    /// Re-reads the enable test, view and band from the actions; repaints the control and an open list.
    void refreshState();

    // Queries.

    /// The shown view.
    ViewMode getViewMode() const { return viewMode; }
    /// The shown band.
    BandMode getBandMode() const { return bandMode; }
    /// True while a list is open.
    bool isPopupOpen() const { return popupOpen; }
    /// Kind of the open (or last opened) list.
    PopupKind getPopupKind() const { return popupKind; }
    /// The open list, or null.
    Popup* getPopup() const { return popup.get(); }
    /// True when the actions allow choosing, the control is not read-only and it is enabled.
    bool isSelectionEnabled() const;
    /// The natural size at 0, 0: 32 high; 340 or 160 wide with the prefix, 238 or 104 without.
    juce::Rectangle<int> getCanonicalBounds() const;
    /// Where a click opens the view list (local coordinates).
    juce::Rectangle<int> getViewHitBounds() const;
    /// Where a click opens the band list (local coordinates); empty without the band section.
    juce::Rectangle<int> getBandHitBounds() const;
    /// Icon column width of the summary (pixels).
    int summaryIconColumnWidth() const;
    /// View label column width of the summary (pixels).
    int summaryViewLabelWidth() const;
    /// Band label column width of the summary (pixels).
    int summaryBandLabelWidth() const;
    /// Separator column width of the summary (pixels).
    int summarySeparatorWidth() const;
    /// Name of a view ("Stereo", "Left", "Right", "L/R", "Mid", "Side", "M/S").
    static juce::String viewLabel(ViewMode mode);
    /// Icon name of a view.
    static juce::String viewIcon(ViewMode mode);
    /// Name of a band ("Low Band", "Mid Band", "High Band"; "Mid" for other values).
    static juce::String bandLabel(BandMode mode);
    /// Icon name of a band.
    static juce::String bandIcon(BandMode mode);
    /// The rows of a list: seven views or three bands, in enumeration order.
    std::vector<Row> rowsFor(PopupKind kind) const;
    /// Where the list of that kind lies in the pop-up host's coordinates (188 wide, 30 per row + 12).
    juce::Rectangle<int> popupBoundsFor(PopupKind kind) const;
    /// The top-level component that carries the list (the control itself when it has no parent).
    juce::Component* getPopupHost() const;

    // Actions.

    /// The user chose a view: ignored while the enable test says no; otherwise reported through
    /// selectView and the shown view re-read.
    void triggerSelectView(ViewMode mode);
    /// The user chose a band: like triggerSelectView, and ignored without the band section.
    void triggerSelectBand(BandMode mode);
    /// Opens the list of that kind, or closes it when it is the open one.
    void openPopup(PopupKind kind);
    /// Creates the list of that kind over the whole host, in front and focused.
    void createPopupIfNeeded(PopupKind kind);
    /// Removes and deletes the open list.
    void closePopup();
    /// Removes the list from its host and deletes it.
    void destroyPopup();
    /// Closes the list, then applies the choice of a row of it.
    void selectPopupRow(PopupKind kind, int value);

    // Mouse and painting.

    /// Tracks which hit area the pointer is over (nothing while read-only).
    void mouseMove(const juce::MouseEvent& e) override;
    /// Clears the hover state.
    void mouseExit(const juce::MouseEvent& e) override;
    /// A release over a hit area opens its list while selection is enabled.
    void mouseUp(const juce::MouseEvent& e) override;
    /// The summary line with its hover boxes.
    void paint(juce::Graphics& g) override;

    /// Three dots for a view, centred in the cell; filled dots in the accent.
    void drawViewIcon(juce::Graphics& g, juce::Rectangle<int> cell, ViewMode mode, juce::Colour accent) const;
    /// Three dots with the band's dot filled in the accent.
    void drawBandIcon(juce::Graphics& g, juce::Rectangle<int> cell, BandMode mode, juce::Colour accent) const;
    /// A small chevron centred in the rectangle.
    void drawDropdownArrow(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour) const;

    Actions actions;
    ViewMode viewMode = ViewMode::Stereo;
    BandMode bandMode = BandMode::Mid;
    bool bandSectionVisible = true;
    bool selectionEnabled = true; ///< last answer of the enable test (true when unset)
    bool readOnly = false;
    bool activePrefixVisible = true;
    bool hoveringView = false;
    bool hoveringBand = false;
    juce::Colour viewAccentColour { 0xfff67f2d };
    juce::Colour bandAccentColour { 0xfff67f2d };
    PopupKind popupKind = PopupKind::View;
    bool popupOpen = false;
    std::unique_ptr<Popup> popup;

private:
    /// Height of the one-row summary the control shows when closed.
    static constexpr int kSummaryHeight = 32;

    void repaintWithPopup();
    void drawActiveSummary(juce::Graphics& g);
    void drawSummaryIconAndLabel(juce::Graphics& g, juce::Rectangle<int>& row, bool isView, juce::Colour colour);
};

} // namespace tarvesh::ui_pro::controls
