#pragma once

#include "ui_pro/controls/footer/OversamplingActions.h"
#include "ui_pro/controls/footer/OversamplingQuality.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tarvesh::ui_pro::controls
{

/// The footer tile showing the oversampling factor ("OS:" over "2x"). With an owner's actions
/// that read and write the quality it shows a chevron, and a click opens its quality list: a
/// Popup overlay laid over the host (the parent's parent) until a quality is chosen, the user
/// clicks outside the list or presses Escape. Opening and closing happen at once, not later.
/// Without such actions the factor is fixed and a click opens nothing.
///
/// The destructor closes an open list and so calls onPopupClosed: an owner that sets it must
/// keep it safe to call until the control is gone. Message thread only.
class OversamplingControl : public juce::Component
{
public:
    class Popup;

    /// The list's qualities from top to bottom.
    using PopupRows = std::array<OversamplingQuality, 4>;

    /// Pointing-hand cursor, 72 x 44, quality Design at 2x, no actions, closed.
    OversamplingControl();
    /// Closes an open list first (onPopupClosed runs), then deletes any list left.
    ~OversamplingControl() override;

    OversamplingControl(const OversamplingControl&) = delete;
    OversamplingControl& operator=(const OversamplingControl&) = delete;

    /// "OS:".
    juce::String getLabelText() const;
    /// The current factor followed by "x" ("1x", "8x").
    juce::String getValueText() const;
    /// Label, a line feed, then the value text.
    juce::String getDisplayText() const;
    /// (0, 0, 72, 44) from the style.
    juce::Rectangle<int> getCanonicalBounds() const;
    /// The local bounds: the whole tile is the button.
    juce::Rectangle<int> getButtonBounds() const;

    /// True when getQuality and setQuality are set and canChangeQuality is unset or says yes.
    bool isQualityMutable() const;
    /// Same as isQualityMutable().
    bool isChevronVisible() const;

    /// 1, 2, 4 or 8 for Live, Design, Mix, Master; 2 for any other value.
    static int oversamplingFactorFor(OversamplingQuality quality) noexcept;
    /// The factor of the owner's quality while getQuality is set (asked at every call), else the
    /// stored factor.
    int getCurrentOversamplingFactor() const;
    /// The list label: "Live (1x)", "Design (2x)", "Mix (4x)", "Master (8x)"; another value has
    /// no name (" (2x)").
    static juce::String popupLabelFor(OversamplingQuality quality);
    /// The qualities of the list from top to bottom: Master, Mix, Design, Live.
    static PopupRows getPopupRowsVisualTopToBottom() noexcept;

    /// Re-reads the owner's quality (when getQuality is set); repaints the tile and an open list.
    void refreshState();
    /// Takes the owner's actions, closes the list and refreshes.
    void setActions(OversamplingActions newActions);
    /// Drops the actions and closes the list; the shown quality and factor stay; repaints.
    void clearActions();
    /// Shows the factor (0 or less: 1) as fixed: drops the actions and closes the list. Repaints
    /// only when what the tile shows changes, as owners call it at every refresh.
    void setFixedOversamplingRate(int factor);
    /// Stores the quality, then setFixedOversamplingRate with its factor.
    void setFixedQuality(OversamplingQuality quality);

    /// Opens the list when the quality is mutable (else makes sure it is closed); calls
    /// onPopupOpened when it opened.
    void openPopup();
    /// Closes an open list (calls onPopupClosed); a left-over list is deleted without a call.
    void closePopup();
    /// openPopup for true, closePopup for false.
    void setPopupOpen(bool shouldBeOpen);
    /// Opens a closed list and closes an open one.
    void togglePopup();
    /// togglePopup (what a click on the tile does).
    void triggerTogglePopup();
    /// Chooses a quality from the list: when mutable and different from the current quality,
    /// calls setQuality once, shows it, closes the list and returns true; otherwise changes
    /// nothing (the list stays open) and returns false.
    bool triggerQualitySelection(OversamplingQuality quality);

    /// The component the list covers: the parent's parent, else the parent, else none.
    juce::Component* getPopupHost() const;
    /// The tile's bounds in the host's coordinates (in its parent's when the host is the parent).
    juce::Rectangle<int> getButtonBoundsInHost() const;
    /// The list box for the current placement; without a host, inside the design canvas.
    juce::Rectangle<int> getPopupBounds() const;
    /// The list box for a tile and host rectangle (host coordinates): right edges aligned, 8 px
    /// above the tile, kept 12 px inside the host where it fits.
    juce::Rectangle<int> getPopupBoundsForButton(juce::Rectangle<int> button,
                                                 juce::Rectangle<int> host) const;

    /// Creates the list if needed and lays it over the whole host (this tile without one), in
    /// front and focused.
    void createPopupIfNeeded();
    /// Removes the list from its parent and deletes it.
    void destroyPopup();

    OversamplingQuality getCurrentQuality() const { return currentQuality; }
    bool isPopupOpen() const { return popupOpen; }
    bool isHovered() const { return hovered; }
    /// The open list, or null.
    Popup* getPopup() const { return popup.get(); }

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    /// A release on the tile toggles the list.
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    /// An upward chevron centred in the rectangle.
    void drawChevron(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour) const;

    /// Called after the list opened.
    std::function<void()> onPopupOpened;
    /// Called after an open list closed (also from the destructor).
    std::function<void()> onPopupClosed;

private:
    OversamplingActions actions;
    OversamplingQuality currentQuality = OversamplingQuality::Design;
    int currentFactor = 2; ///< shown while getQuality is unset
    bool popupOpen = false;
    bool hovered = false;
    std::unique_ptr<Popup> popup; ///< present only while open
};

} // namespace tarvesh::ui_pro::controls
