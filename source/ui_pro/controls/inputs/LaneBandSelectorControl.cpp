/*
 * Keeps the shown view, band, visibility flags and hover state, and pulls the view, band and
 * enable test from the owner's Actions in refreshState. A mouse release over a hit area calls
 * openPopup, which toggles or replaces the list; createPopupIfNeeded puts a Popup over the whole
 * top-level component and focuses it. A row choice returns through selectPopupRow, which closes
 * the list before triggerSelectView or triggerSelectBand re-read the enable test, report the
 * choice and re-read the state. The geometry helpers give the canonical width, both hit areas and
 * the list's place in host coordinates, and the label and icon lookups share the text tables
 * below.
 */
#include "ui_pro/controls/inputs/LaneBandSelectorControl.h"

#include "ui_pro/controls/inputs/LaneBandSelectorControlPopup.h"
#include "ui_pro/controls/KeyboardFocusKeeper.h"
#include "ui_pro/controls/OwnedPopupRemoval.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr int kViewOnlyWidth = 160; // the view half, and the whole control without the band half
constexpr int kBandHalfWidth = 180; // what the view hit area leaves on the right
constexpr int kListWidth = 188;
constexpr int kListRowHeight = 30;
constexpr int kListPadding = 12; // 6 pixels above the first row and below the last
constexpr int kListGap = 4;      // between the hit area and the list
constexpr int kHostEdgeMargin = 3;

// Must match the enumerations and the tables below: rowsFor casts every value from 0 to count - 1
// to the enum.
constexpr int kViewCount = 7;
constexpr int kBandCount = 3;

/// What the summary and the lists write for one view or band.
struct ModeTexts
{
    const char* label;
    const char* icon;
};

// In enumeration order.
constexpr std::array<ModeTexts, kViewCount> kViewTexts { { { "Stereo", "both" },
                                                           { "Left", "left" },
                                                           { "Right", "right" },
                                                           { "L/R", "left/right" },
                                                           { "Mid", "mid" },
                                                           { "Side", "side" },
                                                           { "M/S", "mid/side" } } };
constexpr std::array<ModeTexts, kBandCount> kBandTexts {
    { { "Low Band", "low" }, { "Mid Band", "mid" }, { "High Band", "high" } }
};
// An out-of-range band reads as "Mid", not "Mid Band", unlike the view fallback, which reuses a
// table entry.
constexpr ModeTexts kUnknownBandTexts { "Mid", "mid" };

/// A view outside the enumeration reads as Stereo.
const ModeTexts& viewTexts(LaneBandSelectorControl::ViewMode mode)
{
    const auto index = static_cast<int>(mode);
    // Any out-of-range view falls back to index 0, the Stereo entry.
    return kViewTexts[static_cast<size_t>(index >= 0 && index < kViewCount ? index : 0)];
}

const ModeTexts& bandTexts(LaneBandSelectorControl::BandMode mode)
{
    const auto index = static_cast<int>(mode);
    return index >= 0 && index < kBandCount ? kBandTexts[static_cast<size_t>(index)] : kUnknownBandTexts;
}

} // namespace

LaneBandSelectorControl::LaneBandSelectorControl()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // With the default flags (prefix and band section shown) this is 340 x 32.
    setSize(getCanonicalBounds().getWidth(), getCanonicalBounds().getHeight());
}

LaneBandSelectorControl::~LaneBandSelectorControl()
{
    // The Popup was built with a reference to this control, so it is removed from the host before
    // the control goes.
    closePopup();
}

void LaneBandSelectorControl::setActions(Actions newActions)
{
    actions = std::move(newActions);
    // The shown view, band and enable test are pulled from the new callbacks at once.
    refreshState();
}

void LaneBandSelectorControl::clearActions()
{
    actions = {};
    selectionEnabled = true;
    refreshState();
}

void LaneBandSelectorControl::setViewMode(ViewMode newMode)
{
    viewMode = newMode;
    repaint();
}

void LaneBandSelectorControl::setBandMode(BandMode newMode)
{
    bandMode = newMode;
    repaint();
}

void LaneBandSelectorControl::setAccentColour(juce::Colour newColour)
{
    // Returns only when both accents already match; one differing accent sets both.
    if (viewAccentColour == newColour && bandAccentColour == newColour)
        return;
    viewAccentColour = newColour;
    bandAccentColour = newColour;
    repaintWithPopup();
}

void LaneBandSelectorControl::setViewAccentColour(juce::Colour newColour)
{
    if (viewAccentColour == newColour)
        return;
    viewAccentColour = newColour;
    repaintWithPopup();
}

void LaneBandSelectorControl::setBandAccentColour(juce::Colour newColour)
{
    if (bandAccentColour == newColour)
        return;
    bandAccentColour = newColour;
    repaintWithPopup();
}

void LaneBandSelectorControl::setActivePrefixVisible(bool shouldBeVisible)
{
    if (activePrefixVisible == shouldBeVisible)
        return;
    activePrefixVisible = shouldBeVisible;
    repaint();
}

void LaneBandSelectorControl::setBandSectionVisible(bool shouldBeVisible)
{
    if (bandSectionVisible == shouldBeVisible)
        return;
    bandSectionVisible = shouldBeVisible;
    // Only a band list is closed; an open view list stays. Any kind other than View counts as a
    // band list.
    if (! bandSectionVisible && popupOpen && popupKind != PopupKind::View)
        closePopup();
    repaint();
}

void LaneBandSelectorControl::setReadOnly(bool shouldBeReadOnly)
{
    if (readOnly == shouldBeReadOnly)
        return;
    readOnly = shouldBeReadOnly;
    // An open list is closed, and isSelectionEnabled then refuses new ones.
    if (readOnly)
        closePopup();
    repaint();
}

void LaneBandSelectorControl::refreshState()
{
    // An unset enable test means allowed; an unset view or band getter leaves the shown value
    // unchanged.
    selectionEnabled = actions.isSelectionEnabled ? actions.isSelectionEnabled() : true;
    if (actions.currentView)
        viewMode = actions.currentView();
    if (actions.currentBand)
        bandMode = actions.currentBand();
    repaintWithPopup();
}

void LaneBandSelectorControl::repaintWithPopup()
{
    repaint();
    // The list sits on the host and is not a child of this control, so it needs its own repaint.
    if (popup != nullptr)
        popup->repaint();
}

bool LaneBandSelectorControl::isSelectionEnabled() const
{
    return selectionEnabled && ! readOnly && isEnabled();
}

juce::Rectangle<int> LaneBandSelectorControl::getCanonicalBounds() const
{
    // With the prefix the width is fixed. Without it: 28 + 64 + 12 = 104, plus 12 + 28 + 94 = 238
    // with the band section.
    if (activePrefixVisible)
        return { 0, 0, bandSectionVisible ? 340 : kViewOnlyWidth, kSummaryHeight };

    int width = summaryIconColumnWidth() + summaryViewLabelWidth() + 12;
    if (bandSectionVisible)
        width += summarySeparatorWidth() + summaryIconColumnWidth() + summaryBandLabelWidth();
    return { 0, 0, width, kSummaryHeight };
}

juce::Rectangle<int> LaneBandSelectorControl::getViewHitBounds() const
{
    const auto bounds = getLocalBounds();
    // With the band section the view area is everything but the right 180 pixels, which at 340
    // wide leaves 160. Without it, a 160 x 32 box is centred in the bounds.
    if (bandSectionVisible)
        return bounds.withWidth(std::max(0, bounds.getWidth() - kBandHalfWidth));
    return { bounds.getX() + (bounds.getWidth() - kViewOnlyWidth) / 2,
             bounds.getY() + (bounds.getHeight() - kSummaryHeight) / 2, kViewOnlyWidth, kSummaryHeight };
}

juce::Rectangle<int> LaneBandSelectorControl::getBandHitBounds() const
{
    if (! bandSectionVisible)
        return {};
    const auto bounds = getLocalBounds();
    // Always starts 160 pixels in, so at the canonical 340 width it meets the view area exactly.
    return { bounds.getX() + kViewOnlyWidth, bounds.getY(), std::max(0, bounds.getWidth() - kViewOnlyWidth),
             bounds.getHeight() };
}

int LaneBandSelectorControl::summaryIconColumnWidth() const
{
    return activePrefixVisible ? 42 : 28;
}

int LaneBandSelectorControl::summaryViewLabelWidth() const
{
    return activePrefixVisible ? 82 : 64;
}

int LaneBandSelectorControl::summaryBandLabelWidth() const
{
    return activePrefixVisible ? 112 : 94;
}

int LaneBandSelectorControl::summarySeparatorWidth() const
{
    return activePrefixVisible ? 18 : 12;
}

juce::String LaneBandSelectorControl::viewLabel(ViewMode mode)
{
    return viewTexts(mode).label;
}

juce::String LaneBandSelectorControl::viewIcon(ViewMode mode)
{
    return viewTexts(mode).icon;
}

juce::String LaneBandSelectorControl::bandLabel(BandMode mode)
{
    return bandTexts(mode).label;
}

juce::String LaneBandSelectorControl::bandIcon(BandMode mode)
{
    return bandTexts(mode).icon;
}

std::vector<LaneBandSelectorControl::Row> LaneBandSelectorControl::rowsFor(PopupKind kind) const
{
    std::vector<Row> rows;
    if (kind == PopupKind::View)
    {
        for (int value = 0; value < kViewCount; ++value)
        {
            const auto mode = static_cast<ViewMode>(value);
            // The row value is the enum's integer, which selectPopupRow casts back.
            rows.push_back({ viewIcon(mode), viewLabel(mode), value });
        }
        return rows;
    }

    // The band rows use the band labels ("Low Band", "Mid Band", "High Band").
    for (int value = 0; value < kBandCount; ++value)
    {
        const auto mode = static_cast<BandMode>(value);
        rows.push_back({ bandIcon(mode), bandLabel(mode), value });
    }
    return rows;
}

juce::Rectangle<int> LaneBandSelectorControl::popupBoundsFor(PopupKind kind) const
{
    auto* host = getPopupHost();
    const auto hitArea = kind == PopupKind::View ? getViewHitBounds() : getBandHitBounds();
    // The anchor is converted into the host's coordinates unless the control is itself the host.
    const auto anchor = host == this ? hitArea : host->getLocalArea(this, hitArea);
    const int rowCount = kind == PopupKind::View ? kViewCount : kBandCount;
    // Seven views give 7 * 30 + 12 = 222 pixels; three bands give 102.
    const int height = rowCount * kListRowHeight + kListPadding;
    const auto hostBounds = host->getLocalBounds();

    int x = anchor.getX();
    int y = anchor.getBottom() + kListGap;
    // Too far right: the list is moved to end 4 pixels short of the host's right edge. Host 800
    // wide, anchor x 700: 888 >= 797, so x = 800 - 188 - 4 = 608.
    if (x + kListWidth >= hostBounds.getRight() - kHostEdgeMargin)
        x = hostBounds.getRight() - kListWidth - kListGap;
    // There is no check that the list fits above; it is simply flipped.
    if (y + height >= hostBounds.getBottom() - kHostEdgeMargin)
        y = anchor.getY() - kListGap - height; // opens above
    return { x, y, kListWidth, height };
}

juce::Component* LaneBandSelectorControl::getPopupHost() const
{
    // A control without a parent is its own top-level component.
    return getTopLevelComponent();
}

void LaneBandSelectorControl::triggerSelectView(ViewMode mode)
{
    // Refreshing first makes the enable test current. Refreshing afterwards replaces the
    // optimistic viewMode with what currentView reports, when that getter is set.
    refreshState();
    if (! selectionEnabled)
        return;
    viewMode = mode;
    if (actions.selectView)
        actions.selectView(mode);
    refreshState();
}

void LaneBandSelectorControl::triggerSelectBand(BandMode mode)
{
    // Band choices are dropped while the band half is hidden, before the actions are asked.
    if (! bandSectionVisible)
        return;
    refreshState();
    if (! selectionEnabled)
        return;
    bandMode = mode;
    if (actions.selectBand)
        actions.selectBand(mode);
    refreshState();
}

void LaneBandSelectorControl::openPopup(PopupKind kind)
{
    // A click on the open kind toggles it shut; another kind replaces the open list.
    if (popupOpen && popupKind == kind)
    {
        closePopup();
        return;
    }
    closePopup();
    popupKind = kind;
    createPopupIfNeeded(kind);
}

void LaneBandSelectorControl::createPopupIfNeeded(PopupKind kind)
{
    // Any existing list is destroyed first, so at most one exists. Despite the name, a new list is
    // always created.
    destroyPopup();

    auto* host = getPopupHost();
    popup = std::make_unique<Popup>(*this, kind);
    popup->setWantsKeyboardFocus(true);
    popup->setInterceptsMouseClicks(true, true);
    // The Popup covers the whole host and takes clicks anywhere over it, not only over the list
    // rows.
    popup->setBounds(host->getLocalBounds());
    host->addAndMakeVisible(*popup);
    popup->toFront(false);
    giveKeyboardFocus(*popup);
    popupOpen = true;
}

void LaneBandSelectorControl::closePopup()
{
    destroyPopup();
    popupOpen = false;
}

void LaneBandSelectorControl::destroyPopup()
{
    removeAndDeletePopup(popup);
}

void LaneBandSelectorControl::selectPopupRow(PopupKind kind, int value)
{
    // The list is closed before the choice is applied, so the selection callbacks run with
    // isPopupOpen false.
    closePopup();
    if (kind == PopupKind::View)
        triggerSelectView(static_cast<ViewMode>(value));
    else
        triggerSelectBand(static_cast<BandMode>(value));
}

void LaneBandSelectorControl::mouseMove(const juce::MouseEvent& e)
{
    // While read-only, hover is cleared once and later moves are ignored.
    if (readOnly)
    {
        if (hoveringView || hoveringBand)
        {
            hoveringView = hoveringBand = false;
            repaint();
        }
        return;
    }

    const bool overView = getViewHitBounds().toFloat().contains(e.position);
    const bool overBand = getBandHitBounds().toFloat().contains(e.position);
    // Repaints only when either hover flag changes.
    if (overView == hoveringView && overBand == hoveringBand)
        return;
    hoveringView = overView;
    hoveringBand = overBand;
    repaint();
}

void LaneBandSelectorControl::mouseExit(const juce::MouseEvent&)
{
    if (! hoveringView && ! hoveringBand)
        return;
    hoveringView = hoveringBand = false;
    repaint();
}

void LaneBandSelectorControl::mouseUp(const juce::MouseEvent& e)
{
    // Uses the cached enable answer; the trigger functions refresh it before applying a choice.
    // The view area is tested first.
    if (! isSelectionEnabled())
        return;
    if (getViewHitBounds().toFloat().contains(e.position))
        openPopup(PopupKind::View);
    else if (bandSectionVisible && getBandHitBounds().toFloat().contains(e.position))
        openPopup(PopupKind::Band);
}

} // namespace tarvesh::ui_pro::controls
