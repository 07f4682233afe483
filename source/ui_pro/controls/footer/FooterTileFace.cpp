#include "ui_pro/controls/footer/FooterTileFace.h"

#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/PaintGuards.h"
#include "ui_pro/style/StyleSheet.h"

#include <algorithm>

namespace tarvesh::ui_pro::controls
{
namespace
{

constexpr int kLabelRowHeight = 14;
constexpr int kValueRowHeight = 18;
// A text a little too wide for its column is narrowed down to this before it is cut with an
// ellipsis: the columns are tight for values such as "44.1 kHz" in the system's sans.
constexpr float kMinHorizontalTextScale = 0.85f;

/// One row of text, centred left in the area: narrowed, then cut with an ellipsis if needed.
void drawRow(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.drawFittedText(text, area, juce::Justification::centredLeft, 1, kMinHorizontalTextScale);
}

} // namespace

void paintFooterTile(juce::Graphics& g, juce::Rectangle<int> bounds, const FooterTileFace& face,
                     const juce::String& label, const juce::String& value, int textWidth)
{
    const auto panel = style::withSizesClampedAtZero(
        static_cast<float>(bounds.getX()) + 0.5f, static_cast<float>(bounds.getY()) + 0.5f,
        static_cast<float>(bounds.getWidth() - 1), static_cast<float>(bounds.getHeight() - 1));
    style::drawRecessedPanel(g, panel, face.fill, face.cornerRadius);
    if (face.glowStrength > 0.0f)
        style::drawAccentGlow(g, panel, face.glowColour, face.cornerRadius, face.glowStrength);
    g.setColour(face.outline);
    g.drawRoundedRectangle(panel, face.cornerRadius, style::borders().thin);

    const int textX = bounds.getX() + face.insetX;
    const int width = std::max(0, textWidth);
    g.setColour(face.labelColour);
    g.setFont(style::makeFont(face.labelFontSize));
    drawRow(g, label, { textX, bounds.getY() + face.labelTop, width, kLabelRowHeight });

    g.setColour(face.valueColour);
    g.setFont(style::makeFont(face.valueFontSize));
    drawRow(g, value, { textX, bounds.getY() + face.valueTop, width, kValueRowHeight });
}

} // namespace tarvesh::ui_pro::controls
