/*
 * Implements a header menu button that opens a self-drawn menu panel over its top-level ancestor
 * and hands chosen entries to the owner. setItems normalises the entries. openMenu and closeMenu
 * keep menuOpen and the Popup's existence in step and fire onOpened and onClosed, guarding with a
 * SafePointer because those callbacks may delete the control. Every popup metric goes through
 * scaledMetric, so row heights, panel size and placement all follow the same clamped scale. The
 * Popup reads items, geometry and canActivate from this control and routes a choice back through
 * triggerItemAt, where the result of onItemTriggered decides whether the menu closes.
 */
#include "ui_pro/controls/header/MenuControl.h"

#include "ui_pro/controls/header/MenuControlPopup.h"
#include "ui_pro/controls/OwnedPopupRemoval.h"
#include "ui_pro/controls/PopupOverlay.h"
#include "ui_pro/controls/PopupPlacement.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/Canvas.h"
#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr float kMinScale = 0.25f;
constexpr float kMaxScale = 4.0f;
// Scale changes smaller than this count as no change, which avoids repaints caused by float noise.
constexpr float kScaleTolerance = 0.001f;

// Only these kinds can be chosen; Separator, Header and Info are for display only.
bool isChoosableKind(MenuItemKind kind)
{
    return kind == MenuItemKind::Action || kind == MenuItemKind::Link || kind == MenuItemKind::Toggle;
}

} // namespace

MenuControl::MenuControl()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    const auto& look = style::menuControl();
    setSize(look.width, look.height);
}

MenuControl::~MenuControl()
{
    closeMenu();
}

void MenuControl::setItems(std::vector<MenuItem> newItems)
{
    for (auto& item : newItems)
    {
        // Every label is trimmed, but only choosable kinds get the placeholder, so a blank header
        // stays blank.
        item.label = item.label.trim();
        if (isChoosableKind(item.kind) && item.label.isEmpty())
            item.label = "Untitled";
    }
    items = std::move(newItems);

    // An open menu with nothing to show closes; otherwise an existing popup repaints so that it
    // shows the new entries at once.
    if (menuOpen && items.empty())
        closeMenu();
    else if (popup != nullptr)
        popup->repaint();
    repaint();
}

void MenuControl::setUiScaleFactor(float newScale)
{
    // For example, 8.0 becomes 4.0, 0.1 becomes 0.25, and NaN or infinity becomes 1.0.
    const float sanitized = std::isfinite(newScale) ? std::clamp(newScale, kMinScale, kMaxScale) : 1.0f;
    if (std::abs(sanitized - uiScaleFactor) < kScaleTolerance)
        return;

    uiScaleFactor = sanitized;
    if (popup != nullptr)
        popup->repaint();
    repaint();
}

void MenuControl::setMenuOpen(bool shouldBeOpen)
{
    if (shouldBeOpen)
        openMenu();
    else
        closeMenu();
}

void MenuControl::toggleMenu() { setMenuOpen(! menuOpen); }

void MenuControl::triggerToggleMenu() { toggleMenu(); }

void MenuControl::openMenu()
{
    if (menuOpen)
        return;

    menuOpen = true;
    createPopupIfNeeded();
    // menuOpen is set before the callback runs, so an onOpened that calls toggleMenu or closeMenu
    // sees the menu as open.
    const SafePointer<MenuControl> self(this);
    if (onOpened)
        onOpened();
    if (self != nullptr) // the callback may have deleted this control
        repaint();
}

void MenuControl::closeMenu()
{
    if (menuOpen)
    {
        // The flag is cleared and the popup destroyed before onClosed runs, so the callback sees a
        // fully closed state and a re-entrant closeMenu does nothing.
        menuOpen = false;
        destroyPopup();
        const SafePointer<MenuControl> self(this);
        if (onClosed)
            onClosed();
        if (self != nullptr)
            repaint();
    }
    else if (popup != nullptr)
    {
        // A popup left over while menuOpen is false is removed without onClosed, since no open
        // state is being left.
        destroyPopup();
        repaint();
    }
}

void MenuControl::createPopupIfNeeded()
{
    if (popup == nullptr)
        popup = std::make_unique<Popup>(*this); // wants keyboard focus and takes every click

    auto* host = getPopupHost();
    // Without a parent there is no host, so the popup is laid over this control itself.
    coverHostWithOverlay(*popup, host != nullptr ? *host : *this);
}

void MenuControl::destroyPopup()
{
    removeAndDeletePopup(popup);
}

juce::Component* MenuControl::getPopupHost() const
{
    // A parentless control gets no host, even though getTopLevelComponent would return the control
    // itself.
    return getParentComponent() != nullptr ? getTopLevelComponent() : nullptr;
}

juce::Rectangle<int> MenuControl::getButtonBounds() const { return getLocalBounds(); }

juce::Rectangle<int> MenuControl::getCanonicalBounds() const
{
    const auto& look = style::menuControl();
    return { 0, 0, look.width, look.height };
}

juce::Rectangle<int> MenuControl::getButtonBoundsInHost() const
{
    auto* parent = getParentComponent();
    auto* host = getPopupHost();
    // getBounds is in the parent's coordinates and is converted only when the host is a further
    // ancestor; when the parent is the host, or there is none, the bounds are used as they are.
    if (host != nullptr && host != parent)
        return host->getLocalArea(parent, getBounds());
    return getBounds();
}

// setUiScaleFactor already clamps, but uiScaleFactor is public, so the floor is applied again
// here.
float MenuControl::getMenuScale() const { return uiScaleFactor > kMinScale ? uiScaleFactor : kMinScale; }

// For example, 10 at scale 1.25 gives 12.5, which rounds to 12; 30 at scale 1.5 gives 45.
int MenuControl::scaledMetric(int value) const
{
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<double>(value) * static_cast<double>(getMenuScale())));
}

int MenuControl::getRowHeight(const MenuItem& item) const
{
    const auto& look = style::menuControl();
    switch (item.kind)
    {
    case MenuItemKind::Separator:
        return scaledMetric(look.separatorRowHeight);
    case MenuItemKind::Header:
        return scaledMetric(look.headerRowHeight);
    case MenuItemKind::Info:
        // An Info row is 16 units taller than an ordinary row, and drawItem uses those 16 scaled
        // pixels above the text for its divider line.
        return scaledMetric(look.itemRowHeight + 16);
    case MenuItemKind::Action:
    case MenuItemKind::Link:
    case MenuItemKind::Toggle:
        break;
    }
    return scaledMetric(look.itemRowHeight);
}

int MenuControl::getPopupContentHeight() const
{
    int height = 2 * scaledMetric(style::menuControl().popupPadding);
    for (const auto& item : items)
        height += getRowHeight(item);
    return height;
}

juce::Rectangle<int> MenuControl::getMenuPopupBoundsForButton(juce::Rectangle<int> button,
                                                              juce::Rectangle<int> host) const
{
    const auto& look = style::menuControl();
    const int width = scaledMetric(look.popupWidth);
    const int content = getPopupContentHeight();
    const int minHeight = scaledMetric(look.popupMinHeight);
    // The content height is raised to the minimum or capped at the maximum. With a minimum of 120
    // and a maximum of 400, content of 80 gives 120, 180 gives 180, and 500 gives 400.
    const int height = content < minHeight ? minHeight : std::min(content, scaledMetric(look.popupMaxHeight));
    const int margin = scaledMetric(look.popupMargin);
    const int gap = scaledMetric(look.popupGap);

    // The panel's right edge is aimed at the button's right edge, and its top at a gap below the
    // button. The other two arguments are the lowest and highest positions that keep margin pixels
    // between the panel and the host's edges.
    const int x = placeWithin(button.getRight() - width, host.getX() + margin, host.getRight() - margin - width);
    const int y = placeWithin(button.getBottom() + gap, host.getY() + margin, host.getBottom() - margin - height);
    return { x, y, width, height };
}

juce::Rectangle<int> MenuControl::getMenuPopupBounds() const
{
    if (auto* host = getPopupHost())
        return getMenuPopupBoundsForButton(getButtonBoundsInHost(), host->getLocalBounds());
    const auto& canvas = style::canvas();
    // Without a host, the control's own bounds are placed inside a canvas-sized rectangle at the
    // origin.
    return getMenuPopupBoundsForButton(getBounds(), { 0, 0, canvas.width, canvas.height });
}

bool MenuControl::canActivate(const MenuItem& item) const
{
    // An id or url made only of whitespace counts as blank.
    if (! item.enabled || ! isChoosableKind(item.kind) || item.id.trim().isEmpty())
        return false;
    return item.kind != MenuItemKind::Link || item.url.trim().isNotEmpty();
}

bool MenuControl::triggerItemAt(int index)
{
    if (index < 0 || index >= static_cast<int>(items.size()))
        return false;

    // A copy: the callback may replace the entries.
    const MenuItem chosen = items[static_cast<size_t>(index)];
    if (! canActivate(chosen) || ! onItemTriggered)
        return false;

    const SafePointer<MenuControl> self(this);
    const bool keepOpen = onItemTriggered(chosen);
    // The call reports success here even though nothing after the callback runs.
    if (self == nullptr) // the callback deleted this control
        return true;

    // Keeping the menu open repaints the popup so that changes made by the callback, such as a
    // toggle's checked state, show.
    if (! keepOpen)
        closeMenu();
    else if (popup != nullptr)
        popup->repaint();
    return true;
}

bool MenuControl::triggerItem(const juce::String& id)
{
    // The comparison is exact with no trimming, and the first matching id wins when ids repeat.
    const auto found = std::find_if(items.begin(), items.end(), [&id](const MenuItem& item) { return item.id == id; });
    if (found == items.end())
        return false;
    return triggerItemAt(static_cast<int>(std::distance(items.begin(), found)));
}

void MenuControl::mouseMove(const juce::MouseEvent& event)
{
    assignAndRepaintIfChanged(*this, buttonHovered, getLocalBounds().contains(event.getPosition()));
}

void MenuControl::mouseExit(const juce::MouseEvent&)
{
    assignAndRepaintIfChanged(*this, buttonHovered, false);
}

void MenuControl::mouseUp(const juce::MouseEvent& event)
{
    // Any mouse button released inside the bounds toggles the menu, unlike the copy/paste buttons,
    // which need the left button.
    if (getLocalBounds().contains(event.getPosition()))
        triggerToggleMenu();
}

void MenuControl::paint(juce::Graphics& g)
{
    const auto& look = style::menuControl();
    const bool enabled = isEnabled();
    // An open menu keeps the hover background even when the pointer is elsewhere, and a disabled
    // control is never highlighted.
    const bool highlighted = enabled && (buttonHovered || menuOpen);
    const auto bounds = getLocalBounds();
    const auto fb = bounds.toFloat();
    const auto panel = style::withSizesClampedAtZero(fb.getX() + 0.5f, fb.getY() + 0.5f, fb.getWidth() - 1.0f,
                                                     fb.getHeight() - 1.0f);
    const auto corner = static_cast<float>(look.cornerRadius);

    style::drawRecessedPanel(g, panel,
                             ! enabled ? look.backgroundDisabled : (highlighted ? look.backgroundHover : look.background),
                             corner);
    g.setColour(menuOpen ? look.outlineOpen : look.outline);
    g.drawRoundedRectangle(panel, corner, 1.0f);
    if (menuOpen)
        style::drawAccentGlow(g, panel, look.accent, corner, 0.4f);

    // Three bars centred as a block (integer halves).
    const int barLeft = bounds.getX() + bounds.getWidth() / 2 - look.iconBarWidth / 2;
    // For example, with bars 2 px high and 4 px apart in a 32 px high control, the block is 14 px
    // tall and halves to 7, so the bars start at 9, 15 and 21.
    const int firstTop =
        bounds.getY() + bounds.getHeight() / 2 - (3 * look.iconBarHeight + 2 * look.iconBarGap) / 2;
    g.setColour(! enabled ? look.disabledColour : (menuOpen ? look.accent : look.iconColour));
    for (int bar = 0; bar < 3; ++bar)
        g.fillRoundedRectangle(juce::Rectangle<int>(barLeft, firstTop + bar * (look.iconBarHeight + look.iconBarGap),
                                                    look.iconBarWidth, look.iconBarHeight)
                                   .toFloat(),
                               static_cast<float>(look.iconBarHeight) * 0.5f);
}

} // namespace tarvesh::ui_pro::controls
