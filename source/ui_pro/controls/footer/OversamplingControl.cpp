/*
 * Shows the oversampling factor as a clickable tile and, when an owner supplies quality actions,
 * lets the user pick a quality from a popup above it. With a getter set, the factor is read from
 * the owner on each query; otherwise the last stored factor is shown. The popup is created on
 * opening, laid over the grandparent or parent, and destroyed on each close. Owner callbacks run
 * behind SafePointer checks because any of them may delete this control.
 */
#include "ui_pro/controls/footer/OversamplingControl.h"

#include "ui_pro/controls/footer/FooterTileFace.h"
#include "ui_pro/controls/footer/OversamplingControlPopup.h"
#include "ui_pro/controls/OwnerCallbacks.h"
#include "ui_pro/controls/OwnedPopupRemoval.h"
#include "ui_pro/controls/PopupOverlay.h"
#include "ui_pro/controls/PopupPlacement.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/Canvas.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

// Indexed by the quality's numeric value, in the same order as the popup's name table: value 3
// gives 8x.
constexpr std::array<int, 4> kFactorByQuality { 1, 2, 4, 8 };
constexpr int kUnknownQualityFactor = 2;
constexpr float kGlowStrength = 0.3f;

/// Index of a quality in the factor and name tables, or -1 for a value outside them.
int tableIndex(OversamplingQuality quality) noexcept
{
    // The unsigned cast turns a negative value into a huge one, so the single bound check rejects
    // it too.
    const auto index = static_cast<unsigned>(quality);
    return index < kFactorByQuality.size() ? static_cast<int>(index) : -1;
}

} // namespace

OversamplingControl::OversamplingControl()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    const auto& look = style::oversamplingControl();
    setSize(look.width, look.height);
}

OversamplingControl::~OversamplingControl()
{
    closePopup();
    destroyPopup();
}

juce::String OversamplingControl::getLabelText() const
{
    return "OS:";
}

juce::String OversamplingControl::getValueText() const
{
    return juce::String(getCurrentOversamplingFactor()) + "x";
}

juce::String OversamplingControl::getDisplayText() const
{
    return getLabelText() + "\n" + getValueText();
}

juce::Rectangle<int> OversamplingControl::getCanonicalBounds() const
{
    const auto& look = style::oversamplingControl();
    return { 0, 0, look.width, look.height };
}

juce::Rectangle<int> OversamplingControl::getButtonBounds() const
{
    return getLocalBounds();
}

bool OversamplingControl::isQualityMutable() const
{
    // canChangeQuality is called even when the getter or setter is empty.
    const bool consent = ! actions.canChangeQuality || actions.canChangeQuality();
    return actions.getQuality && actions.setQuality && consent;
}

bool OversamplingControl::isChevronVisible() const
{
    return isQualityMutable();
}

int OversamplingControl::oversamplingFactorFor(OversamplingQuality quality) noexcept
{
    const int index = tableIndex(quality);
    return index >= 0 ? kFactorByQuality[static_cast<size_t>(index)] : kUnknownQualityFactor;
}

int OversamplingControl::getCurrentOversamplingFactor() const
{
    // With a getter, paint follows the owner's value without a refreshState; the stored factor is
    // used only without one.
    return actions.getQuality ? oversamplingFactorFor(actions.getQuality()) : currentFactor;
}

juce::String OversamplingControl::popupLabelFor(OversamplingQuality quality)
{
    static const char* const names[] = { "Live", "Design", "Mix", "Master" };
    const int index = tableIndex(quality);
    const juce::String name = index >= 0 ? names[index] : "";
    // Value 2 gives "Mix (4x)"; a value outside the table gives " (2x)" with an empty name.
    return name + " (" + juce::String(oversamplingFactorFor(quality)) + "x)";
}

OversamplingControl::PopupRows OversamplingControl::getPopupRowsVisualTopToBottom() noexcept
{
    // Highest quality first, so the popup lists Master at its top and Live at its bottom.
    return { OversamplingQuality::Master, OversamplingQuality::Mix, OversamplingQuality::Design,
             OversamplingQuality::Live };
}

void OversamplingControl::refreshState()
{
    // Without a getter the stored quality and factor stay as they are; the tile and any open popup
    // are repainted either way.
    if (actions.getQuality)
    {
        currentQuality = actions.getQuality();
        currentFactor = oversamplingFactorFor(currentQuality);
    }
    repaint();
    if (popup != nullptr)
        popup->repaint();
}

void OversamplingControl::setActions(OversamplingActions newActions)
{
    actions = std::move(newActions);
    closePopup();
    refreshState();
}

void OversamplingControl::clearActions()
{
    actions = {};
    closePopup();
    repaint();
}

void OversamplingControl::setFixedOversamplingRate(int factor)
{
    // What the tile showed is captured before the actions are dropped, to judge afterwards whether
    // it looks different.
    const int shownFactor = getCurrentOversamplingFactor();
    const bool chevronShown = isChevronVisible();
    currentFactor = factor > 0 ? factor : 1;
    actions = {};
    closePopup(); // repaints by itself when it closes something
    // Owner showing 2x with a chevron, fixed to 2x: the number is unchanged but the chevron must
    // go, so it still repaints.
    if (shownFactor != currentFactor || chevronShown)
        repaint();
}

void OversamplingControl::setFixedQuality(OversamplingQuality quality)
{
    currentQuality = quality;
    // The quality is stored before the rate so currentQuality matches the factor shown.
    setFixedOversamplingRate(oversamplingFactorFor(quality));
}

void OversamplingControl::openPopup()
{
    // Reads the owner's state first; if the quality cannot change now, any leftover popup is
    // closed instead.
    refreshState();
    if (! isQualityMutable())
    {
        closePopup();
        return;
    }
    if (popupOpen)
        return;

    popupOpen = true;
    createPopupIfNeeded();
    // The flag and popup are in place before the owner hears of the opening, so its callback sees
    // the popup open.
    const SafePointer<OversamplingControl> self(this);
    callOwner(onPopupOpened);
    if (self != nullptr) // the callback may have deleted this control
        repaint();
}

void OversamplingControl::closePopup()
{
    // Only a close while the flag is set reaches onPopupClosed, and the popup is destroyed before
    // that call.
    if (popupOpen)
    {
        popupOpen = false;
        destroyPopup();
        const SafePointer<OversamplingControl> self(this);
        callOwner(onPopupClosed);
        if (self != nullptr)
            repaint();
    }
    else if (popup != nullptr)
    {
        // A popup left behind with the flag cleared is removed without telling the owner.
        destroyPopup();
        repaint();
    }
}

void OversamplingControl::setPopupOpen(bool shouldBeOpen)
{
    if (shouldBeOpen)
        openPopup();
    else
        closePopup();
}

void OversamplingControl::togglePopup()
{
    setPopupOpen(! popupOpen);
}

void OversamplingControl::triggerTogglePopup()
{
    togglePopup();
}

bool OversamplingControl::triggerQualitySelection(OversamplingQuality quality)
{
    refreshState();
    // Refuses, with no callback, when the owner forbids a change or the chosen quality is already
    // current.
    if (! isQualityMutable() || quality == currentQuality)
        return false;

    const SafePointer<OversamplingControl> self(this);
    callOwner(actions.setQuality, quality);
    // True because the owner already applied the quality; no member of the deleted control is
    // touched.
    if (self == nullptr) // the owner deleted this control while applying the quality
        return true;
    currentQuality = quality;
    currentFactor = oversamplingFactorFor(quality);
    closePopup();
    // closePopup may call onPopupClosed, which may delete this control.
    if (self != nullptr)
        repaint();
    return true;
}

juce::Component* OversamplingControl::getPopupHost() const
{
    auto* parent = getParentComponent();
    // The popup goes over the grandparent when there is one, else the parent, else nothing.
    if (parent != nullptr && parent->getParentComponent() != nullptr)
        return parent->getParentComponent();
    return parent;
}

juce::Rectangle<int> OversamplingControl::getButtonBoundsInHost() const
{
    auto* host = getPopupHost();
    auto* parent = getParentComponent();
    if (host != nullptr && parent != nullptr && host != parent)
        return host->getLocalArea(parent, getBounds());
    return getBounds();
}

juce::Rectangle<int> OversamplingControl::getPopupBounds() const
{
    const auto* host = getPopupHost();
    const auto& canvas = style::canvas();
    // Without a host, the popup is placed within the style canvas's size.
    const auto hostArea =
        host != nullptr ? host->getLocalBounds() : juce::Rectangle<int>(0, 0, canvas.width, canvas.height);
    return getPopupBoundsForButton(getButtonBoundsInHost(), hostArea);
}

juce::Rectangle<int> OversamplingControl::getPopupBoundsForButton(juce::Rectangle<int> button,
                                                                  juce::Rectangle<int> host) const
{
    const auto& look = style::oversamplingControl();
    const int width = look.popupWidth;
    // Four rows plus padding above and below: row height 20 and padding 6 give 4 * 20 + 12 = 92.
    const int height = static_cast<int>(getPopupRowsVisualTopToBottom().size()) * look.popupRowHeight
                       + 2 * look.popupPadding;
    const int margin = look.popupMargin;
    // The popup's right edge lines up with the button's, and placeWithin gets the lowest and
    // highest x that keep it inside the host's margins; width 120 with button right 100 asks for x
    // = -20.
    const int x =
        placeWithin(button.getRight() - width, host.getX() + margin, host.getRight() - margin - width);
    const int y = placeWithin(button.getY() - look.popupGap - height, host.getY() + margin,
                              host.getBottom() - margin - height);
    return { x, y, width, height };
}

void OversamplingControl::createPopupIfNeeded()
{
    if (popup == nullptr)
        popup = std::make_unique<Popup>(*this);

    auto* host = getPopupHost();
    coverHostWithOverlay(*popup, host != nullptr ? *host : *this);
}

void OversamplingControl::destroyPopup()
{
    removeAndDeletePopup(popup);
}

void OversamplingControl::mouseMove(const juce::MouseEvent& event)
{
    assignAndRepaintIfChanged(*this, hovered, getButtonBounds().contains(event.getPosition()));
}

void OversamplingControl::mouseExit(const juce::MouseEvent&)
{
    assignAndRepaintIfChanged(*this, hovered, false);
}

void OversamplingControl::mouseUp(const juce::MouseEvent& event)
{
    if (getButtonBounds().contains(event.getPosition()))
        triggerTogglePopup();
}

void OversamplingControl::paint(juce::Graphics& g)
{
    const auto& look = style::oversamplingControl();
    const bool enabled = isEnabled();
    // Lit only while enabled and hovered or open: the active fill and a 0.3 glow replace the plain
    // face, and an open popup also swaps the outline.
    const bool lit = enabled && (hovered || popupOpen);

    auto face = footerTileFace(look, enabled);
    if (lit)
    {
        face.fill = look.backgroundActive;
        face.glowColour = look.glowColour;
        face.glowStrength = kGlowStrength;
    }
    if (popupOpen)
        face.outline = look.outlineOpen;

    const auto bounds = getLocalBounds();
    const bool chevron = isChevronVisible();
    int textWidth = std::max(0, bounds.getWidth() - 2 * look.paddingX);
    // The chevron column comes out of the text width without driving it negative: width 80,
    // padding 6 and chevron 16 give 68 - 16 = 52.
    if (chevron)
        textWidth -= std::min(look.chevronWidth, textWidth);
    paintFooterTile(g, bounds, face, getLabelText(), getValueText(), textWidth);

    if (! chevron)
        return;
    // The chevron sits in its column inset 4 px on each side, over the tile's full height.
    const int column = std::min(look.chevronWidth, bounds.getWidth());
    drawChevron(g,
                { bounds.getRight() - column + 4, bounds.getY(), std::max(0, column - 8),
                  std::max(0, bounds.getHeight()) },
                enabled ? look.chevronColour : look.disabledTextColour);
}

void OversamplingControl::drawChevron(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour) const
{
    // An upward caret 8 px wide and 4 px tall around the centre; integer halving puts the centre
    // at x 10 for a 21 px area starting at 0.
    const auto cx = static_cast<float>(area.getX() + area.getWidth() / 2);
    const auto cy = static_cast<float>(area.getY() + area.getHeight() / 2);
    juce::Path path;
    path.startNewSubPath(cx - 4.0f, cy + 2.0f);
    path.lineTo(cx, cy - 2.0f);
    path.lineTo(cx + 4.0f, cy + 2.0f);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(style::oversamplingControl().chevronStrokeWidth,
                                            juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace tarvesh::ui_pro::controls
