#include "ui_pro/support/PaintCounter.h"

namespace tarvesh::ui_pro::uitest
{
/// JUCE hands every paint of a component with an image cache to that cache. Without an image of its own the
/// component is painted straight away; with one (setBufferedToImage) only the invalid part of the image is
/// painted again and the image is drawn, as JUCE's cache does.
class PaintCounter::CountingCache : public juce::CachedComponentImage
{
public:
    CountingCache(PaintCounter& counterToFeed, bool keepImage) : counter(counterToFeed), keepsImage(keepImage) {}

    void paint(juce::Graphics& g) override
    {
        auto& owner = counter.component;
        if (! keepsImage)
        {
            count(g.getClipBounds());
            owner.paintEntireComponent(g, false);
            return;
        }

        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto bounds = owner.getLocalBounds();
        const auto imageBounds = bounds * scale;
        if (image.isNull() || image.getBounds() != imageBounds)
        {
            image = juce::Image(owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                                juce::jmax(1, imageBounds.getWidth()), juce::jmax(1, imageBounds.getHeight()),
                                ! owner.isOpaque());
            validArea.clear();
        }
        if (! validArea.containsRectangle(bounds))
        {
            juce::RectangleList<int> invalid(bounds);
            invalid.subtract(validArea);
            count(invalid.getBounds());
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
        }
        validArea = bounds;
        g.setColour(juce::Colours::black.withAlpha(owner.getAlpha()));
        g.drawImageTransformed(
            image,
            juce::AffineTransform::scale(
                static_cast<float>(bounds.getWidth()) / static_cast<float>(imageBounds.getWidth()),
                static_cast<float>(bounds.getHeight()) / static_cast<float>(imageBounds.getHeight())),
            false);
    }

    bool invalidateAll() override
    {
        validArea.clear();
        return true;
    }

    bool invalidate(const juce::Rectangle<int>& area) override
    {
        validArea.subtract(area);
        return true;
    }

    void releaseResources() override { image = {}; }

private:
    void count(juce::Rectangle<int> clip)
    {
        ++counter.paintCount;
        counter.area += static_cast<double>(clip.getWidth()) * clip.getHeight();
        counter.region.add(clip);
    }

    PaintCounter& counter;
    bool keepsImage;
    juce::Image image;
    juce::RectangleList<int> validArea;
};

PaintCounter::PaintCounter(juce::Component& componentToWatch)
    : component(componentToWatch), wasBufferedToImage(componentToWatch.getCachedComponentImage() != nullptr)
{
    component.setCachedComponentImage(new CountingCache(*this, wasBufferedToImage));
}

PaintCounter::~PaintCounter()
{
    component.setCachedComponentImage(nullptr);
    if (wasBufferedToImage)
        component.setBufferedToImage(true);
}

double PaintCounter::componentArea() const
{
    return static_cast<double>(component.getWidth()) * component.getHeight();
}
} // namespace tarvesh::ui_pro::uitest
