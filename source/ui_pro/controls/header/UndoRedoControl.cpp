/*
 * Two arrow buttons side by side, enabled from the owner's canUndo and canRedo tests and firing
 * its undo and redo functions. refreshState turns the tests into the cached undoEnabled and
 * redoEnabled flags that paint draws from, and each trigger refreshes both before and after
 * acting. The button rectangles come from the style sheet, not from the component's size, and hit
 * testing and painting both use them, so what is drawn is what gets clicked.
 */
#include "ui_pro/controls/header/UndoRedoControl.h"

#include "ui_pro/controls/header/HeaderIconButtonFace.h"
#include "ui_pro/controls/PairHitTest.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// The inner area of a button that the arrows are drawn in.
struct ArrowArea
{
    float left;
    float top;
    float right;
    float innerWidth;
    float centreY;
};

ArrowArea arrowAreaOf(juce::Rectangle<int> r)
{
    // Insets of 9 on each side and 8 at top and bottom are clamped, so a small rectangle gives a
    // zero-sized area instead of an inverted one. Example: a 36 x 32 button at the origin gives
    // left 9, right 27, inner width 18 and centre y 16.
    const int innerWidth = std::max(0, r.getWidth() - 18);
    const int innerHeight = std::max(0, r.getHeight() - 16);
    const auto left = static_cast<float>(r.getX() + 9);
    const auto top = static_cast<float>(r.getY() + 8);
    return { left, top, left + static_cast<float>(innerWidth), static_cast<float>(innerWidth),
             top + static_cast<float>(innerHeight) * 0.5f };
}

/// One arrow: the curve from the tail to just short of the tip, and the head's two strokes.
/// direction is -1 for an arrow pointing left (undo), +1 for one pointing right (redo).
juce::Path makeArrow(juce::Point<float> tail, juce::Point<float> control1, juce::Point<float> control2,
                     juce::Point<float> tip, float direction)
{
    const auto& look = style::undoRedoControl();
    // For undo (direction -1), back is +arrowHeadLength, so the head's strokes run to the right of
    // the tip, behind an arrow that points left; redo flips this.
    const float back = -direction * look.arrowHeadLength;
    juce::Path path;
    path.startNewSubPath(tail);
    // The curve stops one head length behind the tip and one unit higher, so it meets the head
    // instead of running past its point.
    path.cubicTo(control1, control2, { tip.x + back, tip.y - 1.0f });
    // Each stroke of the head starts a new sub-path at the tip, so stroking does not join it to
    // the curve or to the other stroke.
    path.startNewSubPath(tip);
    path.lineTo(tip.x + back, tip.y - look.arrowHeadSpread);
    path.startNewSubPath(tip);
    path.lineTo(tip.x + back, tip.y + look.arrowHeadSpread);
    return path;
}

} // namespace

UndoRedoControl::UndoRedoControl()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    const auto& look = style::undoRedoControl();
    setSize(look.width, look.height);
    refreshState();
}

void UndoRedoControl::setActions(UndoRedoActions newActions)
{
    // Every member is replaced, empty ones included, so a bundle with no redo removes any redo
    // that was set before.
    actions.canUndo = std::move(newActions.canUndo);
    actions.canRedo = std::move(newActions.canRedo);
    actions.undo = std::move(newActions.undo);
    actions.redo = std::move(newActions.redo);
    actions.undoLabel = std::move(newActions.undoLabel);
    actions.redoLabel = std::move(newActions.redoLabel);
    refreshState();
}

void UndoRedoControl::clearActions()
{
    actions = {};
    refreshState();
}

void UndoRedoControl::refreshState()
{
    // The tests run once per refresh; between refreshes the flags can lag behind the owner's real
    // history.
    undoEnabled = actions.canUndo ? actions.canUndo() : false;
    redoEnabled = actions.canRedo ? actions.canRedo() : false;
    repaint();
}

void UndoRedoControl::triggerUndo()
{
    // Refreshing first makes the click obey canUndo as it answers now, not a flag cached by an
    // earlier refresh. The second refresh shows the history after the step.
    refreshState();
    if (undoEnabled && actions.undo)
        actions.undo();
    refreshState();
}

void UndoRedoControl::triggerRedo()
{
    refreshState();
    if (redoEnabled && actions.redo)
        actions.redo();
    refreshState();
}

juce::String UndoRedoControl::getUndoLabel() const { return actions.undoLabel ? actions.undoLabel() : juce::String(); }

juce::String UndoRedoControl::getRedoLabel() const { return actions.redoLabel ? actions.redoLabel() : juce::String(); }

juce::Rectangle<int> UndoRedoControl::getUndoButtonBounds() const
{
    const auto& look = style::undoRedoControl();
    return { 0, 0, look.buttonWidth, look.buttonHeight };
}

juce::Rectangle<int> UndoRedoControl::getRedoButtonBounds() const
{
    const auto& look = style::undoRedoControl();
    return { look.buttonWidth + look.buttonGap, 0, look.buttonWidth, look.buttonHeight };
}

juce::Rectangle<int> UndoRedoControl::getCanonicalBounds() const
{
    const auto& look = style::undoRedoControl();
    return { 0, 0, look.width, look.height };
}

UndoRedoControl::ButtonId UndoRedoControl::hitTestButton(juce::Point<int> point) const
{
    return hitTestPair(point, getUndoButtonBounds(), ButtonId::Undo, getRedoButtonBounds(), ButtonId::Redo,
                       ButtonId::None);
}

juce::Path UndoRedoControl::makeUndoIconPath(juce::Rectangle<int> r)
{
    const auto a = arrowAreaOf(r);
    // The tip sits near the left edge just below the middle. The tail starts near the right edge,
    // lower down, and the control points pull the curve up toward the top, which makes a hook.
    const juce::Point<float> tip { a.left + 4.0f, a.centreY + 1.0f };
    return makeArrow({ a.right - 2.0f, a.centreY + 4.0f }, { a.right - 2.0f, a.top + 1.0f },
                     { a.left + a.innerWidth * 0.5f - 1.0f, a.top }, tip, -1.0f);
}

juce::Path UndoRedoControl::makeRedoIconPath(juce::Rectangle<int> r)
{
    const auto a = arrowAreaOf(r);
    const juce::Point<float> tip { a.right - 4.0f, a.centreY + 1.0f };
    return makeArrow({ a.left + 2.0f, a.centreY + 4.0f }, { a.left + 2.0f, a.top + 1.0f },
                     { a.left + a.innerWidth * 0.5f + 1.0f, a.top }, tip, 1.0f);
}

void UndoRedoControl::mouseMove(const juce::MouseEvent& event)
{
    assignAndRepaintIfChanged(*this, hoveredButton, hitTestButton(event.getPosition()));
}

void UndoRedoControl::mouseExit(const juce::MouseEvent&)
{
    assignAndRepaintIfChanged(*this, hoveredButton, ButtonId::None);
}

void UndoRedoControl::mouseUp(const juce::MouseEvent& event)
{
    // Only the release position decides which button fires.
    switch (hitTestButton(event.getPosition()))
    {
    case ButtonId::Undo:
        triggerUndo();
        break;
    case ButtonId::Redo:
        triggerRedo();
        break;
    case ButtonId::None:
        break;
    }
}

void UndoRedoControl::paint(juce::Graphics& g)
{
    drawButton(g, getUndoButtonBounds(), ButtonId::Undo, undoEnabled);
    drawButton(g, getRedoButtonBounds(), ButtonId::Redo, redoEnabled);
}

void UndoRedoControl::drawButton(juce::Graphics& g, juce::Rectangle<int> r, ButtonId id, bool enabled) const
{
    // The face's return value decides whether the icon takes its hovered colour.
    const bool iconHovered = drawHeaderIconButtonFace(g, r, enabled, hoveredButton == id);
    g.setColour(headerIconColour(enabled, iconHovered));
    g.strokePath(id == ButtonId::Undo ? makeUndoIconPath(r) : makeRedoIconPath(r),
                 juce::PathStrokeType(style::undoRedoControl().iconStrokeWidth, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded));
}

} // namespace tarvesh::ui_pro::controls
