/*
 * Holds the state and drawing of an inset module frame: a rounded body plus an accent title placed
 * by inset, top offset and row height. Each setter clamps or normalises its value before storing
 * it. Layout-affecting settings call resized() so a derived panel's layout can follow, and the
 * title bounds and content bounds are computed fresh from the current size on every call.
 */
#include "ui_pro/controls/panels/EffectInsetModulePanel.h"

#include "ui_pro/controls/PaddedContentBounds.h"
#include "ui_pro/controls/RepaintOnChange.h"
#include "ui_pro/style/PlatformScale.h"
#include "ui_pro/style/v2/EffectPainters.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvesh::ui_pro::controls
{

// Delegates to the two-argument constructor, so both constructors turn off mouse interception the
// same way.
EffectInsetModulePanel::EffectInsetModulePanel() : EffectInsetModulePanel({}, juce::Colour(0xfff67f2d))
{
}

EffectInsetModulePanel::EffectInsetModulePanel(juce::String initialTitle, juce::Colour initialAccent)
    : title(std::move(initialTitle)), accentColour(initialAccent)
{
    // Neither this component nor its children take clicks, so controls placed over the frame by an
    // owner receive them instead.
    setInterceptsMouseClicks(false, false);
}

void EffectInsetModulePanel::setTitle(juce::String newTitle)
{
    assignAndRepaintIfChanged(*this, title, std::move(newTitle));
}

void EffectInsetModulePanel::setAccentColour(juce::Colour newAccent)
{
    assignAndRepaintIfChanged(*this, accentColour, newAccent);
}

void EffectInsetModulePanel::setDrawTitleDivider(bool shouldDraw)
{
    assignAndRepaintIfChanged(*this, drawTitleDivider, shouldDraw);
}

void EffectInsetModulePanel::setDrawPanelBody(bool shouldDraw)
{
    assignAndRepaintIfChanged(*this, drawPanelBody, shouldDraw);
}

// Unlike the flag setters, the geometry setters repaint even when the value is unchanged.
void EffectInsetModulePanel::setTitleInset(int newInset)
{
    titleInset = std::max(newInset, 0);
    repaint();
}

void EffectInsetModulePanel::setTitleTopOffset(int newOffset)
{
    titleTopOffset = std::max(newOffset, 0);
    repaint();
}

void EffectInsetModulePanel::setTitleHeight(int newHeight)
{
    titleHeight = std::max(newHeight, 0);
    repaint();
}

void EffectInsetModulePanel::setTitleFontHeight(float newHeight)
{
    // An infinite height would make an unusable font, so every non-finite value counts as 1.
    titleFontHeight = std::isfinite(newHeight) && newHeight > 1.0f ? newHeight : 1.0f;
    repaint();
}

// resized() runs before repaint() so a derived panel can move its children into the new content
// bounds first.
void EffectInsetModulePanel::setContentPadding(int newPadding)
{
    contentPadding = std::max(newPadding, 0);
    resized();
    repaint();
}

juce::Rectangle<int> EffectInsetModulePanel::getTitleBounds() const
{
    // The sums are done in 64 bits so that 2 * inset cannot overflow int for a huge inset.
    const auto inset = static_cast<juce::int64>(std::max(titleInset, 0));
    const auto offset = static_cast<juce::int64>(std::max(titleTopOffset, 0));
    const auto width = std::max<juce::int64>(getWidth() - 2 * inset, 0);
    // Example: panel 200 x 20, inset 23, offset 5, titleHeight 30 gives width 200 - 46 = 154 and
    // height min(30, 20 - 5) = 15.
    const auto height = std::min<juce::int64>(std::max(titleHeight, 0), std::max<juce::int64>(getHeight() - offset, 0));
    return { static_cast<int>(inset), static_cast<int>(offset), static_cast<int>(width), static_cast<int>(height) };
}

juce::Rectangle<int> EffectInsetModulePanel::getContentBounds() const
{
    return paddedContentBounds(getLocalBounds(), contentPadding);
}

// The body is drawn first so the title and its divider sit on top of it.
void EffectInsetModulePanel::paint(juce::Graphics& g)
{
    if (drawPanelBody)
        style::v2::drawEffectInsetModulePanel(g, getLocalBounds().toFloat(), 8.0f);

    // An empty title draws nothing at all, not even the divider.
    if (title.isNotEmpty())
        style::v2::drawEffectInsetModuleTitle(g, getTitleBounds(), title, accentColour,
                                              titleFontHeight * style::platformFontScale(), drawTitleDivider);
}

} // namespace tarvesh::ui_pro::controls
