/*
 * Draws and drives a pair of header icon buttons, copy on the left and paste on the right, in a
 * fixed 44 x 32 layout. The owner installs a CopyPasteActions bundle, and refreshState turns its
 * callbacks into the copyEnabled and pasteEnabled flags that paint and the triggers read. Mouse
 * handling hit-tests the two button rectangles to track hover and to fire a trigger on release.
 * Each button's face comes from the shared header icon face, and the button's own icon is drawn on
 * top of it.
 */
#include "ui_pro/controls/header/CopyPasteControl.h"

#include "ui_pro/controls/header/HeaderIconButtonFace.h"
#include "ui_pro/controls/PairHitTest.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/StyleSheet.h"

#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

// The pair's own geometry: two narrow buttons 4 px apart.
constexpr int kButtonWidth = 20;
constexpr int kButtonHeight = 32;
// The paste button starts at kButtonWidth + kButtonGap = 24, so x 20 to 23 belongs to neither
// button.
constexpr int kButtonGap = 4;

/// Float rectangle placed relative to an integer centre.
juce::Rectangle<float> aroundCentre(juce::Point<int> c, float dx, float dy, float w, float h)
{
    // The centre is converted to float before the offsets are added, so fractional offsets stay
    // exact; for centre (10, 16) with dx = dy = -7 the rectangle starts at (3, 9).
    return { static_cast<float>(c.x) + dx, static_cast<float>(c.y) + dy, w, h };
}

} // namespace

CopyPasteControl::CopyPasteControl()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // The component is sized from getCanonicalBounds so that it matches the hit-test geometry: 2 x
    // 20 + 4 = 44 wide.
    setSize(getCanonicalBounds().getWidth(), getCanonicalBounds().getHeight());
    setRepaintsOnMouseActivity(true);
    setWantsKeyboardFocus(false);
    // With no actions installed both flags come out false, so the buttons start disabled.
    refreshState();
}

void CopyPasteControl::setActions(CopyPasteActions newActions)
{
    // Each member is moved separately, so any member the caller left empty also empties the
    // installed one.
    actions.canCopy = std::move(newActions.canCopy);
    actions.canPaste = std::move(newActions.canPaste);
    actions.copy = std::move(newActions.copy);
    actions.paste = std::move(newActions.paste);
    actions.copyLabel = std::move(newActions.copyLabel);
    actions.pasteLabel = std::move(newActions.pasteLabel);
    refreshState();
}

void CopyPasteControl::clearActions()
{
    actions = {};
    refreshState();
}

void CopyPasteControl::refreshState()
{
    // An empty action disables the button outright, and the short-circuit means the test is then
    // not called; an empty test counts as allowed.
    copyEnabled = actions.copy && (! actions.canCopy || actions.canCopy());
    pasteEnabled = actions.paste && (! actions.canPaste || actions.canPaste());
    repaint();
}

void CopyPasteControl::triggerCopy()
{
    // Refreshing first bases the decision on current availability rather than on the flags from
    // the last refresh. Refreshing afterwards shows what the action changed, for example a copy
    // that makes paste available.
    refreshState();
    // The extra emptiness check keeps an empty action from being called even if copyEnabled was
    // set directly, since the field is public.
    if (copyEnabled && actions.copy)
        actions.copy();
    refreshState();
}

void CopyPasteControl::triggerPaste()
{
    refreshState();
    if (pasteEnabled && actions.paste)
        actions.paste();
    refreshState();
}

juce::String CopyPasteControl::getCopyLabel() const
{
    return actions.copyLabel ? actions.copyLabel() : juce::String("Copy");
}

juce::String CopyPasteControl::getPasteLabel() const
{
    return actions.pasteLabel ? actions.pasteLabel() : juce::String("Paste");
}

juce::Rectangle<int> CopyPasteControl::getCopyButtonBounds() const { return { 0, 0, kButtonWidth, kButtonHeight }; }

juce::Rectangle<int> CopyPasteControl::getPasteButtonBounds() const
{
    return { kButtonWidth + kButtonGap, 0, kButtonWidth, kButtonHeight };
}

juce::Rectangle<int> CopyPasteControl::getCanonicalBounds() const
{
    return { 0, 0, 2 * kButtonWidth + kButtonGap, kButtonHeight };
}

CopyPasteControl::ButtonId CopyPasteControl::hitTestButton(juce::Point<int> point) const
{
    return hitTestPair(point, getCopyButtonBounds(), ButtonId::Copy, getPasteButtonBounds(), ButtonId::Paste,
                       ButtonId::None);
}

void CopyPasteControl::mouseMove(const juce::MouseEvent& event)
{
    assignAndRepaintIfChanged(*this, hoveredButton, hitTestButton(event.getPosition()));
}

void CopyPasteControl::mouseExit(const juce::MouseEvent&)
{
    assignAndRepaintIfChanged(*this, hoveredButton, ButtonId::None);
}

void CopyPasteControl::mouseUp(const juce::MouseEvent& event)
{
    // Only releases whose modifiers report the left button act; other buttons do nothing.
    if (! event.mods.isLeftButtonDown())
        return;

    // The release position decides the button, so pressing on one button and releasing over the
    // other fires the other, and releasing in the gap fires nothing.
    switch (hitTestButton(event.getPosition()))
    {
    case ButtonId::Copy:
        triggerCopy();
        break;
    case ButtonId::Paste:
        triggerPaste();
        break;
    case ButtonId::None:
        break;
    }
}

void CopyPasteControl::paint(juce::Graphics& g)
{
    drawButton(g, getCopyButtonBounds(), ButtonId::Copy, copyEnabled);
    drawButton(g, getPasteButtonBounds(), ButtonId::Paste, pasteEnabled);
}

void CopyPasteControl::drawButton(juce::Graphics& g, juce::Rectangle<int> r, ButtonId id, bool enabled) const
{
    // The face reports whether it was lit (hovered and enabled), and the icon colour follows that
    // result, so a hovered disabled button keeps the disabled colour.
    const bool iconHovered = drawHeaderIconButtonFace(g, r, enabled, hoveredButton == id);
    const auto colour = headerIconColour(enabled, iconHovered);
    // This is the integer centre: (10, 16) for copy and (34, 16) for paste.
    const juce::Point<int> centre { r.getX() + r.getWidth() / 2, r.getY() + r.getHeight() / 2 };
    if (id == ButtonId::Copy)
        drawCopyIcon(g, centre, colour);
    else
        drawPasteIcon(g, centre, colour);
}

void CopyPasteControl::drawCopyIcon(juce::Graphics& g, juce::Point<int> c, juce::Colour colour)
{
    // Two overlapping sheets: an outlined back sheet and a front sheet with a dark inside.
    g.setColour(colour);
    // The back sheet is only outlined and sits 3 px up and left of the front sheet.
    g.drawRoundedRectangle(aroundCentre(c, -7.0f, -7.0f, 12.0f, 13.0f), 2.0f, 1.4f);
    const auto front = aroundCentre(c, -4.0f, -4.0f, 12.0f, 13.0f);
    g.fillRoundedRectangle(front, 2.0f);
    // The inner area, painted in the overlay colour over the filled front sheet, leaves a solid
    // ring about 2 px wide. The outline is then stroked again so it stays crisp over the fill.
    g.setColour(style::colors().surfaceOverlay);
    g.fillRoundedRectangle(aroundCentre(c, -2.0f, -2.0f, 8.0f, 9.0f), 1.5f);
    g.setColour(colour);
    g.drawRoundedRectangle(front, 2.0f, 1.4f);
}

void CopyPasteControl::drawPasteIcon(juce::Graphics& g, juce::Point<int> c, juce::Colour colour)
{
    // A clipboard: the board, its clip and two text lines.
    g.setColour(colour);
    g.drawRoundedRectangle(aroundCentre(c, -6.0f, -6.0f, 12.0f, 14.0f), 1.8f, 1.4f);
    // The clip spans y -8 to -4, so it straddles the board's top edge at -6.
    g.fillRoundedRectangle(aroundCentre(c, -3.0f, -8.0f, 6.0f, 4.0f), 1.0f);
    // These are the two text lines; the second is shorter.
    g.fillRect(aroundCentre(c, -3.5f, -1.0f, 7.0f, 1.0f));
    g.fillRect(aroundCentre(c, -3.5f, 2.0f, 5.0f, 1.0f));
}

} // namespace tarvesh::ui_pro::controls
