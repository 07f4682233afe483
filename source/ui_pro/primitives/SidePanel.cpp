#include "ui_pro/primitives/SidePanel.h"

#include "ui_pro/primitives/UncoveredImageCache.h"

#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <limits>

namespace tarvesh::ui_pro::primitives
{

SidePanel::SidePanel()
{
    setInterceptsMouseClicks(false, false);
    // Kept in an image, drawn only where the controls and charts laid over it leave it uncovered.
    setCachedComponentImage(new UncoveredImageCache(*this));
}

void SidePanel::setVerticalSeparator(int x, int top, int bottom)
{
    if (x == separatorX && top == separatorTop && bottom == separatorBottom)
        return;
    separatorX = x;
    separatorTop = top;
    separatorBottom = bottom;
    repaint();
}

void SidePanel::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (bounds.isEmpty())
        return;

    constexpr float kCornerRadius = 5.0f;
    style::drawMetalPanel(g, bounds, juce::Colour(0xff181c21), kCornerRadius);

    {
        const juce::Graphics::ScopedSaveState saved(g);
        const auto centre = bounds.getCentre();
        const float reach = 0.55f * std::max(bounds.getWidth(), bounds.getHeight());
        juce::ColourGradient glow(juce::Colours::white.withAlpha(0.04f), centre.x, centre.y,
                                  juce::Colours::white.withAlpha(0.0f), centre.x + reach, centre.y + reach, true);
        glow.addColour(0.55, juce::Colours::white.withAlpha(0.012f));
        g.setGradientFill(glow);
        g.fillRect(bounds);
    }

    style::drawInnerShadow(g, bounds, kCornerRadius, 0.2f);

    if (separatorX >= 0 && separatorTop < separatorBottom)
    {
        const auto top = static_cast<float>(separatorTop);
        const auto bottom = static_cast<float>(separatorBottom);
        g.setColour(style::colors().textSecondary.withAlpha(0.3f));
        g.drawVerticalLine(separatorX, top, bottom);
        if (separatorX < std::numeric_limits<int>::max())
        {
            g.setColour(juce::Colours::white.withAlpha(0.04f));
            g.drawVerticalLine(separatorX + 1, top, bottom);
        }
    }
}

} // namespace tarvesh::ui_pro::primitives
