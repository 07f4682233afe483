#include "ui_pro/layout/FooterBar.h"

#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <limits>

namespace tarvesh::ui_pro::layout
{

juce::Rectangle<int> FooterBar::getContentBounds() const
{
    const auto& look = style::footerBar();
    return { look.paddingX, look.paddingY, std::max(0, getWidth() - 2 * look.paddingX),
             std::max(0, getHeight() - 2 * look.paddingY) };
}

float FooterBar::getStretchFactor() const
{
    // 64-bit sums: stored rectangles are whatever the owner gave, and must not overflow here.
    juce::int64 minX = std::numeric_limits<int>::max();
    juce::int64 maxRight = 0;
    bool counted = false;
    for (const auto& slot : getComponentSlots())
    {
        if (slot.component.getComponent() == nullptr)
            continue;
        counted = true;
        minX = std::min<juce::int64>(minX, slot.bounds.getX());
        const auto right = static_cast<juce::int64>(slot.bounds.getX()) + slot.bounds.getWidth();
        maxRight = std::max(maxRight, right);
    }

    const juce::int64 span = minX + maxRight;
    if (! counted || maxRight < 1 || getWidth() < 1 || span < 1)
        return 1.0f;
    return static_cast<float>(getWidth()) / static_cast<float>(span);
}

void FooterBar::paint(juce::Graphics& g)
{
    const auto& look = style::footerBar();
    const auto bounds = getLocalBounds().toFloat();
    const auto radius = static_cast<float>(look.cornerRadius);
    style::drawRecessedPanel(g, bounds, look.background, radius);

    g.setColour(look.topLineColour);
    g.drawHorizontalLine(0, 0.0f, bounds.getWidth());
    g.setColour(juce::Colours::white.withAlpha(0.04f));
    g.drawHorizontalLine(1, 0.0f, bounds.getWidth());

    g.setColour(look.outline);
    g.drawRoundedRectangle(style::withSizesClampedAtZero(bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                                         bounds.getWidth() - 1.0f, bounds.getHeight() - 1.0f),
                           radius, style::borders().thin);
}

void FooterBar::resized()
{
    const float scale = getStretchFactor();
    for (const auto& slot : getComponentSlots())
        if (auto* component = slot.component.getComponent())
        {
            const int x = juce::roundToInt(static_cast<float>(slot.bounds.getX()) * scale);
            component->setBounds(slot.bounds.withX(x));
        }
}

} // namespace tarvesh::ui_pro::layout
