#include "ui_pro/effect_editor_master/ChartPlaceholderPanel.h"

#include "ui_pro/effect_editor_master/PlaceholderText.h"
#include "ui_pro/style/v2/EffectPainters.h"

namespace tarvesh::ui_pro::effect_editor_master
{

ChartPlaceholderPanel::ChartPlaceholderPanel()
{
    // Neither this component nor any of its children takes clicks.
    setInterceptsMouseClicks(false, false);
}

juce::Rectangle<int> ChartPlaceholderPanel::getPlotBounds() const
{
    return getLocalBounds();
}

void ChartPlaceholderPanel::paint(juce::Graphics& g)
{
    const auto plot = getPlotBounds().toFloat();
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;

    g.setColour(juce::Colour(kBackgroundArgb));
    g.fillRoundedRectangle(plot, 4.0f);
    // The frame uses the fill's corner radius of 4 so that the two outlines coincide.
    style::v2::drawEffectSectionFrame(g, plot, 4.0f);

    g.setColour(placeholderTextColour());
    g.setFont(placeholderFont());
    g.drawText("CHART(S) SLOT", plot.toNearestInt(), juce::Justification::centred, false);
}

} // namespace tarvesh::ui_pro::effect_editor_master
