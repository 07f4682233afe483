#include "ui_pro/primitives/UncoveredImageCache.h"

namespace tarvesh::ui_pro::primitives
{

void excludeOpaqueParts(juce::Component& component, juce::Graphics& g, juce::Point<int> parentOrigin,
                        juce::Rectangle<int> limit)
{
    if (! component.isVisible() || component.isTransformed())
        return;
    const auto area = (component.getBounds() + parentOrigin).getIntersection(limit);
    if (area.isEmpty() || ! g.clipRegionIntersects(area))
        return;
    if (component.isOpaque() && component.getAlpha() >= 1.0f)
    {
        g.excludeClipRegion(area);
        return;
    }
    for (auto* child : component.getChildren())
        excludeOpaqueParts(*child, g, component.getPosition() + parentOrigin, area);
}

UncoveredImageCache::UncoveredImageCache(juce::Component& ownerToCache) : owner(ownerToCache)
{
}

void UncoveredImageCache::paint(juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved(g);
    excludeCoveredAreas(g);
    if (g.isClipEmpty())
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    renderInvalidParts(scale);
    const auto bounds = owner.getLocalBounds();
    g.setColour(juce::Colours::black.withAlpha(owner.getAlpha()));
    g.drawImageTransformed(image,
                           juce::AffineTransform::scale(
                               static_cast<float>(bounds.getWidth()) / static_cast<float>(image.getWidth()),
                               static_cast<float>(bounds.getHeight()) / static_cast<float>(image.getHeight())),
                           false);
}

void UncoveredImageCache::excludeCoveredAreas(juce::Graphics& g) const
{
    auto* parent = owner.getParentComponent();
    if (parent == nullptr)
        return;
    const auto limit = owner.getLocalBounds();
    for (int i = parent->getIndexOfChildComponent(&owner) + 1; i < parent->getNumChildComponents(); ++i)
        excludeOpaqueParts(*parent->getChildComponent(i), g, -owner.getPosition(), limit);
}

void UncoveredImageCache::renderInvalidParts(float scale)
{
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;
    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image(owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                            juce::jmax(1, imageBounds.getWidth()), juce::jmax(1, imageBounds.getHeight()),
                            ! owner.isOpaque());
        validArea.clear();
    }
    if (validArea.containsRectangle(bounds))
        return;

    juce::Graphics imageGraphics(image);
    auto& context = imageGraphics.getInternalContext();
    context.addTransform(juce::AffineTransform::scale(scale));
    for (const auto& valid : validArea)
        context.excludeClipRectangle(valid);
    if (! owner.isOpaque())
    {
        context.setFill(juce::Colours::transparentBlack);
        context.fillRect(bounds, true);
        context.setFill(juce::Colours::black);
    }
    owner.paintEntireComponent(imageGraphics, true);
    validArea = bounds;
}

bool UncoveredImageCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool UncoveredImageCache::invalidate(const juce::Rectangle<int>& area)
{
    validArea.subtract(area);
    return true;
}

void UncoveredImageCache::releaseResources()
{
    image = {};
}

} // namespace tarvesh::ui_pro::primitives
