/*
 * Implements the A/B switch. refreshState reads the owner's actions into the available flag and
 * currentSlot, and paint draws only from those fields. A release is hit-tested against the fixed
 * slot rectangles and goes through triggerSlot, which checks availability again before it selects.
 * Hovering is tracked as 0, 1 or 2 in hoveredPart, the same codes hitTestSlot returns.
 */
#include "ui_pro/controls/header/ABControl.h"

#include "ui_pro/controls/PairHitTest.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <utility>

namespace tarvesh::ui_pro::controls
{

ABControl::ABControl()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    const auto& look = style::abControl();
    setSize(look.width, look.height);
    // With no actions set, this only marks the control as available and repaints.
    refreshState();
}

void ABControl::setActions(ABControlActions newActions)
{
    // Each member is replaced, so an empty member in the new bundle removes one that was set
    // before.
    actions.activeSlot = std::move(newActions.activeSlot);
    actions.selectSlot = std::move(newActions.selectSlot);
    actions.isAvailable = std::move(newActions.isAvailable);
    refreshState();
}

void ABControl::clearActions()
{
    // currentSlot is kept: with activeSlot now empty, refreshState leaves the slot last shown.
    actions = {};
    available = true;
    refreshState();
}

void ABControl::refreshState()
{
    available = actions.isAvailable ? actions.isAvailable() : true;
    // Without activeSlot, the shown slot stays whatever setActiveSlot or the last click set.
    if (actions.activeSlot)
        currentSlot = actions.activeSlot();
    repaint();
}

void ABControl::setActiveSlot(ABSlot slot)
{
    // A later refreshState with activeSlot set replaces this with the owner's answer.
    currentSlot = slot;
    repaint();
}

void ABControl::triggerSelectA() { triggerSlot(ABSlot::A); }

void ABControl::triggerSelectB() { triggerSlot(ABSlot::B); }

void ABControl::triggerSlot(ABSlot slot)
{
    // Refreshing first means a stale available flag cannot let a click through after the owner has
    // become unavailable.
    refreshState();
    if (! available)
        return;

    // The slot is shown before the owner is asked. Without activeSlot the click alone changes the
    // display. With it, the second refresh shows what the owner reports, so if selectSlot refuses
    // B and activeSlot still returns A, A stays marked.
    currentSlot = slot;
    if (actions.selectSlot)
        actions.selectSlot(slot);
    refreshState();
}

juce::Rectangle<int> ABControl::getAButtonBounds() const
{
    const auto& look = style::abControl();
    return { 0, 0, look.slotWidth, look.slotHeight };
}

juce::Rectangle<int> ABControl::getSeparatorBounds() const
{
    const auto& look = style::abControl();
    // The separator spans the full height, while the slots use slotHeight.
    return { look.slotWidth, 0, look.separatorWidth, look.height };
}

juce::Rectangle<int> ABControl::getBButtonBounds() const
{
    const auto& look = style::abControl();
    // B starts after A and the separator: a slot width of 30 and a separator of 10 put B at x = 40
    // and end it at 70.
    return { look.slotWidth + look.separatorWidth, 0, look.slotWidth, look.slotHeight };
}

juce::Rectangle<int> ABControl::getCanonicalBounds() const
{
    const auto& look = style::abControl();
    return { 0, 0, look.width, look.height };
}

int ABControl::hitTestSlot(juce::Point<int> point) const
{
    // The codes 1, 2 and 0 match hoveredPart and the cases in mouseUp.
    return hitTestPair(point, getAButtonBounds(), 1, getBButtonBounds(), 2, 0);
}

void ABControl::mouseMove(const juce::MouseEvent& event)
{
    assignAndRepaintIfChanged(*this, hoveredPart, hitTestSlot(event.getPosition()));
}

void ABControl::mouseExit(const juce::MouseEvent&)
{
    assignAndRepaintIfChanged(*this, hoveredPart, 0);
}

void ABControl::mouseUp(const juce::MouseEvent& event)
{
    // A release on the separator or outside both slots gives 0 and does nothing.
    switch (hitTestSlot(event.getPosition()))
    {
    case 1:
        triggerSelectA();
        break;
    case 2:
        triggerSelectB();
        break;
    default:
        break;
    }
}

void ABControl::paint(juce::Graphics& g)
{
    const auto& look = style::abControl();
    const auto bounds = getLocalBounds().toFloat();
    // The half-pixel inset and one-pixel shrink keep the thin border on pixel centres.
    const auto panel = style::withSizesClampedAtZero(bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                                     bounds.getWidth() - 1.0f, bounds.getHeight() - 1.0f);
    const auto corner = static_cast<float>(look.cornerRadius);

    // An unavailable control is drawn with the disabled background and disabled colours
    // throughout.
    style::drawRecessedPanel(g, panel, available ? look.background : look.backgroundDisabled, corner);
    g.setColour(style::colors().border);
    g.drawRoundedRectangle(panel, corner, style::borders().thin);

    drawSlot(g, getAButtonBounds(), ABSlot::A, hoveredPart == 1);
    drawSeparator(g, getSeparatorBounds());
    drawSlot(g, getBButtonBounds(), ABSlot::B, hoveredPart == 2);
}

void ABControl::drawSlot(juce::Graphics& g, juce::Rectangle<int> r, ABSlot slot, bool hovered) const
{
    const auto& look = style::abControl();
    const bool isCurrent = slot == currentSlot;

    // hoveredPart is still tracked while unavailable, but the hover fill is drawn only when
    // available.
    if (available && hovered)
    {
        g.setColour(look.slotHoverFill);
        g.fillRoundedRectangle(style::withSizesClampedAtZero(static_cast<float>(r.getX() + 1),
                                                             static_cast<float>(r.getY() + 1),
                                                             static_cast<float>(r.getWidth() - 2),
                                                             static_cast<float>(r.getHeight() - 2)),
                               static_cast<float>(look.cornerRadius));
    }

    // The disabled colour overrides the active colour, so while unavailable no slot stands out by
    // colour; only the bold font marks the current one.
    g.setColour(! available ? look.disabledColour
                            : (isCurrent ? look.activeSlotTextColour : look.slotTextColour));
    g.setFont(style::makeFont(style::typography().buttonLabelSize,
                              isCurrent ? juce::Font::bold : juce::Font::plain));
    g.drawText(slot == ABSlot::A ? "A" : "B", r, juce::Justification::centred, true);

    if (! isCurrent)
        return;

    // The bar is inset on both sides and clamped at zero width: for a slot 30 wide and an inset of
    // 6 it is 18 wide, sitting indicatorBottomGap above the slot's bottom.
    const juce::Rectangle<int> bar {
        r.getX() + look.indicatorInset,
        r.getY() + r.getHeight() - look.indicatorHeight - look.indicatorBottomGap,
        std::max(0, std::max(0, r.getWidth() - look.indicatorInset) - look.indicatorInset),
        look.indicatorHeight,
    };
    g.setColour(available ? look.accent : look.disabledColour);
    g.fillRect(bar);
    // The glow radius scales with the bar width (0.7 x 18 = 12.6) and is drawn only when
    // available.
    if (available)
        style::drawAccentGlowCircle(g, bar.toFloat().getCentre(), 0.7f * static_cast<float>(bar.getWidth()),
                                    look.accent, 0.45f);
}

void ABControl::drawSeparator(juce::Graphics& g, juce::Rectangle<int> r) const
{
    const auto& look = style::abControl();
    // The separator dims together with the slots when comparing is unavailable.
    g.setColour(available ? look.separatorColour : look.disabledColour);
    g.setFont(style::makeFont(style::typography().buttonLabelSize));
    g.drawText("/", r, juce::Justification::centred, true);
}

} // namespace tarvesh::ui_pro::controls
