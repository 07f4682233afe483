#include "ui_pro/layout/HeaderBar.h"

#include "ui_pro/layout/MakerLogo.h"
#include "ui_pro/style/Canvas.h"
#include "ui_pro/style/Fonts.h"
#include "ui_pro/style/MaterialPainters.h"
#include "ui_pro/style/StyleSheet.h"
#include "ui_pro/style/TexturePainters.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro::layout
{
namespace
{

constexpr int kLogoX = 29;
constexpr int kLogoSize = 30;
constexpr int kBrandX = 68;
constexpr int kBrandWidth = 700;
constexpr int kBrandBandRight = kBrandX + kBrandWidth; // the brand and its label end here
constexpr int kContextLabelGap = 78;                   // from the brand text's width to the label
constexpr int kMinContextLabelWidth = 12;              // a label gets more than this or nothing
constexpr int kTitleColumnWidth = 520;
constexpr int kTitleTop = 8;
constexpr int kTitleHeight = 32;
constexpr int kSubtitleTop = 40;
constexpr int kSubtitleHeight = 20;
constexpr float kMaxTitleFontSize = 30.0f; // the sheet's title size is meant for larger layouts

/// Width of the text on one line in the font, rounded up to whole pixels.
int textWidthInPixels(const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement line;
    line.addLineOfText(font, text, 0.0f, 0.0f);
    return static_cast<int>(std::ceil(line.getBoundingBox(0, -1, true).getWidth()));
}

juce::Font brandFont()
{
    return style::makeFont(style::typography().brandSize, juce::Font::bold);
}

} // namespace

HeaderBar::HeaderBar() : logo(createMakerLogo())
{
}

HeaderBar::~HeaderBar() = default;

void HeaderBar::setBrandName(juce::String newBrandName)
{
    brandName = std::move(newBrandName);
    repaint();
}

void HeaderBar::setBrandContextLabel(juce::String newLabel)
{
    brandContextLabel = std::move(newLabel);
    repaint();
}

void HeaderBar::setProductTitle(juce::String newTitle)
{
    productTitle = std::move(newTitle);
    resized();
    repaint();
}

void HeaderBar::setProductSubtitle(juce::String newSubtitle)
{
    productSubtitle = std::move(newSubtitle);
    repaint();
}

void HeaderBar::setPresetName(juce::String newPresetName)
{
    presetName = std::move(newPresetName);
    repaint();
}

juce::Rectangle<int> HeaderBar::getContentBounds() const
{
    const auto& spacing = style::spacing();
    return { spacing.headerInsetX, spacing.headerInsetY, std::max(0, getWidth() - 2 * spacing.headerInsetX),
             std::max(0, getHeight() - 2 * spacing.headerInsetY) };
}

juce::Rectangle<int> HeaderBar::getLogoBounds() const
{
    return { kLogoX, (getHeight() - kLogoSize) / 2, kLogoSize, kLogoSize };
}

juce::Rectangle<int> HeaderBar::getTitleBounds() const
{
    return { (getWidth() - kTitleColumnWidth) / 2, kTitleTop, kTitleColumnWidth, kTitleHeight };
}

juce::Rectangle<int> HeaderBar::getSubtitleBounds() const
{
    return getTitleBounds().withY(kSubtitleTop).withHeight(kSubtitleHeight);
}

juce::Rectangle<int> HeaderBar::brandContextLabelArea(int brandTextWidth, int height)
{
    const int left = brandTextWidth + kContextLabelGap;
    const int available = kBrandBandRight - left;
    if (available <= kMinContextLabelWidth)
        return {};
    return { left, 0, available, height };
}

void HeaderBar::paint(juce::Graphics& g)
{
    paintBackground(g);

    if (logo != nullptr)
    {
        const juce::RectanglePlacement placement(juce::RectanglePlacement::centred
                                                 | juce::RectanglePlacement::onlyReduceInSize);
        logo->drawWithin(g, getLogoBounds().toFloat(), placement, 1.0f);
    }

    paintBrand(g);
    paintTitleBlock(g);
}

void HeaderBar::paintBackground(juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto base = style::colors().surfaceDeep;
    g.fillAll(base);

    juce::ColourGradient gradient(base.brighter(0.05f), bounds.getCentreX(), bounds.getY(), base.darker(0.1f),
                                  bounds.getCentreX(), bounds.getBottom(), false);
    gradient.addColour(0.5, base);
    g.setGradientFill(gradient);
    g.fillRect(bounds);

    style::drawBrushedSheen(g, bounds, 0.0f, 0.022f);
    style::drawPanelVignette(g, bounds, 0.0f);

    // A dark edge with a faint light line above it at the bottom, and a faint top highlight.
    const float right = bounds.getRight();
    const int bottom = getHeight();
    g.setColour(juce::Colours::black.withAlpha(0.4f));
    g.drawHorizontalLine(bottom - 1, 0.0f, right);
    g.setColour(juce::Colours::white.withAlpha(0.04f));
    g.drawHorizontalLine(bottom - 2, 0.0f, right);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.drawHorizontalLine(0, 0.0f, right);
}

void HeaderBar::paintBrand(juce::Graphics& g) const
{
    const auto font = brandFont();
    const auto brandText = brandName.toUpperCase();
    g.setFont(font);
    g.setColour(style::colors().textPrimary);
    g.drawText(brandText, juce::Rectangle<int>(kBrandX, 0, kBrandWidth, getHeight()),
               juce::Justification::centredLeft, true);

    if (brandContextLabel.isEmpty())
        return;

    const auto area = brandContextLabelArea(textWidthInPixels(font, brandText), getHeight());
    if (area.isEmpty())
        return;
    g.setColour(style::colors().textSecondary);
    g.drawText("| " + brandContextLabel, area, juce::Justification::centredLeft, true);
}

void HeaderBar::paintTitleBlock(juce::Graphics& g) const
{
    const auto& type = style::typography();
    g.setColour(style::colors().textPrimary);
    g.setFont(style::makeFont(std::min(type.titleSize, kMaxTitleFontSize), juce::Font::bold));
    g.drawText(productTitle, getTitleBounds(), juce::Justification::centred, true);

    g.setColour(style::colors().textSecondary);
    g.setFont(style::makeFont(type.subtitleSize));
    g.drawText(productSubtitle.toUpperCase(), getSubtitleBounds(), juce::Justification::centred, true);
}

void HeaderBar::resized()
{
    const int rightGroupLeft = style::headerSlots().rightGroupSlot.getX();
    const int extraWidth = std::max(0, getWidth() - style::canvas().width);
    for (const auto& slot : getComponentSlots())
    {
        auto* component = slot.component.getComponent();
        if (component == nullptr)
            continue;
        auto bounds = slot.bounds;
        if (bounds.getX() >= rightGroupLeft)
            bounds.translate(extraWidth, 0);
        component->setBounds(bounds);
    }
}

} // namespace tarvesh::ui_pro::layout
