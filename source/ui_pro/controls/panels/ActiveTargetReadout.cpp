#include "ui_pro/controls/panels/ActiveTargetReadout.h"

#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/AccentColours.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>
#include <utility>

namespace tarvesh::ui_pro::controls
{
namespace
{

/// The trimmed text, or the fallback when nothing is left of it.
juce::String trimmedOr(const juce::String& text, const char* fallback)
{
    const auto trimmed = text.trim();
    return trimmed.isEmpty() ? juce::String(fallback) : trimmed;
}

/// Three marks centred in the row: for the view all three in the accent (a dot, a taller pill,
/// a dot); for the band one accent dot and two open dots.
void drawIconRow(juce::Graphics& g, juce::Rectangle<int> row, bool filled)
{
    const float cx = static_cast<float>(row.getX() + row.getWidth() / 2 - 12);
    const float cy = static_cast<float>(row.getY() + row.getHeight() / 2);
    const auto accent = style::accentColor(style::AccentColorRole::Primary);

    g.setColour(accent);
    g.fillEllipse(cx, cy - 2.0f, 5.0f, 5.0f);
    if (filled)
    {
        g.fillEllipse(cx + 10.0f, cy - 4.0f, 5.0f, 9.0f);
        g.fillEllipse(cx + 20.0f, cy - 2.0f, 5.0f, 5.0f);
        return;
    }
    g.setColour(style::colors().textSecondary.withAlpha(0.75f));
    g.drawEllipse(cx + 10.0f, cy - 2.0f, 5.0f, 5.0f, 1.1f);
    g.drawEllipse(cx + 20.0f, cy - 2.0f, 5.0f, 5.0f, 1.1f);
}

/// The text on one line under the icon row, centred at the top of what is left of the section.
void drawSectionText(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> textArea,
                     float fontHeight)
{
    g.setColour(style::colors().textPrimary.withAlpha(0.92f));
    g.setFont(style::makeFont(style::platformFontScale() * fontHeight));
    g.drawFittedText(text, textArea, juce::Justification::centredTop, 1);
}

} // namespace

ActiveTargetReadout::ActiveTargetReadout()
{
    setInterceptsMouseClicks(false, false);
}

void ActiveTargetReadout::setViewText(juce::String newText)
{
    assignAndRepaintIfChanged(*this, viewText, trimmedOr(newText, "Stereo"));
}

void ActiveTargetReadout::setBandText(juce::String newText)
{
    assignAndRepaintIfChanged(*this, bandText, trimmedOr(newText, "Low Band"));
}

void ActiveTargetReadout::setBandVisible(bool shouldBeVisible)
{
    assignAndRepaintIfChanged(*this, bandVisible, shouldBeVisible);
}

void ActiveTargetReadout::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX();
    const int y = bounds.getY();
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();

    const int viewHeight = bandVisible ? std::min(h / 2, h) : h;
    const int viewIconHeight = std::min(viewHeight, 18);
    drawIconRow(g, { x, y, w, viewIconHeight }, true);
    drawSectionText(g, viewText,
                    { x, y + viewIconHeight, std::max(0, w), std::max(0, viewHeight - viewIconHeight) },
                    12.5f);

    if (! bandVisible)
        return;

    const int bandHeight = h - viewHeight;
    const int bandIconHeight = std::min(bandHeight, 18);
    drawIconRow(g, { x, y + viewHeight, w, bandIconHeight }, false);
    drawSectionText(
        g, bandText,
        { x, y + viewHeight + bandIconHeight, std::max(0, w), std::max(0, bandHeight - bandIconHeight) },
        12.0f);
}

} // namespace tarvesh::ui_pro::controls
